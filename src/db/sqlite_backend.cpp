// The embedded engine: database NAME is the file DIR/NAME.sqlite. Statement
// texts arrive as T-SQL and go through the dialect rewriter once per distinct
// text; prepared statements are kept per text so that a transfer, which sends
// the same few texts thousands of times, prepares each of them once.

#include "backend.h"
#include "connection.h"
#include "dataset.h"
#include "dialect.h"
#include "sqlite_functions.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include <cstdio>

namespace tarvel::db {
namespace {

// The message of the handle's most recent failed call.
QString sqliteError(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

QString dateTimeText(const QDateTime &dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    // Four-digit years take the snprintf path; other years go through QDateTime::toString. Both
    // write milliseconds only when they are nonzero, giving 19 or 23 characters.
    if (d.year() >= 1000 && d.year() <= 9999) {
        // Written by hand: the transfer binds a date on every row, and the
        // locale-aware formatter was a noticeable part of each statement.
        char buf[32];
        // The longest output is 23 characters, so the 32-byte buffer leaves room.
        int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(),
                              t.minute(), t.second());
        if (t.msec())
            n += std::snprintf(buf + n, sizeof buf - size_t(n), ".%03d", t.msec());
        return QString::fromLatin1(buf, n);
    }
    return dt.toString(t.msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Doubles inner double quotes, so a"b becomes "a""b".
QString quoteIdent(const QString &s)
{
    QString r = s;
    r.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + r + QLatin1Char('"');
}

class SqliteBackend;

// Whether a declared column type names a date ("datetime", "date", "smalldatetime"...),
// ASCII case ignored. Runs for every column of every statement: no allocation.
bool declaresDate(const char *decl)
{
    // Tries a match of "date" at every offset, lowercasing ASCII letters with | 0x20: "DATETIME"
    // and "smalldatetime" match, and so does any declared type that contains those four letters
    // anywhere.
    for (const char *p = decl; *p; ++p) {
        const char *a = p, *b = "date";
        while (*a && *b && (*a | 0x20) == *b)
            ++a, ++b;
        if (!*b)
            return true;
    }
    return false;
}

// A prepared statement and what it needs. busy marks a cached entry held by a live cursor. For a
// SELECT INTO no statement is compiled and into carries the copy. databases are attached again on
// every use.
struct Prepared {
    sqlite3_stmt *stmt = nullptr;
    bool busy = false;
    bool selectInto = false;
    SelectInto into;
    QStringList databases;
    // Marker numbers of the parameters as they came last, by position: the
    // same text comes back with the same parameters in the same order.
    QStringList boundNames;
    QList<int> boundIndexes;
};

class SqliteCursor : public Cursor {
public:
    SqliteCursor(Prepared *p, sqlite3 *db, bool owned) : m_p(p), m_db(db), m_owned(owned)
    {
        // Names and date flags are read once per cursor, since they stay fixed while the statement
        // runs.
        const int n = sqlite3_column_count(p->stmt);
        m_dateColumn.resize(n);
        for (int i = 0; i < n; ++i) {
            m_columns << QString::fromUtf8(sqlite3_column_name(p->stmt, i));
            // Columns declared as date types come back as date-times, as a server's would.
            const char *decl = sqlite3_column_decltype(p->stmt, i);
            m_dateColumn[i] = decl && declaresDate(decl);
        }
    }
    ~SqliteCursor() override { release(); }

    const QStringList &columns() const override { return m_columns; }

    bool fetch(QVariantList &row) override
    {
        // Null after release, so fetching again after the end or an error returns false.
        if (!m_p)
            return false;
        const int rc = sqlite3_step(m_p->stmt);
        if (rc == SQLITE_DONE) {
            release();
            return false;
        }
        // Any result other than ROW or DONE: the message is taken first, because release resets
        // the statement, and the statement is freed before the throw.
        if (rc != SQLITE_ROW) {
            const QString msg = sqliteError(m_db);
            release();
            throw Error(msg);
        }
        const int n = m_columns.size();
        row.resize(n);
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(m_p->stmt, i)) {
            case SQLITE_INTEGER:
                row[i] = qlonglong(sqlite3_column_int64(m_p->stmt, i));
                break;
            case SQLITE_FLOAT:
                row[i] = sqlite3_column_double(m_p->stmt, i);
                break;
            case SQLITE_TEXT: {
                // The files hold UTF-8: converted here in one pass rather
                // than by the engine into a second buffer first.
                const char *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(m_p->stmt, i));
                const QString text = QString::fromUtf8(utf8, sqlite3_column_bytes(m_p->stmt, i));
                // Text in a date-typed column is parsed with variantDateTime; text that does not
                // parse is returned unchanged.
                if (m_dateColumn[i]) {
                    const QDateTime dt = variantDateTime(text);
                    row[i] = dt.isValid() ? QVariant(dt) : QVariant(text);
                } else {
                    row[i] = text;
                }
                break;
            }
            case SQLITE_BLOB:
                row[i] = QByteArray(static_cast<const char *>(sqlite3_column_blob(m_p->stmt, i)),
                                    sqlite3_column_bytes(m_p->stmt, i));
                break;
            default:
                row[i] = QVariant();
            }
        }
        return true;
    }

private:
    // Resets the statement and clears its bindings, which sets them to NULL, so the next user
    // starts with no values left over. An owned statement is finalized and deleted; a cached one
    // only gives up busy.
    void release()
    {
        if (!m_p)
            return;
        sqlite3_reset(m_p->stmt);
        sqlite3_clear_bindings(m_p->stmt);
        if (m_owned) {
            sqlite3_finalize(m_p->stmt);
            delete m_p;
        } else {
            m_p->busy = false;
        }
        m_p = nullptr;
    }

