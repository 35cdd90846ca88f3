#pragma once
// Texts the ODBC backend hands to the driver: the DSN-less connection string
// built from the five connection values, and statement texts with their :name
// parameters turned into ? markers. Kept apart from the backend so both can be
// checked without a server.

#include "types.h"

#include <QString>
#include <QStringList>

namespace tarvel::db {

// How the driver named in the connection values reads its connection string.
enum class OdbcDriverKind {
    SqlServer, // Microsoft's drivers: SERVER=host,port; values in {…} with } doubled
    FreeTds,   // SERVER=host;PORT=port, TDS 7.4, UTF-8 client character set
    Sqlite,    // the SQLite ODBC driver (tests): DATABASE is the file path
};
OdbcDriverKind odbcDriverKind(const QString &driver);

// Names of the ODBC drivers registered with the driver manager.
QStringList odbcDrivers();

// The driver used when the connection values name none: Microsoft's ODBC
// driver for SQL Server when one is installed (newest first), otherwise
// FreeTDS, or on Windows the old "SQL Server" driver that ships with it, with
// a notice for the log (it predates TLS 1.2 and the newer data types).
// Windows without any of them: throws Error saying which driver to install.
struct OdbcDriverChoice {
    QString driver;
    QString notice; // empty unless the choice deserves a line in the log
};
OdbcDriverChoice chooseOdbcDriver(const QStringList &installed, bool windows);
// The choice among the drivers registered here, for this system.
OdbcDriverChoice defaultOdbcDriverChoice();
QString defaultOdbcDriver();

// "DRIVER={…};SERVER=…;DATABASE=…;UID=…;PWD=…" for SQLDriverConnect. The
// values are quoted so that no ';', '{', '}' or '=' in them can add or change a
// keyword. An empty driver is resolved with defaultOdbcDriver(). forLog
// replaces the password by ***. Encrypt and TrustServerCertificate are added
// for Microsoft's drivers; FreeTDS gets Encrypt as its Encryption
// (require/off/strict). Throws Error for a value the driver cannot be given
// safely (a ';' in an SQLite file path, an Encrypt other than yes/no/strict).
QString odbcConnectionString(const ConnectionParams &params, bool forLog = false);

// A statement text with every :name outside quotes, brackets and comments
// replaced by ?, and the names in order of occurrence (a name used twice
// appears twice, as it is bound twice).
struct OdbcStatementText {
    QString sql;
    QStringList names;
};
OdbcStatementText odbcStatementText(const QString &sql);

// One statement made ready to travel in a batch with others: its :name
// parameters renamed apart (:b<index>_name), so that equal names in different
// statements stay apart; trailing blanks and ';' removed; only the values it
// uses, renamed alike. markers counts the values the driver binds for it (a
// name used twice is bound twice). Throws Error, naming the statement, for an
// empty text, a text that ends inside a quote, bracket or comment (it would
// swallow the statements after it), or a name without a value.
struct OdbcBatchPart {
    QString sql;
    Params params;
    qsizetype markers = 0;
};
OdbcBatchPart odbcBatchPart(const QString &sql, const Params &params, int index);
// Adds a part to a batch text: the statement, a line break (which ends a line
// comment at its end) and ';'.
void appendToBatch(QString &batch, const OdbcBatchPart &part);

} // namespace tarvel::db
