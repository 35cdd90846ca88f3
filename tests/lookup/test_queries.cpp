// The queries behind the target browsers, on the demo ETA database with
// known rows: customer searches (bound prefixes, case, row limits, the
// status text), movements, the stock search with its checked field names,
// prices following the stock cursor, the STKACIK5 save, the barcode
// renumbering, and the invoice list read on demand with its lines.

#include "lookup/customer_lookup.h"
#include "lookup/invoice_lookup.h"
#include "lookup/stock_lookup.h"
#include "seed.h"

#include <QSignalSpy>
#include <QTest>

using namespace tarvel;
using lookup::CustomerLookup;
using lookup::InvoiceLookup;
using lookup::MovementLookup;
using lookup::StockLookup;

namespace {

// Each test builds its own Env, so every test starts from freshly seeded browser tables and a
// newly opened session. The trace sink is installed last, so `traced` holds only statements run
// after construction. The lambda captures `this`, so an Env must stay where it was built and must
// not be copied or moved.
struct Env {
    test::DemoFixture fx;
    Session s;
    // One entry per traced statement, appended in the order the statements run; lastParam only
    // ever looks at the newest entry.
    QList<db::Params> traced; // parameters of every target statement

    Env()
    {
        test::seedBrowserTables(fx);
        fx.openSession(s);
        // The statement text is dropped and only the bound parameters are kept. The tests use this
        // to show that typed text arrives as a parameter value rather than inside the SQL.
        s.target.setTraceSink([this](const QString &, const db::Params &p) { traced << p; });
    }
    QString lastParam(const QString &name) const
    {
        for (const db::Param &p : traced.last())
            if (p.name == name)
                return p.value.toString();
        return QStringLiteral("<none>");
    }
    // Collects the text of one field for the rows the dataset has already fetched, stopping at
    // `max`. The field index is looked up once, outside the loop. Rows not yet read are not
    // included, which is why the stock and invoice searches call fetchAll before using this.
    QStringList column(db::Dataset &ds, const QString &field, int max = 1000)
    {
        QStringList out;
        const int c = ds.fieldIndex(field);
        for (int r = 0; r < ds.recordCount() && r < max; ++r)
            out << db::variantText(ds.cell(r, c));
        return out;
    }
};

} // namespace

class TestLookupQueries : public QObject {
    Q_OBJECT
private slots:
    // An empty pattern means the lookup must refuse the input and run nothing, which is the case
    // for a single character. Code searches pass the typed case through unchanged ("ab" becomes
    // "ab%") yet still find ABC01 and ABD02. Title searches are upper-cased with Turkish rules, so
    // "iş" becomes "İŞ%".
    void customerSearches_data()
    {
        QTest::addColumn<bool>("byTitle");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pattern"); // empty: no query
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("one character") << false << "A" << QString() << QStringList{};
        QTest::newRow("code prefix") << false << "AB"
                                     << "AB%" << QStringList{"ABC01", "ABD02"};
        QTest::newRow("code keeps its case") << false << "ab"
                                             << "ab%" << QStringList{"ABC01", "ABD02"};
        QTest::newRow("apostrophe is a character") << false << "O'"
                                                   << "O'%" << QStringList{"O'N01"};
        // `_` is the LIKE single-character wildcard, so "A_%" also matches ABC01 and ABD02, not
        // only A_X01.
        QTest::newRow("underscore still a wildcard") << false << "A_"
                                                     << "A_%" << QStringList{"ABC01", "ABD02", "A_X01"};
        QTest::newRow("title upper-cased") << true << "al"
                                           << "AL%" << QStringList{"ABC01"};
        QTest::newRow("title Turkish i") << true << "iş"
                                         << "İŞ%" << QStringList{"ABD02"};
        QTest::newRow("title one character") << true << "i" << QString() << QStringList{};
        QTest::newRow("title apostrophe") << true << "o'n"
                                          << "O'N%" << QStringList{"O'N01"};
    }
    // The statement count taken before the call proves that a refused search issues no statement
    // and leaves qCarKart closed. For a search that runs, the traced pKod or pUnvan value must
    // equal the expected pattern, and the CARKOD column gives the rows that were found.
    void customerSearches()
    {
        QFETCH(bool, byTitle);
        QFETCH(QString, typed);
        QFETCH(QString, pattern);
        QFETCH(QStringList, codes);
        Env env;
        CustomerLookup c(env.s);
        const quint64 before = env.s.target.statementCount();
        const bool ran = byTitle ? c.titleSearch(typed) : c.codeSearch(typed);
        QCOMPARE(ran, !pattern.isEmpty());
        if (!ran) {
            QCOMPARE(env.s.target.statementCount(), before);
            QVERIFY(!env.s.qCarKart.isOpen());
            return;
        }
        QCOMPARE(env.lastParam(byTitle ? QStringLiteral("pUnvan") : QStringLiteral("pKod")), pattern);
        QCOMPARE(env.column(env.s.qCarKart, QStringLiteral("CARKOD")), codes);
    }

