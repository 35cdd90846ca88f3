// The preview window in a real (offscreen) window: caption, zoom, pages,
// Turkish-aware find with highlight, saving and opening, and the modal show.

#include "fixtures.h"
#include "modal.h"
#include "recording_prompter.h"

#include "reports/engine.h"
#include "reports/ui/preview.h"
#include "reports/ui/reportsui.h"

#include "db/types.h"

#include <QFileInfo>
#include <QScrollArea>
#include <QTemporaryDir>

using namespace tarvel::reports;

// Runs PreviewDialog in an offscreen window against one invoice report, which initTestCase
// prepares once and every case then shares. The cases cover the caption, zoom and paging, find
// with highlighting, saving and reopening, and the modal entry points showPreview and showReport.
// Each case passes the same m_prompter. cleanup runs after every case and checks that no prompt
// was bypassed. saveAndOpen writes its files into m_dir, and it opens the .frp it saved earlier in
// the same case, so that save must come first.
class TestPreview : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Prepared once and read by every case. saveAndOpen copies only its first page into a report
    // of its own.
    PreparedReport m_report;
    // Shared by all dialogs, so cleanup's check covers whatever prompts any case raised.
    tarvel::test::RecordingPrompter m_prompter;

private slots:
    void cleanup() { m_prompter.verifyNoneBypassed(); }

    void initTestCase()
    {
        fixtures::InvoiceData inv({2, 40});
        DataSetRegistry reg;
        inv.registerIn(reg);
        m_report =
            prepareReport(fixtures::invoiceDesign(), reg, {QStringLiteral("FatList1"), QStringLiteral("İĞDIR_A1"), {}});
        // The later cases rely on three pages: goToPage(2) and the find that lands on page 2 need
        // a last page at index 2.
        QCOMPARE(m_report.pages.size(), 3);
    }

    void caption()
    {
        PreviewDialog a(m_report, QStringLiteral("C001_A000001"), m_prompter);
        QCOMPARE(a.windowTitle(), QStringLiteral("Ön izleme - C001_A000001"));
        PreviewDialog b(m_report, QString(), m_prompter);
        QCOMPARE(b.windowTitle(), QStringLiteral("Ön izleme"));
    }

    void zoomAndPages()
    {
        PreviewDialog d(m_report, QStringLiteral("x"), m_prompter);
        d.resize(800, 600);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // The canvas sits inside a scroll area, so its parent is the viewport whose size fitWidth
        // and fitPage aim at.
        const QWidget *viewport = d.canvas()->parentWidget();
        d.fitWidth();
        QVERIFY(d.canvas()->pageRect(0).width() <= viewport->width());
        // Fitting must fill most of the width, not merely stay inside it. With an 800-pixel-wide
        // viewport, the page must come out wider than 640.
        QVERIFY(d.canvas()->pageRect(0).width() > viewport->width() * 0.8);
        d.fitPage();
        QVERIFY(d.canvas()->pageRect(0).height() <= viewport->height());
        d.setZoomPercent(100);
        QCOMPARE(d.zoom(), 1.0);
        const int at100 = d.canvas()->pageRect(0).height();
        d.setZoomPercent(200);
        // Doubling the zoom doubles the page height, within two pixels of rounding. A page 1123
        // high at 100% must measure 2244 to 2248 at 200%.
        QVERIFY(qAbs(d.canvas()->pageRect(0).height() - 2 * at100) <= 2);
        d.goToPage(2);
        QCOMPARE(d.currentPage(), 2);
        d.goToPage(0);
        QCOMPARE(d.currentPage(), 0);
    }

    void findIsTurkishAware()
    {
        PreviewDialog d(m_report, QStringLiteral("x"), m_prompter);
        d.resize(800, 600);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.setZoomPercent(100);
        // The 40th line of the second invoice sits on the last page.
        QVERIFY(d.findNext(QStringLiteral("ÜRÜN IĞÜŞÖÇ 40")));
        QCOMPARE(d.currentPage(), 2);
        // İ folds to i and I to ı: "İĞDIR" is found as "iğdır", not as "ığdır".
        QVERIFY(d.findNext(QStringLiteral("iğdır")));
        QVERIFY(!d.findNext(QStringLiteral("ığdır")));
        QVERIFY(!d.findNext(QStringLiteral("yok böyle bir metin")));
        // Every place is marked.
        QVERIFY(d.findNext(QStringLiteral("şahin")));
        d.goToPage(0);
        const QImage shot = d.canvas()->grab().toImage();
        int marked = 0;
        // Samples every second row and column, a quarter of the pixels. Each yellowish pixel
        // counts: red and green above 200, blue below 120.
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2) {
                const QColor c = shot.pixelColor(x, y);
                marked += c.red() > 200 && c.green() > 200 && c.blue() < 120;
            }
        // More than 20 marked samples on page 0 shows the hits there are painted, not only the one
        // the find moved to.
        QVERIFY(marked > 20);
    }

    void saveAndOpen()
    {
        PreviewDialog d(m_report, QStringLiteral("x"), m_prompter);
        for (const char *ext : {"frp", "pdf", "xlsx", "html"}) {
            const QString name = m_dir.filePath(QStringLiteral("rapor.") + QLatin1String(ext));
            d.saveTo(name);
            // Each format must leave a non-empty file. The extension is the only thing that picks
            // the format.
            QVERIFY2(QFileInfo(name).size() > 0, ext);
        }
        d.saveTo(m_dir.filePath(QStringLiteral("rapor.jpg")));
        // An image save of the three-page report writes numbered files next to the given name, and
        // the one numbered 3 must exist.
        QVERIFY(QFileInfo::exists(m_dir.filePath(QStringLiteral("rapor_3.jpg"))));
        // An extension no writer handles throws db::Error instead of writing something.
        QVERIFY_THROWS_EXCEPTION(tarvel::db::Error, d.saveTo(m_dir.filePath(QStringLiteral("rapor.doc"))));

        PreparedReport one;
        one.pages = {m_report.pages.first()};
        PreviewDialog e(one, QStringLiteral("y"), m_prompter);
        // Opening the .frp saved above replaces the one-page report with the three pages it holds.
        e.openFile(m_dir.filePath(QStringLiteral("rapor.frp")));
        QCOMPARE(e.report().pages.size(), 3);
        QVERIFY_THROWS_EXCEPTION(tarvel::db::Error, e.openFile(m_dir.filePath(QStringLiteral("rapor.html"))));
        // A failed open throws and keeps the report that was already loaded.
        QCOMPARE(e.report().pages.size(), 3);
    }

    void modalShow()
    {
        QString title;
        bool modal = false;
        // Records the title and modality of the next modal widget, which is how this case observes
        // the dialog showPreview raises.
        fixtures::onNextModal([&](QWidget *w) {
            title = w->windowTitle();
            modal = w->isModal();
        });
        showPreview(nullptr, m_report, QStringLiteral("Fatura"), m_prompter);
        QCOMPARE(title, QStringLiteral("Ön izleme - Fatura"));
        QVERIFY(modal);
    }

    // A component whose design yields no page opens nothing.
    void nothingToShow()
    {
        DataSetRegistry reg;
        ReportComponent empty(QStringLiteral("StokList1"), QString(), &reg);
        // With no design and no data there is no page. showReport returns false, and no modal
        // widget is left active.
        QVERIFY(!showReport(nullptr, empty, m_prompter));
        QVERIFY(!QApplication::activeModalWidget());

        MemoryDataSource stock = fixtures::stockRows(2);
        reg.add(QStringLiteral("StokList1"), QStringLiteral("frStokDB1"), &stock);
        ReportComponent labels(QStringLiteral("StokList1"), QString(), &reg);
        labels.setDesign(fixtures::labelDesign());
        QString title;
        fixtures::onNextModal([&](QWidget *w) { title = w->windowTitle(); });
        QVERIFY(showReport(nullptr, labels, m_prompter));
        // No caption text is given, so the title is the bare prefix, as in the caption case.
        QCOMPARE(title, QStringLiteral("Ön izleme"));
    }
};

QTEST_MAIN(TestPreview)
#include "test_preview.moc"
