#pragma once
// One database connection, whichever engine is behind it. Statements are
// given as T-SQL with :name parameters; the backend adapts them. Every
// statement is counted; a test switch can make the Nth statement, begin,
// commit or rollback fail; a trace sink can receive every statement with its
// parameters.

#include "backend.h"

#include <QObject>
#include <functional>
#include <memory>

namespace tarvel::db {

// One statement of a batch: T-SQL with :name parameters, as for execute().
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
    // Runs the statements in order in as few requests as the engine allows and
    // returns the number of requests sent (0 for no statements). Over ODBC the
    // statements travel as parameterised multi-statement batches, their
    // parameters renamed apart, each batch within SQL Server's 2,100
    // parameters (at most kMaxBatchValues bound values); every result is read,
    // so an error in any statement raises Error with the server's message. A
    // statement that alone has more values, is empty or ends inside a quote or
    // comment raises Error before anything is sent. On the embedded engine
    // each statement runs in turn, as execute() runs it. The caller owns the
    // transaction: after an Error, what ran before it (earlier statements of
    // the same batch included: the server stops at the first error) stays in
    // the caller's transaction, to be rolled back. Statements of one batch
    // share T-SQL @variables; the row counts are not returned.
    int executeBatch(const QList<Statement> &statements);
    // Values one batch request binds at most: SQL Server takes 2,100
    // parameters per call, and the call that carries a parameterised text
    // uses two (sp_executesql, as FreeTDS sends it) or three (sp_prepexec) itself.
    static constexpr qsizetype kMaxBatchValues = 2097;

    void begin();
    void commit();
    // A rollback that fails closes the connection: whether the server still
    // holds the transaction is then unknown, and closing the session takes it
    // back, so nothing of it can be committed by a later statement.
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // Statements sent since the connection was created (begin/commit/rollback
    // not counted); each statement of a batch counts as one.
    quint64 statementCount() const { return m_count[int(Step::Statement)]; }
    // Requests sent to the server since the connection was created: one per
    // select or execute, one per request of a batch (begin/commit/rollback not counted).
    quint64 requestCount() const { return m_requests; }

    // What the test switch can make fail. Each kind is counted on its own;
    // begin, commit and rollback never count as statements.
    enum class Step { Statement, Begin, Commit, Rollback };
    // Test switch: the n-th step of that kind from now (1 = the next one)
    // raises Error instead of running; one switch per kind, 0 switches it off.
    // In a batch the whole request that holds the failing statement raises
    // before it is sent. A failed begin opens nothing; a failed commit leaves
    // the transaction open, as a commit the server refused does (the caller
    // rolls it back); a failed rollback drops the connection as a real one
    // does (see rollback()).
    void failAt(Step step, quint64 n);
    void failStatementAt(quint64 n) { failAt(Step::Statement, n); }

    using TraceSink = std::function<void(const QString &sql, const Params &params)>;
    void setTraceSink(TraceSink sink) { m_trace = std::move(sink); }
    // Called before every request (benchmarks use it to model network latency).
    void setBeforeStatement(std::function<void()> hook) { m_before = std::move(hook); }

signals:
    // Emitted before the connection closes or reopens: datasets on it close.
    void aboutToClose();

private:
    void countStatement(const QString &sql, const Params &params);
    void countRequest();
    void countStep(Step step); // throws when the switch of that kind is due
    Backend &backend();

    std::unique_ptr<Backend> m_backend;
    std::unique_ptr<Backend> m_reader; // second handle for selectOnDemand (embedded engine)
    ConnectionParams m_params;
    Engine m_engine = Engine::Sqlite;
    bool m_inTransaction = false;
    quint64 m_count[4] = {0, 0, 0, 0};  // by Step
    quint64 m_failAt[4] = {0, 0, 0, 0}; // by Step; 0: off
    quint64 m_requests = 0;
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