    Prepared *m_p;
    sqlite3 *m_db;
    bool m_owned;
    QStringList m_columns;
    std::vector<bool> m_dateColumn;
};

class SqliteBackend : public Backend {
public:
    explicit SqliteBackend(const ConnectionParams &params)
    {
        m_folder = sqliteFolder(params);
        const QString name = params.database;
        const QString file = m_folder + QLatin1Char('/') + name + QLatin1String(".sqlite");
        // An empty name or a missing file is refused in the wording of a server login failure,
        // naming the file that was looked for.
        if (name.isEmpty() || !QFileInfo(file).isFile())
            throw Error(QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed. (%2)")
                            .arg(name, file));
        const int rc =
            sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            // A null handle after a failed open means SQLite could not allocate one. Otherwise the
            // handle must still be closed; sqlite3_close accepts null.
            const QString msg = m_db ? sqliteError(m_db) : QStringLiteral("out of memory");
            sqlite3_close(m_db);
            m_db = nullptr;
            throw Error(QStringLiteral("Cannot open database \"%1\": %2").arg(name, msg));
        }
        // The busy wait is the statement timeout in milliseconds: 30 seconds becomes 30000.
        sqlite3_busy_timeout(m_db, params.statementTimeoutSeconds * 1000);
        // Extended result codes are off, so calls return only the primary codes.
        sqlite3_extended_result_codes(m_db, 0);
        registerSqliteFunctions(m_db);
        // A constructor that throws runs no destructor, so the handle is closed here before the
        // exception goes on.
        try {
            run("PRAGMA journal_mode=WAL");
            run("PRAGMA synchronous=NORMAL");
            run("PRAGMA foreign_keys=OFF");
        } catch (...) {
            sqlite3_close(m_db);
            m_db = nullptr;
            throw;
        }
        m_mainName = name;
    }

    ~SqliteBackend() override
    {
        // Only cached statements are finalized here; owned ones are finalized by the cursor that
        // holds them.
        for (Prepared *p : std::as_const(m_cache)) {
            sqlite3_finalize(p->stmt);
            delete p;
        }
        m_cache.clear();
        // close_v2 holds the close back until statements still open elsewhere are finalized.
        if (m_db)
            sqlite3_close_v2(m_db);
    }

    std::unique_ptr<Cursor> select(const QString &sql, const Params &params) override
    {
        bool owned = false;
        Prepared *p = prepare(sql, &owned);
        // A SELECT INTO entry is always owned and has no statement, so deleting it is all the
        // cleanup needed.
        if (p->selectInto) {
            if (owned)
                delete p;
            throw Error(QStringLiteral("SELECT INTO returns no rows."));
        }
        bindAll(p, params, owned);
        return std::make_unique<SqliteCursor>(p, m_db, owned);
    }

