#pragma once

#include <QString>

namespace tarvel::test {

// The ODBC driver a test connects with: the one registered under `name`
// ("FreeTDS", "SQLite3"), else that driver's library file where the build
// found one, else none.
QString odbcDriver(const QString &name);

// That driver as requirePrerequisites names it when odbcDriver finds none.
QString missingOdbcDriver(const QString &name);

} // namespace tarvel::test
