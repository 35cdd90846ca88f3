// The mapping-table commands on embedded LOGO and ETA databases without
// mapping tables: the fill of the stock-card mapping (active codes only,
// trimmed, from the list's current row on, the rows before a failing insert
// kept), the copy into the ETA database under a checked, bracketed name,
// and the second "Aktar" / "Drop" failing without changing anything.

#include "demo_fixture.h"
#include "mapping/accounting_mapping.h"
#include "mapping/stock_mapping.h"

#include <QTest>

using namespace tarvel;
using mapping::AccountingMapping;
using mapping::StockMapping;

namespace {

// The demo databases with both mapping tables removed, and a LOGO firm of
// `items` generated active item cards (when given) or of the hand-picked
// cards below.
struct Env {
    test::DemoFixture fx;
    Session s;

    explicit Env(int items = 0)
    {
        for (const char *t : {"VRN_STKGRUP", "VRN_MUHGRUP"}) {
            fx.logoExec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(t)));
            fx.etaExec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(t)));
        }
        fx.logoExec(QStringLiteral("DELETE FROM LG_010_ITEMS"));
        fx.logoExec(QStringLiteral("DELETE FROM LG_010_SRVCARD"));
        if (items > 0) {
            fx.logoExec(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<%1) "
                                       "INSERT INTO LG_010_ITEMS (LOGICALREF,ACTIVE,CODE,NAME) "
                                       "SELECT x,0,printf('M%05d',x),printf('MALZEME %d',x) FROM n")
                            .arg(items));
        } else {
            fx.logoExec(QStringLiteral(
                "INSERT INTO LG_010_ITEMS (LOGICALREF,ACTIVE,CODE,NAME) VALUES "
                "(1,0,'A-1','UN'),(2,0,'A-2  ','ŞEKER  '),(3,0,'A-3','TUZ'),(4,1,'A-4','ESKİ MALZEME')"));
            fx.logoExec(QStringLiteral("INSERT INTO LG_010_SRVCARD (LOGICALREF,ACTIVE,CODE,DEFINITION_) VALUES "
                                       "(1,0,'H-1','NAKLİYE'),(2,0,'H-2','MONTAJ')"));
        }
        fx.openSession(s);
    }

    int logoRows(const char *table) const
    {
        return fx.logoValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    }
    int etaRows(const char *table) const
    {
        return fx.etaValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    }
};

} // namespace

class TestMappingCommands : public QObject {
    Q_OBJECT
private slots:
    void logoListNamesTheFirmTables()
    {
        Env env;
        StockMapping m(env.s);
        QCOMPARE(
            m.logoListQuery(),
            QStringLiteral("SELECT CODE,NAME FROM LG_010_ITEMS where ACTIVE=0UNION SELECT CODE,DEFINITION_ AS NAME  "
                           "FROM LG_010_SRVCARD where ACTIVE=0"));
        env.s.logo.firm = QStringLiteral("01 0");
        QVERIFY_THROWS_EXCEPTION(db::Error, m.logoListQuery());
    }

    // Five active codes of six fill five rows, trimmed, TIP "S", no ETA code,
    // factor 0; the reload fails while the ETA copy is missing; a second
    // "Aktar" fails at the creation and adds nothing.
    void fillWritesEveryActiveCodeOnce()
    {
        Env env;
        StockMapping m(env.s);
        m.loadLogoList();
        QCOMPARE(env.s.qBXSTOK.recordCount(), 5);
        QVERIFY_THROWS_EXCEPTION(db::Error, m.createAndFill());
        QCOMPARE(env.logoRows("VRN_STKGRUP"), 5);
        const auto rows =
            env.fx.logoRows(QStringLiteral("SELECT B_KOD, E_KOD, ACIKLAMA, TIP, Carp FROM VRN_STKGRUP ORDER BY Id"));
        QStringList codes;
        for (const QVariantList &r : rows) {
            codes << r.at(0).toString();
            QCOMPARE(r.at(1).toString(), QString());
            QCOMPARE(r.at(3).toString(), QStringLiteral("S"));
            QCOMPARE(r.at(4).toDouble(), 0.0);
        }
        QCOMPARE(codes, (QStringList{"A-1", "A-2", "A-3", "H-1", "H-2"}));
        QCOMPARE(rows.at(1).at(2).toString(), QStringLiteral("ŞEKER"));
        QVERIFY(env.s.qBXSTOK.eof());

        m.loadLogoList();
        const quint64 before = env.s.source.statementCount();
        QVERIFY_THROWS_EXCEPTION(db::Error, m.createAndFill());
        QCOMPARE(env.s.source.statementCount(), before + 1);
        QCOMPARE(env.logoRows("VRN_STKGRUP"), 5);
    }

    void fillStartsAtTheListsCurrentRow()
    {
        Env env;
        StockMapping m(env.s);
        m.loadLogoList();
        env.s.qBXSTOK.moveTo(3);
        QVERIFY_THROWS_EXCEPTION(db::Error, m.createAndFill());
        QCOMPARE(env.fx.logoRows(QStringLiteral("SELECT B_KOD FROM VRN_STKGRUP ORDER BY Id")),
                 (QList<QVariantList>{{QStringLiteral("H-1")}, {QStringLiteral("H-2")}}));
    }

