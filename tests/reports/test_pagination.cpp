// Pagination: invoices of 0, 1 and 40 lines, page and invoice totals, page
// counts, the page footer kept free, bands taller than a page, stretching,
// keeping together, and the label grid.

#include "fixtures.h"

#include "reports/engine.h"
#include "reports/expression.h"

#include "db/types.h"

using namespace tarvel::reports;
using fixtures::named;
using tarvel::formatNumber;

namespace {

// Tolerance in millimetres for comparing positions that are computed in floating point.
constexpr double kEps = 1e-6;

// Gives the y position where the page footer starts: paper height minus bottom margin minus footer
// height. For example, 100 mm paper with a 10 mm margin and a 15 mm footer gives 75; without a
// footer, it is the bottom margin line.
double footerTop(const Page &design)
{
    const Band *f = design.band(BandType::PageFooter);
    return design.paperHeight - design.marginBottom - (f ? f->height : 0);
}

double valueOf(const Primitive *p)
{
    return toNumber(p->value);
}

// Nothing but the page footer reaches into the footer's area, and no two
// lines of the detail band overlap.
void checkNoOverlap(const PreparedReport &pr, const Page &design)
{
    const double limit = footerTop(design);
    for (int i = 0; i < pr.pages.size(); ++i) {
        QList<QRectF> rows;
        for (const Primitive &p : pr.pages.at(i).items) {
            if (p.band == BandType::PageFooter) {
                QVERIFY(p.rect.top() >= limit - kEps);
                continue;
            }
            // A band cut across pages keeps its full rectangle, so only the part inside its clip
            // counts as showing on this page.
            const QRectF r = p.clip.isValid() ? p.rect.intersected(p.clip) : p.rect;
            QVERIFY2(r.bottom() <= limit + kEps,
                     qPrintable(QStringLiteral("page %1: '%2' ends at %3, footer starts at %4")
                                    .arg(i + 1)
                                    .arg(p.text)
                                    .arg(r.bottom())
                                    .arg(limit)));
            // Collects one "Kod" rectangle for each detail line, in item order, so the check below
            // assumes lines are placed top to bottom.
            if (p.name == QLatin1String("Kod") && p.band == BandType::DetailData)
                rows.append(r);
        }
        for (int k = 1; k < rows.size(); ++k)
            QVERIFY(rows.at(k).top() >= rows.at(k - 1).bottom() - kEps);
    }
}

} // namespace

class TestPagination : public QObject {
    Q_OBJECT

private slots:
    // Each row lists the line count of each invoice and the expected total pages; {0, 1, 40} gives
    // 1 + 1 + 2 = 4 because every invoice starts on its own page here.
    void invoices_data()
    {
        QTest::addColumn<QList<int>>("lineCounts");
        QTest::addColumn<int>("pages");
        QTest::newRow("no lines") << QList<int>{0} << 1;
        QTest::newRow("one line") << QList<int>{1} << 1;
        QTest::newRow("forty lines") << QList<int>{40} << 2;
        QTest::newRow("a list of three") << QList<int>{0, 1, 40} << 4;
    }

