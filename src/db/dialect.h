#pragma once
// The fixed T-SQL texts of the system are sent to SQL Server as they stand.
// For the embedded engine they go through this one rewriter first.

#include <QString>
#include <QStringList>
#include <optional>

struct sqlite3;

namespace tarvel::db {

// "SELECT * INTO DB.dbo.T FROM [dbo].[S]": copy table S of the current
// database into the attached database DB as table T, with its declaration.
struct SelectInto {
    QString targetDatabase;
    QString targetTable;
    QString sourceTable;
};

struct SqliteStatement {
    QString sql;                         // SQLite text; parameters stay :name
    QStringList databases;               // other databases named DB.dbo.T (to attach)
    std::optional<SelectInto> selectInto;  // when set, sql is empty
};

// Rewrites one T-SQL statement text for SQLite: TOP (n)/TOP n/TOP(n) to LIMIT,
// WITH (NOLOCK) hints dropped, [x] to "x", [dbo]./dbo. dropped, DB.dbo.T to
// "DB".T, CREATE TABLE with IDENTITY(1,1) and ON [PRIMARY], SELECT * INTO,
// numbers glued to keywords (0UNION), text literals used as column aliases,
// @@IDENTITY. Throws Error for a text it cannot read (unterminated quote).
SqliteStatement rewriteForSqlite(const QString &tsql);

// Registers on a connection what the texts rely on: LIKE with Turkish
// case-insensitive folding and [ ] character classes, MONTH() (also YEAR(),
// DAY()), UPPER/LOWER by Turkish rules, and tarvel_int(), which the rewriter
// puts around a value compared with MONTH() so that text converts to int as
// on SQL Server. Also makes "x" always a name, never a text literal.
// Throws Error when a function cannot be registered.
void registerSqliteFunctions(sqlite3 *db);

// Turkish upper-casing (i -> İ, ı -> I), as the search boxes need.
QString turkishUpper(const QString &s);

} // namespace tarvel::db
