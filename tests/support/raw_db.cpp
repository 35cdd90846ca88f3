/*
 * Opens an SQLite file straight through the sqlite3 C library, beside the program's own backend,
 * so tests can prepare and inspect data. exec runs a script without binds through sqlite3_exec and
 * hands one with binds to rows; rows prepares and steps each statement of a script in turn. value,
 * lines and dump shape the rows of rows. The object owns its handle and closes it when destroyed.
 */
#include "raw_db.h"

#include "db/types.h"

#include <sqlite3.h>

namespace tarvel::test {

namespace {

// Binds are positional from 1; any type not matched below, a bool or a date included, is bound as
// its toString text.
void bindAll(sqlite3_stmt *st, const QVariantList &binds)
{
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant &v = binds.at(i);
        const int idx = i + 1;
        if (!v.isValid() || v.isNull()) {
            sqlite3_bind_null(st, idx);
        } else if (v.typeId() == QMetaType::Double) {
            sqlite3_bind_double(st, idx, v.toDouble());
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(st, idx, v.toLongLong());
        } else if (v.typeId() == QMetaType::QByteArray) {
            const QByteArray b = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since the local array ends with this
            // branch.
            sqlite3_bind_blob(st, idx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        } else {
            const QByteArray t = v.toString().toUtf8();
            sqlite3_bind_text(st, idx, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
    }
}

// A row as "a|b|c": NULL as "NULL", doubles with the given significant digits.
QString joinCells(const QVariantList &row, int digits)
{
    QStringList cells;
    for (const QVariant &v : row) {
        if (!v.isValid())
            cells << QStringLiteral("NULL");
        else if (v.typeId() == QMetaType::Double)
            cells << QString::number(v.toDouble(), 'g', digits);
        else
            cells << v.toString();
    }
    return cells.join(QLatin1Char('|'));
}

} // namespace

RawDb::RawDb(const QString &file, Open mode)
{
    // Shared and Scratch both open read-write and create an absent file.
    const int flags = mode == Open::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails; it is closed before the throw.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw db::Error(QStringLiteral("cannot open %1").arg(file));
    }
    // Waits up to 2 or 5 seconds for a lock held by another connection before a statement fails as
    // busy.
    sqlite3_busy_timeout(m_db, mode == Open::Scratch ? 2000 : 5000);
    // A scratch file lives only as long as one test: no need to wait for the disk.
    if (mode == Open::Scratch)
        exec(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF;"));
}

RawDb::~RawDb()
{
    sqlite3_close(m_db);
}

void RawDb::exec(const QString &sql, const QVariantList &binds)
{
    if (binds.isEmpty()) {
        char *msg = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
            const QString text = QString::fromUtf8(msg);
            sqlite3_free(msg);
            throw db::Error(text);
        }
        return;
    }
    // Only the first statement of the script receives the binds.
    rows(sql, binds);
}

QList<QVariantList> RawDb::rows(const QString &sql, const QVariantList &binds)
{
    const QByteArray text = sql.toUtf8();
    const char *tail = text.constData();
    const char *end = tail + text.size();
    QList<QVariantList> out;
    bool first = true;
    while (tail < end) {
        sqlite3_stmt *st = nullptr;
        // tail is moved past the prepared statement, so the loop walks the script one statement at
        // a time.
        if (sqlite3_prepare_v2(m_db, tail, int(end - tail), &st, &tail) != SQLITE_OK)
            throw db::Error(QString::fromUtf8(sqlite3_errmsg(m_db)) + QStringLiteral(" in ") + sql);
        if (!st)
            break; // only blanks or comments left
        if (first)
            bindAll(st, binds);
        first = false;
        // Each statement replaces the result, so a script returns the rows of its last statement
        // only; "DELETE ...; SELECT ..." returns the SELECT's rows.
        out.clear();
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QVariantList row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER:
                    // Integers come back as qlonglong, so value of a COUNT(*) is a 64-bit integer.
                    row << QVariant(qlonglong(sqlite3_column_int64(st, c)));
                    break;
                case SQLITE_FLOAT:
                    row << QVariant(sqlite3_column_double(st, c));
                    break;
                case SQLITE_NULL:
                    row << QVariant();
                    break;
                // Blobs land here too and are read as UTF-8 text; callers wanting the bytes select
                // hex() of the column.
                default: // the whole text, a NUL inside it included
                    row << QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                                      sqlite3_column_bytes(st, c)));
                }
            }
            out << row;
        }
        // The message is taken before finalize releases the statement.
        const QString err = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(st);
        // Any result other than SQLITE_DONE throws; statements earlier in the script have already
        // run.
        if (rc != SQLITE_DONE)
            throw db::Error(err);
    }
    return out;
}

QVariant RawDb::value(const QString &sql, const QVariantList &binds)
{
    const auto r = rows(sql, binds);
    // No row, or a row without columns, gives an invalid QVariant.
    return r.isEmpty() || r.first().isEmpty() ? QVariant() : r.first().first();
}

QStringList RawDb::lines(const QString &sql, const QVariantList &binds)
{
    QStringList out;
    for (const QVariantList &row : rows(sql, binds))
        out << joinCells(row, 15);
    return out;
}

qint64 RawDb::lastId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

QString RawDb::dump(const QString &table)
{
    QString out;
    // ORDER BY rowid keeps the dump in insertion order and needs a table that has a rowid; 17
    // digits tell any two doubles apart.
    for (const QVariantList &row : rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table)))
        out += table + QLatin1Char(':') + joinCells(row, 17) + QLatin1Char('\n');
    return out;
}

} // namespace tarvel::test
