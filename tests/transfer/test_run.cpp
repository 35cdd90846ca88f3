// The transfer run as a whole on two embedded databases: what one run writes,
// counters and summary, skipped and already marked invoices, the start at the
// cursor, consecutive runs, invoices without a customer, already transferred
// headers, mapping and accounting-group cases, dry runs, stop requests, and
// the same rows written row by row and batched.

#include "fixture.h"
#include "transfer/statements.h"

#include <QtTest>

using namespace tarvel;
using namespace tarvel::transfer;
using test::Harness;
using test::TransferFixture;

// Each test builds its own fixture and harness, so no rows, marks or counters pass from one test
// to the next.
class RunTest : public QObject {
    Q_OBJECT

private slots:
    void writesEveryUnsentInvoice()
    {
        TransferFixture fx;
        fx.standardData();
        Harness h(fx);
        // load() returns how many invoices were listed. Only B0001 to B0003 are listed, and A0001,
        // B0100 and B0101 stay unmarked after the run.
        QCOMPARE(h.load(), 3);
        const RunResult r = h.run();

        QCOMPARE(r.seen, 3);
        QCOMPARE(r.written, 3);
        QVERIFY(!r.stopped);
        // The summary message puts a bare CR between its two parts, and the log ends with the two
        // summary lines.
        QCOMPARE(r.message, QStringLiteral("Toplam:3 fatura    /   Kayıt Yapılan: 3 fatura \rİşlem Tamamlandı!"));
        QCOMPARE(h.log.mid(h.log.size() - 2),
                 (QStringList{QStringLiteral("Toplam:3 Kayıt: 3"), QStringLiteral("İşlem Tamamlandı.")}));
        // A finished run leaves the list unloaded, so another run needs a new load.
        QVERIFY(!h.list.listLoaded());

        const QMap<QString, int> marks = fx.marks();
        QCOMPARE(marks.value(QStringLiteral("B0001")), 1);
        QCOMPARE(marks.value(QStringLiteral("B0002")), 1);
        QCOMPARE(marks.value(QStringLiteral("B0003")), 1);
        QCOMPARE(marks.value(QStringLiteral("A0001")), 0);
        QCOMPARE(marks.value(QStringLiteral("B0100")), 0);
        QCOMPARE(marks.value(QStringLiteral("B0101")), 0);

        test::RawDb &eta = fx.eta();
        // The headers take reference numbers 1 to 3 in turn for the invoice, the stock voucher and
        // the account voucher. B0001's 357.2 is 302.7 plus 54.5 of VAT. B0002's FATFISVERHESNO is
        // empty, and B0003 alone has FATFISTEVKIFATFLAG set.
        QCOMPARE(eta.lines(QStringLiteral(
                     "SELECT FATFISEVRAKNO1,FATFISREFNO,FATFISSTKREFNO,FATFISCARREFNO,FATFISCARKOD,FATFISCARUNVAN,"
                     "FATFISADRES1,FATFISVERHESNO,FATFISTEVKIFATFLAG,FATFISHAZKOD,FATFISKONTKOD,FATFISONAYKOD,"
                     "FATFISTAR,FATFISDOVTAR,FATFISMALTOP,FATFISBRUTTOPLAM,FATFISKDVMATRAHI,FATFISKDVTUTARI,"
                     "FATFISGENTOPLAM,FATFISTCKIMLIKNO,FATFISEFATFLAG,FATFISANADEPO,FATFISISYKOD FROM FATFIS ORDER BY "
                     "rowid")),
                 (QStringList{"B0001|1|1|1|120.01|Deniz Ticaret|Cadde 120.01|1234567890|0|SMMM Ali|SMMM Ali|SMMM Ali|"
                              "2024-03-05 00:00:00|2024-04-01 00:00:00|357.2|302.7|302.7|54.5|357.2||5|D-01|MERKEZ",
                              "B0002|2|2|2|120.02|Ayşe Yılmaz|Cadde 120.02||0|SMMM Ali|SMMM Ali|SMMM Ali|"
                              "2024-03-07 00:00:00|2024-04-01 00:00:00|118|100|100|18|118||5|D-01|MERKEZ",
                              "B0003|3|3|3|120.01|Deniz Ticaret|Cadde 120.01|1234567890|1|SMMM Ali|SMMM Ali|SMMM Ali|"
                              "2024-03-09 00:00:00|2024-04-01 00:00:00|59|50|50|9|59||5|D-01|MERKEZ"}));
        // Each stock voucher repeats the invoice number in its three number fields and the invoice
        // date in both date fields.
        QCOMPARE(eta.lines(QStringLiteral(
                     "SELECT STKFISREFNO,STKFISCARKOD,STKFISEVRAKNO1,STKFISEVRAKNO2,STKFISEVRAKNO3,STKFISTAR,"
                     "STKFISDOVTAR,STKFISTOPBTUT,STKFISTOPISK,STKFISTOPNTUT,STKFISTOPKDV,STKFISTOPKTUT,STKFISTOPOTUT "
                     "FROM STKFIS ORDER BY rowid")),
                 (QStringList{
                     "1|120.01|B0001|B0001|B0001|2024-03-05 00:00:00|2024-03-05 00:00:00|302.7|0|302.7|54.5|357.2|310",
                     "2|120.02|B0002|B0002|B0002|2024-03-07 00:00:00|2024-03-07 00:00:00|100|0|100|18|118|100",
                     "3|120.01|B0003|B0003|B0003|2024-03-09 00:00:00|2024-03-09 00:00:00|50|0|50|9|59|50"}));
        // Lines mapped to stock get code type 1 and the service line gets code type 2. Each line
        // keeps its LOGO code as barcode, and B0002's lines carry the accounting code 600 01 699.
        QCOMPARE(
            eta.lines(QStringLiteral(
                "SELECT FATHARREFNO,FATHARSIRANO,FATHARCARKOD,FATHARKODTIP,FATHARSTKKOD,FATHARSTKCINS,FATHARSTKBRM,"
                "FATHARBARKOD,FATHARDEPOKOD,FATHARMIKTAR,FATHARFIYAT,FATHARMUHKOD,FATHAREKCHAR1,FATHAREKORAN1,"
                "FATHARTAR FROM FATHAR ORDER BY rowid")),
            (QStringList{"1|1|120.01|1|STK1|Vida|ADET|ITM1|D-01|2|10|||0|2024-03-05 00:00:00",
                         "1|2|120.01|1|STK2|Somun|KUTU|ITM2|D-01|24|10|||0|2024-03-05 00:00:00",
                         "1|3|120.01|2|HIZ1|Nakliye|SEFER|SRV1|D-01|1|50|||0|2024-03-05 00:00:00",
                         "2|1|120.02|1|STK1|Vida|ADET|ITM1|D-01|3|5|600 01 699||0|2024-03-07 00:00:00",
                         "2|2|120.02|2|HIZ1|Nakliye|SEFER|SRV1|D-01|1|30|600 01 699||0|2024-03-07 00:00:00",
                         "3|1|120.01|1|STK1|Vida|ADET|ITM1|D-01|5|10||624|20|2024-03-09 00:00:00"}));
        // Stock movement lines for the lines mapped "S" (" S " included), on the stock voucher's number.
        QCOMPARE(eta.lines(QStringLiteral("SELECT STKHARREFNO,STKHARSIRANO,STKHARSTKKOD,STKHARBARKOD,STKHARCARKOD,"
                                          "STKHARMIKTAR,STKHARKAYONC FROM STKHAR ORDER BY rowid")),
                 (QStringList{"1|1|STK1|ITM1|120.01|2|2", "1|2|STK2|ITM2|120.01|24|2", "2|1|STK1|ITM1|120.02|3|2",
                              "3|1|STK1|ITM1|120.01|5|2"}));
        // There is one account voucher per invoice, debit only. B0001's debit of 310 equals its
        // STKFISTOPOTUT above and its posting amount below.
        QCOMPARE(eta.lines(QStringLiteral("SELECT CARFISREFNO,CARFISCARKOD,CARFISCARUNVAN,CARFISEVRAKNO1,CARFISBORCTOP,"
                                          "CARFISALACAKTOP,CARFISISYKOD FROM CARFIS ORDER BY rowid")),
                 (QStringList{"1|120.01|Deniz Ticaret|B0001|310|0|MERKEZ", "2|120.02|Ayşe Yılmaz|B0002|100|0|MERKEZ",
                              "3|120.01|Deniz Ticaret|B0003|50|0|MERKEZ"}));
        QCOMPARE(eta.lines(QStringLiteral("SELECT CARHARREFNO,CARHARCARKOD,CARHAREVRAKNO,CARHARACIKLAMA,CARHARTUTAR,"
                                          "CARHARKALAN,CARHARISTIPKOD FROM CARHAR ORDER BY rowid")),
                 (QStringList{"1|120.01|B0001|B0001 NO LU FATURA SAT.FAT İLE|310|310|FATURA",
                              "2|120.02|B0002|B0002 NO LU FATURA SAT.FAT İLE|100|100|FATURA",
                              "3|120.01|B0003|B0003 NO LU FATURA SAT.FAT İLE|50|50|FATURA"}));
        // Invoice counter advanced per header; voucher counters set to the last numbers.
        QCOMPARE(eta.lines(QStringLiteral("SELECT HARREFMODUL,HARREFDEGER FROM HARREFNO ORDER BY HARREFMODUL")),
                 (QStringList{"1|3", "2|3", "3|3"}));
        // Customer totals raised by GROSSTOTAL, from the values read for each invoice.
        QCOMPARE(eta.lines(QStringLiteral("SELECT CARKOD,CARBORCTOP,CARBAKIYE FROM CARKART ORDER BY CARKOD")),
                 (QStringList{"120.01|916.2|716.2", "120.02|128|138"}));

        // The engine's context ends on the last invoice, B0003. All three counters stand at 3, and
        // the line number is 1 because B0003 has a single line.
        QCOMPARE(h.engine.context().FatFisRefNo, 3);
        QCOMPARE(h.engine.context().StkFisRefNo, 3);
        QCOMPARE(h.engine.context().CarFisRefNo, 3);
        QCOMPARE(h.engine.context().InvoiceLineNo, 1);
    }

