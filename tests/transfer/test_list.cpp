// The invoice list of the main window: the load command with its log lines,
// the checks on count and month that run before any statement, the series as
// a bound pattern, the lines that follow the invoice cursor, and the transfer
// mark of one invoice.

#include "fixture.h"

#include <QtTest>

using namespace tarvel;
using namespace tarvel::transfer;
using test::Harness;
using test::TransferFixture;

namespace {

// Collects the text of one field for each record, in record order, so that a whole column can be
// compared with a string list in a single QCOMPARE. The field index is looked up once, before the
// loop.
QStringList column(const db::Dataset &ds, const QString &field)
{
    QStringList out;
    const int c = ds.fieldIndex(field);
    // A dataset with no records gives an empty list, which is what the "apostrophe typed" row
    // expects.
    for (int r = 0; r < ds.recordCount(); ++r)
        out << db::variantText(ds.cell(r, c));
    return out;
}

} // namespace

class ListTest : public QObject {
    Q_OBJECT

private slots:
    void loadsTheListAndItsFirstLines()
    {
        TransferFixture fx;
        fx.standardData();
        Harness h(fx);
        // With no arguments, load() returns the number of invoices found. The standard data gives
        // three, and the last log line repeats that count.
        QCOMPARE(h.load(), 3);
        // Log lines come in a fixed order: the ETA card query, the group query, the LOGO card
        // query, then the count. The LOGO line keeps its trailing space, because the comparison is
        // on exact text.
        QCOMPARE(h.log,
                 (QStringList{QStringLiteral("ETA SQL Stok Kartı Sorgulandı."),
                              QStringLiteral("Stok Grubu Sorgulandı."), QStringLiteral("LOGO Stok Kartı Sorgulandı. "),
                              QStringLiteral("3 ADET Aktarılacak Fatura Bulundu.")}));
        QVERIFY(h.list.listLoaded());
        const db::Dataset &inv = h.list.qBilFat;
        // Pins both the names and the order of the invoice fields. Adding, dropping or moving a
        // column in the query breaks this comparison.
        QCOMPARE(inv.fieldNames(), (QStringList{"LOGICALREF",      "TRCODE",     "FICHENO",    "DATE_",    "CODE",
                                                "DEFINITION_",     "CLIENTREF",  "ADDR1",      "ADDR2",    "CITY",
                                                "COUNTRY",         "TELNRS1",    "FAXNR",      "TAXNR",    "TAXOFFICE",
                                                "TOTALDISCOUNTED", "TOTALVAT",   "GROSSTOTAL", "NETTOTAL", "GENEXP1",
                                                "SENDCNT",         "EINVOICETYP"}));
        QCOMPARE(column(inv, QStringLiteral("FICHENO")), (QStringList{"B0001", "B0002", "B0003"}));
        // After a load the cursor sits on the first row, so the lines checked further down belong
        // to B0001.
        QCOMPARE(inv.currentRow(), 0);

        // The mapping window's three lists were refilled on the way.
        QCOMPARE(column(h.session.qETASTK, QStringLiteral("STKKOD")), (QStringList{"HIZ1", "STK1", "STK2"}));
        // This list is expected to be empty after the load, while the other two hold rows.
        QCOMPARE(h.session.qStokSet1.recordCount(), 0);
        QCOMPARE(column(h.session.qBXSTOK, QStringLiteral("CODE")), (QStringList{"ITM1", "ITM2", "SRV1"}));

        // Lines of the first invoice, by line number, with their card code and name.
        const db::Dataset &lines = h.list.qBilKal;
        // The lines dataset must be tied to the LOGICALREF of the invoice under the cursor.
        QVERIFY(h.list.linesBelongTo(inv.asInt(QStringLiteral("LOGICALREF"))));
        // The codes come back in line-number order: ITM1, ITM2, SRV1.
        QCOMPARE(column(lines, QStringLiteral("CODE")), (QStringList{"ITM1", "ITM2", "SRV1"}));
        QCOMPARE(column(lines, QStringLiteral("NAME")), (QStringList{"Vida LOGO", "Somun LOGO", "Nakliye LOGO"}));
    }

    void linesFollowTheCursorWhileLoaded()
    {
        TransferFixture fx;
        fx.standardData();
        Harness h(fx);
        h.load();
        // The scroll handler is connected by hand here. Only moves made after this connect refill
        // the lines; load() itself ran without it.
        QObject::connect(&h.list.qBilFat, &db::Dataset::afterScroll, &h.list, &InvoiceList::qBilFatAfterScroll);
        // Row 1 is B0002. Moving onto it refills qBilKal with that invoice's two lines, numbered 1
        // and 2.
        h.list.qBilFat.moveTo(1);
        QCOMPARE(column(h.list.qBilKal, QStringLiteral("INVOICELNNO")), (QStringList{"1", "2"}));
        QCOMPARE(column(h.list.qBilKal, QStringLiteral("CODE")), (QStringList{"ITM1", "SRV1"}));

        // No list loaded: the lines stay as they were.
        h.list.setListLoaded(false);
        // With listLoaded false, the handler leaves qBilKal alone. After moving to row 2 it still
        // holds B0002's lines.
        h.list.qBilFat.moveTo(2);
        QCOMPARE(column(h.list.qBilKal, QStringLiteral("CODE")), (QStringList{"ITM1", "SRV1"}));
    }

