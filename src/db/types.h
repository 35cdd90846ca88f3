#pragma once
// Shared value types of the data layer: typed statement parameters and the
// one error type every database failure is reported with.

#include <QList>
#include <QString>
#include <QVariant>
#include <stdexcept>

namespace tarvel::db {

// How a parameter is bound. Single is a value rounded to IEEE single precision
// first and then sent as a double (the servers get the rounded value exactly).
enum class ParamType { Integer, Single, Double, Text, DateTime };

const char *paramTypeName(ParamType t); // "integer", "single", "double", "text", "datetime"

struct Param {
    QString name;                       // without the colon
    ParamType type = ParamType::Text;
    QVariant value;                     // invalid/null QVariant = SQL NULL of that type
};
using Params = QList<Param>;

// A database or file failure. what() is UTF-8; text() is the driver's own message.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &text);
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

enum class Engine { Sqlite, Odbc };

// The five values a connection is made from. server "sqlite:DIR" selects the
// embedded engine (database NAME is DIR/NAME.sqlite); anything else is an SQL
// Server reached through ODBC with the given driver.
struct ConnectionParams {
    QString server;
    QString database;
    QString user;
    QString password;
    QString driver;     // ODBC driver name; empty = platform default
    QString encrypt;    // "yes", "no" or "strict"; empty = the driver's default
    QString trustServerCertificate; // "yes" or "no"; empty = the driver's default
    QString baseDir;    // folder that a relative sqlite:DIR is resolved against
    int loginTimeoutSeconds = 15;
    int statementTimeoutSeconds = 40;
};

// Trimming as the system does it: every character below code 33 removed at
// both ends (blanks, tabs, line breaks and other control characters).
QString trimControls(const QString &s);

} // namespace tarvel::db