    void invoices()
    {
        QFETCH(QList<int>, lineCounts);
        QFETCH(int, pages);
        fixtures::InvoiceData inv(lineCounts);
        DataSetRegistry reg;
        inv.registerIn(reg);
        const Report design = fixtures::invoiceDesign();
        const PreparedReport pr =
            prepareReport(design, reg, {QStringLiteral("Menuler1"), QStringLiteral("C001_A1"), {}});
        QCOMPARE(pr.pages.size(), pages);
        checkNoOverlap(pr, design.pages.first());

        // The walk ends on the last header, with that header's lines loaded.
        QVERIFY(inv.headers.eof());
        // Each header's detail lines are reloaded once, so the number of reloads equals the number
        // of invoices.
        QCOMPARE(inv.reloads, int(lineCounts.size()));

        // Starts at -1 so that the first page carrying an invoice number moves the index to 0.
        int invoice = -1;
        double invoiceSum = 0;
        int invoiceLines = 0;
        for (int i = 0; i < pr.pages.size(); ++i) {
            const PreparedPage &page = pr.pages.at(i);
            // The page count is known on every page.
            const auto no = named(page, QStringLiteral("SayfaNo"));
            QCOMPARE(no.size(), 1);
            QCOMPARE(no.first()->text, QStringLiteral("Sayfa %1 / %2").arg(i + 1).arg(pages));
            QCOMPARE(named(page, QStringLiteral("Baslik")).first()->text, QStringLiteral("FATURA C001_A1"));

            // A page showing "EvrakNo" starts the next invoice, so the invoice's running sum and
            // line count are reset there.
            if (!named(page, QStringLiteral("EvrakNo")).isEmpty()) {
                ++invoice;
                invoiceSum = 0;
                invoiceLines = 0;
                QCOMPARE(named(page, QStringLiteral("EvrakNo")).first()->text,
                         QStringLiteral("A%1").arg(invoice + 1, 6, 10, QLatin1Char('0')));
                QCOMPARE(named(page, QStringLiteral("Tarih")).first()->text,
                         QStringLiteral("0%1.03.2024").arg(invoice + 1));
            }
            // The page total is the sum of the lines placed on this page.
            double pageSum = 0;
            const auto amounts = named(page, QStringLiteral("Tutar"));
            for (const Primitive *p : amounts)
                if (p->band == BandType::DetailData)
                    pageSum += valueOf(p), invoiceSum += valueOf(p), ++invoiceLines;
            QCOMPARE(valueOf(named(page, QStringLiteral("SayfaToplam")).first()), pageSum);
            // The column headings repeat on every page that carries lines.
            bool headings = false;
            for (const Primitive &p : page.items)
                headings = headings || (p.band == BandType::DetailHeader && p.text == QLatin1String("Tutar"));
            QVERIFY(headings || amounts.isEmpty());

            const auto total = named(page, QStringLiteral("FaturaToplam"));
            if (!total.isEmpty()) {
                double expected = 0;
                // Line k of invoice i is worth 10 * (k + 1) + i. For invoice 2 with 40 lines: 10 *
                // 820 + 40 * 2 = 8280.
                for (int k = 0; k < lineCounts.at(invoice); ++k)
                    expected += 10 * (k + 1) + invoice;
                QCOMPARE(valueOf(total.first()), expected);
                QCOMPARE(invoiceSum, expected);
                QCOMPARE(named(page, QStringLiteral("SatirSayisi")).first()->text, QString::number(invoiceLines));
                QCOMPARE(invoiceLines, lineCounts.at(invoice));
                QCOMPARE(total.first()->text, formatNumber(expected, QStringLiteral("#,##0.00")));
            }
        }
        // Every invoice must have been met, so no invoice's pages were dropped.
        QCOMPARE(invoice, int(lineCounts.size()) - 1);
    }

    // A report with no pages prepares nothing, while one default page without bands still gives
    // one prepared page.
    void emptyDesignHasNoPage()
    {
        DataSetRegistry reg;
        QVERIFY(prepareReport(Report(), reg, {}).pages.isEmpty());
        Report one;
        one.pages = {defaultPage()};
        QCOMPARE(prepareReport(one, reg, {}).pages.size(), 1);
    }

    // A stretched band longer than a page is cut between its text lines and
    // continued; every line shows once, in order, and the footer stays free.
    void bandTallerThanAPage()
    {
        QStringList lines;
        // 300 text lines in one row make a single stretched band that has to be cut across several
        // pages.
        for (int i = 1; i <= 300; ++i)
            lines << QStringLiteral("satır %1").arg(i);
        MemoryDataSource rows({QStringLiteral("METIN")}, {{lines.join(QLatin1Char('\n'))}});
        DataSetRegistry reg;
        reg.add(QStringLiteral("W"), QStringLiteral("ds"), &rows);
        Page p = defaultPage();
        Band data = fixtures::band(BandType::MasterData, 10, QStringLiteral("ds"),
                                   {fixtures::text(QStringLiteral("[METIN]"), 0, 0, 100, 10, QStringLiteral("Metin"))});
        data.stretch = true;
        Item tall;
        tall.kind = ItemKind::Rect;
        tall.rect = QRectF(120, 0, 20, 600); // taller than any page: drawn in pieces, never looping
        tall.name = QStringLiteral("Kutu");
        data.items.append(tall);
        p.bands = {
            fixtures::band(BandType::PageHeader, 10, {}, {}), data,
            fixtures::band(BandType::PageFooter, 15, {}, {fixtures::text(QStringLiteral("[PAGE]"), 0, 0, 20, 5)})};
        sortBands(p.bands);
        Report r;
        r.pages = {p};
        const PreparedReport pr = prepareReport(r, reg, {QStringLiteral("W"), {}, {}});
        // The bounds are loose on purpose: too few pages means text was lost, and too many points
        // to the band being restarted instead of continued.
        QVERIFY(pr.pages.size() >= 5);
        QVERIFY(pr.pages.size() < 20);
        checkNoOverlap(pr, p);
        QStringList seen;
        for (const PreparedPage &page : pr.pages)
            for (const Primitive *t : named(page, QStringLiteral("Metin")))
                for (const TextLine &l : t->lines)
                    seen << l.text;
        // Every line shows exactly once and in order, so a cut neither repeats a line nor drops
        // one.
        QCOMPARE(seen, lines);
    }

