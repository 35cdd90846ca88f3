// Names that go into statement texts: LOGO table names and the target
// database name accept what they are made of and refuse anything else.

#include "connect/session.h"

#include <QTest>

using namespace tarvel;

class TestSession : public QObject {
    Q_OBJECT

private slots:
    void logoNames_data();
    void logoNames();
    void targetDatabaseName_data();
    void targetDatabaseName();
    void datasetsSitOnTheirConnections();
};

// Each row gives the period-table and firm-table results, each either a table name or the exact
// error text. A bad firm fails both columns because both table names carry the firm. A bad period
// fails only the period table; for example "010" with "04'" still gives LG_010_CLCARD.
void TestSession::logoNames_data()
{
    QTest::addColumn<QString>("firm");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("periodTable"); // or the error text
    QTest::addColumn<QString>("firmTable");   // or the error text

    // The error texts must match character for character, with %1 replaced by the rejected input
    // exactly as it was given.
    const QString badFirm = QStringLiteral("LOGO firma numarası yalnız rakamlardan oluşmalı: '%1'");
    const QString badPeriod = QStringLiteral("LOGO dönem numarası yalnız rakamlardan oluşmalı: '%1'");

    QTest::newRow("as typed") << "010"
                              << "04"
                              << "LG_010_04_INVOICE"
                              << "LG_010_CLCARD";
    // Numbers are used as written: "1" and "4" give LG_1_4_INVOICE, with no zero padding to "001"
    // or "04".
    QTest::newRow("no padding added") << "1"
                                      << "4"
                                      << "LG_1_4_INVOICE"
                                      << "LG_1_CLCARD";
    QTest::newRow("statement in the firm")
        << "010_04_INVOICE; DELETE FROM X; --"
        << "04" << badFirm.arg("010_04_INVOICE; DELETE FROM X; --") << badFirm.arg("010_04_INVOICE; DELETE FROM X; --");
    QTest::newRow("quote in the period") << "010"
                                         << "04'" << badPeriod.arg("04'") << "LG_010_CLCARD";
    QTest::newRow("empty firm") << ""
                                << "04" << badFirm.arg("") << badFirm.arg("");
    QTest::newRow("empty period") << "010"
                                  << "" << badPeriod.arg("") << "LG_010_CLCARD";
    // A leading space is refused rather than trimmed, so the check runs on the raw input.
    QTest::newRow("blank around") << " 010"
                                  << "04" << badFirm.arg(" 010") << badFirm.arg(" 010");
    // Full-width digits are refused, so only the plain digits 0 to 9 pass.
    QTest::newRow("other digits") << QString::fromUtf8("０１０") << "04" << badFirm.arg(QString::fromUtf8("０１０"))
                                  << badFirm.arg(QString::fromUtf8("０１０"));
}

void TestSession::logoNames()
{
    QFETCH(QString, firm);
    QFETCH(QString, period);
    QFETCH(QString, periodTable);
    QFETCH(QString, firmTable);
    // Building the names must not throw even for bad input, because it sits outside the try; the
    // check happens only when a table name is asked for.
    const LogoNames names{firm, period};
    // Turns either the returned name or the db::Error text into one QString, so both outcomes
    // compare against the same column.
    auto result = [](auto f) {
        try {
            return f();
        } catch (const db::Error &e) {
            return e.text();
        }
    };
    // The two names are asked for separately, so a period error cannot hide the firm table result.
    QCOMPARE(result([&] { return names.periodTable(QStringLiteral("INVOICE")); }), periodTable);
    QCOMPARE(result([&] { return names.firmTable(QStringLiteral("CLCARD")); }), firmTable);
}

// Letters, including Turkish ones, digits and underscore pass. Anything else is refused with the
// error text naming the rejected part.
void TestSession::targetDatabaseName_data()
{
    QTest::addColumn<QString>("firm");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("expected"); // or the error text

    const QString badFirm = QStringLiteral("ETA firma kodu yalnız harf, rakam ve alt çizgiden oluşmalı: '%1'");
    const QString badPeriod = QStringLiteral("ETA dönem kodu yalnız harf, rakam ve alt çizgiden oluşmalı: '%1'");

    QTest::newRow("as typed") << "FIRMA1"
                              << "2024"
                              << "ETA_FIRMA1_2024";
    // Empty parts pass the character check and give "ETA__"; nothing here checks length.
    QTest::newRow("empty parts reach the server") << ""
                                                  << ""
                                                  << "ETA__";
    QTest::newRow("underscore and Turkish letters") << "ŞİRKET_A"
                                                    << "2024"
                                                    << "ETA_ŞİRKET_A_2024";
    QTest::newRow("statement in the firm") << "X]; DROP DATABASE Y; --"
                                           << "2024" << badFirm.arg("X]; DROP DATABASE Y; --");
    // Dots are refused, so the name cannot point into another database or schema.
    QTest::newRow("qualified name") << "A.dbo.T"
                                    << "1" << badFirm.arg("A.dbo.T");
    QTest::newRow("blank inside") << "A B"
                                  << "1" << badFirm.arg("A B");
    QTest::newRow("quote in the period") << "A"
                                         << "2024'" << badPeriod.arg("2024'");
    QTest::newRow("path in the period") << "A"
                                        << "../x" << badPeriod.arg("../x");
}

void TestSession::targetDatabaseName()
{
    QFETCH(QString, firm);
    QFETCH(QString, period);
    QFETCH(QString, expected);
    QString got;
    try {
        // Called with the namespace qualifier because the unqualified name would mean this test
        // slot.
        got = tarvel::targetDatabaseName(firm, period);
    } catch (const db::Error &e) {
        got = e.text();
    }
    QCOMPARE(got, expected);
}

// Five datasets must use the target connection and qBXSTOK the source one. The dataset name is
// printed as the failure message so the wrong one is identified.
void TestSession::datasetsSitOnTheirConnections()
{
    Session s;
    for (db::Dataset *ds : {&s.qCarKart, &s.qMuhGrup, &s.qETASTK, &s.qStokSet1, &s.qFiyatTip})
        QVERIFY2(ds->connection() == &s.target, qPrintable(ds->name()));
    QCOMPARE(s.qBXSTOK.connection(), &s.source);
    // The dataset name is the same text as the member name.
    QCOMPARE(s.qFiyatTip.name(), QStringLiteral("qFiyatTip"));
}

QTEST_GUILESS_MAIN(TestSession)
#include "test_session.moc"
