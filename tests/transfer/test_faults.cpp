// All or nothing per invoice: every statement of a three-invoice run is made
// to fail in turn, on the target and on the source connection. After each
// failure the target holds whole invoices only and the LOGO marks agree with
// it; a second run then completes, and the end state is that of one clean run.

#include "fixture.h"
#include "transfer_check.h"

#include <QtTest>

using namespace tarvel;
using namespace tarvel::transfer;
using test::Harness;
using test::TransferCheck;
using test::TransferFixture;
using test::TransferReport;

namespace {

const QStringList kInvoices{QStringLiteral("B0001"), QStringLiteral("B0002"), QStringLiteral("B0003")};

// The check of whole invoices and marks, from the fixture's state before any run.
TransferCheck opening(const TransferFixture &fx)
{
    return TransferCheck(fx.targetFile(), fx.logoFile(), QStringLiteral("001"), QStringLiteral("01"));
}

} // namespace

class FaultTest : public QObject {
    Q_OBJECT

    // The end state and statement counts of a clean run, per lookup mode.
    QString m_clean[2];
    quint64 m_targetStatements[2] = {0, 0};
    quint64 m_sourceStatements[2] = {0, 0};

private slots:
    void initTestCase()
    {
        for (int cached = 0; cached < 2; ++cached) {
            TransferFixture fx;
            fx.standardData();
            const TransferCheck check = opening(fx);
            Harness h(fx, cached == 1);
            h.load();
            const quint64 t = h.session.target.statementCount(), s = h.session.source.statementCount();
            QCOMPARE(h.run().written, 3);
            m_targetStatements[cached] = h.session.target.statementCount() - t;
            m_sourceStatements[cached] = h.session.source.statementCount() - s;
            m_clean[cached] = fx.targetDump();
            QCOMPARE(check.check().text(), QString());
        }
    }

    void everyStatementFails_data()
    {
        QTest::addColumn<bool>("cached");
        QTest::addColumn<bool>("onTarget");
        QTest::addColumn<int>("statement");
        for (int cached = 1; cached >= 0; --cached)
            for (bool onTarget : {true, false}) {
                const quint64 n = onTarget ? m_targetStatements[cached] : m_sourceStatements[cached];
                for (quint64 i = 1; i <= n; ++i)
                    QTest::addRow("%s %s %d", cached ? "cached" : "uncached", onTarget ? "target" : "source", int(i))
                        << bool(cached) << onTarget << int(i);
            }
    }
    void everyStatementFails()
    {
        QFETCH(bool, cached);
        QFETCH(bool, onTarget);
        QFETCH(int, statement);
        TransferFixture fx;
        fx.standardData();
        const TransferCheck check = opening(fx);
        {
            Harness h(fx, cached);
            h.load();
            (onTarget ? h.session.target : h.session.source).failStatementAt(quint64(statement));
            QVERIFY_THROWS_EXCEPTION(db::Error, h.run());
            QVERIFY(!h.session.target.inTransaction());
            QVERIFY(!h.session.source.inTransaction());
            QCOMPARE(check.check().text(), QString());
        }
        Harness again(fx, cached);
        again.load();
        again.run();
        QCOMPARE(check.check().text(), QString());
        QCOMPARE(fx.targetDump(), m_clean[cached ? 1 : 0]);
        for (const QString &no : kInvoices)
            QCOMPARE(fx.marks().value(no), 1);
    }

    // The check itself: each kind of damage a faulty run could leave is reported.
    void checkReportsDamage_data()
    {
        QTest::addColumn<bool>("afterRun"); // damage made after a clean run, else before any
        QTest::addColumn<QString>("etaDamage");
        QTest::addColumn<QString>("logoDamage");
        QTest::addColumn<QString>("fault");
        QTest::newRow("header without its lines") << true << QStringLiteral("DELETE FROM FATHAR WHERE FATHARREFNO=1")
                                                  << QString() << QStringLiteral("B0001: FATHAR 0 rows, expected 3");
        QTest::newRow("orphan stock line") << true << QStringLiteral("INSERT INTO STKHAR (STKHARREFNO) VALUES (9)")
                                           << QString() << QStringLiteral("STKHAR rows numbered 9 belong to no header");
        QTest::newRow("voucher of another invoice")
            << true << QStringLiteral("UPDATE STKFIS SET STKFISEVRAKNO1='B0003' WHERE STKFISREFNO=1") << QString()
            << QStringLiteral("B0001: STKFIS rows name B0003");
        QTest::newRow("marked invoice without header")
            << false << QString() << QStringLiteral("UPDATE LG_001_01_INVOICE SET SENDCNT=1 WHERE FICHENO='B0002'")
            << QStringLiteral("B0002: marked but no header");
        QTest::newRow("written invoice without mark")
            << true << QString() << QStringLiteral("UPDATE LG_001_01_INVOICE SET SENDCNT=0 WHERE FICHENO='B0003'")
            << QStringLiteral("written but not marked: B0003");
    }
    void checkReportsDamage()
    {
        QFETCH(bool, afterRun);
        QFETCH(QString, etaDamage);
        QFETCH(QString, logoDamage);
        QFETCH(QString, fault);
        TransferFixture fx;
        fx.standardData();
        const TransferCheck check = opening(fx);
        if (afterRun) {
            Harness h(fx);
            h.load();
            QCOMPARE(h.run().written, 3);
        }
        QCOMPARE(check.check().text(), QString());
        if (!etaDamage.isEmpty())
            fx.eta().exec(etaDamage);
        if (!logoDamage.isEmpty())
            fx.logo().exec(logoDamage);
        QCOMPARE(check.check().faults, QStringList{fault});
    }
};

QTEST_GUILESS_MAIN(FaultTest)
#include "test_faults.moc"
