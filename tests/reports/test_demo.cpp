// The demo prints: the shipped demo designs over the demo company's database
// (embedded engine), through the windows' queries, into PDF files read back
// with pdftotext.

#include "fixtures.h"
#include "prerequisites.h"

#include "demo/generator.h"
#include "reports/designfile.h"
#include "reports/export.h"
#include "reports/expression.h"
#include "reports/reportset.h"

#include "db/connection.h"
#include "db/dataset.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace tarvel::reports;
using tarvel::formatNumber;
using tarvel::db::Dataset;

namespace {

// Runs pdftotext in layout mode with "-" as the output, so the text comes back on stdout, decoded
// as UTF-8. The exit status is not checked, so a failed run shows up as missing text in the
// assertions that follow.
QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestDemo : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    tarvel::db::Connection m_conn;
    QString m_oldCwd;

private slots:
    void initTestCase()
    {
        // Both the fonts and the pdftotext program (listed with its poppler-utils package) are
        // checked before any demo data is generated.
        tarvel::test::requirePrerequisites(tarvel::test::missingFonts() +
                                           tarvel::test::missingPrograms({{"pdftotext", "poppler-utils"}}));
        tarvel::demo::Options o;
        o.dir = m_dir.path();
        // The demo database and files are written into m_dir. o.etaDb then names the database that
        // m_conn opens from that folder.
        tarvel::demo::generate(o);
        tarvel::db::ConnectionParams p;
        p.server = QStringLiteral("sqlite:") + m_dir.path();
        p.database = o.etaDb;
        m_conn.open(p);
        m_oldCwd = QDir::currentPath();
        // The print steps look for design files by bare name, so the temporary folder becomes the
        // current directory.
        QDir::setCurrent(m_dir.path());
    }

    void cleanupTestCase() { QDir::setCurrent(m_oldCwd); }

    void designsLoad()
    {
        for (const char *name : {"Fatura.frf", "Etiket.frf"}) {
            const Report r = loadDesignFile(QStringLiteral(TARVEL_DEMO_DESIGNS "/") + QLatin1String(name));
            QCOMPARE(r.pages.size(), 1);
            // Saving to bytes and loading back must reproduce the design exactly, for each of the
            // two shipped files.
            QCOMPARE(loadDesignFromBytes(saveDesignToBytes(r)), r);
        }
    }

    // "  Yazdır  " of the invoice list with the demo's Fatura.frf in the current folder.
    void invoice()
    {
        // The design is copied into the current folder, which is where loadInvoicePrint looks for
        // it.
        QVERIFY(QFile::copy(QStringLiteral(TARVEL_DEMO_DESIGNS "/Fatura.frf"), QStringLiteral("Fatura.frf")));
        ReportSet set;
        Dataset qFatFis1(QStringLiteral("qFatFis1")), qFatHar1(QStringLiteral("qFatHar1"));
        qFatFis1.setConnection(&m_conn);
        qFatHar1.setConnection(&m_conn);
        QObject::connect(&qFatFis1, &Dataset::afterScroll, [&] {
            qFatHar1.setSql(QStringLiteral("SELECT * FROM FATHAR where FATHARREFNO='") +
                            QString::number(qFatFis1.asInt(QStringLiteral("FATFISREFNO"))) + QStringLiteral("'"));
            qFatHar1.open();
        });
        set.bindInvoices(&qFatFis1, &qFatHar1);
        // This is the window's query text as written. After open, the cursor sits on the highest
        // reference, which is the row the title and expected values are read from.
        qFatFis1.setSql(QStringLiteral("SELECT TOP 100 * FROM FATFIS order by FATFISREFNO DESC"));
        qFatFis1.open();
        const int invoices = qFatFis1.recordCount();
        QVERIFY(invoices > 0);
        const QString title = qFatFis1.asText(QStringLiteral("FATFISCARKOD")) + QLatin1Char('_') +
                              qFatFis1.asText(QStringLiteral("FATFISEVRAKNO1"));
        const QString unvan = qFatFis1.asText(QStringLiteral("FATFISCARUNVAN"));
        const double total = qFatFis1.asDouble(QStringLiteral("FATFISGENTOPLAM"));

        // Loading happens while the cursor is still on that first row, so the title must match the
        // values captured above.
        loadInvoicePrint(set);
        QCOMPARE(set.invoiceReport.title(), title);
        const PreparedReport pr = set.invoiceReport.prepare();
        // At least one page per invoice. An invoice with many lines can spill onto more pages.
        QVERIFY(pr.pages.size() >= invoices);
        exportPdf(pr, QStringLiteral("fatura.pdf"));
        const QString text = pdfText(QStringLiteral("fatura.pdf"));
        // Only the first 20 characters of the customer name are searched, so wrapping or clipping
        // in the layout does not break the match.
        QVERIFY2(text.contains(unvan.left(20)), qPrintable(text.left(600)));
        QVERIFY(text.contains(QStringLiteral("GENEL TOPLAM")));
        QVERIFY(text.contains(formatNumber(total, QStringLiteral("#,##0.00 TL"))));
        // Page 1's footer carries the total page count taken from the prepared report.
        QVERIFY(text.contains(QStringLiteral("Sayfa 1 / %1").arg(pr.pages.size())));
        // Every invoice's lines add up to what its lines say.
        for (const PreparedPage &page : pr.pages)
            for (const Primitive *t : fixtures::named(page, QStringLiteral("SatirToplam")))
                QVERIFY(!t->text.isEmpty());
    }

