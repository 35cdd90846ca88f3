// The band options laid out: on which page and where each band lands with a
// title, a summary (also on a new page), page headers and footers (also left
// off the first page), master headers repeated or not, and bands that do not
// fit or are taller than a page.
//
// Every layout runs on a 100 x 100 mm sheet with 10 mm margins, so bands go
// between y = 10 and y = 90 mm: 80 mm, eight bands of 10 mm. The expected
// pages and positions are worked out from those heights.

#include "fixtures.h"

#include "reports/engine.h"

#include <algorithm>

using namespace tarvel::reports;

namespace {

// A layout: bands as "NAME:height[:option...]" separated by blanks. NAME is
// T (title), PH (page header), MH (master header), MD (master data, one band
// a row), MF (master footer), S (summary), PF (page footer). Options: "new"
// starts a new page, "notfirst" leaves the band off the first page, "repeat"
// repeats a header after page breaks.
//
// Each band carries a text of its name (MD its row number: MD1, MD2 ...) as
// tall as the band; a band taller than the page also carries a 5 mm text
// "<name>.end" at its foot, so its continuation shows.
Report layout(const QString &bands)
{
    static const QHash<QString, BandType> types{
        {QStringLiteral("T"), BandType::ReportTitle},   {QStringLiteral("PH"), BandType::PageHeader},
        {QStringLiteral("MH"), BandType::MasterHeader}, {QStringLiteral("MD"), BandType::MasterData},
        {QStringLiteral("MF"), BandType::MasterFooter}, {QStringLiteral("S"), BandType::ReportSummary},
        {QStringLiteral("PF"), BandType::PageFooter}};
    Page p = defaultPage();
    p.paperWidth = 100;
    p.paperHeight = 100;
    for (const QString &token : bands.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = token.split(QLatin1Char(':'));
        const QString name = parts.at(0);
        const double height = parts.at(1).toDouble();
        const bool data = name == QLatin1String("MD");
        const QString label = data ? QStringLiteral("MD[LINE]") : name;
        Band b = fixtures::band(types.value(name), height, data ? QStringLiteral("ds") : QString(),
                                {fixtures::text(label, 0, 0, 80, height)});
        if (height > p.printableHeight())
            b.items.append(fixtures::text(label + QStringLiteral(".end"), 0, height - 5, 80, 5));
        b.startNewPage = parts.contains(QLatin1String("new"));
        b.printOnFirstPage = !parts.contains(QLatin1String("notfirst"));
        b.repeatOnEveryPage = parts.contains(QLatin1String("repeat"));
        p.bands.append(b);
    }
    sortBands(p.bands);
    Report r;
    r.pages = {p};
    return r;
}

// Where a band's text lands: "page name top-bottom", in mm.
QString at(int page, const QString &name, double top, double bottom)
{
    return QStringLiteral("%1 %2 %3-%4").arg(page).arg(name).arg(top).arg(bottom);
}

// "page name top-bottom" of every text as it shows (clipped), top to bottom.
QStringList landings(const PreparedReport &pr)
{
    struct Landing {
        int page;
        QRectF box;
        QString text;
    };
    QList<Landing> all;
    for (int i = 0; i < pr.pages.size(); ++i)
        for (const Primitive &p : pr.pages.at(i).items)
            all.append({i + 1, p.clip.isValid() ? p.rect.intersected(p.clip) : p.rect, p.text});
    std::stable_sort(all.begin(), all.end(), [](const Landing &a, const Landing &b) {
        return a.page != b.page ? a.page < b.page : a.box.top() < b.box.top();
    });
    QStringList out;
    for (const Landing &l : all)
        out << at(l.page, l.text, l.box.top(), l.box.bottom());
    return out;
}

// Master rows first..last, 10 mm each, from `top` on `page`.
QStringList rows(int page, int first, int last, double top)
{
    QStringList out;
    for (int i = first; i <= last; ++i, top += 10)
        out << at(page, QStringLiteral("MD%1").arg(i), top, top + 10);
    return out;
}

} // namespace