    void selection_data()
    {
        // Each row gives a series, the month text, the count text and the transferred flag, plus
        // the invoice numbers expected in order.
        QTest::addColumn<QString>("series");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("transferred");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("series B") << "B"
                                  << " 3-MART"
                                  << "100" << false << QStringList{"B0001", "B0002", "B0003"};
        // " 3-MART", "3" and "03" must all select March, so these rows expect the same three
        // invoices.
        QTest::newRow("month typed as one digit") << "B"
                                                  << "3"
                                                  << "100" << false << QStringList{"B0001", "B0002", "B0003"};
        QTest::newRow("month with a zero") << "B"
                                           << "03"
                                           << "100" << false << QStringList{"B0001", "B0002", "B0003"};
        // In the standard data, B0100 is the only April invoice in series B.
        QTest::newRow("April") << "B"
                               << " 4-NİSAN"
                               << "100" << false << QStringList{"B0100"};
        // An empty series lists every series. The A invoice sorts ahead of the B ones.
        QTest::newRow("every series") << ""
                                      << " 3-MART"
                                      << "100" << false << QStringList{"A0001", "B0001", "B0002", "B0003"};
        // The spaces around " 2 " are accepted, and the count caps the result at the first two
        // invoices of the full list.
        QTest::newRow("first two") << ""
                                   << " 3-MART"
                                   << " 2 " << false << QStringList{"A0001", "B0001"};
        // The typed percent sign works as a pattern wildcard inside the bound value. It narrows
        // the B invoices to B0003, rather than matching a literal percent.
        QTest::newRow("wildcard typed") << "B%3"
                                        << " 3-MART"
                                        << "100" << false << QStringList{"B0003"};
        // The apostrophe travels as part of the bound value. Nothing matches, and the load returns
        // zero without throwing.
        QTest::newRow("apostrophe typed") << "B'"
                                          << " 3-MART"
                                          << "100" << false << QStringList{};
        // With transferred set, B0004 (added in selection()) is the only invoice listed. It never
        // appears in the rows where the flag is false.
        QTest::newRow("marked ones") << "B"
                                     << " 3-MART"
                                     << "100" << true << QStringList{"B0004"};
    }
    void selection()
    {
        QFETCH(QString, series);
        QFETCH(QString, month);
        QFETCH(QString, count);
        QFETCH(bool, transferred);
        QFETCH(QStringList, listed);
        TransferFixture fx;
        fx.standardData();
        // Adds a March B invoice that the untransferred rows must leave out and the "marked ones"
        // row must return alone.
        fx.invoice(QStringLiteral("B0004"), QStringLiteral("2024-03-06 00:00:00"), 1, 1, 1, 0, 1, QString(), 1);
        Harness h(fx);
        InvoiceList::Request req;
        req.series = series;
        req.month = month;
        req.count = count;
        req.transferred = transferred;
        // load(req) returns the number of invoices listed, and it must equal the expected list
        // size.
        QCOMPARE(h.list.load(req), int(listed.size()));
        QCOMPARE(column(h.list.qBilFat, QStringLiteral("FICHENO")), listed);
        // The last log line carries the same count, including "0 ADET" for an empty result.
        QCOMPARE(h.log.last(), QString::number(listed.size()) + QStringLiteral(" ADET Aktarılacak Fatura Bulundu."));
        // When nothing is listed, the lines are those of invoice reference 0.
        if (listed.isEmpty()) // the lines of invoice 0
            QVERIFY(h.list.linesBelongTo(0));
    }