    // Rows are committed in groups on the embedded engine; a failing insert
    // still keeps exactly the rows before it, also across group borders.
    void failingInsertKeepsTheRowsBeforeIt_data()
    {
        QTest::addColumn<int>("failing");
        QTest::newRow("first") << 1;
        QTest::newRow("second") << 2;
        QTest::newRow("last of a group") << StockMapping::fillBatchRows;
        QTest::newRow("first of a group") << StockMapping::fillBatchRows + 1;
        QTest::newRow("inside the second group") << StockMapping::fillBatchRows + 500;
    }
    void failingInsertKeepsTheRowsBeforeIt()
    {
        QFETCH(int, failing);
        Env env(2 * StockMapping::fillBatchRows + 10);
        StockMapping m(env.s);
        m.loadLogoList();
        env.s.source.failStatementAt(1 + quint64(failing)); // the creation comes first
        QVERIFY_THROWS_EXCEPTION(db::Error, m.createAndFill());
        QVERIFY(!env.s.source.inTransaction());
        QCOMPARE(env.logoRows("VRN_STKGRUP"), failing - 1);
        QCOMPARE(env.s.qBXSTOK.recNo(), failing);
    }

    // A full fill on the embedded engine, then the copy: both copies alike.
    void copyMakesTheEtaCopy()
    {
        Env env(2500);
        StockMapping m(env.s);
        m.loadLogoList();
        QVERIFY_THROWS_EXCEPTION(db::Error, m.createAndFill());
        QCOMPARE(env.logoRows("VRN_STKGRUP"), 2500);
        m.copyToTarget();
        QCOMPARE(env.etaRows("VRN_STKGRUP"), 2500);
        m.refresh();
        QCOMPARE(env.s.qStokSet1.recordCount(), 2500);
        QCOMPARE(env.s.qStokSet1.asText(QStringLiteral("B_KOD")), QStringLiteral("M00001"));
        QVERIFY_THROWS_EXCEPTION(db::Error, m.copyToTarget());
        QCOMPARE(env.etaRows("VRN_STKGRUP"), 2500);
    }

    // The copy names the ETA database from the checked firm and period as a
    // bracketed identifier; parts that cannot form a name stop it before any
    // statement.
    void copyStatementNamesTheEtaDatabase_data()
    {
        QTest::addColumn<bool>("stock");
        QTest::addColumn<QString>("firm");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("statement");
        QTest::newRow("stock") << true << "DEMO"
                               << "2024"
                               << " SELECT * INTO [ETA_DEMO_2024].dbo.VRN_STKGRUP FROM [dbo].[VRN_STKGRUP] ";
        QTest::newRow("groups") << false << "F"
                                << "P"
                                << " SELECT * INTO [ETA_F_P].dbo.VRN_MUHGRUP FROM [dbo].[VRN_MUHGRUP] ";
        QTest::newRow("bracket in firm") << true << "X]; DROP TABLE T--"
                                         << "2024" << QString();
        QTest::newRow("dot in period") << false << "DEMO"
                                       << "2024.dbo" << QString();
        QTest::newRow("blank") << true << "DE MO"
                               << "2024" << QString();
    }
    void copyStatementNamesTheEtaDatabase()
    {
        QFETCH(bool, stock);
        QFETCH(QString, firm);
        QFETCH(QString, period);
        QFETCH(QString, statement);
        Env env;
        env.s.targetFirm = firm;
        env.s.targetPeriod = period;
        StockMapping sm(env.s);
        AccountingMapping am(env.s);
        if (statement.isEmpty()) {
            const quint64 before = env.s.source.statementCount();
            if (stock)
                QVERIFY_THROWS_EXCEPTION(db::Error, sm.copyToTarget());
            else
                QVERIFY_THROWS_EXCEPTION(db::Error, am.copyToTarget());
            QCOMPARE(env.s.source.statementCount(), before);
        } else {
            QCOMPARE(stock ? sm.copyStatement() : am.copyStatement(), statement);
        }
    }

    // The accounting groups: the starting row in the LOGO copy, the copy in
    // the ETA database, and neither command repeatable.
    void accountingGroupsSetUp()
    {
        Env env;
        AccountingMapping m(env.s);
        QVERIFY(!m.loadRows());
        QVERIFY(!env.s.qMuhGrup.isOpen());
        QVERIFY_THROWS_EXCEPTION(db::Error, m.createWithStartRow());
        QCOMPARE(env.fx.logoRows(QStringLiteral("SELECT LOGO_KOD, MUH_KOD FROM VRN_MUHGRUP")),
                 (QList<QVariantList>{{QStringLiteral("299"), QStringLiteral("600 01 699")}}));
        m.copyToTarget();
        QVERIFY(m.loadRows());
        QCOMPARE(env.s.qMuhGrup.recordCount(), 1);
        QCOMPARE(env.s.qMuhGrup.asText(QStringLiteral("LOGO_KOD")), QStringLiteral("299"));
        QCOMPARE(env.s.qMuhGrup.asText(QStringLiteral("MUH_KOD")), QStringLiteral("600 01 699"));
        QVERIFY(env.s.qMuhGrup.asInt(QStringLiteral("Id")) > 0);

        QVERIFY_THROWS_EXCEPTION(db::Error, m.createWithStartRow());
        QVERIFY_THROWS_EXCEPTION(db::Error, m.copyToTarget());
        QCOMPARE(env.logoRows("VRN_MUHGRUP"), 1);
        QCOMPARE(env.etaRows("VRN_MUHGRUP"), 1);
    }
};

QTEST_GUILESS_MAIN(TestMappingCommands)
#include "test_commands.moc"
