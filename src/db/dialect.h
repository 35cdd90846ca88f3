#pragma once
// The fixed T-SQL texts of the system are sent to SQL Server as they stand.
// For the embedded engine they go through this one rewriter first.

#include <QString>
#include <QStringList>
#include <optional>

namespace tarvel::db {

// "SELECT * INTO DB.dbo.T FROM [dbo].[S]": copy table S of the current
// database into the attached database DB as table T, with its declaration.
struct SelectInto {
    QString targetDatabase;
    QString targetTable;
    QString sourceTable;
};

struct SqliteStatement {
    QString sql;                          // SQLite text; parameters stay :name
    QStringList databases;                // other databases named DB.dbo.T (to attach)
    std::optional<SelectInto> selectInto; // when set, sql is empty
};

// Rewrites one T-SQL statement text for SQLite: TOP (n)/TOP n/TOP(n) to LIMIT,
// WITH (NOLOCK) hints dropped, [x] to "x", [dbo]./dbo. dropped, DB.dbo.T to
// "DB".T, CREATE TABLE with IDENTITY(1,1) and ON [PRIMARY], SELECT * INTO,
// numbers glued to keywords (0UNION), text literals used as column aliases,
// @@IDENTITY. Throws Error for a text it cannot read (unterminated quote).
SqliteStatement rewriteForSqlite(const QString &tsql);

} // namespace tarvel::db
