#pragma once
// Shared value types of the data layer: typed statement parameters and the
// one error type every database failure is reported with.

#include "base/error.h"
#include "base/text.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace tarvel::db {

// How a parameter is bound. Single is a value rounded to IEEE single precision
// first and then sent as a double (the servers get the rounded value exactly).
enum class ParamType { Integer, Single, Double, Text, DateTime };

const char *paramTypeName(ParamType t); // "integer", "single", "double", "text", "datetime"

struct Param {
    QString name; // without the colon
    ParamType type = ParamType::Text;
    QVariant value; // invalid/null QVariant = SQL NULL of that type
};
using Params = QList<Param>;

// A database or file failure: the system's one error type.
using Error = tarvel::Error;

enum class Engine { Sqlite, Odbc };

// The five values a connection is made from. server "sqlite:DIR" selects the
// embedded engine (database NAME is DIR/NAME.sqlite); anything else is an SQL
// Server reached through ODBC with the given driver.
struct ConnectionParams {
    QString server;
    QString database;
    QString user;
    QString password;
    QString driver;                 // ODBC driver name; empty = platform default
    QString encrypt;                // "yes", "no" or "strict"; empty = the driver's default
    QString trustServerCertificate; // "yes" or "no"; empty = the driver's default
    QString baseDir;                // folder that a relative sqlite:DIR is resolved against
    int loginTimeoutSeconds = 15;
    int statementTimeoutSeconds = 40;
};

using tarvel::trimControls;

} // namespace tarvel::db
