// Line arithmetic: quantity and price through the mapping factor, the five
// chained discounts, VAT base and amount, single-precision rounding where the
// rows take single values. Every case is checked on the pure computation and
// on the FATHAR and STKHAR rows a real run writes, bit for bit.

#include "fixture.h"
#include "transfer/engine.h"
#include "transfer/line_math.h"

#include <QtTest>
#include <cstring>

using namespace tarvel;
using namespace tarvel::transfer;

namespace {

// One line of arithmetic: K (factor), A (amount), R (price), T (total), r (VAT rate) and p
// (discount) are the LineInput fields in that order; the remaining fields are the LineValues and
// row columns expected from them.
struct Case {
    const char *name;
    double K, A, R, T, r, p;
    // expected
    double fatMiktar, fatFiyat, q, P, d1, d2, d3, d4, d5, topInd, B, V;
    // The VAT rate rounded half to even as an integer: 8.5 gives 8 and 9.5 gives 10.
    qint64 kdvYuz;
    double maliyet, lineVat;
};

// Filled once by fillCases, which initTestCase and every _data function call, so the cases exist
// whichever of them runs first.
QList<Case> g_cases;

void addCase(const char *name, double K, double A, double R, double T, double r, double p, double fatMiktar,
             double fatFiyat, double q, double P, double d1, double d2, double d3, double d4, double d5, double topInd,
             double B, double V, qint64 kdvYuz, double maliyet, double lineVat)
{
    g_cases.append(Case{name, K,  A,  R,  T,  r,      p, fatMiktar, fatFiyat, q,       P,
                        d1,   d2, d3, d4, d5, topInd, B, V,         kdvYuz,   maliyet, lineVat});
}

void fillCases()
{
    if (!g_cases.isEmpty())
        return;
    // K, A, R, T, r, p, then FATHARMIKTAR, FATHARFIYAT, Q, P, D1..D5, single(D), B, V, KDVYUZ,
    // single(P - D), single(V). Worked out apart from the code, with IEEE single rounding.
    addCase("plain", 0.0, 2.0, 10.0, 20.0, 18.0, 0.0, 2, 10, 2.0, 10.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 20.0,
            3.5999999999999996, 18, 10.0, 3.5999999046325684);
    // A factor of 12 turns amount 2 into quantity 24 and divides total 240 by it for a price of
    // 10. In "plain", a factor of 0 leaves amount and price as given.
    addCase("factor 12", 12.0, 2.0, 0.0, 240.0, 18.0, 0.0, 24, 10.0, 24.0, 10.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 240.0,
            43.199999999999996, 18, 10.0, 43.20000076293945);
    // Total 100 over quantity 3 is kept as its single-precision value, 33.33333206176758, as both
    // the invoice and the stock price.
    addCase("factor 3 single quotient", 3.0, 1.0, 7.0, 100.0, 18.0, 0.0, 3, 33.33333206176758, 3.0, 33.33333206176758,
            0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 100.0, 18.0, 18, 33.33333206176758, 18.0);
    // Discounts chain: D is the sum of the five d values, 10 + 9 + 9.1 + 9.09 + 9.091 ≈ 46.281. B
    // is T − D ≈ 53.719, V is B × 18 / 100 ≈ 9.669, and cost is P − D in single precision.
    addCase("discount 10", 0.0, 1.0, 100.0, 100.0, 18.0, 10.0, 1, 100, 1.0, 100.0, 10.0, 9.0, 9.100000381469727,
            9.09000015258789, 9.090999603271484, 46.28099822998047, 53.7189998626709, 9.66941997528076, 18,
            53.71900177001953, 9.66942024230957);
    // 8.5 rounds down to the even percent 8, while the VAT amount still uses the exact rate: 40 ×
    // 8.5 / 100 = 3.4.
    addCase("vat 8.5 to even", 0.0, 1.0, 40.0, 40.0, 8.5, 0.0, 1, 40, 1.0, 40.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 40.0,
            3.4000000000000004, 8, 40.0, 3.4000000953674316);
    addCase("vat 9.5 to even", 0.0, 1.0, 40.0, 40.0, 9.5, 0.0, 1, 40, 1.0, 40.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 40.0,
            3.8, 10, 40.0, 3.799999952316284);
    // Amount 1.1 and price 0.1 show single rounding on the stock side: Q and P carry the float
    // values, while the invoice columns keep 1.1 and 0.1.
    addCase("amount 1.1 single", 0.0, 1.1, 0.1, 0.11, 18.0, 0.0, 1.1, 0.1, 1.100000023841858, 0.10000000149011612, 0.0,
            0.0, 0.0, 0.0, 0.0, 0.0, 0.11, 0.019799999999999998, 18, 0.10000000149011612, 0.01979999989271164);
    // With amount 0 and factor 5, the quantity is 0 and the price stays R (12.5) instead of coming
    // from a division.
    addCase("factor with zero amount", 5.0, 0.0, 12.5, 0.0, 18.0, 0.0, 0, 12.5, 0.0, 12.5, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
            0.0, 0.0, 18, 12.5, 0.0);
    // A negative discount yields all-zero discount values and hasDiscount false; the 1% rate gives
    // V = 0.1.
    addCase("negative discount", 0.0, 4.0, 2.5, 10.0, 1.0, -5.0, 4, 2.5, 4.0, 2.5, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 10.0,
            0.1, 1, 2.5, 0.10000000149011612);
    // A factor of −1 behaves like 0: quantity and price are A and R unchanged.
    addCase("negative factor", -1.0, 3.0, 7.0, 21.0, 18.0, 0.0, 3, 7, 3.0, 7.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 21.0,
            3.78, 18, 7.0, 3.7799999713897705);
    // Factor 0.5 scales amount 3 to 1.5, and the price becomes 10 / 1.5 in single precision,
    // 6.666666507720947.
    addCase("all together", 0.5, 3.0, 4.0, 10.0, 20.0, 2.5, 1.5, 6.666666507720947, 1.5, 6.666666507720947, 0.25,
            0.24375000596046448, 0.24390624463558197, 0.24390234053134918, 0.24390244483947754, 1.2254610061645508,
            8.774538964033127, 1.7549077928066255, 20, 5.4412055015563965, 1.7549078464508057);
    // Cost can be negative: here P − D ≈ 14.96 − 70.11 ≈ −55.14.
    addCase("factor with discount", 2.5, 3.3, 9.99, 123.45, 18.0, 12.5, 8.25, 14.96363639831543, 8.25,
            14.96363639831543, 15.431249618530273, 13.502344131469727, 13.743456840515137, 13.71331787109375,
            13.717084884643555, 70.10745239257812, 53.34254665374756, 9.60165839767456, 18, -55.14381790161133,
            9.601658821105957);
}

// Bit-for-bit comparison, except that +0 and −0 count as equal. It catches a single-precision
// value where a double is expected, which an ordinary tolerance would let pass.
bool same(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (a == 0 && b == 0);
}

// Prints both values with 17 significant digits, enough to tell any two doubles apart, and names
// the checked expression.
#define EXACT(actual, expected)                                                                                        \
    do {                                                                                                               \
        const double a_ = (actual), e_ = (expected);                                                                   \
        QVERIFY2(same(a_, e_), qPrintable(QStringLiteral("%1: %2, expected %3")                                        \
                                              .arg(QLatin1String(#actual))                                             \
                                              .arg(a_, 0, 'g', 17)                                                     \
                                              .arg(e_, 0, 'g', 17)));                                                  \
    } while (0)

} // namespace

class ArithmeticTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TransferFixture> m_fx;
    // Rows read once after the run in initTestCase and looked up by case name in writtenRows.
    QMap<QString, QVariantMap> m_fathar, m_stkhar; // by case name
    double m_carharVat = 0;

    QVariantMap row(test::RawDb &db, const QString &table, const QString &where, const QVariantList &binds)
    {
        const auto cols = db.rows(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
        const auto rows = db.rows(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, where), binds);
        QVariantMap m;
        if (rows.size() != 1)
            return m;
        for (int i = 0; i < cols.size(); ++i)
            m.insert(cols.at(i).first().toString(), rows.first().at(i));
        return m;
    }

    // One data row per case, named after it and carrying only its index into g_cases.
    void casesTable()
    {
        fillCases();
        QTest::addColumn<int>("index");
        for (int i = 0; i < g_cases.size(); ++i)
            QTest::newRow(g_cases.at(i).name) << i;
    }

private slots:
    // The whole transfer runs once here; the per-case tests only read the stored rows.
    void initTestCase()
    {
        fillCases();
        // One invoice whose lines are the cases, each line with its own item
        // mapped as a stock card with the case's factor.
        m_fx = std::make_unique<test::TransferFixture>();
        m_fx->customer(QStringLiteral("120.01"), QStringLiteral("Deniz"), QStringLiteral("1234567890"), QString());
        const qint64 c = m_fx->client(QStringLiteral("C1"), QStringLiteral("DENİZ"), QStringLiteral("1234567890"));
        // The header amounts are all 1; only the lines matter to these cases.
        const qint64 inv = m_fx->invoice(QStringLiteral("B0001"), QStringLiteral("2024-03-05 00:00:00"), c, 1, 1, 1, 1);
        for (int i = 0; i < g_cases.size(); ++i) {
            const Case &k = g_cases.at(i);
            // Item L(i+1) maps to card STK(i+1) with the case's K as its Carp, so invoice line i +
            // 1 exercises case i.
            const QString code = QStringLiteral("L%1").arg(i + 1);
            const qint64 itm = m_fx->item(code, QString::fromLatin1(k.name));
            m_fx->logoGroup(code, QStringLiteral("STK%1").arg(i + 1), QStringLiteral("S"), k.K);
            m_fx->stockCard(QStringLiteral("STK%1").arg(i + 1), QString::fromLatin1(k.name), QStringLiteral("ADET"));
            // BILLED 1 on every line: the discount comes from DISCPER, not from the billed flag.
            m_fx->line(inv, i + 1, 0, itm, k.A, k.R, k.T, k.r, k.p, 1);
        }

        Session session;
        m_fx->openSession(session);
        InvoiceList list(session);
        InvoiceList::Request req;
        req.series = QStringLiteral("B");
        req.month = QStringLiteral(" 3-MART");
        // Exactly one invoice must be listed and written, otherwise there are no rows to check.
        QCOMPARE(list.load(req), 1);
        TransferEngine engine(session, list);
        const RunResult r = engine.run();
        QCOMPARE(r.written, 1);

        for (int i = 0; i < g_cases.size(); ++i) {
            const QString name = QString::fromLatin1(g_cases.at(i).name);
            m_fathar.insert(name,
                            row(m_fx->eta(), QStringLiteral("FATHAR"), QStringLiteral("FATHARSIRANO=?"), {i + 1}));
            m_stkhar.insert(name,
                            row(m_fx->eta(), QStringLiteral("STKHAR"), QStringLiteral("STKHARSIRANO=?"), {i + 1}));
        }
        // The single invoice gives one account movement; its VAT is checked against the sum of all
        // the lines.
        m_carharVat = m_fx->eta().value(QStringLiteral("SELECT CARHARKDVTUTAR FROM CARHAR")).toDouble();
    }

    void roundHalfEven_data()
    {
        // Ties go to the even neighbour for both signs (−2.5 to −2, −3.5 to −4); other values go
        // to the nearest integer.
        QTest::addColumn<double>("x");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("8.5") << 8.5 << qint64(8);
        QTest::newRow("9.5") << 9.5 << qint64(10);
        QTest::newRow("0.5") << 0.5 << qint64(0);
        QTest::newRow("18") << 18.0 << qint64(18);
        QTest::newRow("17.51") << 17.51 << qint64(18);
        QTest::newRow("17.49") << 17.49 << qint64(17);
        QTest::newRow("-2.5") << -2.5 << qint64(-2);
        QTest::newRow("-3.5") << -3.5 << qint64(-4);
    }
    void roundHalfEven()
    {
        QFETCH(double, x);
        QFETCH(qint64, expected);
        QCOMPARE(transfer::roundHalfEven(x), expected);
    }

    void computedValues_data() { casesTable(); }
    void computedValues()
    {
        QFETCH(int, index);
        const Case &k = g_cases.at(index);
        // Feeds the pure computation the same inputs the written line gets, so comparing failures
        // here with those in writtenRows separates arithmetic faults from writing faults.
        LineInput in;
        in.factor = k.K;
        in.amount = k.A;
        in.price = k.R;
        in.total = k.T;
        in.vatRate = k.r;
        in.discount = k.p;
        const LineValues v = computeLine(in);
        EXACT(v.quantity, k.fatMiktar);
        EXACT(v.invoicePrice, k.fatFiyat);
        EXACT(v.q, k.q);
        EXACT(v.p, k.P);
        const double d[5] = {k.d1, k.d2, k.d3, k.d4, k.d5};
        for (int i = 0; i < 5; ++i)
            EXACT(v.d[i], d[i]);
        EXACT(v.discountTotal, k.topInd);
        EXACT(v.vatBase, k.B);
        EXACT(v.vatAmount, k.V);
        QCOMPARE(v.vatPercent, k.kdvYuz);
        EXACT(v.cost, k.maliyet);
        EXACT(v.lineVat, k.lineVat);
        // hasDiscount follows p > 0 only, so the negative-discount case expects false.
        QCOMPARE(v.hasDiscount, k.p > 0);
    }

    // The same values as the rows of a run carry them.
    void writtenRows_data() { casesTable(); }
    void writtenRows()
    {
        QFETCH(int, index);
        const Case &k = g_cases.at(index);
        const QString name = QString::fromLatin1(k.name);
        const QVariantMap f = m_fathar.value(name);
        const QVariantMap s = m_stkhar.value(name);
        QVERIFY2(!f.isEmpty(), "no FATHAR row");
        QVERIFY2(!s.isEmpty(), "no STKHAR row");
        const auto num = [](const QVariantMap &m, const char *col) { return m.value(QLatin1String(col)).toDouble(); };

        // Invoice columns carry the factor-applied quantity and price, stock columns Q and P. Both
        // tables get the same five discount amounts, while their percentage columns stay 0.
        EXACT(num(f, "FATHARMIKTAR"), k.fatMiktar);
        EXACT(num(f, "FATHARFIYAT"), k.fatFiyat);
        EXACT(num(s, "STKHARMIKTAR"), k.q);
        EXACT(num(s, "STKHARFIYAT"), k.P);
        const double d[5] = {k.d1, k.d2, k.d3, k.d4, k.d5};
        for (int i = 0; i < 5; ++i) {
            const QByteArray fc = "FATHARISKYTUT" + QByteArray::number(i + 1);
            const QByteArray sc = "STKHARISKYTUT" + QByteArray::number(i + 1);
            EXACT(num(f, fc.constData()), d[i]);
            EXACT(num(s, sc.constData()), d[i]);
            QCOMPARE(f.value(QStringLiteral("FATHARISKYUZ%1").arg(i + 1)).toInt(), 0);
            QCOMPARE(s.value(QStringLiteral("STKHARISKYUZ%1").arg(i + 1)).toInt(), 0);
        }
        // Columns shared by both tables are read through their prefix; TUTAR, TOPLAMTUT and
        // NETTUTAR all equal the input total T.
        for (const auto &[m, pre] : {std::pair{&f, "FATHAR"}, std::pair{&s, "STKHAR"}}) {
            const auto col = [&](const char *c) { return num(*m, (QByteArray(pre) + c).constData()); };
            EXACT(col("TUTAR"), k.T);
            QCOMPARE(qint64(col("KDVYUZ")), k.kdvYuz);
            EXACT(col("TOPLAMIND"), k.topInd);
            EXACT(col("KDVMATRAH"), k.B);
            EXACT(col("KDVTUTAR"), k.V);
            EXACT(col("TOPLAMTUT"), k.T);
            EXACT(col("NETTUTAR"), k.T);
            EXACT(col("NETFIYAT"), k.P);
            EXACT(col("MALIYET"), k.maliyet);
            QCOMPARE(col("OTVORAN"), 0.0);
            QCOMPARE(col("OTVTUTAR"), 0.0);
        }
        // The excise base: the line total on the invoice line, 0 on the stock line.
        EXACT(num(f, "FATHAROTVMATRAH"), k.T);
        EXACT(num(s, "STKHAROTVMATRAH"), 0.0);
    }

    // The account posting carries the VAT of all lines: the single-precision
    // line amounts summed, as a single value.
    void postingVatIsTheSumOfTheLines()
    {
        double sum = 0;
        for (const Case &k : std::as_const(g_cases))
            sum += k.lineVat;
        EXACT(m_carharVat, double(float(sum)));
    }
};

// A GUI-less test main. The moc include below is needed because ArithmeticTest declares Q_OBJECT
// inside this source file.
QTEST_GUILESS_MAIN(ArithmeticTest)
#include "test_arithmetic.moc"