    void startsAtTheCursorAndSkipsMarkedInvoices()
    {
        TransferFixture fx;
        fx.standardData();
        // B0004 is added with no lines, so the list holds four invoices.
        fx.invoice(QStringLiteral("B0004"), QStringLiteral("2024-03-10 00:00:00"), 1, 10, 10, 0, 10);
        Harness h(fx);
        QCOMPARE(h.load(), 4);
        // Row 1 is B0002, and the after-scroll handler is called as a user's scroll would call it.
        h.list.qBilFat.moveTo(1); // B0002
        h.list.qBilFatAfterScroll();
        h.list.qBilFat.moveTo(2); // B0003: marked by hand, then back to B0002
        // B0003 is marked through the list, then the cursor goes back to B0002. The run therefore
        // starts with one marked invoice ahead.
        h.list.setMark(1);
        h.list.qBilFat.moveTo(1);
        h.list.qBilFatAfterScroll();

        QList<QPair<int, int>> progress;
        int yields = 0;
        h.engine.progress = [&](int done, int total) { progress.append({done, total}); };
        h.engine.yield = [&] { ++yields; };
        const RunResult r = h.run();

        // Seen and written count only B0002 and B0004: B0001 lies before the cursor and B0003 was
        // marked. Progress and yield still come for the three invoices from B0002 to B0004, with a
        // total of 3 from the first call.
        QCOMPARE(r.seen, 2);
        QCOMPARE(r.written, 2);
        QCOMPARE(fx.eta().lines(QStringLiteral("SELECT FATFISEVRAKNO1 FROM FATFIS ORDER BY rowid")),
                 (QStringList{"B0002", "B0004"}));
        QCOMPARE(fx.marks().value(QStringLiteral("B0001")), 0);
        QCOMPARE(fx.marks().value(QStringLiteral("B0003")), 1);
        QCOMPARE(fx.eta().value(QStringLiteral("SELECT COUNT(*) FROM STKFIS")).toInt(), 2);
        QCOMPARE(yields, 3);
        QCOMPARE(progress, (QList<QPair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    }

    void runsOneAfterAnother()
    {
        TransferFixture fx;
        fx.standardData();
        Harness h(fx);
        h.load();
        h.run();
        // The dump after the first run is the reference that the empty run must leave untouched.
        const QString after = fx.targetDump();

        // A new load lists nothing left; the run writes nothing and says so.
        QCOMPARE(h.load(), 0);
        QCOMPARE(h.log.at(h.log.size() - 1), QStringLiteral("0 ADET Aktarılacak Fatura Bulundu."));
        const RunResult empty = h.run();
        QCOMPARE(empty.seen, 0);
        QCOMPARE(empty.written, 0);
        QCOMPARE(h.log.mid(h.log.size() - 2),
                 (QStringList{QStringLiteral("Toplam:0 Kayıt: 0"), QStringLiteral("İşlem Tamamlandı.")}));
        QCOMPARE(fx.targetDump(), after);

        // A later invoice continues the numbering.
        const qint64 inv = fx.invoice(QStringLiteral("B0005"), QStringLiteral("2024-03-20 00:00:00"), 1, 20, 20, 0, 20);
        // B0005 gets one line. Continuing from the first run's 3, it takes 4 in all three
        // reference columns and moves all three counters to 4.
        fx.line(inv, 1, 0, 1, 1, 20, 20, 0);
        QCOMPARE(h.load(), 1);
        QCOMPARE(h.run().written, 1);
        QCOMPARE(fx.eta().lines(QStringLiteral("SELECT FATFISREFNO,FATFISSTKREFNO,FATFISCARREFNO FROM FATFIS "
                                               "WHERE FATFISEVRAKNO1='B0005'")),
                 QStringList{"4|4|4"});
        QCOMPARE(fx.eta().lines(QStringLiteral("SELECT HARREFDEGER FROM HARREFNO ORDER BY HARREFMODUL")),
                 (QStringList{"4", "4", "4"}));
    }

    // No customer: a log line and nothing else, not even the voucher, lines or posting.
    void invoiceWithoutCustomerIsNotWritten()
    {
        TransferFixture fx;
        fx.standardData();
        // Client C9's tax number matches no customer in the target.
        const qint64 c = fx.client(QStringLiteral("C9"), QStringLiteral("BİLİNMEYEN"), QStringLiteral("9999999999"));
        const qint64 inv = fx.invoice(QStringLiteral("B0002A"), QStringLiteral("2024-03-08 00:00:00"), c, 5, 5, 0, 5);
        fx.line(inv, 1, 0, 1, 1, 5, 5, 18);
        Harness h(fx);
        // The load lists B0002A too, so four invoices are seen but only three are written.
        QCOMPARE(h.load(), 4);
        const RunResult r = h.run();

        QCOMPARE(r.seen, 4);
        QCOMPARE(r.written, 3);
        QVERIFY(h.log.contains(QStringLiteral("BİLİNMEYEN 9999999999 Vergi No Bulunamadı. ")));
        // Only the two summary lines follow the not-found line.
        QCOMPARE(h.log.indexOf(QStringLiteral("BİLİNMEYEN 9999999999 Vergi No Bulunamadı. ")), h.log.size() - 3);
        QCOMPARE(fx.marks().value(QStringLiteral("B0002A")), 0);
        // STKFIS, CARFIS, CARHAR and FATFIS each keep the standard three rows. FATHAR keeps its
        // six: three for B0001, two for B0002 and one for B0003.
        for (const char *table : {"STKFIS", "CARFIS", "CARHAR", "FATFIS"})
            QCOMPARE(fx.eta().value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(), 3);
        QCOMPARE(fx.eta().value(QStringLiteral("SELECT COUNT(*) FROM FATHAR")).toInt(), 6);
        QCOMPARE(fx.eta().value(QStringLiteral("SELECT COUNT(*) FROM FATHAR WHERE FATHARCARKOD=''")).toInt(), 0);
        // The numbers stay consecutive: the skipped invoice took none.
        QCOMPARE(fx.eta().lines(QStringLiteral("SELECT FATFISREFNO FROM FATFIS ORDER BY rowid")),
                 (QStringList{"1", "2", "3"}));
    }

    // The identity-number path: a missing or empty number finds nobody,
    // although a customer with an empty identity row exists.
    void identityNumberPath_data()
    {
        // Each row gives the LOGO client's tax and identity numbers, whether a customer is found,
        // and the code and identity number then written. Among the found rows, only the one with
        // an 11-digit tax number writes the identity number to the header. A null, empty or blank
        // identity number finds nobody.
        QTest::addColumn<QString>("taxNr");
        QTest::addColumn<QVariant>("tckNo");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("written");
        QTest::newRow("11 digits") << "22222222222" << QVariant(QStringLiteral("33333333333")) << true
                                   << "120.05|33333333333";
        QTest::newRow("empty tax number") << "" << QVariant(QStringLiteral("33333333333")) << true << "120.05|";
        QTest::newRow("9 digits") << "123456789" << QVariant(QStringLiteral("33333333333")) << true << "120.05|";
        QTest::newRow("no identity number") << "" << QVariant() << false << "";
        QTest::newRow("empty identity number") << "" << QVariant(QString()) << false << "";
        QTest::newRow("blank identity number") << "22222222222" << QVariant(QStringLiteral("  ")) << false << "";
    }
    void identityNumberPath()
    {
        QFETCH(QString, taxNr);
        QFETCH(QVariant, tckNo);
        QFETCH(bool, found);
        QFETCH(QString, written);
        TransferFixture fx;
        // 120.06 has an empty identity number, so a search with an empty value would match it. The
        // test expects no such search to be sent.
        fx.customer(QStringLiteral("120.05"), QStringLiteral("Kişi"), QString(), QStringLiteral("33333333333"));
        fx.customer(QStringLiteral("120.06"), QStringLiteral("Boş kimlik"), QString(), QString());
        // The client goes straight into the LOGO table so that TCKNO can be null, empty or blank.
        fx.logo().exec(
            QStringLiteral("INSERT INTO LG_001_CLCARD (CODE,DEFINITION_,TAXNR,TCKNO) VALUES ('K','KİŞİ',?,?)"),
            {taxNr, tckNo});
        // The new row's id becomes the invoice's client reference.
        const qint64 c = fx.logo().lastId();
        fx.invoice(QStringLiteral("B0001"), QStringLiteral("2024-03-05 00:00:00"), c, 10, 10, 0, 10);
        Harness h(fx);
        QStringList identitySearches;
        // The trace sink sees every target statement. The identity search's SQL depends on its
        // parameter count, so each traced statement is compared with the text built for its own
        // count.
        h.session.target.setTraceSink([&](const QString &sql, const db::Params &params) {
            if (sql == sql::customersByIdentity(int(params.size())))
                for (const db::Param &p : params)
                    identitySearches << p.value.toString();
        });
        h.load();
        const RunResult r = h.run();
        QCOMPARE(r.written, found ? 1 : 0);
        QCOMPARE(fx.eta().lines(QStringLiteral("SELECT FATFISCARKOD,FATFISTCKIMLIKNO FROM FATFIS")),
                 found ? QStringList{written} : QStringList{});
        QCOMPARE(fx.marks().value(QStringLiteral("B0001")), found ? 1 : 0);
        if (!found) {
            QVERIFY(h.log.contains(QStringLiteral("KİŞİ ") + taxNr + QStringLiteral(" Vergi No Bulunamadı. ")));
            QVERIFY2(identitySearches.isEmpty(), "searched the customers with an empty identity number");
        }
    }

    // A header already standing in the target (its mark was lost) is marked, not written again.
    void alreadyTransferredInvoiceIsMarkedOnly()
    {
        TransferFixture fx;
        fx.standardData();
        Harness h(fx);
        h.load();
        h.run();
        const QString written = fx.targetDump();
        // Resetting SENDCNT makes the next load list B0002 again, while its rows stay in the
        // target.
        fx.logo().exec(QStringLiteral("UPDATE LG_001_01_INVOICE SET SENDCNT=0 WHERE FICHENO='B0002'"));

        QCOMPARE(h.load(), 1);
        const RunResult r = h.run();
        QCOMPARE(r.seen, 1);
        // The invoice is seen but not written. The dump is unchanged, and the mark is set again.
        QCOMPARE(r.written, 0);
        QVERIFY(h.log.contains(QStringLiteral("B0002 zaten aktarılmış, yeniden yazılmadı.")));
        QCOMPARE(fx.targetDump(), written);
        QCOMPARE(fx.marks().value(QStringLiteral("B0002")), 1);
    }

    // A mapping type other than "S", "H" or empty: the line is written without
    // card texts as code type 1, no stock line, and the log names code and type.
    void unknownMappingTypeWritesNoCard()
    {
        TransferFixture fx;
        fx.customer(QStringLiteral("120.01"), QStringLiteral("Deniz"), QStringLiteral("1234567890"), QString());
        const qint64 c = fx.client(QStringLiteral("C1"), QStringLiteral("DENİZ"), QStringLiteral("1234567890"));
        const qint64 srv = fx.service(QStringLiteral("SRV1"), QStringLiteral("Nakliye"));
        const qint64 low = fx.item(QStringLiteral("LOW"), QStringLiteral("küçük harf"));
        const qint64 none = fx.item(QStringLiteral("NONE"), QStringLiteral("eşlemesiz"));
        // SRV1 maps to service card HIZ1 with type H. LOW's group type is a lower-case s followed
        // by a tab, which is not accepted. NONE has no group at all.
        fx.logoGroup(QStringLiteral("SRV1"), QStringLiteral("HIZ1"), QStringLiteral("H"), 0);
        fx.logoGroup(QStringLiteral("LOW"), QStringLiteral("STK1"), QStringLiteral("s\t"), 4);
        fx.serviceCard(QStringLiteral("HIZ1"), QStringLiteral("Nakliye"), QStringLiteral("SEFER"));
        fx.stockCard(QStringLiteral("STK1"), QStringLiteral("Vida"), QStringLiteral("ADET"));
        const qint64 inv = fx.invoice(QStringLiteral("B0001"), QStringLiteral("2024-03-05 00:00:00"), c, 1, 1, 0, 1);
        fx.line(inv, 1, 4, srv, 1, 10, 10, 18);
        fx.line(inv, 2, 0, low, 2, 10, 20, 18);
        fx.line(inv, 3, 0, none, 1, 7, 7, 18);
        fx.line(inv, 4, 2, 0, 0, 0, -3, 0); // a discount line: no card code at all

        Harness h(fx);
        h.load();
        QCOMPARE(h.run().written, 1);
        // Only SRV1's line gets card texts and code type 2. The others are written as code type 1
        // with just their LOGO code as barcode, and the discount line without one. LOW's 8 comes
        // from its line's 2 and the 4 of its group.
        QCOMPARE(fx.eta().lines(QStringLiteral("SELECT FATHARSIRANO,FATHARKODTIP,FATHARSTKKOD,FATHARSTKCINS,"
                                               "FATHARSTKBRM,FATHARBARKOD,FATHARMIKTAR FROM FATHAR ORDER BY rowid")),
                 (QStringList{"1|2|HIZ1|Nakliye|SEFER|SRV1|1", "2|1||||LOW|8", "3|1||||NONE|1", "4|1|||||0"}));
        // No line mapped to S, so there are no stock movement lines.
        QCOMPARE(fx.eta().value(QStringLiteral("SELECT COUNT(*) FROM STKHAR")).toInt(), 0);
        // The log quotes the group type as stored, tab included.
        QVERIFY(h.log.contains(QStringLiteral(
            "B0001: LOW LOGO kodunun stok grubu tipi geçersiz (\"s\t\"); satır kart bilgisi olmadan yazıldı.")));
    }

    // The posting carries the VAT of its own invoice's lines, 0 without lines.
    void invoiceWithoutLinesPostsNoVat()
    {
        TransferFixture fx;
        fx.standardData();
        // B0004 is given no lines, so its posting has no line VAT to carry.
        fx.invoice(QStringLiteral("B0004"), QStringLiteral("2024-03-10 00:00:00"), 1, 10, 10, 0, 10);
        Harness h(fx);
        h.load();
        h.run();
        QCOMPARE(
            fx.eta().value(QStringLiteral("SELECT CARHARKDVTUTAR FROM CARHAR WHERE CARHAREVRAKNO='B0004'")).toDouble(),
            0.0);
        QCOMPARE(fx.eta().value(QStringLiteral("SELECT COUNT(*) FROM FATHAR WHERE FATHARREFNO=4")).toInt(), 0);
        // The program-wide value still holds the last line written (B0003: 50 x 18 %).
        QCOMPARE(h.engine.context().LineVatAmount, 9.0f);
        // B0002's VAT comes from two line amounts, 0.18 x 15 and 0.18 x 30. Each is rounded to
        // float, the two are added in double, and the sum is rounded to float again. The expected
        // value reproduces those roundings exactly instead of writing 8.1.
        QCOMPARE(
            fx.eta().value(QStringLiteral("SELECT CARHARKDVTUTAR FROM CARHAR WHERE CARHAREVRAKNO='B0002'")).toDouble(),
            double(float(double(float(0.18 * 15)) + double(float(0.18 * 30)))));
    }

    // Each invoice's lines are walked from the first, wherever the line cursor stood.
    void lineLoopStartsAtTheFirstLine()
    {
        TransferFixture fx;
        fx.standardData();
        Harness h(fx);
        h.load();
        // The line cursor is left on the last line before the run, yet B0001 must still get all
        // three of its lines.
        h.list.qBilKal.last();
        h.run();
        QCOMPARE(fx.eta().value(QStringLiteral("SELECT COUNT(*) FROM FATHAR WHERE FATHARREFNO=1")).toInt(), 3);
    }

    void accountingCode_data()
    {
        // LOGO_KOD is matched as a pattern anywhere in the invoice's explanation. 29 and 299 both
        // match satış 299, so the group later in the table wins. An empty marker matches any
        // explanation except null. _ and % act as wildcards, an apostrophe stands for itself, and
        // the code is trimmed.
        QTest::addColumn<QStringList>("groups"); // LOGO_KOD=MUH_KOD, in table order
        QTest::addColumn<QVariant>("genexp1");
        QTest::addColumn<QString>("expected");
        QTest::newRow("last match wins") << QStringList{"29=600 29", "299=600 299"} << QVariant("satış 299")
                                         << "600 299";
        QTest::newRow("order decides") << QStringList{"299=600 299", "29=600 29"} << QVariant("satış 299") << "600 29";
        QTest::newRow("no match") << QStringList{"299=600 299"} << QVariant("satış 12") << "";
        QTest::newRow("null explanation") << QStringList{"=600 HEPSI"} << QVariant() << "";
        QTest::newRow("empty marker matches") << QStringList{"=600 HEPSI"} << QVariant("x") << "600 HEPSI";
        QTest::newRow("underscore is a pattern") << QStringList{"A_C=600 P"} << QVariant("xxABCxx") << "600 P";
        QTest::newRow("percent is a pattern") << QStringList{"A%C=600 P"} << QVariant("A....C") << "600 P";
        QTest::newRow("apostrophe is a character") << QStringList{"O'Neil=600 Q"} << QVariant("Mr O'Neil") << "600 Q";
        QTest::newRow("apostrophe no match") << QStringList{"O'Neil=600 Q"} << QVariant("Mr ONeil") << "";
        QTest::newRow("code trimmed") << QStringList{"X= 600 X\t"} << QVariant("X") << "600 X";
    }
    void accountingCode()
    {
        QFETCH(QStringList, groups);
        QFETCH(QVariant, genexp1);
        QFETCH(QString, expected);
        // Each case runs twice in a fresh fixture, with the harness's second argument true and
        // then false. Both runs must put the same code on both lines.
        for (bool cached : {true, false}) {
            TransferFixture fx;
            fx.customer(QStringLiteral("120.01"), QStringLiteral("Deniz"), QStringLiteral("1234567890"), QString());
            const qint64 c = fx.client(QStringLiteral("C1"), QStringLiteral("DENİZ"), QStringLiteral("1234567890"));
            for (const QString &g : groups)
                fx.accountingGroup(g.section(u'=', 0, 0), g.section(u'=', 1));
            const qint64 inv =
                fx.invoice(QStringLiteral("B0001"), QStringLiteral("2024-03-05 00:00:00"), c, 1, 1, 0, 1, genexp1);
            fx.line(inv, 1, 0, 0, 1, 1, 1, 0);
            fx.line(inv, 2, 0, 0, 1, 1, 1, 0);
            Harness h(fx, cached);
            h.load();
            h.run();
            QCOMPARE(fx.eta().lines(QStringLiteral("SELECT FATHARMUHKOD FROM FATHAR")),
                     (QStringList{expected, expected}));
        }
    }

    // Both ways of writing give the rows and log lines that the design with
    // every lookup repeated per line gave (kept as expected data): a customer
    // not found, an unknown mapping type, a factor line with a discount,
    // stock and service lines and an accounting group.
    void bothModesWriteTheExpectedRows()
    {
        // The expected rows and log come from stored files, and each mode must match them exactly.
        const QString expectedRows = TransferFixture::expected(QStringLiteral("mixed_run_rows.txt"));
        const QStringList expectedLog =
            TransferFixture::expected(QStringLiteral("mixed_run_log.txt")).split(QLatin1Char('\n'));
        for (bool batched : {false, true}) {
            TransferFixture fx;
            fx.standardData();
            // C9 matches no customer, so B0002A is not written.
            const qint64 c = fx.client(QStringLiteral("C9"), QStringLiteral("YOK"), QStringLiteral("9999999999"));
            fx.invoice(QStringLiteral("B0002A"), QStringLiteral("2024-03-08 00:00:00"), c, 5, 5, 0, 5);
            const qint64 odd = fx.item(QStringLiteral("ODD"), QStringLiteral("tuhaf"));
            // ODD maps to STK1 with the unaccepted type X and 2 as its last value.
            fx.logoGroup(QStringLiteral("ODD"), QStringLiteral("STK1"), QStringLiteral("X"), 2);
            // B0004 carries an explanation for the accounting-group lookup.
            const qint64 inv = fx.invoice(QStringLiteral("B0004"), QStringLiteral("2024-03-11 00:00:00"), 2, 40, 40, 0,
                                          40, QStringLiteral("ABC 299"));
            fx.line(inv, 1, 0, odd, 1, 40, 40, 18, 5);
            fx.line(inv, 2, 0, 1, 3, 2, 6, 18);
            fx.line(inv, 3, 4, 1, 1, 9, 9, 8);
            Harness h(fx);
            h.engine.options.batchWrites = batched;
            h.load();
            h.run();
            QCOMPARE(fx.targetDump(), expectedRows);
            QStringList log = expectedLog;
            // The batched run logs one extra line, at position 4; otherwise the two logs are
            // equal.
            if (batched)
                log.insert(4, TransferEngine::batchModeLogLine());
            QCOMPARE(h.log, log);
            QCOMPARE(fx.marks().value(QStringLiteral("B0004")), 1);
        }
    }

    // An invoice with more line rows than one statement's parameters allow:
    // the rows written, and their order, are those of the row-by-row writes.
    void longInvoiceWritesTheSameRows()
    {
        // Index 0 holds the row-by-row dump and index 1 the batched one.
        QString dumps[2];
        for (int batched = 0; batched < 2; ++batched) {
            TransferFixture fx;
            fx.customer(QStringLiteral("120.02"), QStringLiteral("Ayşe"), QStringLiteral("1234567890"), QString());
            const qint64 c = fx.client(QStringLiteral("C2"), QStringLiteral("AYŞE"), QStringLiteral("1234567890"));
            const qint64 stock = fx.item(QStringLiteral("S1"), QStringLiteral("S1"));
            fx.logoGroup(QStringLiteral("S1"), QStringLiteral("E1"), QStringLiteral("S"), 0);
            fx.stockCard(QStringLiteral("E1"), QStringLiteral("S1"), QStringLiteral("ADET"));
            const qint64 inv =
                fx.invoice(QStringLiteral("B0001"), QStringLiteral("2024-03-05 00:00:00"), c, 500, 500, 0, 500);
            // There are 130 stock lines with rising quantities. Every fourth line (i % 4 == 0)
            // gets 10 as its last value, and the others get 0.
            for (int i = 1; i <= 130; ++i)
                fx.line(inv, i, 0, stock, i, 2, 2 * i, 18, i % 4 ? 0 : 10);
            Harness h(fx);
            h.engine.options.batchWrites = batched == 1;
            h.load();
            h.run();
            QCOMPARE(fx.eta().value(QStringLiteral("SELECT COUNT(*) FROM STKHAR")).toInt(), 130);
            dumps[batched] = fx.targetDump();
        }
        // The batched dump must equal the row-by-row one, row order included.
        QCOMPARE(dumps[1], dumps[0]);
    }

    // Ten lines (eight of them stock lines) and five accounting groups, once
    // each code has been seen: the statements sent per invoice, both ways of
    // finding the customer, rows one statement each and batched. The reads
    // are made per chunk of invoices, so an invoice costs its writes and its
    // mark: 26 rows and updates + 1, or 8 batched statements + 1. A lookup
    // that starts repeating per line or per invoice fails here.
    void statementsPerInvoice_data()
    {
        QTest::addColumn<bool>("byTaxNumber");
        QTest::addColumn<bool>("batchWrites");
        QTest::addColumn<int>("most");
        // most caps the statements between two progress calls: 26 rows and updates plus the mark
        // one by one, or 8 batched statements plus the mark.
        QTest::newRow("tax number, row by row") << true << false << 27;
        QTest::newRow("identity number, row by row") << false << false << 27;
        QTest::newRow("tax number, batched") << true << true << 9;
        QTest::newRow("identity number, batched") << false << true << 9;
    }

    void statementsPerInvoice()
    {
        QFETCH(bool, byTaxNumber);
        QFETCH(bool, batchWrites);
        QFETCH(int, most);
        TransferFixture fx;
        // Only one of the two numbers is set, so the customer can be found only by the path under
        // test.
        const QString taxNo = byTaxNumber ? QStringLiteral("1234567890") : QString();
        const QString identityNo = byTaxNumber ? QString() : QStringLiteral("11111111111");
        fx.customer(QStringLiteral("120.02"), QStringLiteral("Ayşe"), taxNo, identityNo);
        const qint64 c = fx.client(QStringLiteral("C2"), QStringLiteral("AYŞE"), taxNo, identityNo);
        // There are five groups, and the explanation M3 grubu contains only M3, so every line gets
        // 600 3.
        for (int g = 1; g <= 5; ++g)
            fx.accountingGroup(QStringLiteral("M%1").arg(g), QStringLiteral("600 %1").arg(g));
        QList<qint64> items;
        // C1 to C8 are stock items mapped S, and C9 and C10 are services mapped H, each with its
        // own card.
        for (int i = 1; i <= 10; ++i) {
            const bool stock = i <= 8;
            const QString code = QStringLiteral("C%1").arg(i);
            items << (stock ? fx.item(code, code) : fx.service(code, code));
            fx.logoGroup(code, QStringLiteral("E%1").arg(i), stock ? QStringLiteral("S") : QStringLiteral("H"), 0);
            if (stock)
                fx.stockCard(QStringLiteral("E%1").arg(i), code, QStringLiteral("ADET"));
            else
                fx.serviceCard(QStringLiteral("E%1").arg(i), code, QStringLiteral("SAAT"));
        }
        const int invoices = 4;
        for (int n = 1; n <= invoices; ++n) {
            const qint64 inv =
                fx.invoice(QStringLiteral("B%1").arg(n, 4, 10, QLatin1Char('0')), QStringLiteral("2024-03-05 00:00:00"),
                           c, 100, 100, 0, 100, QStringLiteral("M3 grubu"));
            for (int i = 1; i <= 10; ++i)
                fx.line(inv, i, i <= 8 ? 0 : 4, items.at(i - 1), 1, 10, 10, 18);
        }
        Harness h(fx);
        h.engine.options.batchWrites = batchWrites;
        h.load();
        QList<quint64> at;
        // The statement count is sampled after each invoice.
        h.engine.progress = [&](int, int) { at << h.statements(); };
        const RunResult r = h.run();
        QCOMPARE(r.written, invoices);
        QCOMPARE(at.size(), invoices);
        // The check starts at the second sample. The first invoice also pays for the reads of
        // codes not yet seen, so only later invoices are held to the cap.
        for (int n = 1; n < invoices; ++n) {
            const quint64 perInvoice = at.at(n) - at.at(n - 1);
            QVERIFY2(perInvoice <= quint64(most),
                     qPrintable(QStringLiteral("invoice %1: %2 statements").arg(n + 1).arg(perInvoice)));
        }
        QCOMPARE(fx.eta().value(QStringLiteral("SELECT COUNT(*) FROM STKHAR")).toInt(), 8 * invoices);
        QCOMPARE(fx.eta().value(QStringLiteral("SELECT COUNT(DISTINCT FATHARMUHKOD) FROM FATHAR")).toInt(), 1);
        QCOMPARE(fx.eta().value(QStringLiteral("SELECT FATHARMUHKOD FROM FATHAR")).toString(), QStringLiteral("600 3"));
    }

    void dryRunChangesNothing()
    {
        TransferFixture fx;
        fx.standardData();
        // Both databases are dumped before the run so they can be compared afterwards.
        const QString target = fx.targetDump();
        const QString logo = fx.logo().dump(QStringLiteral("LG_001_01_INVOICE"));
        Harness h(fx);
        h.engine.options.dryRun = true;
        h.load();
        const RunResult r = h.run();
        // A dry run still counts the three invoices as seen and written.
        QCOMPARE(r.seen, 3);
        QCOMPARE(r.written, 3);
        QCOMPARE(fx.targetDump(), target);
        QCOMPARE(fx.logo().dump(QStringLiteral("LG_001_01_INVOICE")), logo);
        QVERIFY(h.log.contains(QStringLiteral("Deneme aktarımı: hiçbir değişiklik kaydedilmedi.")));
        // The listed invoice still has SENDCNT 0, and neither connection is left inside a
        // transaction.
        h.list.qBilFat.first();
        QCOMPARE(h.list.qBilFat.asInt(QStringLiteral("SENDCNT")), 0);
        QVERIFY(!h.session.target.inTransaction());
        QVERIFY(!h.session.source.inTransaction());
    }

    void stopsBetweenInvoices()
    {
        TransferFixture fx;
        fx.standardData();
        Harness h(fx);
        h.load();
        // The stop is requested after the first invoice and takes effect before the second.
        h.engine.progress = [&](int done, int) {
            if (done == 1)
                h.engine.requestStop();
        };
        const RunResult r = h.run();
        QVERIFY(r.stopped);
        QCOMPARE(r.written, 1);
        QCOMPARE(fx.eta().lines(QStringLiteral("SELECT FATFISEVRAKNO1 FROM FATFIS")), QStringList{"B0001"});
        QVERIFY(h.log.contains(QStringLiteral("Aktarım kullanıcı isteğiyle durduruldu.")));
        QCOMPARE(h.log.last(), QStringLiteral("İşlem Tamamlandı."));
        QVERIFY(!h.list.listLoaded());
        // A new run starts afresh.
        h.engine.progress = nullptr;
        // The callback is cleared first so that the new run is not stopped. The two unwritten
        // invoices are listed again and written.
        QCOMPARE(h.load(), 2);
        QCOMPARE(h.run().written, 2);
    }

    // "Aktarımı Başlat" pressed again during the per-invoice yield.
    void refusesASecondRunWhileRunning()
    {
        TransferFixture fx;
        fx.standardData();
        Harness h(fx);
        h.load();
        int refused = 0;
        // The yield runs once per invoice inside the run. A nested run() is refused with a
        // db::Error each time, three in all, and the outer run goes on to write all three
        // invoices.
        h.engine.yield = [&] {
            QVERIFY(h.engine.running());
            try {
                h.engine.run();
            } catch (const db::Error &) {
                ++refused;
            }
        };
        QCOMPARE(h.run().written, 3);
        QCOMPARE(refused, 3);
        QVERIFY(!h.engine.running());
    }

    // Without the accounting-group table the run fails before any invoice.
    void missingAccountingTableFailsFirst()
    {
        TransferFixture fx;
        fx.standardData();
        // With the table dropped, the run throws before writing anything. Unlike after a finished
        // run, the list stays loaded and no completion line is logged.
        fx.eta().exec(QStringLiteral("DROP TABLE VRN_MUHGRUP"));
        Harness h(fx);
        h.load();
        const QString before = fx.targetDump();
        QVERIFY_THROWS_EXCEPTION(db::Error, h.run());
        QCOMPARE(fx.targetDump(), before);
        QVERIFY(h.list.listLoaded());
        QVERIFY(!h.log.contains(QStringLiteral("İşlem Tamamlandı.")));
    }
};

// As in the report tests, each private slot runs as a test function under a QCoreApplication.
QTEST_GUILESS_MAIN(RunTest)
#include "test_run.moc"
