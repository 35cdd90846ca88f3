#pragma once
// One database connection, whichever engine is behind it. Statements are
// given as T-SQL with :name parameters; the backend adapts them. Every
// statement is counted; a test switch can make the Nth statement fail; a trace
// sink can receive every statement with its parameters.

#include "backend.h"

#include <QObject>
#include <functional>
#include <memory>

namespace tarvel::db {

// One statement of a batch.
struct Statement {
    QString sql;
    Params params;
};

// All rows of one statement, read at once.
struct Snapshot {
    QStringList columns;
    QList<QVariantList> rows;
    int columnIndex(const QString &name) const; // case-insensitive, first match, -1 if none
};

class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(QObject *parent = nullptr);
    ~Connection() override;

    // Closes the connection first (telling the datasets on it), then opens
    // with the new values. Throws Error; afterwards the connection is closed.
    void open(const ConnectionParams &params);
    void close();
    bool isOpen() const { return m_backend != nullptr; }
    Engine engine() const { return m_engine; }
    const ConnectionParams &params() const { return m_params; }

    std::unique_ptr<Cursor> select(const QString &sql, const Params &params = {});
    // Rows of a statement that stays open while other statements run on this
    // connection (grids reading on demand). On the embedded engine it runs on
    // a second handle of the same database: a read left pending on this
    // handle would hold back the commit of every later write made on it.
    std::unique_ptr<Cursor> selectOnDemand(const QString &sql, const Params &params = {});
    Snapshot selectAll(const QString &sql, const Params &params = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant selectValue(const QString &sql, const Params &params = {});
    qint64 execute(const QString &sql, const Params &params = {});
    // Statements without rows sent together; an error in any of them raises.
    // Minimal form: each statement in turn (returns the rows affected).
    int executeBatch(const QList<Statement> &statements);

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // Statements sent since the connection was created (begin/commit/rollback not counted).
    quint64 statementCount() const { return m_count; }
    // Test switch: the n-th statement from now (1 = the next one) raises Error
    // instead of running. 0 switches it off.
    void failStatementAt(quint64 n);

    using TraceSink = std::function<void(const QString &sql, const Params &params)>;
    void setTraceSink(TraceSink sink) { m_trace = std::move(sink); }
    // Called before every statement (benchmarks use it to model network latency).
    void setBeforeStatement(std::function<void()> hook) { m_before = std::move(hook); }

signals:
    // Emitted before the connection closes or reopens: datasets on it close.
    void aboutToClose();

private:
    void countStatement(const QString &sql, const Params &params);
    Backend &backend();

    std::unique_ptr<Backend> m_backend;
    std::unique_ptr<Backend> m_reader; // second handle for selectOnDemand (embedded engine)
    ConnectionParams m_params;
    Engine m_engine = Engine::Sqlite;
    bool m_inTransaction = false;
    quint64 m_count = 0;
    quint64 m_failAt = 0;
    TraceSink m_trace;
    std::function<void()> m_before;
};

// Rolls back in its destructor unless committed.
class Transaction {
public:
    explicit Transaction(Connection &c);
    ~Transaction();
    void commit();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Connection &m_conn;
    bool m_done = false;
};

// Turns a server text and base folder into the engine: "sqlite:DIR" is the
// embedded engine. Returns the absolute folder for sqlite, empty otherwise.
bool isSqliteServer(const QString &server);
QString sqliteFolder(const ConnectionParams &params);

} // namespace tarvel::db