    // 500 rows for codes, 100 for titles, prefix matches only, in key order;
    // the first address comes along.
    void customerRowLimitsAndAddress()
    {
        Env env;
        CustomerLookup c(env.s);
        // 600 ZK codes are seeded, the code search stops at 500, and the first row in key order is
        // ZK0001.
        c.codeSearch(QStringLiteral("ZK"));
        QCOMPARE(env.s.qCarKart.recordCount(), 500);
        QCOMPARE(env.s.qCarKart.asText(QStringLiteral("CARKOD")), QStringLiteral("ZK0001"));
        // "zt" becomes "ZT%", which matches all 600 titles. The 100-row title cap ends at ZTITLE
        // 0100.
        c.titleSearch(QStringLiteral("zt"));
        QCOMPARE(env.s.qCarKart.recordCount(), 100);
        QCOMPARE(env.column(env.s.qCarKart, QStringLiteral("CARUNVAN")).last(), QStringLiteral("ZTITLE 0100"));
        // Every seeded title containing TITLE starts with Z, so zero rows here shows that the
        // title match is a prefix match.
        c.titleSearch(QStringLiteral("TITLE"));
        QCOMPARE(env.s.qCarKart.recordCount(), 0);
        // ABC01 has two address rows. The expected phone and city come from item 1 (İSTANBUL), not
        // item 2 (İZMİR), and the customer still appears as one row.
        c.codeSearch(QStringLiteral("ABC"));
        QCOMPARE(env.s.qCarKart.asText(QStringLiteral("ADRTEL1")), QStringLiteral("0216 000 00 01"));
        QCOMPARE(env.s.qCarKart.asText(QStringLiteral("ADRIL")), QStringLiteral("İSTANBUL"));
        QCOMPARE(env.s.qCarKart.asDouble(QStringLiteral("CARBAKIYE")), 1250.5);
    }

    void statusText()
    {
        // Static formatting of position and total, with no dataset involved.
        QCOMPARE(CustomerLookup::statusText(3, 57), QStringLiteral("Kayıt:[3/57]"));
        Env env;
        CustomerLookup c(env.s);
        // Before any search, qCarKart is closed and the text is empty.
        QCOMPARE(c.currentStatusText(), QString());
        c.codeSearch(QStringLiteral("AB"));
        // "AB" finds two rows with the cursor on the first, giving position 1 of 2. After `next()`
        // the position becomes 2 of 2.
        QCOMPARE(c.currentStatusText(), QStringLiteral("Kayıt:[1/2]"));
        env.s.qCarKart.next();
        QCOMPARE(c.currentStatusText(), QStringLiteral("Kayıt:[2/2]"));
        c.codeSearch(QStringLiteral("XX"));
        QCOMPARE(c.currentStatusText(), QString()); // no row: the pane keeps its text
    }

