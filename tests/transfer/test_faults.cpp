// All or nothing per invoice: every statement of a three-invoice run is made
// to fail in turn, on the target and on the source connection, and so are
// begin, commit and rollback. After each failure the target holds whole
// invoices only and the LOGO marks agree with it; a second run then
// completes, and the end state is that of one clean run.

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

using Step = db::Connection::Step;

// A fault at commit time: the n-th step of a kind on one connection fails.
struct Fault {
    bool onTarget;
    Step step;
    quint64 n;
};

// Faults around the commits of the second invoice (each invoice has one
// target and one LOGO transaction), what stands after the failing run, and
// the invoice written whose mark did not reach LOGO.
struct CommitCase {
    const char *name;
    QList<Fault> faults;
    QStringList marked;
    QString unmarked;
};

const QList<CommitCase> &commitCases()
{
    const QString b1 = QStringLiteral("B0001"), b2 = QStringLiteral("B0002");
    static const QList<CommitCase> cases{
        {"target begin fails", {{true, Step::Begin, 2}}, {b1}, {}},
        {"LOGO begin fails", {{false, Step::Begin, 2}}, {b1}, {}},
        {"target commit fails", {{true, Step::Commit, 2}}, {b1}, {}},
        {"LOGO mark commit fails after the target commit", {{false, Step::Commit, 2}}, {b1}, b2},
        {"target rollback fails after its commit failed",
         {{true, Step::Commit, 2}, {true, Step::Rollback, 1}},
         {b1},
         {}},
        {"LOGO rollback fails after the target commit failed",
         {{true, Step::Commit, 2}, {false, Step::Rollback, 1}},
         {b1},
         {}},
        {"LOGO rollback fails after the mark commit failed",
         {{false, Step::Commit, 2}, {false, Step::Rollback, 1}},
         {b1},
         b2},
        // The eighth target statement comes after B0001's header in both lookup modes.
        {"target rollback fails after a failed statement",
         {{true, Step::Statement, 8}, {true, Step::Rollback, 1}},
         {},
         {}},
    };
    return cases;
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

    // Begin, commit or rollback fails. Afterwards whole invoices only, marks
    // agreeing with the target but for an invoice whose target rows were
    // committed before its mark failed. The operator runs again from the same
    // list (after connecting again when a connection was dropped): each
    // invoice is written once, the unmarked one is marked without being
    // written again, and the end state is that of one clean run.
    void commitTimeFaults_data()
    {
        QTest::addColumn<bool>("cached");
        QTest::addColumn<int>("index");
        for (int cached = 1; cached >= 0; --cached)
            for (int i = 0; i < commitCases().size(); ++i)
                QTest::addRow("%s %s", cached ? "cached" : "uncached", commitCases().at(i).name) << bool(cached) << i;
    }
    void commitTimeFaults()
    {
        QFETCH(bool, cached);
        QFETCH(int, index);
        const CommitCase &c = commitCases().at(index);
        TransferFixture fx;
        fx.standardData();
        const TransferCheck check = opening(fx);
        Harness h(fx, cached);
        h.load();
        for (const Fault &f : c.faults)
            (f.onTarget ? h.session.target : h.session.source).failAt(f.step, f.n);
        QVERIFY_THROWS_EXCEPTION(db::Error, h.run());
        QVERIFY(!h.session.target.inTransaction());
        QVERIFY(!h.session.source.inTransaction());
        TransferReport r = check.check(1);
        QVERIFY2(r.faults.isEmpty(), qPrintable(r.text()));
        QCOMPARE(r.marked, c.marked);
        QCOMPARE(r.unmarked, c.unmarked.isEmpty() ? QStringList() : QStringList{c.unmarked});

        if (!h.session.target.isOpen() || !h.session.source.isOpen()) {
            fx.openSession(h.session);
            h.load();
        }
        RunResult again;
        try {
            again = h.run();
        } catch (const db::Error &e) {
            QFAIL(qPrintable(QStringLiteral("the second run failed: ") + e.text()));
        }
        r = check.check();
        QVERIFY2(r.faults.isEmpty(), qPrintable(r.text()));
        QCOMPARE(r.marked, kInvoices);
        QCOMPARE(again.written, int(kInvoices.size() - c.marked.size()) - (c.unmarked.isEmpty() ? 0 : 1));
        if (!c.unmarked.isEmpty())
            QVERIFY(h.log.contains(c.unmarked + QStringLiteral(" zaten aktarılmış, yeniden yazılmadı.")));
        QCOMPARE(fx.targetDump(), m_clean[cached ? 1 : 0]);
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
        QTest::newRow("customer total not raised")
            << true << QStringLiteral("UPDATE CARKART SET CARBORCTOP=0 WHERE CARKOD='120.02'") << QString()
            << QStringLiteral("120.02: customer totals 0/138, expected 128/138");
        QTest::newRow("invoice counter behind")
            << true << QStringLiteral("UPDATE HARREFNO SET HARREFDEGER=2 WHERE HARREFMODUL='3'") << QString()
            << QStringLiteral("counter 3 is 2, highest FATFISREFNO is 3");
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
