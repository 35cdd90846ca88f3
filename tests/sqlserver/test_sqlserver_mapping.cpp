// The mapping tables on the SQL Server path: "Aktar" creates and fills the
// LOGO copy with the T-SQL creation statement, "Drop" copies it into the ETA
// company database of the same server with one SELECT ... INTO naming that
// database, and the copy is then edited like any table. Both databases are
// served by the TDS stand-in through FreeTDS.

#include "mapping/accounting_mapping.h"
#include "mapping/stock_mapping.h"
#include "stand_in.h"

#include <QFile>
#include <QJsonArray>
#include <QTest>

#include <functional>
#include <memory>

using namespace tarvel;
using mapping::AccountingMapping;
using mapping::StockMapping;

namespace {

QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const db::Error &e) {
        return e.text();
    }
    return {};
}

} // namespace

class SqlServerMappingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void stockMappingFillAndDrop();
    void accountingGroupsFillAndDrop();
    void dropIntoMissingDatabase();

private:
    QString eta() const { return m_server.databaseFile(QLatin1String(test::StandIn::EtaDatabase)); }
    QString logo() const { return m_server.databaseFile(QLatin1String(test::StandIn::LogoDatabase)); }
    // The outcome of the one batch whose text is sql.
    QJsonArray batchOutcome(const QString &sql) const;

    test::StandIn m_server;
    std::unique_ptr<Session> m_s;
};

void SqlServerMappingTest::initTestCase()
{
    test::requirePrerequisites(m_server.missing());
}

void SqlServerMappingTest::init()
{
    // The demo databases without their mapping tables, as before the set-up.
    m_server.writeDemo();
    for (const QString &file : {eta(), logo()})
        test::StandIn::query(file, QStringLiteral("DROP TABLE VRN_STKGRUP; DROP TABLE VRN_MUHGRUP;"));
    m_s = std::make_unique<Session>();
    m_server.openSession(*m_s);
    m_server.markLog();
}

void SqlServerMappingTest::cleanup()
{
    m_s.reset();
}

QJsonArray SqlServerMappingTest::batchOutcome(const QString &sql) const
{
    QJsonArray outcome;
    int found = 0;
    for (const QJsonObject &o : m_server.logEntries(QStringLiteral("batch"))) {
        if (o.value(QLatin1String("sql")).toString() == sql) {
            outcome = o.value(QLatin1String("outcome")).toArray();
            ++found;
        }
    }
    return found == 1 ? outcome : QJsonArray();
}

void SqlServerMappingTest::stockMappingFillAndDrop()
{
    StockMapping m(*m_s);
    m.loadLogoList();
    QCOMPARE(m_s->qBXSTOK.recordCount(), 9); // active items and services of the demo

    // The fill ends with the reload of the ETA copy, which is not there yet:
    // an unqualified name is looked up in the current database only (208).
    const QString reload = errorOf([&] { m.createAndFill(); });
    QVERIFY2(reload.contains(QLatin1String("VRN_STKGRUP")), qPrintable(reload));
    const QString rows = QStringLiteral("SELECT Id, E_KOD, B_KOD, ACIKLAMA, TIP, Carp FROM VRN_STKGRUP ORDER BY Id");
    const QList<QVariantList> logoRows = test::StandIn::query(logo(), rows);
    QCOMPARE(logoRows.size(), 9);
    QCOMPARE(logoRows.first(), (QVariantList{1, QString(), QStringLiteral("HZM.001"), QStringLiteral("NAKLİYE BEDELİ"),
                                             QStringLiteral("S"), 0.0}));
    QCOMPARE(logoRows.last().at(0).toInt(), 9);

    // "Drop": one statement on the LOGO connection, sent as written.
    m.copyToTarget();
    const QJsonArray outcome = batchOutcome(m.copyStatement());
    QCOMPARE(outcome.size(), 1);
    QCOMPARE(outcome.at(0).toObject().value(QLatin1String("rowcount")).toInt(), 9);
    QCOMPARE(test::StandIn::query(eta(), rows), logoRows);

    // The copy is not replaced by a second "Drop".
    QVERIFY(errorOf([&] { m.copyToTarget(); }).contains(QLatin1String("VRN_STKGRUP")));
    QCOMPARE(test::StandIn::value(eta(), QStringLiteral("SELECT COUNT(*) FROM VRN_STKGRUP")).toInt(), 9);

    // The grid then reads and edits the ETA copy.
    m.refresh();
    QCOMPARE(m_s->qStokSet1.recordCount(), 9);
    db::Dataset &grid = m_s->qStokSet1;
    grid.first();
    grid.edit();
    grid.setValue(QStringLiteral("E_KOD"), db::ParamType::Text, QStringLiteral("HZ.001"));
    grid.setValue(QStringLiteral("TIP"), db::ParamType::Text, QStringLiteral("H"));
    grid.post();
    QCOMPARE(test::StandIn::query(eta(), QStringLiteral("SELECT E_KOD, TIP FROM VRN_STKGRUP WHERE Id=1")),
             (QList<QVariantList>{{QStringLiteral("HZ.001"), QStringLiteral("H")}}));

    // SELECT ... INTO keeps the identity of Id, so a row added in the grid
    // gets the next number.
    grid.append();
    grid.setValue(QStringLiteral("B_KOD"), db::ParamType::Text, QStringLiteral("MLZ.009"));
    grid.setValue(QStringLiteral("E_KOD"), db::ParamType::Text, QStringLiteral("ST.009"));
    const QString posted = errorOf([&] { grid.post(); });
    QVERIFY2(posted.isEmpty(), qPrintable(posted));
    QCOMPARE(test::StandIn::value(eta(), QStringLiteral("SELECT Id FROM VRN_STKGRUP WHERE B_KOD='MLZ.009'")),
             QVariant(qint64(10)));
}

void SqlServerMappingTest::accountingGroupsFillAndDrop()
{
    AccountingMapping m(*m_s);
    const QString reload = errorOf([&] { m.createWithStartRow(); });
    QVERIFY2(reload.contains(QLatin1String("VRN_MUHGRUP")), qPrintable(reload));
    const QString rows = QStringLiteral("SELECT Id, LOGO_KOD, MUH_KOD FROM VRN_MUHGRUP");
    const QList<QVariantList> start{{1, QStringLiteral("299"), QStringLiteral("600 01 699")}};
    QCOMPARE(test::StandIn::query(logo(), rows), start);

    m.copyToTarget();
    QCOMPARE(batchOutcome(m.copyStatement()).size(), 1);
    QCOMPARE(test::StandIn::query(eta(), rows), start);
    m.reloadRows();
    QCOMPARE(m_s->qMuhGrup.recordCount(), 1);
    QCOMPARE(m_s->qMuhGrup.asText(QStringLiteral("MUH_KOD")), QStringLiteral("600 01 699"));
}

void SqlServerMappingTest::dropIntoMissingDatabase()
{
    AccountingMapping m(*m_s);
    errorOf([&] { m.createWithStartRow(); }); // the reload fails on SQL Server
    QCOMPARE(test::StandIn::value(logo(), QStringLiteral("SELECT COUNT(*) FROM VRN_MUHGRUP")).toInt(), 1);
    m_s->targetFirm = QStringLiteral("YOK");
    const QString error = errorOf([&] { m.copyToTarget(); });
    QVERIFY2(error.contains(QLatin1String("ETA_YOK_2024")), qPrintable(error));
    QVERIFY(!QFile::exists(m_server.databaseFile(QStringLiteral("ETA_YOK_2024"))));
}

QTEST_MAIN(SqlServerMappingTest)
#include "test_sqlserver_mapping.moc"