    // The 100 newest movements of the current customer, newest first; the
    // code travels bound, so an apostrophe in it is harmless; a closed
    // customer list gives the movements of an empty code.
    void movements()
    {
        Env env;
        CustomerLookup c(env.s);
        MovementLookup m(env.s);
        // Before any customer search, pKod is bound as an empty string and no movement matches.
        m.refresh();
        QCOMPARE(env.lastParam(QStringLiteral("pKod")), QString());
        QCOMPARE(m.movements().recordCount(), 0);
        c.codeSearch(QStringLiteral("ABC"));
        m.refresh();
        // ABC01 has 120 movements, E00001 to E00120, one per day. Taking the newest 100 in
        // descending order starts at E00120 and ends at E00021 (120 - 99).
        QCOMPARE(m.movements().recordCount(), 100);
        QCOMPARE(m.movements().asText(QStringLiteral("CARHAREVRAKNO")), QStringLiteral("E00120"));
        m.movements().last();
        QCOMPARE(m.movements().asText(QStringLiteral("CARHAREVRAKNO")), QStringLiteral("E00021"));
        // "O'" finds O'N01. Its two movements come out newest first: Q2 (2024-02-02), then Q1.
        c.codeSearch(QStringLiteral("O'"));
        m.refresh();
        QCOMPARE(env.column(m.movements(), QStringLiteral("CARHAREVRAKNO")), (QStringList{"Q2", "Q1"}));
    }

    void stockSearch_data()
    {
        QTest::addColumn<QString>("value1");
        QTest::addColumn<QString>("field1");
        QTest::addColumn<QString>("join");
        QTest::addColumn<QString>("value2");
        QTest::addColumn<QString>("field2");
        QTest::addColumn<QStringList>("codes"); // ordered by STKOZKOD1, STKCINSI
        // Defaults, first box only: the empty second value matches every
        // non-NULL STKOZKOD1, barcode rows past the first included (the
        // conditions carry no parentheses).
        QTest::newRow("defaults") << "peyn"
                                  << "STKCINSI"
                                  << "Veya"
                                  << ""
                                  << "STKOZKOD1" << QStringList{"S01", "S01", "S02", "S03"};
        // With Ve both conditions must hold, and only one S01 row remains.
        QTest::newRow("Ve filters") << "peyn"
                                    << "STKCINSI"
                                    << "Ve"
                                    << ""
                                    << "STKOZKOD1" << QStringList{"S01"};
        // The row name states that any join word other than "Veya" is treated as Ve, so lower-case
        // "ve" gives the same result.
        QTest::newRow("other join word is Ve") << "peyn"
                                               << "STKCINSI"
                                               << "ve"
                                               << ""
                                               << "STKOZKOD1" << QStringList{"S01"};
        // "siyah" is upper-cased to SİYAH and "gıda" to GIDA, so only S02 matches.
        QTest::newRow("upper-cased, Turkish") << "siyah"
                                              << "STKCINSI"
                                              << "Ve"
                                              << "gıda"
                                              << "STKOZKOD1" << QStringList{"S02"};
        // Dotless ı upper-cases to plain I, and "SIYAH" does not match SİYAH.
        QTest::newRow("dotless ı is not i") << "sıyah"
                                            << "STKCINSI"
                                            << "Ve"
                                            << ""
                                            << "STKOZKOD1" << QStringList{};
        // Every stock code contains "0", so the second condition does the narrowing: "temi"
        // becomes "TEMİ", which is found only in S03's TEMİZLİK.
        QTest::newRow("code anywhere") << "0"
                                       << "STKKOD"
                                       << "Ve"
                                       << "temi"
                                       << "STKOZKOD1" << QStringList{"S03"};
        // The apostrophe travels inside a bound value, so it finds nothing and causes no statement
        // error.
        QTest::newRow("apostrophe") << "O'"
                                    << "STKCINSI"
                                    << "Ve"
                                    << ""
                                    << "STKOZKOD1" << QStringList{};
    }
    void stockSearch()
    {
        QFETCH(QString, value1);
        QFETCH(QString, field1);
        QFETCH(QString, join);
        QFETCH(QString, value2);
        QFETCH(QString, field2);
        QFETCH(QStringList, codes);
        Env env;
        StockLookup s(env.s);
        s.search(value1, field1, join, value2, field2);
        // The search reads in batches, so all rows are fetched before the codes are collected.
        s.stock().fetchAll();
        QCOMPARE(env.column(s.stock(), QStringLiteral("STKKOD")), codes);
    }

