// Exports checked from outside: PDF text through pdftotext, the workbook's
// cells read from its XML, HTML escaping, JPEG page images, and printing
// through a PDF printer.

#include "fixtures.h"
#include "prerequisites.h"

#include "reports/engine.h"
#include "reports/export.h"
#include "reports/ui/print.h"

#include "db/types.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace tarvel::reports;

namespace {

// Starts the program and waits up to 30 seconds for it to finish. On a timeout or a nonzero exit
// it returns a marker "<program failed: stderr>" instead of the output, so later contains() checks
// fail and the QVERIFY2 messages show the tool's own error.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One worksheet cell as read from its XML. The r attribute goes to ref and t to type: empty means
// a number, "s" means the value indexes the shared strings. The text of v goes to value, and s
// goes to style, which is 0 when absent because toInt() of an empty value gives 0.
struct Cell {
    QString ref;
    QString type;
    QString value;
    int style = 0;
};

// Reads the XML as a stream. Each c start element replaces cur, a v element inside it fills the
// value, and the c end element appends the cell, so a cell with no v is kept with an empty value.
// atEnd() also turns true on a parse error, so malformed input yields only the cells completed
// before the error.
QList<Cell> sheetCells(const QString &xml)
{
    QList<Cell> cells;
    QXmlStreamReader r(xml);
    Cell cur;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("c")) {
            cur = Cell{r.attributes().value(QLatin1String("r")).toString(),
                       r.attributes().value(QLatin1String("t")).toString(),
                       {},
                       r.attributes().value(QLatin1String("s")).toInt()};
        } else if (r.isStartElement() && r.name() == QLatin1String("v")) {
            cur.value = r.readElementText();
        } else if (r.isEndElement() && r.name() == QLatin1String("c")) {
            cells.append(cur);
        }
    }
    return cells;
}

} // namespace

class TestExports : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    PreparedReport m_invoice; // two invoices: 2 lines, 40 lines -> 3 pages

