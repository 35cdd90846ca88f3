/*
 * Finds the ODBC driver a test connects with: a registered driver matched without regard to case,
 * returned in its registered spelling; failing that, the library path fixed at build time if that
 * file exists.
 */
#include "odbc_driver.h"

#include "db/odbc_string.h"

#include <QFile>

namespace tarvel::test {

QString odbcDriver(const QString &name)
{
    for (const QString &registered : db::odbcDrivers())
        if (registered.compare(name, Qt::CaseInsensitive) == 0)
            return registered;
    // Any name other than FreeTDS falls to the SQLite3 library.
    const QString library = name.compare(QLatin1String("FreeTDS"), Qt::CaseInsensitive) == 0
                                ? QStringLiteral(TARVEL_FREETDS_ODBC_LIBRARY)
                                : QStringLiteral(TARVEL_SQLITE3_ODBC_LIBRARY);
    // An empty path means the build found no library.
    return !library.isEmpty() && QFile::exists(library) ? library : QString();
}

QString missingOdbcDriver(const QString &name)
{
    const QString package = name.compare(QLatin1String("FreeTDS"), Qt::CaseInsensitive) == 0
                                ? QStringLiteral("tdsodbc")
                                : QStringLiteral("libsqliteodbc");
    return QStringLiteral("the %1 ODBC driver (package %2, registered by scripts/odbc-drivers.sh)").arg(name, package);
}

} // namespace tarvel::test