    void stockSearchParameters()
    {
        Env env;
        StockLookup s(env.s);
        s.search(QStringLiteral("siyah"), QStringLiteral("STKCINSI"), QStringLiteral("Ve"), QStringLiteral("gida"),
                 QStringLiteral("STKOZKOD1"));
        // Stock values are wrapped in % on both sides, so they match anywhere, unlike the customer
        // prefix. Plain "i" upper-cases to dotted İ, so "gida" becomes "%GİDA%".
        QCOMPARE(env.lastParam(QStringLiteral("pDeger1")), QStringLiteral("%SİYAH%"));
        QCOMPARE(env.lastParam(QStringLiteral("pDeger2")), QStringLiteral("%GİDA%"));
        // The chosen field names are written into the SQL text itself, joined by " AND " with two
        // spaces on each side. This is why unknown names must be refused before any statement
        // runs.
        QVERIFY(s.stock().sql().contains(QStringLiteral("STKCINSI LIKE :pDeger1  AND  STKOZKOD1 LIKE :pDeger2")));
    }

    // Field names outside the boxes' lists and price numbers outside 1..10
    // stop before any statement.
    void refusedFieldsAndPriceNumbers_data()
    {
        QTest::addColumn<QString>("field1");
        QTest::addColumn<QString>("field2");
        QTest::newRow("unknown column") << "STKFOO"
                                        << "STKOZKOD1";
        QTest::newRow("statement text") << "STKCINSI LIKE '%' OR 1=1 --"
                                        << "STKOZKOD1";
        QTest::newRow("field 2 not in its list") << "STKCINSI"
                                                 << "STKKOD";
        // Field names must match a list entry exactly, including case.
        QTest::newRow("case differs") << "stkcinsi"
                                      << "STKOZKOD1";
    }
    void refusedFieldsAndPriceNumbers()
    {
        QFETCH(QString, field1);
        QFETCH(QString, field2);
        Env env;
        StockLookup s(env.s);
        const quint64 before = env.s.target.statementCount();
        // Both the search and priceQuery must throw db::Error. The unchanged statement count shows
        // that the checks happen before anything reaches the target.
        QVERIFY_THROWS_EXCEPTION(db::Error, s.search(QStringLiteral("A"), field1, QStringLiteral("Ve"), {}, field2));
        QVERIFY_THROWS_EXCEPTION(db::Error, StockLookup::priceQuery(QStringLiteral("11")));
        QVERIFY_THROWS_EXCEPTION(db::Error, StockLookup::priceQuery(QStringLiteral("1' OR '1'='1")));
        QCOMPARE(env.s.target.statementCount(), before);
    }