private slots:
    // Shared setup, run once. Prerequisites are checked before any export runs. The prepared
    // invoice is built here because every later test reads m_invoice, so its page count is
    // verified once in this place.
    void initTestCase()
    {
        tarvel::test::requirePrerequisites(
            tarvel::test::missingFonts() +
            tarvel::test::missingPrograms(
                {{"pdftotext", "poppler-utils"}, {"pdfinfo", "poppler-utils"}, {"unzip", "unzip"}}));
        fixtures::InvoiceData inv({2, 40});
        DataSetRegistry reg;
        inv.registerIn(reg);
        // The second option reappears in the PDF as "FATURA İĞDIR_Ağustos", and in htmlIsEscaped
        // the same position becomes the HTML title.
        m_invoice = prepareReport(fixtures::invoiceDesign(), reg,
                                  {QStringLiteral("FatList1"), QStringLiteral("İĞDIR_Ağustos"), {}});
        QCOMPARE(m_invoice.pages.size(), 3);
    }

    void pdfKeepsTurkishText()
    {
        const QString file = m_dir.filePath(QStringLiteral("fatura.pdf"));
        exportPdf(m_invoice, file);
        // -layout keeps each printed line's text together so whole phrases can be matched; "-"
        // sends the text to standard output.
        const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral("Şahin Çelik Ltd. Şti. 1")), qPrintable(text.left(400)));
        QVERIFY(text.contains(QStringLiteral("Ürün ığüşöç 40")));
        QVERIFY(text.contains(QStringLiteral("FATURA İĞDIR_Ağustos")));
        QVERIFY(text.contains(QStringLiteral("Sayfa 3 / 3")));
        QVERIFY(text.contains(QStringLiteral("8.240,00"))); // 10+20+...+400 plus 40 x 1
        const QString info = run(QStringLiteral("pdfinfo"), {file});
        // 595 by 841 or 842 points is A4; the pattern allows a fraction on the width and either
        // rounding of the height.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3"))), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12]"))),
                 qPrintable(info));
    }

    void printerGetsTheChosenPages()
    {
        const QString file = m_dir.filePath(QStringLiteral("yazici.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        // Asks for pages 2 to 3, so the output must hold page 2 but not page 1, and exactly two
        // pages.
        printReport(m_invoice, printer, 2, 3);
        const QString text = run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
        QVERIFY(text.contains(QStringLiteral("Sayfa 2 / 3")));
        QVERIFY(!text.contains(QStringLiteral("Sayfa 1 / 3")));
        QVERIFY(run(QStringLiteral("pdfinfo"), {file}).contains(QRegularExpression(QStringLiteral("Pages:\\s+2"))));
    }

    void workbookHasNumbers()
    {
        const QString file = m_dir.filePath(QStringLiteral("fatura.xlsx"));
        exportXlsx(m_invoice, file);
        // unzip -p writes a single archive member to standard output, so the worksheet, the shared
        // strings and the styles are read without unpacking to disk.
        const QList<Cell> cells = sheetCells(
            run(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/worksheets/sheet1.xml")}));
        const QString strings =
            run(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/sharedStrings.xml")});
        const QString styles =
            run(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/styles.xml")});
        QVERIFY(!cells.isEmpty());
        QStringList numbers;
        int texts = 0;
        for (const Cell &c : cells) {
            // A cell with no t attribute holds a number; t="s" marks a shared-string index,
            // counted as text.
            if (c.type.isEmpty())
                numbers << c.value;
            else if (c.type == QLatin1String("s"))
                ++texts;
        }
        // Line amounts and the invoice totals are numbers, not texts.
        QVERIFY2(numbers.contains(QStringLiteral("10")), qPrintable(numbers.join(QLatin1Char(' '))));
        // Either value is accepted for the last line's amount.
        QVERIFY(numbers.contains(QStringLiteral("400")) || numbers.contains(QStringLiteral("401")));
        QVERIFY(numbers.contains(QStringLiteral("30")));   // first invoice total: 10 + 20
        QVERIFY(numbers.contains(QStringLiteral("8240"))); // second: 10+...+400 plus 40 x 1
        QVERIFY(texts > 0);
        QVERIFY(strings.contains(QStringLiteral("Şahin Çelik Ltd. Şti. 1")));
        QVERIFY(strings.contains(QStringLiteral("Ürün ığüşöç 7")));
        // The grouped two-decimal number format must exist in the styles, while the
        // Turkish-formatted total must not appear among the strings. The total stays a number and
        // the workbook formats it.
        QVERIFY2(styles.contains(QStringLiteral("#,##0.00")), qPrintable(styles.left(500)));
        QVERIFY(!strings.contains(QStringLiteral("8.240,00")));
    }

    void htmlIsEscaped()
    {
        // A single row whose text holds markup, double and single quotes, an ampersand and Turkish
        // letters. It is printed by one master band through a [T] field item.
        MemoryDataSource rows({QStringLiteral("T")}, {{QStringLiteral("<script>alert(\"x\") & 'y'</script> Işık")}});
        DataSetRegistry reg;
        reg.add(QStringLiteral("W"), QStringLiteral("ds"), &rows);
        Report r;
        Page p = defaultPage();
        p.bands = {fixtures::band(BandType::MasterData, 10, QStringLiteral("ds"),
                                  {fixtures::text(QStringLiteral("[T]"), 0, 0, 150, 8)})};
        r.pages = {p};
        const PreparedReport pr = prepareReport(r, reg, {QStringLiteral("W"), QStringLiteral("<b>Başlık</b>"), {}});
        const QString file = m_dir.filePath(QStringLiteral("rapor.html"));
        exportHtml(pr, file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        QVERIFY(!html.contains(QStringLiteral("<script>")));
        QVERIFY(!html.contains(QStringLiteral("<b>")));
        // <, >, & and double quotes are escaped, while the apostrophe and the Turkish letters pass
        // through unchanged.
        QVERIFY(html.contains(QStringLiteral("&lt;script&gt;alert(&quot;x&quot;) &amp; 'y'&lt;/script&gt; Işık")));
        QVERIFY(html.contains(QStringLiteral("<title>&lt;b&gt;Başlık&lt;/b&gt;</title>")));
        // One element with class "p" per prepared page: one here and three for the invoice below.
        QCOMPARE(html.count(QStringLiteral("class=\"p\"")), 1);

        const QString invoice = m_dir.filePath(QStringLiteral("fatura.html"));
        exportHtml(m_invoice, invoice);
        QFile g(invoice);
        QVERIFY(g.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(g.readAll()).count(QStringLiteral("class=\"p\"")), 3);
    }

    void jpegPages()
    {
        // Several pages are written with an _N suffix before the extension, numbered from 1; the
        // single-page case below keeps the given name.
        const QStringList files = exportJpeg(m_invoice, m_dir.filePath(QStringLiteral("fatura.jpg")), 100);
        QCOMPARE(files, QStringList({m_dir.filePath(QStringLiteral("fatura_1.jpg")),
                                     m_dir.filePath(QStringLiteral("fatura_2.jpg")),
                                     m_dir.filePath(QStringLiteral("fatura_3.jpg"))}));
        for (const QString &name : files) {
            QImage img(name);
            QVERIFY(!img.isNull());
            QCOMPARE(img.size(), QSize(827, 1170)); // A4 at 100 dpi
            // Something is drawn in the header's area, and the margin stays white.
            int dark = 0;
            // A 360 by 40 pixel block in the header area must hold more than 50 pixels darker than
            // mid-gray, and the corner pixel at (5,5) must be pure white.
            for (int y = 40; y < 80; ++y)
                for (int x = 40; x < 400; ++x)
                    dark += qGray(img.pixel(x, y)) < 128;
            QVERIFY(dark > 50);
            QCOMPARE(qGray(img.pixel(5, 5)), 255);
        }
        PreparedReport one;
        one.pages = {m_invoice.pages.first()};
        QCOMPARE(exportJpeg(one, m_dir.filePath(QStringLiteral("tek.jpg"))),
                 QStringList{m_dir.filePath(QStringLiteral("tek.jpg"))});
    }

    void unwritableTargetsFailClearly()
    {
        // The directory "yok/klasör" is never created, so every exporter must report the failure
        // by throwing tarvel::db::Error rather than returning quietly.
        const QString bad = m_dir.filePath(QStringLiteral("yok/klasör/rapor"));
        QVERIFY_THROWS_EXCEPTION(tarvel::db::Error, exportPdf(m_invoice, bad + QStringLiteral(".pdf")));
        QVERIFY_THROWS_EXCEPTION(tarvel::db::Error, exportHtml(m_invoice, bad + QStringLiteral(".html")));
        QVERIFY_THROWS_EXCEPTION(tarvel::db::Error, exportXlsx(m_invoice, bad + QStringLiteral(".xlsx")));
        QVERIFY_THROWS_EXCEPTION(tarvel::db::Error, exportJpeg(m_invoice, bad + QStringLiteral(".jpg")));
    }
};

QTEST_MAIN(TestExports)
#include "test_exports.moc"
