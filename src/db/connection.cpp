#include "connection.h"

#include <QDir>
#include <QSet>

namespace tarvel::db {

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

bool isSqliteServer(const QString &server)
{
    return server.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive);
}

QString sqliteFolder(const ConnectionParams &params)
{
    if (!isSqliteServer(params.server))
        return {};
    const QString dir = params.server.mid(7).trimmed();
    const QString base = params.baseDir.isEmpty() ? QDir::currentPath() : params.baseDir;
    return QDir::cleanPath(QDir(base).absoluteFilePath(dir.isEmpty() ? QStringLiteral(".") : dir));
}

Connection::Connection(QObject *parent)
    : QObject(parent)
{
}

Connection::~Connection()
{
    // Datasets reading on demand hold an open statement: they let go first.
    close();
}

void Connection::open(const ConnectionParams &params)
{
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

void Connection::failStatementAt(quint64 n)
{
    m_failAt = n == 0 ? 0 : m_count + n;
}

void Connection::countStatement(const QString &sql, const Params &params)
{
    backend(); // a closed connection fails before anything is counted
    ++m_count;
    if (m_trace)
        m_trace(sql, params);
    if (m_failAt != 0 && m_count == m_failAt) {
        m_failAt = 0;
        throw Error(QStringLiteral("Simulated failure of statement %1").arg(m_count));
    }
    if (m_before)
        m_before();
}

std::unique_ptr<Cursor> Connection::select(const QString &sql, const Params &params)
{
    countStatement(sql, params);
    return backend().select(sql, params);
}

std::unique_ptr<Cursor> Connection::selectOnDemand(const QString &sql, const Params &params)
{
    if (m_engine != Engine::Sqlite)
        return select(sql, params);
    countStatement(sql, params);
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
    return backend().execute(sql, params);
}

int Connection::executeBatch(const QList<Statement> &statements)
{
    qint64 rows = 0;
    for (const Statement &s : statements)
        rows += execute(s.sql, s.params);
    return int(rows);
}

void Connection::begin()
{
    if (m_inTransaction)
        throw Error(QStringLiteral("Bir işlem (transaction) zaten açık."));
    backend().begin();
    m_inTransaction = true;
}

void Connection::commit()
{
    backend().commit();
    m_inTransaction = false;
}

void Connection::rollback()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    backend().rollback();
}

Transaction::Transaction(Connection &c)
    : m_conn(c)
{
    m_conn.begin();
}

Transaction::~Transaction()
{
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
    m_conn.commit();
    m_done = true;
}

} // namespace tarvel::db