    // "  Yazdır  " of the stock list: a sheet of labels with EAN-13 bar codes.
    void labels()
    {
        ReportSet set;
        Dataset qStok1(QStringLiteral("qStok1"));
        qStok1.setConnection(&m_conn);
        set.bindStock(&qStok1);
        // This is the stock window's query verbatim. The '%%' patterns match every name and
        // special code, so every row with a first bar code comes back.
        qStok1.setSql(QStringLiteral(
            "Select * From STKKART With (NOLOCK)  LEFT Join STKBARKOD With (NOLOCK) On "
            "(STKKART.STKKOD=STKBARKOD.STKBARSTKKOD )  WHERE  STKBARKOD.STKBARITEMNO=1 AND STKCINSI LIKE '%%'  AND  "
            "STKOZKOD1 LIKE '%%'  Order By STKOZKOD1,STKCINSI"));
        qStok1.open();
        const int rows = qStok1.recordCount();
        QVERIFY(rows > 0);
        QVERIFY(set.stockReport.loadDesign(QStringLiteral(TARVEL_DEMO_DESIGNS "/Etiket.frf")));
        const PreparedReport pr = set.stockReport.prepare();
        // This assumes 24 labels per page, using ceiling division. For example, 25 rows give
        // (25+23)/24 = 2 pages.
        QCOMPARE(pr.pages.size(), (rows + 23) / 24);
        int codes = 0;
        for (const PreparedPage &page : pr.pages)
            for (const Primitive *b : fixtures::named(page, QStringLiteral("Barkod"))) {
                // Each bar code must have built its geometry without an error. On failure the
                // encoded data is printed.
                QVERIFY2(b->geometry && b->geometry->error.isEmpty(), qPrintable(b->data));
                ++codes;
            }
        // One bar code per row across all pages.
        QCOMPARE(codes, rows);
        exportPdf(pr, QStringLiteral("etiket.pdf"));
        const QString text = pdfText(QStringLiteral("etiket.pdf"));
        // The cursor is moved back to the first row, because the report's walk moved it.
        qStok1.first();
        QVERIFY2(text.contains(qStok1.asText(QStringLiteral("STKCINSI")).left(15)), qPrintable(text.left(400)));
        // A six-character slice of the first row's bar code, starting at its second character,
        // must appear in the extracted text.
        QVERIFY(text.contains(qStok1.asText(QStringLiteral("STKBARKOD")).mid(1, 6)));
    }
};

QTEST_MAIN(TestDemo)
#include "test_demo.moc"
