/*
 * Connection wraps one backend, SQLite when the server starts with "sqlite:" and ODBC otherwise.
 * Each statement is traced and counted, and each request runs the before-hook, so tests can make a
 * chosen statement, begin, commit or rollback fail. select, execute and executeBatch go to the
 * backend; selectAll copies a whole result into a Snapshot and shares repeated texts. A flag
 * tracks the open transaction; Transaction begins on construction and rolls back on destruction
 * unless committed.
 */
#include "connection.h"

#include "odbc_string.h"

#include <QDir>
#include <QSet>

namespace tarvel::db {

// Example: with columns {"Kod", "ADI"}, the name "adi" gives 1; a missing name gives -1.
int Snapshot::columnIndex(const QString &name) const
{
    // Names equal but for case have the same length: the length test spares
    // most comparisons, the exact one the slower case-folding compare.
    for (int i = 0; i < columns.size(); ++i) {
        const QString &c = columns.at(i);
        if (c.size() == name.size() && (c == name || c.compare(name, Qt::CaseInsensitive) == 0))
            return i;
    }
    return -1;
}

// The prefix test ignores case, so "SQLite:data" also selects the SQLite backend.
bool isSqliteServer(const QString &server)
{
    return server.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive);
}

QString sqliteFolder(const ConnectionParams &params)
{
    if (!isSqliteServer(params.server))
        return {};
    // mid(7) drops the seven characters of "sqlite:". Example: server "sqlite: db" with baseDir
    // "/app" gives "/app/db"; "sqlite:" alone gives "/app"; an absolute folder is kept as it is.
    const QString dir = params.server.mid(7).trimmed();
    const QString base = params.baseDir.isEmpty() ? QDir::currentPath() : params.baseDir;
    return QDir::cleanPath(QDir(base).absoluteFilePath(dir.isEmpty() ? QStringLiteral(".") : dir));
}

Connection::Connection(QObject *parent) : QObject(parent) {}

Connection::~Connection()
{
    // Datasets reading on demand hold an open statement: they let go first.
    close();
}

void Connection::open(const ConnectionParams &params)
{
    // Closing first means a factory that throws leaves the connection closed, already holding the
    // new params and engine.
    close();
    m_params = params;
    m_engine = isSqliteServer(params.server) ? Engine::Sqlite : Engine::Odbc;
    m_backend = m_engine == Engine::Sqlite ? makeSqliteBackend(params) : makeOdbcBackend(params);
}

void Connection::close()
{
    if (!m_backend)
        return;
    emit aboutToClose();
    // Rollback errors are swallowed so that close always ends with the reader and the backend
    // released.
    if (m_inTransaction) {
        try {
            m_backend->rollback();
        } catch (const Error &) {
        }
        m_inTransaction = false;
    }
    m_reader.reset();
    m_backend.reset();
}

Backend &Connection::backend()
{
    if (!m_backend)
        throw Error(QStringLiteral("Veritabanı bağlantısı açık değil."));
    return *m_backend;
}

// n counts from now. Example: after 5 statements, failAt(Statement, 2) makes the 7th fail; n = 0
// cancels the failure.
void Connection::failAt(Step step, quint64 n)
{
    const int k = int(step);
    m_failAt[k] = n == 0 ? 0 : m_count[k] + n;
}

void Connection::countStep(Step step)
{
    backend(); // a closed connection fails before anything is counted
    const int k = int(step);
    ++m_count[k];
    // The failure fires once: the step is still counted and the trigger is cleared before the
    // throw.
    if (m_failAt[k] != 0 && m_count[k] == m_failAt[k]) {
        m_failAt[k] = 0;
        static const char *const names[] = {"statement", "begin", "commit", "rollback"};
        throw Error(QStringLiteral("Simulated failure of %1 %2").arg(QLatin1String(names[k])).arg(m_count[k]));
    }
}

void Connection::countStatement(const QString &sql, const Params &params)
{
    backend(); // a closed connection fails before anything is counted
    // The trace runs before counting, so a simulated failure still appears in the trace.
    if (m_trace)
        m_trace(sql, params);
    countStep(Step::Statement);
}

void Connection::countRequest()
{
    ++m_requests;
    if (m_before)
        m_before();
}

std::unique_ptr<Cursor> Connection::select(const QString &sql, const Params &params)
{
    countStatement(sql, params);
    countRequest();
    return backend().select(sql, params);
}

std::unique_ptr<Cursor> Connection::selectOnDemand(const QString &sql, const Params &params)
{
    // ODBC reads through the main backend. SQLite uses a second backend on the same params, opened
    // on the first call and kept until close.
    if (m_engine != Engine::Sqlite)
        return select(sql, params);
    countStatement(sql, params);
    countRequest();
    if (!m_reader)
        m_reader = makeSqliteBackend(m_params);
    return m_reader->select(sql, params);
}