    // Headers taller than the page neither loop nor run into the footer.
    void oversizedHeaders()
    {
        // With 60 lines and a 300 mm detail header repeated on each page, the header has to be
        // cut, but all 60 lines must still be placed.
        fixtures::InvoiceData inv({60});
        DataSetRegistry reg;
        inv.registerIn(reg);
        Report design = fixtures::invoiceDesign();
        design.pages[0].band(BandType::DetailHeader)->height = 300; // repeated on every page
        const PreparedReport pr = prepareReport(design, reg, {QStringLiteral("FatList1"), {}, {}});
        QVERIFY(pr.pages.size() >= 2);
        checkNoOverlap(pr, design.pages.first());
        int lines = 0;
        for (const PreparedPage &page : pr.pages)
            for (const Primitive *p : named(page, QStringLiteral("Kod")))
                lines += p->band == BandType::DetailData;
        QCOMPARE(lines, 60);

        // A page header taller than the page leaves no room for anything else, so the engine
        // throws instead of looping.
        design.pages[0].band(BandType::PageHeader)->height = 400;
        try {
            prepareReport(design, reg, {QStringLiteral("FatList1"), {}, {}});
            QFAIL("a page header filling the page was accepted");
        } catch (const tarvel::db::Error &e) {
            QVERIFY2(e.text().contains(QStringLiteral("yer bırakmıyor")), qPrintable(e.text()));
        }
    }

    void stretchPushesTheNextBandDown()
    {
        MemoryDataSource rows(
            {QStringLiteral("METIN")},
            {{QStringLiteral("kısa")}, {QStringLiteral("bir\niki\nüç\ndört\nbeş")}, {QStringLiteral("son")}});
        DataSetRegistry reg;
        reg.add(QStringLiteral("W"), QStringLiteral("ds"), &rows);
        Page p = defaultPage();
        Band data = fixtures::band(BandType::MasterData, 6, QStringLiteral("ds"),
                                   {fixtures::text(QStringLiteral("[METIN]"), 0, 0, 80, 6, QStringLiteral("Metin"))});
        data.stretch = true;
        p.bands = {data};
        Report r;
        r.pages = {p};
        const PreparedReport pr = prepareReport(r, reg, {QStringLiteral("W"), {}, {}});
        const auto texts = named(pr.pages.first(), QStringLiteral("Metin"));
        QCOMPARE(texts.size(), 3);
        // A one-line row keeps the band's design height of 6 mm.
        QCOMPARE(texts.at(0)->rect.height(), 6.0);
        QCOMPARE(texts.at(1)->lines.size(), 5);
        QVERIFY(texts.at(1)->rect.height() > 5 * texts.at(1)->lineHeight);
        // The third row starts exactly where the stretched second row ends, so the stretch pushed
        // it down.
        QCOMPARE(texts.at(2)->rect.top(), texts.at(1)->rect.bottom());
    }

