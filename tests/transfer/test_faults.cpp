// All or nothing per invoice: every statement of a three-invoice run is made
// to fail in turn, on the target and on the source connection. After each
// failure the target holds whole invoices only and the LOGO marks agree with
// it; a second run then completes, and the end state is that of one clean run.

#include "fixture.h"

#include <QtTest>

using namespace tarvel;
using namespace tarvel::transfer;
using test::Harness;
using test::TransferFixture;

namespace {

struct Expected {
    int lines;
    int stockLines;
    QString customer;
    double gross;
};

const QMap<QString, Expected> &expected()
{
    static const QMap<QString, Expected> e{
        {QStringLiteral("B0001"), {3, 2, QStringLiteral("120.01"), 357.2}},
        {QStringLiteral("B0002"), {2, 1, QStringLiteral("120.02"), 118}},
        {QStringLiteral("B0003"), {1, 1, QStringLiteral("120.01"), 59}},
    };
    return e;
}

// Empty when the target holds whole invoices only and the marks agree; else what is wrong.
QString checkConsistent(TransferFixture &fx)
{
    test::RawDb &eta = fx.eta();
    QStringList problems;
    const auto count = [&](const QString &sql, const QVariantList &binds = {}) {
        return eta.value(sql, binds).toInt();
    };
    QSet<QString> written;
    QMap<QString, double> raised{{QStringLiteral("120.01"), 0}, {QStringLiteral("120.02"), 0}};
    const auto headers =
        eta.rows(QStringLiteral("SELECT FATFISEVRAKNO1,FATFISREFNO,FATFISSTKREFNO,FATFISCARREFNO FROM FATFIS"));
    for (const QVariantList &h : headers) {
        const QString no = h.at(0).toString();
        if (written.contains(no))
            problems << no + QStringLiteral(" written twice");
        written.insert(no);
        const Expected e = expected().value(no);
        raised[e.customer] += e.gross;
        if (count(QStringLiteral("SELECT COUNT(*) FROM FATHAR WHERE FATHARREFNO=?"), {h.at(1)}) != e.lines)
            problems << no + QStringLiteral(": invoice lines");
        if (count(QStringLiteral("SELECT COUNT(*) FROM STKFIS WHERE STKFISREFNO=? AND STKFISEVRAKNO1=?"),
                  {h.at(2), no}) != 1)
            problems << no + QStringLiteral(": stock voucher");
        if (count(QStringLiteral("SELECT COUNT(*) FROM STKHAR WHERE STKHARREFNO=?"), {h.at(2)}) != e.stockLines)
            problems << no + QStringLiteral(": stock lines");
        if (count(QStringLiteral("SELECT COUNT(*) FROM CARFIS WHERE CARFISREFNO=? AND CARFISEVRAKNO1=?"),
                  {h.at(3), no}) != 1)
            problems << no + QStringLiteral(": account voucher");
        if (count(QStringLiteral("SELECT COUNT(*) FROM CARHAR WHERE CARHARREFNO=? AND CARHAREVRAKNO=?"),
                  {h.at(3), no}) != 1)
            problems << no + QStringLiteral(": account movement");
    }
    const int n = int(headers.size());
    for (const char *t : {"STKFIS", "CARFIS", "CARHAR"})
        if (count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))) != n)
            problems << QStringLiteral("stray %1 rows").arg(QLatin1String(t));
    int lines = 0, stockLines = 0;
    for (const QString &no : std::as_const(written)) {
        lines += expected().value(no).lines;
        stockLines += expected().value(no).stockLines;
    }
    if (count(QStringLiteral("SELECT COUNT(*) FROM FATHAR")) != lines)
        problems << QStringLiteral("stray invoice lines");
    if (count(QStringLiteral("SELECT COUNT(*) FROM STKHAR")) != stockLines)
        problems << QStringLiteral("stray stock lines");
    if (count(QStringLiteral("SELECT HARREFDEGER FROM HARREFNO WHERE HARREFMODUL='3'")) != n)
        problems << QStringLiteral("invoice counter");
    const double borc1 = eta.value(QStringLiteral("SELECT CARBORCTOP FROM CARKART WHERE CARKOD='120.01'")).toDouble();
    const double borc2 = eta.value(QStringLiteral("SELECT CARBORCTOP FROM CARKART WHERE CARKOD='120.02'")).toDouble();
    if (!qFuzzyCompare(borc1, 500 + raised.value(QStringLiteral("120.01"))) ||
        !qFuzzyCompare(borc2, 10 + raised.value(QStringLiteral("120.02"))))
        problems << QStringLiteral("customer totals");

    const QMap<QString, int> marks = fx.marks();
    for (const QString &no : expected().keys())
        if ((marks.value(no) == 1) != written.contains(no))
            problems << no + QStringLiteral(": mark %1 but %2")
                                 .arg(marks.value(no))
                                 .arg(written.contains(no) ? "written" : "not written");
    return problems.join(QStringLiteral("; "));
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
            Harness h(fx, cached == 1);
            h.load();
            const quint64 t = h.session.target.statementCount(), s = h.session.source.statementCount();
            QCOMPARE(h.run().written, 3);
            m_targetStatements[cached] = h.session.target.statementCount() - t;
            m_sourceStatements[cached] = h.session.source.statementCount() - s;
            m_clean[cached] = fx.targetDump();
            QCOMPARE(checkConsistent(fx), QString());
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
        {
            Harness h(fx, cached);
            h.load();
            (onTarget ? h.session.target : h.session.source).failStatementAt(quint64(statement));
            QVERIFY_THROWS_EXCEPTION(db::Error, h.run());
            QVERIFY(!h.session.target.inTransaction());
            QVERIFY(!h.session.source.inTransaction());
            QCOMPARE(checkConsistent(fx), QString());
        }
        Harness again(fx, cached);
        again.load();
        again.run();
        QCOMPARE(checkConsistent(fx), QString());
        QCOMPARE(fx.targetDump(), m_clean[cached ? 1 : 0]);
        for (const QString &no : expected().keys())
            QCOMPARE(fx.marks().value(no), 1);
    }
};

QTEST_GUILESS_MAIN(FaultTest)
#include "test_faults.moc"
