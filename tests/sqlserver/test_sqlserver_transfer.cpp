// The transfer engine on the SQL Server path, against the TDS stand-in: rows
// one by one and batched write the same rows, and a write the server refuses
// in the middle of an invoice leaves nothing of that invoice and ends the run
// with the server's own message.

#include "prerequisites.h"
#include "stand_in.h"
#include "transfer/engine.h"

#include <QTest>

using namespace tarvel;

namespace {

// The list of the demo's March invoices of series B, as the load command reads it.
void loadList(transfer::InvoiceList &list)
{
    transfer::InvoiceList::Request request;
    request.series = QStringLiteral("B");
    request.month = QStringLiteral(" 3-MART");
    QVERIFY(list.load(request) > 0);
}

} // namespace

class SqlServerTransferTest : public QObject {
    Q_OBJECT

    test::StandIn m_server;

    QString eta() const { return m_server.databaseFile(QLatin1String(test::StandIn::EtaDatabase)); }
    QString logo() const { return m_server.databaseFile(QLatin1String(test::StandIn::LogoDatabase)); }

    // Every written table of the target, as text.
    QString targetRows() const
    {
        QString out;
        for (const char *t : {"FATFIS", "FATHAR", "STKHAR", "STKFIS", "CARFIS", "CARHAR", "CARKART", "HARREFNO"})
            for (const QVariantList &r :
                 test::StandIn::query(eta(), QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(t)))) {
                QStringList cells;
                for (const QVariant &v : r)
                    cells << v.toString();
                out += QLatin1String(t) + QLatin1Char('|') + cells.join(QLatin1Char('|')) + QLatin1Char('\n');
            }
        return out;
    }

    // Runs the demo's list; returns the run's error text (empty when it ended normally).
    QString run(bool batched, int *written = nullptr)
    {
        Session s;
        s.log = [](const QString &) {};
        m_server.openSession(s);
        transfer::InvoiceList list(s);
        loadList(list);
        transfer::TransferEngine engine(s, list);
        engine.options.batchWrites = batched;
        engine.operatorName = QStringLiteral("SMMM");
        engine.today = [] { return QDate(2024, 4, 1); };
        try {
            const transfer::RunResult r = engine.run();
            if (written)
                *written = r.written;
        } catch (const db::Error &e) {
            return e.text();
        }
        return {};
    }

private slots:
    void initTestCase() { test::requirePrerequisites(m_server.missing()); }

    void bothModesWriteTheSameRows()
    {
        QString rows[2];
        for (int batched = 0; batched < 2; ++batched) {
            m_server.writeDemo();
            int written = 0;
            QCOMPARE(run(batched == 1, &written), QString());
            QVERIFY(written > 0);
            rows[batched] = targetRows();
        }
        QCOMPARE(rows[1], rows[0]);
    }

    // The posting table lost a column: its insert fails after the header,
    // voucher and lines of the first invoice went to the server.
    void refusedWriteLeavesNothingOfTheInvoice_data()
    {
        QTest::addColumn<bool>("batched");
        QTest::newRow("row by row") << false;
        QTest::newRow("batched") << true;
    }
    void refusedWriteLeavesNothingOfTheInvoice()
    {
        QFETCH(bool, batched);
        m_server.writeDemo();
        test::StandIn::query(eta(), QStringLiteral("ALTER TABLE CARHAR RENAME COLUMN CARHARKALAN TO CARHARKALAN_X"));
        const QString before = targetRows();
        const QString marks =
            test::StandIn::value(logo(), QStringLiteral("SELECT SUM(SENDCNT) FROM LG_010_04_INVOICE")).toString();
        const QString message = run(batched);
        QVERIFY2(message.contains(QLatin1String("CARHARKALAN")), qPrintable(message));
        QCOMPARE(targetRows(), before);
        QCOMPARE(test::StandIn::value(logo(), QStringLiteral("SELECT SUM(SENDCNT) FROM LG_010_04_INVOICE")).toString(),
                 marks);
    }
};

QTEST_GUILESS_MAIN(SqlServerTransferTest)
#include "test_sqlserver_transfer.moc"
