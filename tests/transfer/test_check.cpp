// The pre-flight check: every kind of problem on a one-invoice fixture (one
// table), nothing written by the check, the likely customers of an invoice
// whose customer is missing (one table), and the problem list's CSV form.

#include "fixture.h"
#include "transfer/csv.h"
#include "transfer/plan.h"
#include "transfer/preflight_check.h"

#include <QtTest>

using namespace tarvel;
using namespace tarvel::transfer;
using test::Harness;
using test::TransferFixture;

namespace {

// One invoice B0001 of 5 March 2024, one line of LOGO item ITM1, and what it
// meets in the target. The defaults make an invoice without problems.
struct Setup {
    // Tax number given to both the LOGO client card and the invoice; the default equals the tax
    // number of target customer 120.01, so the customer is found.
    QString taxNr = QStringLiteral("1234567890"); // the LOGO card's and the invoice's TAXNR
    // Left empty by default, which `build` turns into a null QString so the card has no identity
    // number at all.
    QString tckNo;                                // the LOGO card's TCKNO
    // Identity number stored on target customer 120.01; the identity rows set it equal to `tckNo`
    // to match, or empty to show that an empty number matches nobody.
    QString etaIdentity = QStringLiteral("TCK-DENIZ");
    // Invoice explanation; the default holds "299", the marker that `build` ties to an accounting
    // group, and a null QVariant gives an invoice with no explanation.
    QVariant genexp1 = QStringLiteral("Toptan 299 grubu");
    bool mappingRow = true;
    // Mapping type: the rows show "S" needs the stock card and "H" the service card, blanks around
    // it are ignored, and lower case is refused.
    QString tip = QStringLiteral("S");
    QString eKod = QStringLiteral("STK1");
    bool stockCard = true;
    bool serviceCard = false;
    // Header amount; 1e19 is reported as not fitting its column while 9.9e18 still fits.
    double gross = 118;
    double amount = 2;
    // When true, a FATFIS header with fiche number B0001 already stands in the target before the
    // check runs.
    bool alreadyInTarget = false;
};

// Builds the LOGO side (item, client, invoice B0001 and its one line) and the target side (cards,
// two customers, accounting group "299") from the switches of `s`; the item and client are made
// first because the line and invoice take their ids.
void build(TransferFixture &fx, const Setup &s)
{
    const qint64 itm = fx.item(QStringLiteral("ITM1"), QStringLiteral("Vida LOGO"));
    if (s.mappingRow)
        fx.logoGroup(QStringLiteral("ITM1"), s.eKod, s.tip, 0);
    if (s.stockCard)
        fx.stockCard(QStringLiteral("STK1"), QStringLiteral("Vida"), QStringLiteral("ADET"));
    if (s.serviceCard)
        fx.serviceCard(QStringLiteral("HIZ1"), QStringLiteral("Nakliye"), QStringLiteral("SEFER"));
    // 120.01 is the customer the default numbers point to; 120.09 has another tax number and no
    // identity number, so the customer rows show it is never taken.
    fx.customer(QStringLiteral("120.01"), QStringLiteral("Deniz Ticaret"), QStringLiteral("1234567890"), s.etaIdentity);
    fx.customer(QStringLiteral("120.09"), QStringLiteral("Ufuk Yapı"), QStringLiteral("5555555555"), QString());
    fx.accountingGroup(QStringLiteral("299"), QStringLiteral("600 01"));
    // The ternary turns an empty `tckNo` into a null QString, so an unset field reaches the card
    // as no value, not an empty string.
    const qint64 c =
        fx.client(QStringLiteral("C1"), QStringLiteral("DENİZ TİC."), s.taxNr, s.tckNo.isEmpty() ? QString() : s.tckNo);
    const qint64 inv =
        fx.invoice(QStringLiteral("B0001"), QStringLiteral("2024-03-05 00:00:00"), c, s.gross, 100, 18, 100, s.genexp1);
    fx.line(inv, 1, 0, itm, s.amount, 50, 100, 18);
    // The header uses fiche number B0001, customer 120.01 and the invoice's date, so the check
    // finds the invoice already transferred.
    if (s.alreadyInTarget)
        fx.eta().exec(QStringLiteral("INSERT INTO FATFIS (FATFISREFNO,FATFISEVRAKNO1,FATFISCARKOD,FATFISTAR) "
                                     "VALUES (7,'B0001','120.01','2024-03-05 00:00:00')"));
}

// "invoice|kind|code|line|first candidate"
QStringList described(const QList<Problem> &problems)
{
    QStringList out;
    for (const Problem &p : problems)
        out << QStringList{p.ficheNo, problemKindName(p.kind), p.code, QString::number(p.line),
                           p.candidates.isEmpty() ? QString() : p.candidates.first().code}
                   .join(QLatin1Char('|'));
    return out;
}

// Seven target customers as code, title, tax number and identity number; 120.03 carries leading
// zeros, 120.02 only an identity number, and 120.07 neither number, to test that empty numbers
// match nobody.
QList<CustomerCard> etaCustomers()
{
    return {
        {QStringLiteral("120.01"), QStringLiteral("Deniz Ticaret Ltd. Şti."), QStringLiteral("1234567890"), {}},
        {QStringLiteral("120.02"), QStringLiteral("Ayşe Yılmaz"), {}, QStringLiteral("11111111111")},
        {QStringLiteral("120.03"), QStringLiteral("IŞIK GIDA"), QStringLiteral("0012345678"), {}},
        {QStringLiteral("120.04"), QStringLiteral("Işık Gıda Pazarlama"), QStringLiteral("9876543210"), {}},
        {QStringLiteral("120.05"), QStringLiteral("Deniz Nakliyat"), QStringLiteral("4444444444"), {}},
        {QStringLiteral("120.06"), QStringLiteral("Işıklar Gıda"), QStringLiteral("3333333333"), {}},
        {QStringLiteral("120.07"), QStringLiteral("Boş Numaralı"), {}, {}},
    };
}

} // namespace