    qint64 execute(const QString &sql, const Params &params) override
    {
        bool owned = false;
        // Taken before prepare, which may attach the target. copyTable then learns whether this
        // statement alone attached it.
        const QSet<QString> attachedBefore = m_attached;
        Prepared *p = prepare(sql, &owned);
        if (p->selectInto) {
            const SelectInto into = p->into;
            if (owned)
                delete p;
            return copyTable(into, !attachedBefore.contains(into.targetDatabase.toLower()));
        }
        bindAll(p, params, owned);
        // The cursor runs the statement to its end and releases it; a step error is thrown from
        // fetch.
        SqliteCursor cur(p, m_db, owned);
        QVariantList row;
        while (cur.fetch(row)) {
        }
        // sqlite3_changes counts the rows of the last INSERT, UPDATE or DELETE run on this handle.
        return sqlite3_changes(m_db);
    }

    void begin() override
    {
        checkFileInPlace();
        // IMMEDIATE takes the write lock at once, so a busy database fails here within the busy
        // timeout rather than at the first write.
        run("BEGIN IMMEDIATE");
    }
    void commit() override
    {
        // Writes to a file renamed or deleted under the connection would go
        // where no later connect finds them: the commit is refused and the
        // transaction's owner rolls it back.
        checkFileInPlace();
        run("COMMIT");
    }
    void rollback() override
    {
        // Does nothing when no transaction is open, so calling it after a failed BEGIN or COMMIT
        // does not raise a second error.
        if (!sqlite3_get_autocommit(m_db))
            run("ROLLBACK");
    }

private:
    void checkFileInPlace()
    {
        int moved = 0;
        // Asks the VFS whether the open main file was renamed or unlinked; if the query itself
        // fails, the file is taken as in place.
        if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved)
            throw Error(QStringLiteral("The database file of \"%1\" was moved or deleted while the connection was "
                                       "open. Nothing of the current work was saved; connect again once the file "
                                       "is back.")
                            .arg(m_mainName));
    }

    // sqlite3_exec fills err with text that must be freed through sqlite3_free; freeing null is
    // harmless.
    void run(const char *sql)
    {
        char *err = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            const QString msg = err ? QString::fromUtf8(err) : sqliteError(m_db);
            sqlite3_free(err);
            throw Error(msg);
        }
    }

    void attach(const QString &dbName)
    {
        // Attached names are kept in lowercase, so "Sales" and "SALES" count as the same database,
        // and the main database is never attached.
        if (dbName.compare(m_mainName, Qt::CaseInsensitive) == 0 || m_attached.contains(dbName.toLower()))
            return;
        const QString file = m_folder + QLatin1Char('/') + dbName + QLatin1String(".sqlite");
        if (!QFileInfo(file).isFile())
            throw Error(QStringLiteral("Database '%1' does not exist. Make sure that the name is entered correctly.")
                            .arg(dbName));
        // ATTACH cannot run inside a transaction, so it is refused here with a message that names
        // the database.
        if (!sqlite3_get_autocommit(m_db))
            throw Error(QStringLiteral("Database '%1' cannot be opened inside a transaction.").arg(dbName));
        sqlite3_stmt *st = nullptr;
        // File and schema name are bound as values, so quotes or other characters in a database
        // name need no escaping.
        if (sqlite3_prepare_v2(m_db, "ATTACH DATABASE ?1 AS ?2", -1, &st, nullptr) != SQLITE_OK)
            throw Error(sqliteError(m_db));
        const QByteArray f = file.toUtf8(), n = dbName.toUtf8();
        sqlite3_bind_text(st, 1, f.constData(), f.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, n.constData(), n.size(), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            throw Error(sqliteError(m_db));
        m_attached.insert(dbName.toLower());
    }

    // The cache key is the original T-SQL text, so a hit skips the rewriter as well as the
    // compile. A hit re-attaches its databases, since copyTable may have detached one. A busy hit
    // is compiled anew as a separate statement.
    Prepared *prepare(const QString &sql, bool *owned)
    {
        *owned = false;
        auto it = m_cache.constFind(sql);
        if (it != m_cache.constEnd() && !(*it)->busy) {
            Prepared *p = *it;
            for (const QString &d : std::as_const(p->databases))
                attach(d);
            p->busy = true;
            return p;
        }
        const SqliteStatement st = rewriteForSqlite(sql);
        for (const QString &d : st.databases)
            attach(d);
        auto *p = new Prepared;
        p->databases = st.databases;
        // No SQLite statement is made for SELECT INTO; the caller must hand it to copyTable and
        // delete it.
        if (st.selectInto) {
            p->selectInto = true;
            p->into = *st.selectInto;
            *owned = true;
            return p;
        }
        const QByteArray utf8 = st.sql.toUtf8();
        const char *tail = nullptr;
        if (sqlite3_prepare_v3(m_db, utf8.constData(), utf8.size(), SQLITE_PREPARE_PERSISTENT, &p->stmt, &tail) !=
            SQLITE_OK) {
            const QString msg = sqliteError(m_db);
            delete p;
            throw Error(msg);
        }
        // Preparing only comments or blanks succeeds but yields a null statement.
        if (!p->stmt) { // only blanks or comments
            delete p;
            throw Error(QStringLiteral("Empty statement."));
        }
        // Cached only when the text is not yet in the cache and fewer than 512 texts are. A busy
        // duplicate or an overflow is owned and finalized by its cursor.
        if (it == m_cache.constEnd() && m_cache.size() < 512) {
            m_cache.insert(sql, p);
            p->busy = true;
        } else {
            *owned = true;
        }
        return p;
    }

    // Positions of parameter markers are remembered by parameter order. When the name at position
    // i matches the last call, the stored index is used. Otherwise the remembered list is cut back
    // to i and the new lookup appended, though only for cached statements. An index of 0 means the
    // statement has no such name, and that value is skipped.
    void bindAll(Prepared *p, const Params &params, bool owned)
    {
        sqlite3_stmt *st = p->stmt;
        for (qsizetype i = 0; i < params.size(); ++i) {
            const Param &prm = params.at(i);
            int idx = 0;
            if (i < p->boundNames.size() && p->boundNames.at(i) == prm.name) {
                idx = p->boundIndexes.at(i);
            } else {
                const QByteArray key = ':' + prm.name.toUtf8();
                idx = sqlite3_bind_parameter_index(st, key.constData());
                if (!owned) {
                    p->boundNames.resize(i);
                    p->boundIndexes.resize(i);
                    p->boundNames.append(prm.name);
                    p->boundIndexes.append(idx);
                }
            }
            if (idx == 0)
                continue;
            int rc = SQLITE_OK;
            const QVariant &v = prm.value;
            // A missing or null value binds NULL, whatever the declared type.
            if (!v.isValid() || v.isNull()) {
                rc = sqlite3_bind_null(st, idx);
            } else {
                switch (prm.type) {
                case ParamType::Integer:
                    rc = sqlite3_bind_int64(st, idx, v.toLongLong());
                    break;
                case ParamType::Single:
                    // Rounded through float first, so 0.1 is stored as 0.100000001490116.
                    rc = sqlite3_bind_double(st, idx, double(float(v.toDouble())));
                    break;
                case ParamType::Double:
                    rc = sqlite3_bind_double(st, idx, v.toDouble());
                    break;
                case ParamType::DateTime: {
                    const QDateTime dt = v.toDateTime();
                    if (!dt.isValid()) {
                        rc = sqlite3_bind_null(st, idx);
                        break;
                    }
                    // Dates are stored as text; an invalid date binds NULL.
                    const QString t = dateTimeText(dt);
                    const QByteArray u = t.toUtf8();
                    // SQLITE_TRANSIENT makes SQLite copy the bytes, since u is gone after this
                    // block.
                    rc = sqlite3_bind_text(st, idx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
                    break;
                }
                case ParamType::Text: {
                    const QString t = v.toString();
                    const QByteArray u = t.toUtf8();
                    rc = sqlite3_bind_text(st, idx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
                    break;
                }
                }
            }
            // A failed bind leaves the statement as release would and frees or un-busies it before
            // throwing.
            if (rc != SQLITE_OK) {
                const QString msg = sqliteError(m_db);
                sqlite3_reset(st);
                sqlite3_clear_bindings(st);
                if (owned) {
                    sqlite3_finalize(st);
                    delete p;
                } else {
                    p->busy = false;
                }
                throw Error(msg);
            }
        }
    }

    // SELECT * INTO DB.dbo.T FROM S: the new table takes S's declaration
    // (identity column included, as SQL Server's SELECT INTO keeps it) and its rows.
    qint64 copyTable(const SelectInto &into, bool attachedForCopy)
    {
        // A database attached only for the copy is let go afterwards: while it
        // stays attached, every write transaction on this handle (BEGIN
        // IMMEDIATE) would also lock it against its own connection.
        attach(into.targetDatabase);
        // Destroyed on every exit from copyTable, throws included, so a database attached only for
        // the copy is detached on every path that follows.
        struct Detach {
            SqliteBackend *self;
            QString name;
            bool active;
            ~Detach()
            {
                if (!active)
                    return;
                const QByteArray n = name.toUtf8();
                sqlite3_stmt *st = nullptr;
                if (sqlite3_prepare_v2(self->m_db, "DETACH DATABASE ?1", -1, &st, nullptr) == SQLITE_OK) {
                    sqlite3_bind_text(st, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
                    // The name is dropped from m_attached only when DETACH succeeded; otherwise it
                    // stays recorded as attached.
                    if (sqlite3_step(st) == SQLITE_DONE)
                        self->m_attached.remove(name.toLower());
                }
                sqlite3_finalize(st);
            }
        } detach{this, into.targetDatabase, attachedForCopy && m_attached.contains(into.targetDatabase.toLower())};
        sqlite3_stmt *st = nullptr;
        // The source's CREATE TABLE text is fetched by case-insensitive name; when no row is
        // found, the error names the source as an invalid object.
        const QByteArray q = "SELECT sql FROM sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE";
        if (sqlite3_prepare_v2(m_db, q.constData(), q.size(), &st, nullptr) != SQLITE_OK)
            throw Error(sqliteError(m_db));
        const QByteArray src = into.sourceTable.toUtf8();
        sqlite3_bind_text(st, 1, src.constData(), src.size(), SQLITE_TRANSIENT);
        QString ddl;
        if (sqlite3_step(st) == SQLITE_ROW)
            ddl = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        if (ddl.isEmpty())
            throw Error(QStringLiteral("Invalid object name '%1'.").arg(into.sourceTable));
        // Replace the table name in "CREATE TABLE <name>(" by the qualified target.
        const int paren = ddl.indexOf(QLatin1Char('('));
        if (paren < 0)
            throw Error(QStringLiteral("Invalid object name '%1'.").arg(into.sourceTable));
        const QString target = quoteIdent(into.targetDatabase) + QLatin1Char('.') + quoteIdent(into.targetTable);
        // Everything from the first '(' is kept, columns and constraints included: CREATE TABLE
        // "S"(id INTEGER PRIMARY KEY) becomes CREATE TABLE "db"."T" (id INTEGER PRIMARY KEY).
        const QString create = QStringLiteral("CREATE TABLE ") + target + QLatin1Char(' ') + ddl.mid(paren);
        // Outside a transaction a savepoint makes the create and the copy one unit. Inside one
        // they join the caller's transaction, and the caller rolls back on error.
        const bool outer = sqlite3_get_autocommit(m_db);
        if (outer)
            run("SAVEPOINT tarvel_select_into");
        try {
            const QByteArray c = create.toUtf8();
            char *err = nullptr;
            if (sqlite3_exec(m_db, c.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
                QString msg = err ? QString::fromUtf8(err) : sqliteError(m_db);
                sqlite3_free(err);
                // SQLite's "already exists" is reworded as SQL Server words it.
                if (msg.contains(QLatin1String("already exists")))
                    msg =
                        QStringLiteral("There is already an object named '%1' in the database.").arg(into.targetTable);
                throw Error(msg);
            }
            const QString ins = QStringLiteral("INSERT INTO ") + target + QStringLiteral(" SELECT * FROM ") +
                                quoteIdent(into.sourceTable);
            const QByteArray i = ins.toUtf8();
            if (sqlite3_exec(m_db, i.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
                const QString msg = err ? QString::fromUtf8(err) : sqliteError(m_db);
                sqlite3_free(err);
                throw Error(msg);
            }
            // Taken right after the INSERT, this is the number of rows copied.
            const qint64 n = sqlite3_changes(m_db);
            if (outer)
                run("RELEASE tarvel_select_into");
            return n;
        } catch (...) {
            if (outer) {
                // The results are ignored because an error is already on its way; both steps run
                // so the savepoint is gone either way.
                sqlite3_exec(m_db, "ROLLBACK TO tarvel_select_into", nullptr, nullptr, nullptr);
                sqlite3_exec(m_db, "RELEASE tarvel_select_into", nullptr, nullptr, nullptr);
            }
            throw;
        }
    }

    sqlite3 *m_db = nullptr;
    QString m_folder;
    QString m_mainName;
    // Lowercased names of the databases attached to this handle, besides the main one.
    QSet<QString> m_attached;
    // Owns every Prepared it holds; the destructor finalizes and deletes them.
    QHash<QString, Prepared *> m_cache;
};

} // namespace

std::unique_ptr<Backend> makeSqliteBackend(const ConnectionParams &params)
{
    // Opening happens in the constructor, so a missing file or a failed open throws here.
    return std::make_unique<SqliteBackend>(params);
}

} // namespace tarvel::db
