// The SQLite rewriter reads whatever text a statement holds; it must answer
// every input with a text or an Error, never a crash or a hang. The rewritten
// text is also prepared, so what the rewriter emits must stay within SQLite's
// own parser's limits.

#include "db/dialect.h"
#include "db/sqlite_functions.h"
#include "db/types.h"

#include <sqlite3.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static sqlite3 *db = [] {
        sqlite3 *d = nullptr;
        sqlite3_open(":memory:", &d);
        tarvel::db::registerSqliteFunctions(d);
        sqlite3_exec(d, "CREATE TABLE T (A int, B nvarchar(50), C datetime)", nullptr, nullptr, nullptr);
        return d;
    }();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const tarvel::db::SqliteStatement st = tarvel::db::rewriteForSqlite(text);
        if (!st.sql.isEmpty()) {
            const QByteArray utf8 = st.sql.toUtf8();
            sqlite3_stmt *stmt = nullptr;
            if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr) == SQLITE_OK && stmt) {
                // Bounded: only statements that read; a few rows at most.
                if (sqlite3_stmt_readonly(stmt))
                    for (int i = 0; i < 4 && sqlite3_step(stmt) == SQLITE_ROW; ++i) {
                    }
            }
            sqlite3_finalize(stmt);
        }
    } catch (const tarvel::db::Error &) {
    }
    return 0;
}