// Needed so `Setup` can be a QTest data column and be read back by QFETCH.
Q_DECLARE_METATYPE(Setup)

class CheckTest : public QObject {
    Q_OBJECT

private slots:
    // Each row starts from the problem-free default and changes only the fields its lambda sets,
    // then lists the described problems in the order the check reports them.
    void kindsOfProblem_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QStringList>("expected");
        const Setup ok;
        // Copies the default and applies one change, so every row differs from `ok` only in what
        // it names.
        const auto with = [&](auto change) {
            Setup s = ok;
            change(s);
            return s;
        };
        QTest::newRow("none") << ok << QStringList{};
        QTest::newRow("customer found by identity number") << with([](Setup &s) {
            s.taxNr = QString();
            s.tckNo = QStringLiteral("11111111111");
            s.etaIdentity = QStringLiteral("11111111111");
        }) << QStringList{};
        // The tax number matches no customer, yet 120.01 is still offered as first candidate,
        // which can only come from the title "DENİZ TİC.".
        QTest::newRow("tax number without customer") << with([](Setup &s) { s.taxNr = QStringLiteral("9999999999"); })
                                                     << QStringList{"B0001|Cari bulunamadı|9999999999|0|120.01"};
        // An 11-digit number held both as tax and identity number; no target customer has it.
        QTest::newRow("identity number without customer") << with([](Setup &s) {
            s.taxNr = QStringLiteral("22222222222");
            s.tckNo = QStringLiteral("22222222222");
        }) << QStringList{"B0001|Cari bulunamadı|22222222222|0|120.01"};
        // A card without an identity number names nobody, even a customer whose identity row is empty.
        QTest::newRow("empty identity number") << with([](Setup &s) {
            s.taxNr = QString();
            s.etaIdentity = QString();
        }) << QStringList{"B0001|Cari bulunamadı||0|120.01"};
        // A missing mapping is a line problem: the code is the LOGO item and the line is 1.
        QTest::newRow("LOGO code without mapping row")
            << with([](Setup &s) { s.mappingRow = false; }) << QStringList{"B0001|Eşleşme satırı yok|ITM1|1|"};
        // The code names both sides of the mapping, LOGO item then ETA card.
        QTest::newRow("mapping row without stock card")
            << with([](Setup &s) { s.stockCard = false; }) << QStringList{"B0001|ETA kartı yok|ITM1 → STK1|1|"};
        QTest::newRow("service mapping without service") << with([](Setup &s) {
            s.tip = QStringLiteral("H");
            s.eKod = QStringLiteral("HIZ1");
        }) << QStringList{"B0001|ETA kartı yok|ITM1 → HIZ1|1|"};
        QTest::newRow("service mapping with service") << with([](Setup &s) {
            s.tip = QStringLiteral("H");
            s.eKod = QStringLiteral("HIZ1");
            s.serviceCard = true;
        }) << QStringList{};
        QTest::newRow("type with blanks is S")
            << with([](Setup &s) { s.tip = QStringLiteral(" S\t"); }) << QStringList{};
        // Lower case is not folded: the type is refused and quoted in the code.
        QTest::newRow("lower-case type") << with([](Setup &s) { s.tip = QStringLiteral("s"); })
                                         << QStringList{"B0001|Geçersiz eşleşme tipi|ITM1 (tip \"s\")|1|"};
        QTest::newRow("no accounting marker") << with([](Setup &s) { s.genexp1 = QStringLiteral("Mart satışı"); })
                                              << QStringList{"B0001|Muhasebe grubu eşleşmedi|Mart satışı|0|"};
        // A null explanation still reports the accounting problem, with an empty code.
        QTest::newRow("no explanation") << with([](Setup &s) { s.genexp1 = QVariant(); })
                                        << QStringList{"B0001|Muhasebe grubu eşleşmedi||0|"};
        // Nothing else is told: the run would write nothing of it.
        QTest::newRow("already transferred") << with([](Setup &s) {
            s.alreadyInTarget = true;
            s.stockCard = false;
        }) << QStringList{"B0001|Zaten aktarılmış|B0001|0|"};
        // The code gives the target column and the amount as `%g` prints it.
        QTest::newRow("header amount too large") << with([](Setup &s) { s.gross = 1e19; })
                                                 << QStringList{"B0001|Tutar sütuna sığmıyor|FATFISMALTOP = 1e+19|0|"};
        QTest::newRow("largest header amount that fits") << with([](Setup &s) { s.gross = 9.9e18; }) << QStringList{};
        // A negative amount is checked too, and on the line it belongs to.
        QTest::newRow("line quantity too large") << with([](Setup &s) { s.amount = -1e20; })
                                                 << QStringList{"B0001|Tutar sütuna sığmıyor|FATHARMIKTAR = -1e+20|1|"};
        // Header problems come first (customer, then accounting group), then line problems in line
        // order.
        QTest::newRow("customer and line problems together")
            << with([](Setup &s) {
                   s.taxNr = QStringLiteral("9999999999");
                   s.mappingRow = false;
                   s.genexp1 = QStringLiteral("Mart");
               })
            << QStringList{"B0001|Cari bulunamadı|9999999999|0|120.01", "B0001|Muhasebe grubu eşleşmedi|Mart|0|",
                           "B0001|Eşleşme satırı yok|ITM1|1|"};
    }

    // Builds the one-invoice fixture, checks that the list loads exactly that invoice, snapshots
    // both databases and the list cursor, runs the check and compares its problems with the row's
    // expectation.
    void kindsOfProblem()
    {
        QFETCH(Setup, setup);
        QFETCH(QStringList, expected);
        TransferFixture fx;
        build(fx, setup);
        Harness h(fx);
        QCOMPARE(h.load(), 1);
        const QString target = fx.targetDump();
        const QString logo = fx.logo().dump(QStringLiteral("LG_001_01_INVOICE"));
        const int row = h.list.qBilFat.currentRow();

        PreflightCheck check(h.session, h.list);
        const QList<Problem> problems = check.run();
        QCOMPARE(described(problems), expected);
        // One invoice was checked, whether or not it had problems.
        QCOMPARE(check.checked(), 1);
        for (const Problem &p : problems) {
            QCOMPARE(p.date, QDate(2024, 3, 5));
            // Date and customer come from the LOGO invoice and client card, not from the target.
            QCOMPARE(p.customer, QStringLiteral("DENİZ TİC."));
            QVERIFY(!p.action.isEmpty());
        }
        // The check writes nothing and leaves the list where it was.
        QCOMPARE(fx.targetDump(), target);
        QCOMPARE(fx.logo().dump(QStringLiteral("LG_001_01_INVOICE")), logo);
        QCOMPARE(h.list.qBilFat.currentRow(), row);
    }

    // Runs the check over the three standard invoices and follows its progress callback and where
    // it leaves the cursor.
    void checksEveryUnsentInvoiceOfTheList()
    {
        // The three invoices of the standard data: B0001 and B0003 carry no
        // marker of VRN_MUHGRUP ("Mart satışı", NULL), B0002 carries "299".
        TransferFixture fx;
        fx.standardData();
        Harness h(fx);
        QCOMPARE(h.load(), 3);
        h.list.qBilFat.last(); // the check starts at the first row wherever the cursor is
        PreflightCheck check(h.session, h.list);
        QList<int> seen;
        // Records every callback as a (done, total) pair.
        check.progress = [&](int done, int total) { seen << done << total; };
        QCOMPARE(described(check.run()),
                 (QStringList{"B0001|Muhasebe grubu eşleşmedi|Mart satışı|0|", "B0003|Muhasebe grubu eşleşmedi||0|"}));
        // One callback per invoice: 1 of 3, 2 of 3, 3 of 3.
        QCOMPARE(seen, (QList<int>{1, 3, 2, 3, 3, 3}));
        // Row 2 is the last of three rows, where the cursor stood before the check.
        QCOMPARE(h.list.qBilFat.currentRow(), 2);
    }

    void candidates_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QStringList>("expected");
        // Blanks inside a number are ignored: "123 456 7890" finds 120.01.
        QTest::newRow("tax number with blanks") << "Başka Ad" << QStringList{"123 456 7890"} << QStringList{"120.01"};
        // Leading zeros are ignored: "12345678" finds 120.03, stored as "0012345678".
        QTest::newRow("tax number with leading zeros")
            << "Başka Ad" << QStringList{"12345678"} << QStringList{"120.03"};
        // An empty first number is skipped; the second, with blanks, is the identity number of
        // 120.02.
        QTest::newRow("identity number") << "Başka Ad" << QStringList{"", "111 111 111 11"} << QStringList{"120.02"};
        // The number first, then the closest titles: "deniz nakliyat" is 7
        // edits from "deniz ticaret", 1 - 7/14 = 0.5, just in.
        QTest::newRow("number then titles")
            << "DENİZ TİCARET" << QStringList{"1234567890"} << QStringList{"120.01", "120.05"};
        // Turkish letters fold as Turkish: IŞIK = ışık, İ = i; punctuation does not count.
        QTest::newRow("at most three") << "IŞIK GIDA"
                                       << QStringList{"1234567890", "4444444444", "12345678", "9876543210"}
                                       << QStringList{"120.01", "120.03", "120.04"};
        // "Işık Gıda Pazarlama" is ten edits away from "ışık gıda": 1 - 10/19 is below one half.
        QTest::newRow("Turkish case folding") << "ışık gıda" << QStringList{} << QStringList{"120.03", "120.06"};
        QTest::newRow("dotted capital I") << "AYŞE YILMAZ" << QStringList{} << QStringList{"120.02"};
        // "77" is no customer's number and no title comes close enough, so the list is empty.
        QTest::newRow("nothing alike") << "Zeytinyağı Üreticileri" << QStringList{"77"} << QStringList{};
        // Empty numbers match nobody, also not a customer with empty numbers.
        QTest::newRow("empty numbers") << "" << QStringList{"", "000", " "} << QStringList{};
    }

    // Keeps the codes in the order `customerCandidates` returns them, so the test checks order as
    // well as membership.
    void candidates()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, numbers);
        QFETCH(QStringList, expected);
        QStringList codes;
        for (const CustomerCard &c : customerCandidates(title, numbers, etaCustomers()))
            codes << c.code;
        QCOMPARE(codes, expected);
    }

    void similarityOfTitles_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<double>("expected");
        QTest::newRow("same letters, other case") << "IŞIK GIDA"
                                                  << "ışık gıda" << 1.0;
        QTest::newRow("punctuation and blanks") << "Deniz  Tic. Ltd."
                                                << "deniz tic ltd" << 1.0;
        // Folded as Turkish, "ISIK" becomes "ısık", two letters from "isik": 1 - 2/4 = 0.5.
        QTest::newRow("dotless i is another letter") << "ISIK"
                                                     << "isik" << 0.5;
        // One edit over four letters: 1 - 1/4 = 0.75.
        QTest::newRow("one letter of four") << "abcd"
                                            << "abce" << 0.75;
        // An empty title is alike to nothing, even when the other is short.
        QTest::newRow("empty") << ""
                               << "abc" << 0.0;
    }

    void similarityOfTitles()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(double, expected);
        QCOMPARE(titleSimilarity(a, b), expected);
    }

    // The check plans only the invoices whose amounts may not fit; where the
    // screen lets one through, the plan names the column.
    void amountScreenAndPlan_data()
    {
        QTest::addColumn<double>("gross");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("factor");
        // Each row gives the header gross, line quantity, line total and the mapping's factor.
        QTest::addColumn<QString>("expected"); // the planned column, empty when all fit
        QTest::newRow("ordinary") << 118.0 << 2.0 << 100.0 << 0.0 << "";
        QTest::newRow("header total") << 1e19 << 2.0 << 100.0 << 0.0 << "FATFISMALTOP = 1e+19";
        QTest::newRow("line total") << 118.0 << 2.0 << -2e19 << 0.0 << "FATHARTUTAR = -2e+19";
        // A quantity of 1e10 times a factor of 1e10 gives 1e20 in FATHARMIKTAR, though neither
        // input is large by itself.
        QTest::newRow("quantity through the factor") << 118.0 << 1e10 << 100.0 << 1e10 << "FATHARMIKTAR = 1e+20";
    }

    // Builds a header and line by hand, with a found customer, reference numbers and one stock
    // mapping carrying the row's factor, then checks that the cheap screen `amountsMayNotFit`
    // fires exactly when the planned invoice has a column that does not fit.
    void amountScreenAndPlan()
    {
        QFETCH(double, gross);
        QFETCH(double, amount);
        QFETCH(double, total);
        QFETCH(double, factor);
        QFETCH(QString, expected);
        InvoiceHeader inv;
        inv.ficheNo = QStringLiteral("B0001");
        inv.grossTotal = gross;
        inv.netTotal = 100;
        inv.totalVat = 18;
        inv.totalDiscounted = 100;
        InvoiceLine line;
        line.code = QStringLiteral("ITM1");
        line.amount = amount;
        line.price = 50;
        line.total = total;
        line.vatRate = 18;
        Answers a;
        a.customer.found = true;
        a.customer.kod = QStringLiteral("120.01");
        a.refNos = {1, 1, 1};
        LineAnswer la;
        la.group = {QStringLiteral("S"), QStringLiteral("STK1"), factor, true};
        a.lines << la;
        QCOMPARE(amountsMayNotFit(inv, {line}, {factor}), !expected.isEmpty());
        // The plan gives the written values, so the problem names the target column and its
        // planned value.
        const QList<Problem> found = amountProblems(inv, planInvoice(inv, {line}, a));
        QCOMPARE(found.isEmpty() ? QString() : found.first().code, expected);
    }

    // Writes two problems to a file and compares the bytes, then the per-kind count lines.
    void problemListAsCsv()
    {
        Problem p;
        p.ficheNo = QStringLiteral("B0001");
        p.date = QDate(2024, 3, 5);
        p.customer = QStringLiteral("Şahin; Oğlu \"Ltd\"");
        p.kind = ProblemKind::CustomerNotFound;
        p.code = QStringLiteral("0123456789");
        p.action = QStringLiteral("Fatura atlanır");
        p.candidates = {{QStringLiteral("120.01"), QStringLiteral("Şahin Oğlu"), {}, {}}};
        Problem q;
        q.ficheNo = QStringLiteral("B0002");
        q.kind = ProblemKind::NoMappingRow;
        q.code = QStringLiteral("ITM9");
        q.line = 2;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("sorunlar.csv"));
        writeProblemsCsv({p, q}, file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The file starts with the UTF-8 byte order mark; the comparison then drops these three
        // bytes.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(QString::fromUtf8(bytes.mid(3)),
                 QStringLiteral("Fiş No;Tarih;Cari;Sorun;Kod / Değer;Satır;Aktarımda;Önerilen ETA Carileri\r\n"
                                "B0001;05.03.2024;\"Şahin; Oğlu \"\"Ltd\"\"\";Cari bulunamadı;0123456789;;"
                                "Fatura atlanır;120.01 Şahin Oğlu\r\n"
                                "B0002;;;Eşleşme satırı yok;ITM9;2;;\r\n"));
        // One line per kind with its count, then the total: q given twice counts 2.
        QCOMPARE(countLines(countByKind({p, q, q})),
                 (QStringList{"Cari bulunamadı: 1", "Eşleşme satırı yok: 2", "Toplam sorun: 3"}));
        // An empty list gives a single line saying no problem was found.
        QCOMPARE(countLines(countByKind({})), QStringList{"Sorun bulunamadı."});
    }
};

QTEST_GUILESS_MAIN(CheckTest)
#include "test_check.moc"