Snapshot Connection::selectAll(const QString &sql, const Params &params)
{
    auto cur = select(sql, params);
    Snapshot s;
    s.columns = cur->columns();
    // Long results repeat the same texts (a customer's name and address on
    // each of its invoices): past the first rows, equal texts of a column
    // share one copy. Columns of mostly distinct texts stop being collected.
    constexpr int kShareFromRow = 64;
    constexpr qsizetype kMaxDistinct = 4096;
    QList<QSet<QString>> seen;
    QVariantList row;
    while (cur->fetch(row)) {
        // Rows 0 to 63 are stored as fetched. From row 64 on, a text equal to one already seen in
        // that column takes the stored copy. A column stops collecting new texts at 4096, though
        // those already collected are still shared.
        if (s.rows.size() >= kShareFromRow) {
            if (seen.isEmpty())
                seen.resize(row.size());
            for (qsizetype i = 0; i < row.size() && i < seen.size(); ++i) {
                QVariant &v = row[i];
                if (v.typeId() != QMetaType::QString)
                    continue;
                const QString text = v.toString();
                const auto it = seen.at(i).constFind(text);
                if (it != seen.at(i).constEnd())
                    v = *it;
                else if (seen.at(i).size() < kMaxDistinct)
                    seen[i].insert(text);
            }
        }
        s.rows.append(row);
    }
    return s;
}

// Returns the first column of the first row, or an invalid QVariant when there is no row; any
// other rows are ignored.
QVariant Connection::selectValue(const QString &sql, const Params &params)
{
    auto cur = select(sql, params);
    QVariantList row;
    if (cur->fetch(row) && !row.isEmpty())
        return row.first();
    return {};
}

qint64 Connection::execute(const QString &sql, const Params &params)
{
    countStatement(sql, params);
    countRequest();
    return backend().execute(sql, params);
}

// Returns the number of requests sent: 0 for an empty list, and one per statement on SQLite.
int Connection::executeBatch(const QList<Statement> &statements)
{
    if (statements.isEmpty())
        return 0;
    // The SQLite ODBC driver (tests) runs only the first statement of a text.
    if (m_engine == Engine::Sqlite || odbcDriverKind(m_params.driver) == OdbcDriverKind::Sqlite) {
        for (const Statement &s : statements)
            execute(s.sql, s.params);
        return int(statements.size());
    }
    backend();
    // Every statement is checked before the first request goes out.
    QList<OdbcBatchPart> parts;
    parts.reserve(statements.size());
    for (qsizetype i = 0; i < statements.size(); ++i) {
        parts << odbcBatchPart(statements.at(i).sql, statements.at(i).params, int(i));
        if (parts.last().markers > kMaxBatchValues)
            throw Error(QStringLiteral("Statement %1 of the batch binds %2 values; one request to SQL Server "
                                       "takes at most %3.")
                            .arg(i + 1)
                            .arg(parts.last().markers)
                            .arg(kMaxBatchValues));
    }
    int requests = 0;
    // Statements are packed in order while their markers fit. If the limit were 10, parts with 4,
    // 5 and 3 markers would go as two requests (4+5, then 3). Each part fits alone, so every
    // request holds at least one statement.
    for (qsizetype first = 0; first < parts.size();) {
        qsizetype end = first;
        qsizetype markers = 0;
        while (end < parts.size() && markers + parts.at(end).markers <= kMaxBatchValues)
            markers += parts.at(end++).markers;
        // The whole request is counted before it goes out: a simulated failure stops before this
        // request, while earlier requests have already run.
        for (qsizetype i = first; i < end; ++i)
            countStatement(statements.at(i).sql, statements.at(i).params);
        QString sql;
        Params params;
        params.reserve(markers);
        for (qsizetype i = first; i < end; ++i) {
            appendToBatch(sql, parts.at(i));
            params += parts.at(i).params;
        }
        countRequest();
        backend().execute(sql, params);
        ++requests;
        first = end;
    }
    return requests;
}

void Connection::begin()
{
    // Nested transactions are refused; the flag is set only after the backend has begun.
    if (m_inTransaction)
        throw Error(QStringLiteral("Bir işlem (transaction) zaten açık."));
    countStep(Step::Begin);
    backend().begin();
    m_inTransaction = true;
}

// The flag stays set when the backend commit throws, so a later rollback or close still rolls
// back.
void Connection::commit()
{
    countStep(Step::Commit);
    backend().commit();
    m_inTransaction = false;
}

void Connection::rollback()
{
    if (!m_inTransaction)
        return;
    // The flag is cleared first; a failing rollback closes the connection, which then does not try
    // again, and the error is rethrown.
    m_inTransaction = false;
    try {
        countStep(Step::Rollback);
        backend().rollback();
    } catch (const Error &) {
        close();
        throw;
    }
}

Transaction::Transaction(Connection &c) : m_conn(c)
{
    m_conn.begin();
}

Transaction::~Transaction()
{
    // Uncommitted work is rolled back here; errors are swallowed because a destructor must not
    // throw.
    if (!m_done) {
        try {
            m_conn.rollback();
        } catch (const Error &) {
            // the connection may be gone already; nothing more can be undone here
        }
    }
}

void Transaction::commit()
{
    // m_done is set only after a successful commit, so a failed commit is rolled back by the
    // destructor.
    m_conn.commit();
    m_done = true;
}

} // namespace tarvel::db
