#pragma once

#include <QString>

namespace tarvel::test {

// The ODBC driver a test connects with: the one registered under `name`
// ("FreeTDS", "SQLite3"), else that driver's library file where the build
// found one, else none (the test then skips).
QString odbcDriver(const QString &name);

} // namespace tarvel::test