    // The three price lists follow the stock cursor with their price
    // numbers; a changed number takes effect at the next move.
    void pricesFollowTheStockCursor()
    {
        Env env;
        StockLookup s(env.s);
        // Counts priceError signals. Only the refused price number near the end should raise one.
        QSignalSpy errors(&s, &StockLookup::priceError);
        // An empty first value on STKKOD, joined with Ve and GIDA, leaves S01 and S02, with the
        // cursor on S01.
        s.search(QStringLiteral(""), QStringLiteral("STKKOD"), QStringLiteral("Ve"), QStringLiteral("GIDA"),
                 QStringLiteral("STKOZKOD1"));
        QCOMPARE(s.stock().asText(QStringLiteral("STKKOD")), QStringLiteral("S01"));
        // Returns -1 when a price list is closed or empty, which separates "no price" from any
        // real price.
        auto price = [&](int i) {
            return s.price(i).isOpen() && s.price(i).recordCount() ? s.price(i).asDouble(QStringLiteral("Fiyat"))
                                                                   : -1.0;
        };
        // The default price numbers are 1, 2 and 3, so S01 shows 10, 20 and 30. Price 3 is stored
        // in USD.
        QCOMPARE(price(0), 10.0);
        QCOMPARE(price(1), 20.0);
        QCOMPARE(price(2), 30.0);
        QCOMPARE(s.price(2).asText(QStringLiteral("Döviz Kodu")), QStringLiteral("USD"));
        QCOMPARE(s.price(0).asText(QStringLiteral("Fiyat Adı")), QStringLiteral("PERAKENDE"));
        QCOMPARE(s.price(0).asInt(QStringLiteral("Fiyat No")), 1);

        // Changing the price numbers runs no statement. The lists keep their rows until the stock
        // cursor moves.
        const quint64 before = env.s.target.statementCount();
        s.setPriceNumbers(QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("3"));
        QCOMPARE(env.s.target.statementCount(), before);
        QCOMPARE(price(0), 10.0);
        // On S02, list 0 now asks for price 4, which S02 lacks, and list 1 asks for price 2,
        // giving 21.
        s.stock().next();
        QCOMPARE(s.stock().asText(QStringLiteral("STKKOD")), QStringLiteral("S02"));
        QCOMPARE(price(0), -1.0); // S02 has no price 4
        QCOMPARE(price(1), 21.0);
        // Back on S01, price 4 is 40.
        s.stock().prior();
        QCOMPARE(price(0), 40.0);

        // A number outside 1..10 is reported; the other lists still load.
        s.setPriceNumbers(QStringLiteral("12"), QStringLiteral("1"), QStringLiteral("3"));
        // On this move list 0 is refused: exactly one error is reported and the list stays closed.
        // List 1 still loads S02's price 1, which is 11, and the message names the rejected "12".
        s.stock().next();
        QCOMPARE(errors.size(), 1);
        QVERIFY(!s.price(0).isOpen());
        QCOMPARE(price(1), 11.0);
        QVERIFY(errors.first().first().toString().contains(QStringLiteral("12")));

        // A search without rows keeps the prices of the last stock.
        s.search(QStringLiteral("YOK"), QStringLiteral("STKKOD"), QStringLiteral("Ve"), {},
                 QStringLiteral("STKOZKOD1"));
        // With no stock rows the cursor does not move, so the prices of S02 remain.
        QCOMPARE(s.stock().recordCount(), 0);
        QCOMPARE(price(1), 11.0);
    }

    void stkacik5IsSavedToItsCard()
    {
        Env env;
        StockLookup s(env.s);
        // "ÇAY" is found only in SİYAH ÇAY, so the cursor lands on S02.
        s.search(QStringLiteral("ÇAY"), QStringLiteral("STKCINSI"), QStringLiteral("Ve"), {},
                 QStringLiteral("STKOZKOD1"));
        QCOMPARE(s.stock().asText(QStringLiteral("STKKOD")), QStringLiteral("S02"));
        // After post, the value is read back straight from the database. The count of 1 shows that
        // only S02's card was written, and the dataset itself also keeps the new text.
        s.stock().setValue(QStringLiteral("STKACIK5"), db::ParamType::Text, QStringLiteral("RAF 9"));
        s.stock().post();
        QCOMPARE(env.fx.etaValue(QStringLiteral("SELECT STKACIK5 FROM STKKART WHERE STKKOD='S02'")).toString(),
                 QStringLiteral("RAF 9"));
        QCOMPARE(env.fx.etaValue(QStringLiteral("SELECT COUNT(*) FROM STKKART WHERE STKACIK5='RAF 9'")).toInt(), 1);
        QCOMPARE(s.stock().asText(QStringLiteral("STKACIK5")), QStringLiteral("RAF 9"));
    }