    // A master row that keeps its lines together starts a new page rather
    // than leave its first lines behind.
    void keepTogether()
    {
        fixtures::InvoiceData inv({20, 20});
        DataSetRegistry reg;
        inv.registerIn(reg);
        Report design = fixtures::invoiceDesign();
        Page &p = design.pages.first();
        // Without a forced page break, only keepTogether can send the second invoice onto a new
        // page.
        p.band(BandType::MasterData)->startNewPage = false;
        p.band(BandType::MasterData)->keepTogether = true;
        // A page count in a measured band is filled in where the band lands, and only there.
        p.band(BandType::MasterData)
            ->items.append(fixtures::text(QStringLiteral("[PAGE]/[PAGES]"), 100, 20, 30, 5, QStringLiteral("Konum")));
        const PreparedReport pr = prepareReport(design, reg, {QStringLiteral("FatList1"), QStringLiteral("T"), {}});
        // The second invoice does not fit under the first, so it moves whole to page 2, giving two
        // pages.
        QCOMPARE(pr.pages.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(named(pr.pages.at(i), QStringLiteral("Baslik")).first()->text, QStringLiteral("FATURA T"));
            // The page text in a measured band shows the page where the band finally lands: 1/2,
            // then 2/2.
            QCOMPARE(named(pr.pages.at(i), QStringLiteral("Konum")).first()->text, QStringLiteral("%1/2").arg(i + 1));
        }
        QCOMPARE(named(pr.pages.at(1), QStringLiteral("EvrakNo")).size(), 1);
        QCOMPARE(named(pr.pages.at(1), QStringLiteral("FaturaToplam")).size(), 1);
        p.band(BandType::MasterData)->keepTogether = false;
        // Without keepTogether, the second invoice starts on page 1 under the first.
        const PreparedReport loose = prepareReport(design, reg, {QStringLiteral("FatList1"), {}, {}});
        QCOMPARE(named(loose.pages.at(0), QStringLiteral("EvrakNo")).size(), 2);
    }

    // The grid is 3 x 8 = 24 cells per sheet. Skipping 2 leaves 22 cells on the first sheet, so 30
    // rows need 22 + 8, which is two sheets, while 22 rows fill the first sheet exactly.
    void labelGrid_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("skip");
        QTest::addColumn<int>("pages");
        QTest::newRow("one sheet") << 24 << 0 << 1;
        QTest::newRow("skip two") << 30 << 2 << 2;
        QTest::newRow("exactly full after skip") << 22 << 2 << 1;
        // With no rows there is still one sheet.
        QTest::newRow("no rows") << 0 << 0 << 1;
    }

    void labelGrid()
    {
        QFETCH(int, rows);
        QFETCH(int, skip);
        QFETCH(int, pages);
        MemoryDataSource stock = fixtures::stockRows(rows);
        DataSetRegistry reg;
        reg.add(QStringLiteral("StokList1"), QStringLiteral("frStokDB1"), &stock);
        const Report design = fixtures::labelDesign(3, 8, skip);
        const PreparedReport pr = prepareReport(design, reg, {QStringLiteral("StokList1"), {}, {}});
        QCOMPARE(pr.pages.size(), pages);
        const Page &p = design.pages.first();
        int n = 0;
        for (int pi = 0; pi < pr.pages.size(); ++pi) {
            const auto codes = named(pr.pages.at(pi), QStringLiteral("Kod"));
            const auto barcodes = named(pr.pages.at(pi), QStringLiteral("Barkod"));
            QCOMPARE(codes.size(), barcodes.size());
            for (int k = 0; k < codes.size(); ++k, ++n) {
                // Only the first sheet's cells are offset by the skipped count; later sheets start
                // at cell 0.
                const int cell = (pi == 0 ? skip : 0) + k;
                // Cell 4 is column 1 and row 1, so x = marginLeft + 65 and y = marginTop + 34.
                const double x = p.marginLeft + (cell % 3) * (63 + 2);
                const double y = p.marginTop + (cell / 3) * (33 + 1);
                QCOMPARE(codes.at(k)->text, QStringLiteral("STK%1").arg(n + 1));
                QCOMPARE(codes.at(k)->rect.topLeft(), QPointF(x + 2, y + 7));
                QVERIFY(barcodes.at(k)->geometry && barcodes.at(k)->geometry->error.isEmpty());
            }
        }
        // Every stock row was placed on some sheet.
        QCOMPARE(n, rows);
    }
};

QTEST_MAIN(TestPagination)
#include "test_pagination.moc"