    // Checked before anything runs: the command fails with a message and sends nothing.
    void refusedInput_data()
    {
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("firm");
        // The message column is only the start of the expected error text; the test checks it with
        // startsWith.
        QTest::addColumn<QString>("message");
        // Each of these month texts fails: a word with no leading number, 13, 0 and an empty
        // string. " 3-MART" passes in the later rows.
        QTest::newRow("month not chosen") << "Ay Seç"
                                          << "100"
                                          << "001"
                                          << "Ay seçimi geçersiz";
        QTest::newRow("month 13") << "13-X"
                                  << "100"
                                  << "001"
                                  << "Ay seçimi geçersiz";
        QTest::newRow("month 0") << "0"
                                 << "100"
                                 << "001"
                                 << "Ay seçimi geçersiz";
        QTest::newRow("month empty") << ""
                                     << "100"
                                     << "001"
                                     << "Ay seçimi geçersiz";
        QTest::newRow("count text") << " 3-MART"
                                    << "yüz"
                                    << "001"
                                    << "Fatura adedi geçersiz";
        // Zero, a negative number, text, and 100001 are all refused, while the counts 100 and " 2
        // " pass in selection().
        QTest::newRow("count 0") << " 3-MART"
                                 << "0"
                                 << "001"
                                 << "Fatura adedi geçersiz";
        QTest::newRow("count too large") << " 3-MART"
                                         << "100001"
                                         << "001"
                                         << "Fatura adedi geçersiz";
        QTest::newRow("count negative") << " 3-MART"
                                        << "-5"
                                        << "001"
                                        << "Fatura adedi geçersiz";
        QTest::newRow("count with SQL") << " 3-MART"
                                        << "1) *"
                                        << "001"
                                        << "Fatura adedi geçersiz";
        // The firm number ends up in the table name, for example LG_001_01_INVOICE when the firm
        // is "001". A value with other characters is refused before any text is built from it.
        QTest::newRow("firm with SQL") << " 3-MART"
                                       << "100"
                                       << "001_x;"
                                       << "LOGO firma numarası";
    }
    void refusedInput()
    {
        QFETCH(QString, month);
        QFETCH(QString, count);
        QFETCH(QString, firm);
        QFETCH(QString, message);
        TransferFixture fx;
        fx.standardData();
        Harness h(fx);
        // The firm is set on the session before load(), so it is checked together with the month
        // and the count.
        h.session.logo.firm = firm;
        InvoiceList::Request req;
        req.series = QStringLiteral("B");
        req.month = month;
        req.count = count;
        try {
            h.list.load(req);
            // Getting here means the input passed the checks, which this row must not allow.
            QFAIL("no error");
        } catch (const db::Error &e) {
            QVERIFY2(e.text().startsWith(message), qPrintable(e.text()));
        }
        // Zero statements, an empty log and no loaded list show that the checks run before the
        // first query.
        QCOMPARE(h.statements(), quint64(0));
        QVERIFY(h.log.isEmpty());
        QVERIFY(!h.list.listLoaded());
    }

    void missingMappingTableStopsTheLoad()
    {
        TransferFixture fx;
        fx.standardData();
        // Dropping the group table makes the second query of the load fail.
        fx.eta().exec(QStringLiteral("DROP TABLE VRN_STKGRUP"));
        Harness h(fx);
        QVERIFY_THROWS_EXCEPTION(db::Error, h.load());
        // Each log line is written only after its query succeeds, so only the first one is
        // present.
        QCOMPARE(h.log, QStringList{QStringLiteral("ETA SQL Stok Kartı Sorgulandı.")});
        QVERIFY(!h.list.listLoaded());
        // The invoice dataset is never opened, and listLoaded stays false.
        QVERIFY(!h.list.qBilFat.isOpen());
    }

    void marksOneInvoice()
    {
        TransferFixture fx;
        fx.standardData();
        Harness h(fx);
        // Calling setMark before any list is open throws.
        QVERIFY_THROWS_EXCEPTION(db::Error, h.list.setMark(1)); // no list open

        h.load();
        h.list.qBilFat.moveTo(1);
        QStringList sent;
        // The trace sink records the SQL text of each statement sent and ignores its parameters.
        h.session.source.setTraceSink([&](const QString &sql, const db::Params &) { sent << sql; });
        // Sets the mark on the current row, which is B0002 after the move.
        h.list.setMark(1);
        // Exactly one UPDATE is sent. It is keyed by LOGICALREF, and the new value is bound rather
        // than written into the text.
        QCOMPARE(sent,
                 QStringList{QStringLiteral("UPDATE LG_001_01_INVOICE SET SENDCNT=:pSet0 WHERE LOGICALREF=:pKey")});
        // Only B0002 changes in the database; B0001 keeps 0.
        QCOMPARE(fx.marks().value(QStringLiteral("B0002")), 1);
        QCOMPARE(fx.marks().value(QStringLiteral("B0001")), 0);
        // The dataset row shows the new SENDCNT without a reload.
        QCOMPARE(h.list.qBilFat.asInt(QStringLiteral("SENDCNT")), 1);
        // Setting the value the row already has does not throw. Setting it back to 0 clears the
        // mark again.
        h.list.setMark(1); // the value it already has
        h.list.setMark(0);
        QCOMPARE(fx.marks().value(QStringLiteral("B0002")), 0);

        // A failed write leaves the row and the database as they were.
        h.session.source.failStatementAt(1);
        QVERIFY_THROWS_EXCEPTION(db::Error, h.list.setMark(1));
        // After the failure the dataset is back in Browse state. SENDCNT is still 0 both in the
        // row and in the database.
        QCOMPARE(h.list.qBilFat.state(), db::Dataset::State::Browse);
        QCOMPARE(h.list.qBilFat.asInt(QStringLiteral("SENDCNT")), 0);
        QCOMPARE(fx.marks().value(QStringLiteral("B0002")), 0);

        // An empty list: nothing to mark, nothing sent.
        h.load(QStringLiteral("Z"));
        sent.clear();
        h.list.setMark(1);
        QVERIFY(sent.isEmpty());
    }
};

QTEST_GUILESS_MAIN(ListTest)
#include "test_list.moc"
