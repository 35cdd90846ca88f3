// The expression language: values and Turkish formats, faults, and how names
// find their data sets and fields when a design is prepared.

#include "fixtures.h"

#include "reports/engine.h"
#include "reports/expression.h"

#include "db/types.h"

using namespace tarvel::reports;
using tarvel::db::Error;

class TestExpressions : public QObject {
    Q_OBJECT

private slots:
    // Each row gives an expression and its exact text after formatValue. Numbers show a decimal
    // comma and true shows as "Evet". Rounding goes half away from zero. The nearest double to
    // 2.675 lies just below it, yet 2,68 is expected. A negative value that rounds to zero loses
    // its sign. # digits are optional and 0 digits are padded. COPY counts from 1, so ('Tarvel',
    // 2, 3) gives "arv". UPPER and LOWER keep the Turkish dotted and dotless i apart. LEN counts
    // characters, giving 3 for three letters that take six UTF-8 bytes.
    void values_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("shown");
        QTest::newRow("integer sum") << "1 + 2 * 3"
                                     << "7";
        QTest::newRow("division gives a fraction") << "7 / 2"
                                                   << "3,5";
        QTest::newRow("text joins") << "'No: ' + 12"
                                    << "No: 12";
        QTest::newRow("null adds as zero") << "null + 1"
                                           << "1";
        QTest::newRow("comparison and logic") << "1 = 1 and not (2 < 1)"
                                              << "Evet";
        QTest::newRow("iif") << "IIF(3 > 4, 'büyük', 'küçük')"
                             << "küçük";
        QTest::newRow("grouped decimals") << "FORMAT(1234567.891, '#,##0.00')"
                                          << "1.234.567,89";
        QTest::newRow("half rounds up") << "FORMAT(2.675, '0.00')"
                                        << "2,68";
        QTest::newRow("negative half") << "FORMAT(-2.5, '0')"
                                       << "-3";
        QTest::newRow("negative zero drops sign") << "FORMAT(-0.004, '0.00')"
                                                  << "0,00";
        QTest::newRow("optional decimals") << "FORMAT(12.5, '#,##0.##')"
                                           << "12,5";
        QTest::newRow("literal suffix") << "FORMAT(1500, '#,##0.00 TL')"
                                        << "1.500,00 TL";
        QTest::newRow("padded integer") << "FORMAT(7, '000')"
                                        << "007";
        QTest::newRow("stored date text") << "FORMAT('2024-03-05 00:00:00', 'dd.MM.yyyy')"
                                          << "05.03.2024";
        QTest::newRow("Turkish month") << "FORMAT('2024-03-05 14:30:00', 'd MMMM yyyy HH:mm')"
                                       << "5 Mart 2024 14:30";
        QTest::newRow("upper i") << "UPPER('istanbul ılık')"
                                 << "İSTANBUL ILIK";
        QTest::newRow("lower I") << "LOWER('İSTANBUL IŞIK')"
                                 << "istanbul ışık";
        QTest::newRow("copy") << "COPY('Tarvel', 2, 3)"
                              << "arv";
        QTest::newRow("len counts letters") << "LEN('şğü')"
                                            << "3";
        QTest::newRow("round half away") << "ROUND(-2.5)"
                                         << "-3";
        QTest::newRow("round decimals") << "ROUND(1.005, 2)"
                                        << "1,01";
        QTest::newRow("int truncates") << "INT(-2.7)"
                                       << "-2";
        QTest::newRow("trim low characters") << "TRIM('  a b ')"
                                             << "a b";
        QTest::newRow("quoted apostrophe") << "'O''Neil'"
                                           << "O'Neil";
    }

    void values()
    {
        QFETCH(QString, expression);
        QFETCH(QString, shown);
        // Evaluated without any report, so fields and aggregates are unavailable here; the faults
        // test checks that.
        QCOMPARE(formatValue(evaluate(expression)), shown);
    }

    // message is a fragment of the Turkish error text, matched with contains(). In "too deep", 200
    // open parentheses must trip the depth limit before the missing closing parentheses are
    // reported.
    void faults_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("message");
        QTest::newRow("division by zero") << "1 / 0"
                                          << "Sıfıra bölme";
        QTest::newRow("unfinished") << "(1 + "
                                    << "İfade hatası";
        QTest::newRow("unknown function") << "FOO(1)"
                                          << "bilinmeyen işlev FOO";
        QTest::newRow("unterminated text") << "'abc"
                                           << "kapanmayan tırnak";
        QTest::newRow("text times number") << "'a' * 2"
                                           << "sayı ister";
        QTest::newRow("aggregate outside a report") << "SUM(1)"
                                                    << "yalnızca rapor içinde";
        QTest::newRow("field without a report") << "STKKOD"
                                                << "Bilinmeyen alan";
        QTest::newRow("nested aggregate") << "SUM(SUM(1))"
                                          << "iç içe";
        QTest::newRow("too deep") << QString(200, QLatin1Char('(')) + "1"
                                  << "çok derin";
        QTest::newRow("four-part name") << "a.b.c.d"
                                        << "üç parçalı";
    }

    void faults()
    {
        QFETCH(QString, expression);
        QFETCH(QString, message);
        // If evaluate returns, the row fails. Only tarvel::db::Error is caught, so any other
        // exception escapes the test.
        try {
            evaluate(expression);
            QFAIL("no error");
        } catch (const Error &e) {
            QVERIFY2(e.text().contains(message), qPrintable(e.text()));
        }
    }

    // Brackets hold expressions and "[[" writes a literal "[". A lone "]" outside an expression
    // stays as text, so "[[not] [2*3]" gives "[not] 6". Brackets inside a quoted string do not end
    // the expression, so "[' ]x[ ']" is one string literal.
    void textTemplates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("literal") << "Fatura"
                                 << "Fatura";
        QTest::newRow("mixed") << "Toplam: [1+1] adet"
                               << "Toplam: 2 adet";
        QTest::newRow("escaped bracket") << "[[not] [2*3]"
                                         << "[not] 6";
        QTest::newRow("bracket inside quotes") << "[' ]x[ ']"
                                               << " ]x[ ";
    }

    void textTemplates()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(TextTemplate::parse(text).render(EvalEnv(), QString()), shown);
    }

    // Names as a design uses them, prepared from a given window.
    void names_data()
    {
        // window is the window the report is prepared from. masterSet and detailSet name the
        // bands' data sets, either bare or as window.set, and an empty detailSet leaves out the
        // detail band.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("masterSet");
        QTest::addColumn<QString>("detailSet");
        QTest::addColumn<QString>("band"); // "master", "detail" or "title"
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // shown text, or "!" + part of the error
        const QString m = QStringLiteral("master"), d = QStringLiteral("detail"), t = QStringLiteral("title");
        QTest::newRow("bare field of the band's set") << "FatList1"
                                                      << "frFatura1"
                                                      << "" << m << "[FATFISREFNO]"
                                                      << "100";
        QTest::newRow("window-qualified set and field") << "Menuler1"
                                                        << "FatList1.frFatura1"
                                                        << "" << m << "[FatList1.frFatura1.FATFISEVRAKNO1]"
                                                        << "A000001";
        // A bare set name is looked up only in the prepared window, so frFatura1 is not found from
        // Menuler1.
        QTest::newRow("bare set name elsewhere fails") << "Menuler1"
                                                       << "frFatura1"
                                                       << "" << m << "x"
                                                       << "!Veri kümesi bulunamadı";
        QTest::newRow("set.field in own window") << "FatList1"
                                                 << "frFatura1"
                                                 << "" << m << "[frFatura1.FATFISCARKOD]"
                                                 << "C001";
        // A set.field name inside text is looked up in the prepared window, even when the band's
        // own set is qualified with another window.
        QTest::newRow("set.field from another window fails") << "Menuler1"
                                                             << "FatList1.frFatura1"
                                                             << "" << m << "[frFatura1.FATFISCARKOD]"
                                                             << "!Veri kümesi bulunamadı";
        // ACIKLAMA exists in both invoice sets with different values. A data band takes it from
        // its own set, and the title band, which has no set, gets an error naming the field as
        // present in several sets.
        QTest::newRow("detail band prefers its own set") << "FatList1"
                                                         << "frFatura1"
                                                         << "frFaturaHar1" << d << "[ACIKLAMA]"
                                                         << "ortak-satır";
        QTest::newRow("master band prefers its own set") << "FatList1"
                                                         << "frFatura1"
                                                         << "frFaturaHar1" << m << "[ACIKLAMA]"
                                                         << "ortak-başlık";
        QTest::newRow("detail reads master fields") << "FatList1"
                                                    << "frFatura1"
                                                    << "frFaturaHar1" << d << "[FATFISEVRAKNO1]"
                                                    << "A000001";
        QTest::newRow("ambiguous in the title") << "FatList1"
                                                << "frFatura1"
                                                << "frFaturaHar1" << t << "[ACIKLAMA]"
                                                << "!birden çok veri kümesinde";
        // When the band's set lacks the field, the prepared window's sets are searched. A single
        // match serves, as FATFISCARKOD does in the next row, while two matches give the ambiguity
        // error.
        QTest::newRow("ambiguous among window sets") << "FatList1"
                                                     << "StokList1.frStokDB1"
                                                     << "" << m << "[ACIKLAMA]"
                                                     << "!birden çok veri kümesinde";
        QTest::newRow("window sets serve bare names") << "FatList1"
                                                      << "StokList1.frStokDB1"
                                                      << "" << m << "[FATFISCARKOD]"
                                                      << "C001";
        QTest::newRow("unknown field") << "StokList1"
                                       << "frStokDB1"
                                       << "" << m << "[NOSUCH]"
                                       << "!Bilinmeyen alan";
        QTest::newRow("unknown qualified field") << "StokList1"
                                                 << "frStokDB1"
                                                 << "" << m << "[frStokDB1.NOSUCH]"
                                                 << "!alanı yok";
        QTest::newRow("walked set closed") << "StokList1"
                                           << "frKapali"
                                           << "" << m << "x"
                                           << "!sorgusu kapalı";
        QTest::newRow("named set closed") << "StokList1"
                                          << "frStokDB1"
                                          << "" << m << "[frKapali.X]"
                                          << "!sorgusu kapalı";
        QTest::newRow("set bound to no query") << "Menuler1"
                                               << "frDBDataSet1"
                                               << "" << m << "x"
                                               << "!bağlı değil";
        // An unknown window prefix is not ignored; the set is reported as not found.
        QTest::newRow("ambiguous set name") << "StokList1"
                                            << "nowhere.frStokDB1"
                                            << "" << m << "x"
                                            << "!Veri kümesi bulunamadı";
    }

    void names()
    {
        QFETCH(QString, window);
        QFETCH(QString, masterSet);
        QFETCH(QString, detailSet);
        QFETCH(QString, band);
        QFETCH(QString, text);
        QFETCH(QString, expected);

        // One invoice with two lines. The other window's sets are a stock source, a closed source,
        // and a default DatasetSource registered under Menuler1.
        fixtures::InvoiceData inv({2});
        MemoryDataSource stock = fixtures::stockRows(1);
        MemoryDataSource closed({QStringLiteral("X")}, {});
        closed.setOpen(false);
        DatasetSource unbound;
        DataSetRegistry reg;
        inv.registerIn(reg);
        reg.add(QStringLiteral("StokList1"), QStringLiteral("frStokDB1"), &stock);
        reg.add(QStringLiteral("StokList1"), QStringLiteral("frKapali"), &closed);
        reg.add(QStringLiteral("Menuler1"), QStringLiteral("frDBDataSet1"), &unbound);

        Page p = defaultPage();
        // The item named "Deger" goes only into the chosen band. The other bands stay empty but
        // still carry their data sets, so name resolution sees them.
        const Item item = fixtures::text(text, 0, 0, 80, 6, QStringLiteral("Deger"));
        p.bands.append(fixtures::band(BandType::MasterData, 8, masterSet,
                                      band == QLatin1String("master") ? QList<Item>{item} : QList<Item>{}));
        if (!detailSet.isEmpty())
            p.bands.append(fixtures::band(BandType::DetailData, 8, detailSet,
                                          band == QLatin1String("detail") ? QList<Item>{item} : QList<Item>{}));
        if (band == QLatin1String("title"))
            p.bands.append(fixtures::band(BandType::ReportTitle, 8, {}, {item}));
        // The title band is appended after the data bands, so the bands are sorted before
        // preparing.
        sortBands(p.bands);
        Report r;
        r.pages = {p};
        try {
            // Rows starting with "!" must throw during preparation. The others must prepare and
            // show the expected text in the first placed copy of the item.
            const PreparedReport pr = prepareReport(r, reg, {window, {}, {}});
            QVERIFY2(!expected.startsWith(QLatin1Char('!')), "prepared although an error was expected");
            const auto shown = fixtures::named(pr.pages.first(), QStringLiteral("Deger"));
            QVERIFY(!shown.isEmpty());
            QCOMPARE(shown.first()->text, expected);
        } catch (const Error &e) {
            QVERIFY2(expected.startsWith(QLatin1Char('!')), qPrintable(e.text()));
            QVERIFY2(e.text().contains(expected.mid(1)), qPrintable(e.text()));
        }
    }

    // Sums and counts by where they stand: group, page and running totals.
    void sums_data()
    {
        QTest::addColumn<QString>("band");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown"); // in the order the item is placed
        // Two invoices: lines 10,20,30 and 11,21.
        QTest::newRow("detail footer: invoice total") << "detailFooter"
                                                      << "[SUM(FATHARTUTAR)]" << QStringList{"60", "32"};
        // COUNT() counts the group's lines. The running SUM carries across invoices: 60, then 60 +
        // 32 = 92.
        QTest::newRow("detail footer: line count") << "detailFooter"
                                                   << "[COUNT()]" << QStringList{"3", "2"};
        QTest::newRow("detail footer: running") << "detailFooter"
                                                << "[SUM(FATHARTUTAR, 'RUNNING')]" << QStringList{"60", "92"};
        // Inside the detail band the sum grows line by line and restarts with each invoice: 10,
        // 30, 60, then 11, 32.
        QTest::newRow("detail band: running in group")
            << "detailData"
            << "[SUM(FATHARTUTAR)]" << QStringList{"10", "30", "60", "11", "32"};
        QTest::newRow("detail band: line number") << "detailData"
                                                  << "[LINE]" << QStringList{"1", "2", "3", "1", "2"};
        // COUNT() counts 2 invoices. The second SUM argument names the detail band "Satirlar", so
        // it sums all its lines: 60 + 32 = 92.
        QTest::newRow("master footer: invoices")
            << "masterFooter"
            << "[COUNT()] / [SUM(FATHARTUTAR, 'Satirlar')]" << QStringList{"2 / 92"};
        // Over all five lines the sum is 92, so AVG is 92 / 5 = 18.4, shown as "18,4"; MIN is 10
        // and MAX is 30.
        QTest::newRow("summary: average and extremes")
            << "reportSummary"
            << "[AVG(FATHARTUTAR)] [MIN(FATHARTUTAR)] [MAX(FATHARTUTAR)]" << QStringList{"18,4 10 30"};
        // In the master band COUNT() gives the number of invoices reached so far.
        QTest::newRow("master band: header count") << "masterData"
                                                   << "[COUNT()]" << QStringList{"1", "2"};
    }

    void sums()
    {
        QFETCH(QString, band);
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        // Two invoices with 3 and 2 lines. The band key is turned into a BandType, and an unknown
        // key fails the QVERIFY.
        fixtures::InvoiceData inv({3, 2});
        DataSetRegistry reg;
        inv.registerIn(reg);
        Page p = defaultPage();
        BandType where;
        QVERIFY(bandTypeFromKey(band, &where));
        const Item item = fixtures::text(text, 0, 0, 100, 6, QStringLiteral("Deger"));
        // Every band type is always present, each 7 units high. Only the master and detail bands
        // carry data sets. The detail band gets the name that the second SUM argument refers to,
        // and only the band under test holds the item.
        for (BandType t : {BandType::MasterData, BandType::DetailData, BandType::DetailFooter, BandType::MasterFooter,
                           BandType::ReportSummary}) {
            Band b = fixtures::band(t, 7,
                                    t == BandType::MasterData   ? QStringLiteral("frFatura1")
                                    : t == BandType::DetailData ? QStringLiteral("frFaturaHar1")
                                                                : QString());
            if (t == BandType::DetailData)
                b.name = QStringLiteral("Satirlar");
            if (t == where)
                b.items = {item};
            p.bands.append(b);
        }
        Report r;
        r.pages = {p};
        const PreparedReport pr = prepareReport(r, reg, {QStringLiteral("FatList1"), {}, {}});
        // Copies of the item are collected over all pages in placement order, so each row lists
        // one value for each time its band is printed.
        QStringList got;
        for (const PreparedPage &page : pr.pages)
            for (const Primitive *prim : fixtures::named(page, QStringLiteral("Deger")))
                got << prim->text;
        QCOMPARE(got, shown);
    }
};

QTEST_MAIN(TestExpressions)
#include "test_expressions.moc"
