// Connection::executeBatch on the embedded engine: each statement runs in
// turn, as execute() runs it; the caller's transaction holds them.

#include "batch_cases.h"

#include <QTemporaryDir>

using namespace tarvel::db;
using namespace tarvel::test;

// Checks Connection::executeBatch against a SQLite file in a temporary folder. initTestCase
// creates the batch table in BATCH.sqlite through RawDb and points m_params at that folder and
// database. Each test opens its own Connection, while RawDb reads or clears m_file directly.
// failSwitchStopsAtItsStatement first empties batch_rows, so its count starts from an empty table,
// and then makes the second of three inserts fail inside a transaction.
class BatchTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    ConnectionParams m_params;
    QString m_file;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("BATCH.sqlite"));
        RawDb(m_file).exec(batchRowsTable());
        m_params.server = QStringLiteral("sqlite:") + m_dir.path();
        m_params.database = QStringLiteral("BATCH");
    }

    void runsEveryStatement_data() { addBatchCases(); }
    void runsEveryStatement()
    {
        QFETCH(BatchCase, batch);
        Connection c;
        c.open(m_params);
        runBatchCase(c, batch, m_file, batch.embeddedRequests);
    }

    void failSwitchStopsAtItsStatement()
    {
        // The 2nd statement fails before it runs; the 1st ran in the transaction.
        Connection c;
        c.open(m_params);
        RawDb(m_file, RawDb::Open::Shared).exec(QStringLiteral("DELETE FROM batch_rows"));
        const BatchCase three = manyInserts(3, 1);
        c.begin();
        c.failStatementAt(2);
        QVERIFY_THROWS_EXCEPTION(Error, c.executeBatch(three.statements));
        // Two statements are counted, the failed one included, and all of them went out in one
        // request.
        QCOMPARE(c.statementCount(), quint64(2));
        QCOMPARE(c.requestCount(), quint64(1));
        QCOMPARE(c.selectValue(QStringLiteral("SELECT COUNT(*) FROM batch_rows")).toInt(), 1);
        c.rollback();
        QCOMPARE(batchRows(m_file), QStringList());
    }

    void closedConnectionSendsNothing()
    {
        Connection c;
        QVERIFY_THROWS_EXCEPTION(Error, c.executeBatch(manyInserts(1, 1).statements));
        // An empty batch returns 0 even on a connection that was never opened, and neither call
        // counts a request.
        QCOMPARE(c.executeBatch({}), 0);
        QCOMPARE(c.requestCount(), quint64(0));
    }
};

QTEST_GUILESS_MAIN(BatchTest)
#include "test_db_batch.moc"
