#pragma once

struct sqlite3;

namespace tarvel::db {

// Registers on a connection what the texts rely on: LIKE with Turkish
// case-insensitive folding and [ ] character classes, MONTH() (also YEAR(),
// DAY()), UPPER/LOWER by Turkish rules, and tarvel_int(), which the rewriter
// puts around a value compared with MONTH() so that text converts to int as
// on SQL Server. Also makes "x" always a name, never a text literal.
// Throws Error when a function cannot be registered.
void registerSqliteFunctions(sqlite3 *db);

} // namespace tarvel::db
