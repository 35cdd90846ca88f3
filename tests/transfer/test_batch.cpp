// Batched writes: a batch that fails anywhere leaves nothing of its invoice and
// ends the run with the database's own message; every statement of a batched
// run failing in turn leaves whole invoices only, marks only on written
// invoices, and a second run ends where one clean run ends. The mark follows
// the target commit in this mode, so an invoice can stand written and unmarked
// after a failure: the next run only marks it.

#include "fixture.h"

#include <QtTest>

using namespace tarvel;
using namespace tarvel::transfer;
using test::Harness;
using test::TransferFixture;

namespace {

// Rows per written invoice of the standard data: FATHAR, STKHAR.
const QMap<QString, QPair<int, int>> kLines{
    {QStringLiteral("B0001"), {3, 2}}, {QStringLiteral("B0002"), {2, 1}}, {QStringLiteral("B0003"), {1, 1}}};

// Empty when every invoice stands whole or not at all and no unwritten invoice is marked.
QString wholeInvoicesOnly(TransferFixture &fx)
{
    test::RawDb &eta = fx.eta();
    QStringList problems;
    int lines = 0, stockLines = 0;
    const auto headers = eta.rows(QStringLiteral("SELECT FATFISEVRAKNO1 FROM FATFIS"));
    QSet<QString> written;
    for (const QVariantList &h : headers) {
        written.insert(h.at(0).toString());
        lines += kLines.value(h.at(0).toString()).first;
        stockLines += kLines.value(h.at(0).toString()).second;
    }
    const auto count = [&](const char *table) {
        return eta.value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    };
    if (count("FATHAR") != lines || count("STKHAR") != stockLines)
        problems << QStringLiteral("line rows of unwritten invoices");
    for (const char *t : {"STKFIS", "CARFIS", "CARHAR"})
        if (count(t) != headers.size())
            problems << QStringLiteral("stray %1 rows").arg(QLatin1String(t));
    if (eta.value(QStringLiteral("SELECT HARREFDEGER FROM HARREFNO WHERE HARREFMODUL='3'")).toInt() != headers.size())
        problems << QStringLiteral("invoice counter");
    const QMap<QString, int> marks = fx.marks();
    for (const QString &no : kLines.keys())
        if (marks.value(no) == 1 && !written.contains(no))
            problems << no + QStringLiteral(" marked but not written");
    return problems.join(QStringLiteral("; "));
}

} // namespace

class BatchTest : public QObject {
    Q_OBJECT

    QString m_clean;
    quint64 m_target = 0, m_source = 0;

private slots:
    void initTestCase()
    {
        TransferFixture fx;
        fx.standardData();
        Harness h(fx);
        h.engine.options.batchWrites = true;
        h.load();
        const quint64 t = h.session.target.statementCount(), s = h.session.source.statementCount();
        QCOMPARE(h.run().written, 3);
        m_target = h.session.target.statementCount() - t;
        m_source = h.session.source.statementCount() - s;
        m_clean = fx.targetDump();
        QVERIFY(h.log.contains(TransferEngine::batchModeLogLine()));
    }

    // A statement the database refuses in the middle of an invoice's writes
    // (the posting table lost a column), in both modes.
    void refusedWriteLeavesNothingOfTheInvoice_data()
    {
        QTest::addColumn<bool>("batched");
        QTest::newRow("row by row") << false;
        QTest::newRow("batched") << true;
    }
    void refusedWriteLeavesNothingOfTheInvoice()
    {
        QFETCH(bool, batched);
        TransferFixture fx;
        fx.standardData();
        fx.eta().exec(QStringLiteral("ALTER TABLE CARHAR RENAME COLUMN CARHARKALAN TO CARHARKALAN_X"));
        const QString before = fx.targetDump();
        Harness h(fx);
        h.engine.options.batchWrites = batched;
        h.load();
        QString message;
        try {
            h.run();
        } catch (const db::Error &e) {
            message = e.text();
        }
        QVERIFY2(message.contains(QLatin1String("CARHARKALAN")), qPrintable(message));
        QCOMPARE(fx.targetDump(), before);
        QCOMPARE(fx.marks().value(QStringLiteral("B0001")), 0);
        QVERIFY(!h.session.target.inTransaction());
        QVERIFY(!h.log.contains(QStringLiteral("İşlem Tamamlandı.")));
    }

    void everyStatementFails_data()
    {
        QTest::addColumn<bool>("onTarget");
        QTest::addColumn<int>("statement");
        for (bool onTarget : {true, false})
            for (quint64 i = 1; i <= (onTarget ? m_target : m_source); ++i)
                QTest::addRow("%s %d", onTarget ? "target" : "source", int(i)) << onTarget << int(i);
    }
    void everyStatementFails()
    {
        QFETCH(bool, onTarget);
        QFETCH(int, statement);
        TransferFixture fx;
        fx.standardData();
        {
            Harness h(fx);
            h.engine.options.batchWrites = true;
            h.load();
            (onTarget ? h.session.target : h.session.source).failStatementAt(quint64(statement));
            QVERIFY_THROWS_EXCEPTION(db::Error, h.run());
            QVERIFY(!h.session.target.inTransaction());
            QVERIFY(!h.session.source.inTransaction());
            QCOMPARE(wholeInvoicesOnly(fx), QString());
        }
        Harness again(fx);
        again.engine.options.batchWrites = true;
        again.load();
        again.run();
        QCOMPARE(fx.targetDump(), m_clean);
        for (const QString &no : kLines.keys())
            QCOMPARE(fx.marks().value(no), 1);
    }
};

QTEST_GUILESS_MAIN(BatchTest)
#include "test_batch.moc"