    // Every barcode row gets its own code, in the order of the old codes;
    // the two rows of S01 differ.
    void barcodeRenumbering()
    {
        // The expected values show the number appended to "78", padded to six digits. Longer
        // numbers are not cut short: 1234567 gives "781234567".
        QCOMPARE(StockLookup::barcodeFor(0), QStringLiteral("78000000"));
        QCOMPARE(StockLookup::barcodeFor(42), QStringLiteral("78000042"));
        QCOMPARE(StockLookup::barcodeFor(1234567), QStringLiteral("781234567"));
        Env env;
        StockLookup s(env.s);
        // All 5 seeded barcode rows are renumbered. Their old codes in ascending order are S01/1
        // (…001), S02 (…002), S03 (…003), S04 (…004), then S01/2 (…009), and they receive 78000000
        // through 78000004 in that same order.
        QCOMPARE(s.renumberBarcodes(), 5);
        const auto rows = env.fx.etaValue(
            QStringLiteral("SELECT group_concat(STKBARSTKKOD||'/'||STKBARITEMNO||'='||STKBARKOD, ' ') FROM "
                           "(SELECT * FROM STKBARKOD ORDER BY STKBARKOD)"));
        QCOMPARE(rows.toString(), QStringLiteral("S01/1=78000000 S02/1=78000001 S03/1=78000002 S04/1=78000003 "
                                                 "S01/2=78000004"));
        // After renumbering, the barcodes dataset is left open.
        QVERIFY(s.barcodes().isOpen());
    }

    // A failure part way leaves every old code in place.
    void barcodeRenumberingIsWholeOrNothing()
    {
        Env env;
        StockLookup s(env.s);
        // A snapshot of all codes, compared again after the failure.
        const QVariant before = env.fx.etaValue(QStringLiteral("SELECT group_concat(STKBARKOD) FROM STKBARKOD"));
        env.s.target.failStatementAt(4); // the read, then the third update
        // The injected failure makes the whole call throw. The identical snapshot afterwards, with
        // no open transaction, shows that the updates made before the failure were rolled back.
        QVERIFY_THROWS_EXCEPTION(db::Error, s.renumberBarcodes());
        QCOMPARE(env.fx.etaValue(QStringLiteral("SELECT group_concat(STKBARKOD) FROM STKBARKOD")), before);
        QVERIFY(!env.s.target.inTransaction());
    }

    // The default list: the 100 highest reference numbers, highest first,
    // with the lines of the current header.
    void invoiceDefaultListAndLines()
    {
        Env env;
        InvoiceLookup inv(env.s);
        // Headers stay closed until list or search is called.
        QVERIFY(!inv.headers().isOpen());
        // The 100 highest reference numbers run from 450 down to 351. Refno 450 is one of the six
        // headers that have two lines, and the lines query binds pRef as "450".
        inv.list();
        QCOMPARE(inv.headers().recordCount(), 100);
        QCOMPARE(inv.headers().asInt(QStringLiteral("FATFISREFNO")), 450);
        QCOMPARE(inv.lines().recordCount(), 2);
        QCOMPARE(env.lastParam(QStringLiteral("pRef")), QStringLiteral("450"));
        // Refno 449 has no seeded lines, so the lines follow the header cursor to an empty result.
        inv.headers().next();
        QCOMPARE(inv.lines().recordCount(), 0);
        inv.headers().last();
        QCOMPARE(inv.headers().asInt(QStringLiteral("FATFISREFNO")), 351);
        // 351 mod 9 is 0, and 0 + 1 gives customer C001. The title joins FATFISCARKOD and
        // FATFISEVRAKNO1 with an underscore.
        QCOMPARE(inv.printTitle(), QStringLiteral("C001_F000351"));
    }