class TestLayoutOptions : public QObject {
    Q_OBJECT

private slots:
    void bandsLand_data()
    {
        QTest::addColumn<QString>("bands");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("title, rows, summary on one page")
            << "T:10 MD:10 S:10" << 3
            << (QStringList{at(1, "T", 10, 20)} + rows(1, 1, 3, 20) + QStringList{at(1, "S", 50, 60)});
        QTest::newRow("summary on a new page")
            << "T:10 MD:10 S:10:new" << 3
            << (QStringList{at(1, "T", 10, 20)} + rows(1, 1, 3, 20) + QStringList{at(2, "S", 10, 20)});
        // Seven rows fill the page after the title: the summary goes over, once.
        QTest::newRow("summary that does not fit")
            << "T:10 MD:10 S:10" << 7
            << (QStringList{at(1, "T", 10, 20)} + rows(1, 1, 7, 20) + QStringList{at(2, "S", 10, 20)});
        QTest::newRow("summary on a new page after a full page")
            << "T:10 MD:10 S:10:new" << 7
            << (QStringList{at(1, "T", 10, 20)} + rows(1, 1, 7, 20) + QStringList{at(2, "S", 10, 20)});
        // A page holding only its page header is still empty.
        QTest::newRow("summary on a new page under a page header only")
            << "PH:10 S:10:new" << 0 << QStringList{at(1, "PH", 10, 20), at(1, "S", 20, 30)};

        // Page header, then the title on the first page only.
        QTest::newRow("page header and title")
            << "PH:10 T:10 MD:10" << 10
            << (QStringList{at(1, "PH", 10, 20), at(1, "T", 20, 30)} + rows(1, 1, 6, 30) +
                QStringList{at(2, "PH", 10, 20)} + rows(2, 7, 10, 20));
        QTest::newRow("page header not on the first page")
            << "PH:10:notfirst MD:10" << 10
            << (rows(1, 1, 8, 10) + QStringList{at(2, "PH", 10, 20)} + rows(2, 9, 10, 20));

        // The footer's 10 mm stay free: seven rows a page.
        QTest::newRow("page footer") << "MD:10 PF:10" << 10
                                     << (rows(1, 1, 7, 10) + QStringList{at(1, "PF", 80, 90)} + rows(2, 8, 10, 10) +
                                         QStringList{at(2, "PF", 80, 90)});
        QTest::newRow("page footer not on the first page")
            << "MD:10 PF:10:notfirst" << 10
            << (rows(1, 1, 8, 10) + rows(2, 9, 10, 10) + QStringList{at(2, "PF", 80, 90)});

        QTest::newRow("master header repeated") << "MH:10:repeat MD:10" << 10
                                                << (QStringList{at(1, "MH", 10, 20)} + rows(1, 1, 7, 20) +
                                                    QStringList{at(2, "MH", 10, 20)} + rows(2, 8, 10, 20));
        QTest::newRow("master header once")
            << "MH:10 MD:10" << 10 << (QStringList{at(1, "MH", 10, 20)} + rows(1, 1, 7, 20) + rows(2, 8, 10, 10));
        // Under the page header; not repeated above the master footer once the rows are over.
        QTest::newRow("master header repeated under the page header")
            << "PH:10 MH:10:repeat MD:10 MF:10" << 12
            << (QStringList{at(1, "PH", 10, 20), at(1, "MH", 20, 30)} + rows(1, 1, 6, 30) +
                QStringList{at(2, "PH", 10, 20), at(2, "MH", 20, 30)} + rows(2, 7, 12, 30) +
                QStringList{at(3, "PH", 10, 20), at(3, "MF", 20, 30)});

        // 75 mm do not fit under the title (70 mm left) but fit a page: moved whole.
        QTest::newRow("band that does not fit")
            << "T:10 MD:75" << 1 << QStringList{at(1, "T", 10, 20), at(2, "MD1", 10, 85)};
        // 120 mm: moved off the title's page, cut after 80 mm; the last 40 mm
        // (its foot at 115-120) continue at the top of the next page.
        QTest::newRow("band taller than the page")
            << "T:10 MD:120 S:10" << 1
            << QStringList{at(1, "T", 10, 20), at(2, "MD1", 10, 90), at(3, "MD1.end", 45, 50), at(3, "S", 50, 60)};
        // With a page footer 70 mm a page: cut after 70, the rest (50 mm) below.
        QTest::newRow("band taller than the page, with page footer")
            << "MD:120 PF:10" << 1
            << QStringList{at(1, "MD1", 10, 80), at(1, "PF", 80, 90), at(2, "MD1.end", 55, 60), at(2, "PF", 80, 90)};
    }

    void bandsLand()
    {
        QFETCH(QString, bands);
        QFETCH(int, rowCount);
        QFETCH(QStringList, expected);
        QList<QVariantList> values;
        for (int i = 0; i < rowCount; ++i)
            values.append(QVariantList{i + 1});
        MemoryDataSource data({QStringLiteral("N")}, values);
        DataSetRegistry reg;
        reg.add(QStringLiteral("W"), QStringLiteral("ds"), &data);
        const PreparedReport pr = prepareReport(layout(bands), reg, {QStringLiteral("W"), {}, {}});
        // Joined, so that a failure shows the whole layout.
        QCOMPARE(landings(pr).join(QStringLiteral(" | ")), expected.join(QStringLiteral(" | ")));
    }
};

QTEST_MAIN(TestLayoutOptions)
#include "test_layout_options.moc"
