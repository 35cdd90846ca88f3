#pragma once
// Plain access to an embedded database file for tests: statements and rows
// straight through SQLite, bypassing the data layer (so they neither count as
// the program's statements nor share its faults).

#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3;

namespace tarvel::test {

class RawDb {
public:
    enum class Open {
        Scratch,  // a test's own file: write-ahead log, no waiting for the disk
        Shared,   // a file others use too (the program, a driver, the stand-in): as it is
        ReadOnly, // looked at only; a missing file is an error, never created
    };
    explicit RawDb(const QString &file, Open mode = Open::Scratch);
    ~RawDb();
    RawDb(const RawDb &) = delete;
    RawDb &operator=(const RawDb &) = delete;

    void exec(const QString &sql, const QVariantList &binds = {});
    // Scratch and Shared create a missing file.
    // Rows of the last statement of the text; binds belong to its first
    // (a QByteArray binds as a blob).
    QList<QVariantList> rows(const QString &sql, const QVariantList &binds = {});
    QVariant value(const QString &sql, const QVariantList &binds = {});
    qint64 lastId() const;
    // Every row of a table as text, one line a row, in rowid order.
    QString dump(const QString &table);
    // Rows of a query as "a|b|c" (numbers with 15 significant digits, NULL as "NULL").
    QStringList lines(const QString &sql, const QVariantList &binds = {});

private:
    sqlite3 *m_db = nullptr;
};

} // namespace tarvel::test