    void invoiceSearch_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("join");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("rows");
        // Dates fall as reference numbers rise, so ascending date order puts 450 first for the
        // unfiltered search.
        QTest::addColumn<int>("firstRef"); // ordered by date, then number
        QTest::newRow("both empty, Ve") << ""
                                        << "Ve"
                                        << "" << 450 << 450;
        // C005 belongs to refnos where x mod 9 is 4: 4, 13, and so on up to 445. That gives 50
        // rows, and the oldest date among them is 445. Lower-case "c005" still finds these rows.
        QTest::newRow("code, Ve") << "c005"
                                  << "Ve"
                                  << "" << 50 << 445;
        // With Veya, the empty title condition matches every header, so all 450 are returned.
        QTest::newRow("code, Veya") << "c005"
                                    << "Veya"
                                    << "" << 450 << 450;
        // "inşaat" becomes İNŞAAT, which sits in the middle of "KAYA İNŞAAT", so titles match
        // anywhere in the text.
        QTest::newRow("title, Turkish") << ""
                                        << "Ve"
                                        << "inşaat" << 50 << 445;
        QTest::newRow("both") << "C00"
                              << "Ve"
                              << "kaya" << 50 << 445;
        QTest::newRow("nothing") << "Q"
                                 << "Ve"
                                 << "" << 0 << 0;
        // The apostrophe is bound as a value, so it matches nothing and causes no statement error.
        QTest::newRow("apostrophe") << "'"
                                    << "Ve"
                                    << "" << 0 << 0;
    }
    void invoiceSearch()
    {
        QFETCH(QString, code);
        QFETCH(QString, join);
        QFETCH(QString, title);
        QFETCH(int, rows);
        QFETCH(int, firstRef);
        Env env;
        InvoiceLookup inv(env.s);
        inv.search(code, join, title);
        // The search has no row limit and reads in batches, so everything is fetched before
        // counting.
        inv.headers().fetchAll();
        QCOMPARE(inv.headers().recordCount(), rows);
        if (rows)
            QCOMPARE(inv.headers().cell(0, inv.headers().fieldIndex(QStringLiteral("FATFISREFNO"))).toInt(), firstRef);
    }

    // The search has no row limit: it reads a first batch and the rest on
    // demand, moving past the batch reads on; "Fatura Bul" re-runs it.
    void invoiceSearchReadsOnDemand()
    {
        Env env;
        InvoiceLookup inv(env.s);
        inv.search({}, QStringLiteral("Ve"), {});
        // Before any further read, only the first batch is held.
        QCOMPARE(inv.headers().recordCount(), InvoiceLookup::headerFetchBatch);
        QVERIFY(inv.headers().canFetchMore());
        QSignalSpy fetched(&inv.headers(), &db::Dataset::rowsFetched);
        // moveTo counts from 0 while recNo counts from 1. Moving ten rows past the batch triggers
        // exactly one further fetch.
        inv.headers().moveTo(InvoiceLookup::headerFetchBatch + 10);
        QCOMPARE(fetched.size(), 1);
        QCOMPARE(inv.headers().recNo(), InvoiceLookup::headerFetchBatch + 11);
        // Writes on the connection are not held back by the open read.
        env.s.target.execute(QStringLiteral("UPDATE FATFIS SET FATFISACIKLAMA1='X' WHERE FATFISREFNO=1"));
        // The update is visible in the database while the header read is still open.
        QCOMPARE(env.fx.etaValue(QStringLiteral("SELECT FATFISACIKLAMA1 FROM FATFIS WHERE FATFISREFNO=1")).toString(),
                 QStringLiteral("X"));
        // Walking to eof fetches the remaining rows on the way, giving all 450, after which
        // nothing is left to fetch.
        int walked = 0;
        for (inv.headers().first(); !inv.headers().eof(); inv.headers().next())
            ++walked;
        QCOMPARE(walked, 450);
        QVERIFY(!inv.headers().canFetchMore());

        inv.search(QStringLiteral("C005"), QStringLiteral("Ve"), {});
        // list() after a search re-runs that search instead of loading the default 100-row list,
        // so C005 still gives 50 rows.
        inv.list();
        inv.headers().fetchAll();
        QCOMPARE(inv.headers().recordCount(), 50);
        env.s.target.close(); // the open read lets go with its connection
        QVERIFY(!inv.headers().isOpen());
    }
};

// The lookups under test are not widgets, so no GUI application is created.
QTEST_GUILESS_MAIN(TestLookupQueries)
#include "test_queries.moc"
