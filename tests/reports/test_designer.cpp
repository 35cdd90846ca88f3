// The designer in a real (offscreen) window: bands and fields added, an item
// moved and resized with the mouse on the 1 mm grid, properties edited,
// undone and redone, saved and opened again; the preview of the design over
// the data sets as they stand; the modal designer on a component; closing
// with unsaved changes.

#include "fixtures.h"
#include "modal.h"
#include "recording_prompter.h"

#include "reports/component.h"
#include "reports/designfile.h"
#include "reports/engine.h"
#include "reports/ui/designer.h"
#include "reports/ui/preview.h"
#include "reports/ui/reportsui.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUndoStack>

using namespace tarvel::reports;

// The Choice type must be registered as a metatype so it can serve as a QTest data column and be
// read with QFETCH.
Q_DECLARE_METATYPE(tarvel::ui::Prompter::Choice)

namespace {

// Reads from the page the designer currently shows. It uses at(), so the band and item indexes
// must exist.
const Item &itemAt(const ReportDesigner &d, int band, int item)
{
    return d.design().pages.at(d.pageIndex()).bands.at(band).items.at(item);
}

} // namespace

// Each test builds its own designer or preview. The shared m_prompter answers their message boxes
// and file pickers and records them.
class TestDesigner : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Cleared before each test in init. After each test, cleanup calls verifyNoneBypassed.
    tarvel::test::RecordingPrompter m_prompter; // the designers' errors and files

private slots:
    void init()
    {
        m_prompter.boxes.clear();
        m_prompter.files.clear();
        m_prompter.fileTitles.clear();
    }
    void cleanup() { m_prompter.verifyNoneBypassed(); }

    void editUndoSaveReopen()
    {
        fixtures::InvoiceData inv({3});
        DataSetRegistry reg;
        inv.registerIn(reg);
        Report empty;
        empty.pages = {defaultPage()};
        // The last text argument appears in the preview's window title, as "Ön izleme - Fiş Yaz"
        // in previewUsesTheDataSetsAsTheyStand.
        ReportDesigner d(empty, QString(), reg, QStringLiteral("Menuler1"), QStringLiteral("Fiş Yaz"), m_prompter);
        d.resize(1100, 800);
        d.show();
        // The window must be exposed before scene points are mapped to viewport points for the
        // synthetic drag and mouse events.
        QVERIFY(QTest::qWaitForWindowExposed(&d));

        d.addBand(BandType::MasterData);
        // A key of {band, -1} selects the band itself, so the properties offered are the band's,
        // including its data set.
        QCOMPARE(d.selection(), QList<ReportDesigner::Key>({{0, -1}}));
        QVERIFY(d.propertyNames().contains(QStringLiteral("Veri kümesi")));
        QVERIFY(d.setPropertyValue(QStringLiteral("Veri kümesi"), QStringLiteral("FatList1.frFatura1")));
        QVERIFY(d.setPropertyValue(QStringLiteral("Yükseklik"), QStringLiteral("20")));
        QCOMPARE(d.design().pages.first().bands.first().dataSet, QStringLiteral("FatList1.frFatura1"));

        // The field list offers the data sets by window-qualified name; a
        // field dragged from it carries its full name.
        FieldTree *tree = d.fieldTree();
        QTreeWidgetItem *set = tree->findItems(QStringLiteral("FatList1.frFatura1"), Qt::MatchExactly).value(0);
        QVERIFY(set);
        QTreeWidgetItem *field = nullptr;
        for (int i = 0; i < set->childCount(); ++i)
            if (set->child(i)->text(0) == QLatin1String("FATFISEVRAKNO1"))
                field = set->child(i);
        QVERIFY(field);
        // A data set node gives no drag data, so only field nodes can be dragged.
        QVERIFY(!tree->dragData(set));
        std::unique_ptr<QMimeData> mime(tree->dragData(field));
        QCOMPARE(mime->text(), QStringLiteral("[FatList1.frFatura1.FATFISEVRAKNO1]"));

        // Dropping it on the band makes a text item at the drop point, on the grid.
        const QRectF band = d.bandSceneRect(0);
        // The drop point is 20.4 mm right and 2.3 mm down inside the band. Snapping to the 1 mm
        // grid should place the item at a whole millimetre near 20 and 2.
        const QPointF dropAt = band.topLeft() + QPointF(20.4, 2.3);
        const QPoint dropPoint = d.view()->mapFromScene(dropAt);
        QDragEnterEvent enter(dropPoint, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(d.view()->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(dropPoint), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(d.view()->viewport(), &drop);
        // QTRY_COMPARE is used because the item may appear only once the drop has been processed.
        QTRY_COMPARE(d.design().pages.first().bands.first().items.size(), 1);
        const Item placed = itemAt(d, 0, 0);
        QCOMPARE(placed.text, QStringLiteral("[FatList1.frFatura1.FATFISEVRAKNO1]"));
        QCOMPARE(placed.rect.x(), std::round(placed.rect.x()));
        QVERIFY(qAbs(placed.rect.x() - 20) <= 1 && qAbs(placed.rect.y() - 2) <= 1);
        // This undo-stack count is the baseline for checking that a whole drag adds exactly one
        // step.
        const int steps = d.undoStack()->count();

        // Drag it 10.2 mm right and 2.9 mm down: it lands 10 and 3 mm further.
        auto viewPoint = [&](QPointF scene) { return d.view()->mapFromScene(scene); };
        // The press lands 5 mm by 2 mm inside the item, away from its corner grip, so the drag
        // moves the item rather than resizing it.
        const QPointF start = d.itemScenePos(0, 0) + QPointF(5, 2);
        QWidget *vp = d.view()->viewport();
        QTest::mousePress(vp, Qt::LeftButton, {}, viewPoint(start));
        QTest::mouseMove(vp, viewPoint(start + QPointF(5, 1.6)));
        QTest::mouseMove(vp, viewPoint(start + QPointF(10.2, 2.9)));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, viewPoint(start + QPointF(10.2, 2.9)));
        // The intermediate mouse moves do not add undo steps. Only the release records one move.
        QCOMPARE(d.undoStack()->count(), steps + 1);
        const QRectF moved = itemAt(d, 0, 0).rect;
        // The offsets snap to the nearest millimetre: 10.2 becomes 10 and 2.9 becomes 3.
        QCOMPARE(moved.topLeft(), placed.rect.topLeft() + QPointF(10, 3));

        // Resize it from its corner grip: 6 mm wider, 2 mm taller.
        const QPointF grip = d.itemScenePos(0, 0) + QPointF(moved.width(), moved.height());
        QTest::mousePress(vp, Qt::LeftButton, {}, viewPoint(grip));
        QTest::mouseMove(vp, viewPoint(grip + QPointF(3, 1)));
        QTest::mouseMove(vp, viewPoint(grip + QPointF(6.2, 2.1)));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, viewPoint(grip + QPointF(6.2, 2.1)));
        QCOMPARE(itemAt(d, 0, 0).rect.size(), moved.size() + QSizeF(6, 2));

        // The comma is accepted as the decimal separator, so "12,5" sets 12.5.
        QVERIFY(d.setPropertyValue(QStringLiteral("Yazı boyu"), QStringLiteral("12,5")));
        QVERIFY(d.setPropertyValue(QStringLiteral("Kalın"), true));
        // Non-numeric text is refused. It returns false, leaves the 12.5 in place, and does not
        // add an undo step.
        QVERIFY(!d.setPropertyValue(QStringLiteral("Yazı boyu"), QStringLiteral("çok")));
        QCOMPARE(itemAt(d, 0, 0).font.pointSize, 12.5);
        QVERIFY(itemAt(d, 0, 0).font.bold);

        // Undo walks back through the edits, redo forward again.
        d.undoStack()->undo();
        d.undoStack()->undo();
        QCOMPARE(itemAt(d, 0, 0).font.pointSize, 10.0);
        d.undoStack()->undo();
        QCOMPARE(itemAt(d, 0, 0).rect, moved);
        d.undoStack()->undo();
        QCOMPARE(itemAt(d, 0, 0).rect, placed.rect);
        // Two redos reapply only the move and the resize, so the font edits stay undone.
        d.undoStack()->redo();
        d.undoStack()->redo();
        QCOMPARE(itemAt(d, 0, 0).rect.size(), moved.size() + QSizeF(6, 2));

        // Save, and open the file again in a new designer: the same design.
        const QString file = m_dir.filePath(QStringLiteral("Fatura.frf"));
        // Saving marks the undo stack clean and puts the file name in the window title.
        QVERIFY(d.saveTo(file));
        QVERIFY(d.undoStack()->isClean());
        QVERIFY(d.windowTitle().endsWith(QStringLiteral("Fatura.frf")));
        Report empty2;
        empty2.pages = {defaultPage()};
        // A second designer with the same registry opens the saved file and must hold an equal
        // design.
        ReportDesigner again(empty2, QString(), reg, QStringLiteral("Menuler1"), QString(), m_prompter);
        QVERIFY(again.openFile(file));
        QVERIFY(again.design() == d.design());
        QCOMPARE(again.fileName(), file);

        // A file that is not a design is refused; the design stays.
        QFile junk(m_dir.filePath(QStringLiteral("junk.frf")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // A few bytes that do not form a design file. Opening them must fail through the prompter
        // and leave the current design untouched.
        junk.write("\x17\x00garbage", 9);
        junk.close();
        QVERIFY(!again.openFile(junk.fileName()));
        QCOMPARE(m_prompter.errors().size(), 1);
        QVERIFY(m_prompter.errors().first().contains(QStringLiteral("Tarvel rapor tasarım dosyası değil")));
        QVERIFY(again.design() == d.design());
    }

    void bandsItemsAndAlignment()
    {
        DataSetRegistry reg;
        Report empty;
        empty.pages = {defaultPage()};
        ReportDesigner d(empty, QString(), reg, QStringLiteral("Menuler1"), QString(), m_prompter);
        // Items live inside bands, so adding one with no band fails.
        QVERIFY(!d.addItem(ItemKind::Text)); // no band yet
        d.addBand(BandType::PageFooter);
        d.addBand(BandType::PageHeader);
        // The second page header is ignored. The header is placed before the footer even though
        // the footer was added first.
        d.addBand(BandType::PageHeader); // only one of a kind
        const auto &bands = d.design().pages.first().bands;
        QCOMPARE(bands.size(), 2);
        QCOMPARE(bands.at(0).type, BandType::PageHeader);
        // The text and the bar code go into the header (band 0), and the line goes into the footer
        // (band 1).
        QVERIFY(d.addItem(ItemKind::Text, d.bandSceneRect(0).topLeft() + QPointF(30, 1)));
        QVERIFY(d.addItem(ItemKind::Barcode, d.bandSceneRect(0).topLeft() + QPointF(80, 2)));
        QVERIFY(d.addItem(ItemKind::Line, d.bandSceneRect(1).topLeft() + QPointF(5, 1)));
        d.select({{0, 0}, {0, 1}});
        // Left alignment moves the bar code to the text's left edge.
        d.align(ReportDesigner::Align::Left);
        QCOMPARE(itemAt(d, 0, 1).rect.left(), itemAt(d, 0, 0).rect.left());
        d.select({{0, 1}});
        QVERIFY(d.setPropertyValue(QStringLiteral("Barkod türü"), QStringLiteral("QR")));
        QCOMPARE(itemAt(d, 0, 1).barcode, BarcodeType::Qr);
        // A key of {1, -1} selects the footer band itself. Deleting it removes the band, and one
        // undo restores it.
        d.select({{1, -1}});
        d.deleteSelection();
        QCOMPARE(d.design().pages.first().bands.size(), 1);
        d.undoStack()->undo();
        QCOMPARE(d.design().pages.first().bands.size(), 2);
        // Page settings when nothing is selected.
        d.select({});
        QVERIFY(d.setPropertyValue(QStringLiteral("Yatay"), true));
        QCOMPARE(d.design().pages.first().paperWidth, 297.0);
        // A left margin of 290 is refused.
        QVERIFY(!d.setPropertyValue(QStringLiteral("Sol kenar"), QStringLiteral("290")));
    }

    void previewUsesTheDataSetsAsTheyStand()
    {
        fixtures::InvoiceData inv({2});
        MemoryDataSource closed = fixtures::stockRows(1);
        // The source is registered while closed, so the preview must report it rather than print
        // it.
        closed.setOpen(false);
        DataSetRegistry reg;
        inv.registerIn(reg);
        reg.add(QStringLiteral("StokList1"), QStringLiteral("frStokDB1"), &closed);
        ReportDesigner labels(fixtures::labelDesign(), QString(), reg, QStringLiteral("Menuler1"),
                              QStringLiteral("Fiş Yaz"), m_prompter);
        // The preview reports the failure through the prompter as a single error naming the
        // window-qualified set, instead of throwing.
        labels.preview();
        QCOMPARE(m_prompter.errors().size(), 1);
        QVERIFY2(m_prompter.errors().first().contains(QStringLiteral("StokList1.frStokDB1")),
                 qPrintable(m_prompter.errors().first()));
        QVERIFY(m_prompter.errors().first().contains(QStringLiteral("sorgusu kapalı")));

        ReportDesigner invoice(fixtures::invoiceDesign(), QString(), reg, QStringLiteral("Menuler1"),
                               QStringLiteral("Fiş Yaz"), m_prompter);
        QString title;
        // onNextModal captures the title of the next modal window, which here is the preview
        // dialog.
        fixtures::onNextModal([&](QWidget *w) { title = w->windowTitle(); });
        invoice.preview();
        QCOMPARE(title, QStringLiteral("Ön izleme - Fiş Yaz"));
        // Still only the one earlier error, which means the invoice preview succeeded.
        QCOMPARE(m_prompter.errors().size(), 1);
    }

    // Closing with unsaved changes asks whether to save: Yes saves and
    // closes, No closes without saving, Cancel (or a save that fails) keeps
    // the designer open. Unchanged, it closes without asking.
    void closeWithUnsavedChanges_data()
    {
        using Choice = tarvel::ui::Prompter::Choice;
        // Each row gives: whether the design was edited, the answer to the save question, whether
        // the save must fail, whether close succeeds, and whether the file ends up on disk.
        QTest::addColumn<bool>("edited");
        QTest::addColumn<Choice>("answer");
        QTest::addColumn<bool>("saveFails");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("saved");
        // With no edits, no question is asked, so the Cancel answer is never consumed.
        QTest::newRow("unchanged") << false << Choice::Cancel << false << true << false;
        QTest::newRow("yes: saved") << true << Choice::Yes << false << true << true;
        QTest::newRow("no: discarded") << true << Choice::No << false << true << false;
        QTest::newRow("cancel: stays open") << true << Choice::Cancel << false << false << false;
        QTest::newRow("yes, but the save fails") << true << Choice::Yes << true << false << false;
    }

    void closeWithUnsavedChanges()
    {
        using Choice = tarvel::ui::Prompter::Choice;
        QFETCH(bool, edited);
        QFETCH(Choice, answer);
        QFETCH(bool, saveFails);
        QFETCH(bool, closes);
        QFETCH(bool, saved);
        tarvel::test::RecordingPrompter prompter;
        prompter.choices = {answer};
        // For the failing case the file lies in a subfolder that is never created, so the Yes
        // path's save fails.
        const QString file = m_dir.filePath(saveFails ? QStringLiteral("yok/kapat.frf") : QStringLiteral("kapat.frf"));
        QFile::remove(file);
        DataSetRegistry reg;
        Report empty;
        empty.pages = {defaultPage()};
        ReportDesigner d(empty, file, reg, QStringLiteral("Menuler1"), QString(), prompter);
        d.show();
        if (edited)
            d.addBand(BandType::ReportTitle);

        // close() returns whether the close was accepted. Visibility must agree with that result.
        QCOMPARE(d.close(), closes);
        QCOMPARE(d.isVisible(), !closes);
        if (edited) {
            // A failed save adds a second box, an error, after the question.
            QCOMPARE(prompter.boxes.size(), saveFails ? 2 : 1); // the question, then the failed save
            QCOMPARE(prompter.boxes.first().kind, QStringLiteral("question"));
            QCOMPARE(prompter.boxes.first().text,
                     QStringLiteral("Tasarımda kaydedilmemiş değişiklikler var. Kaydedilsin mi?"));
        } else {
            QVERIFY(prompter.boxes.isEmpty());
        }
        QCOMPARE(QFile::exists(file), saved);
        if (saved)
            QVERIFY(loadDesignFile(file) == d.design());
        QCOMPARE(prompter.errors().size(), saveFails ? 1 : 0);
        // The undo stack is clean when nothing was edited or the save went through. No and Cancel
        // leave it dirty.
        QCOMPARE(d.undoStack()->isClean(), !edited || saved);
    }

    // The designer command: an empty design gets a page, edits stay with the component.
    void modalDesignerOnAComponent()
    {
        DataSetRegistry reg;
        // The registry is empty and the component has no design, so designReport must supply a
        // page before opening the designer.
        ReportComponent c(QStringLiteral("Menuler1"), QStringLiteral("Fiş Yaz"), &reg);
        QVERIFY(c.design().isEmpty());
        QString caption;
        int pages = 0;
        // The handler runs inside the modal designer. It adds a band and saves, and both the
        // design and the file name must then come back to the component.
        fixtures::onNextModal([&](QWidget *w) {
            auto *d = qobject_cast<ReportDesigner *>(w);
            QVERIFY(d);
            caption = d->windowTitle();
            pages = int(d->design().pages.size());
            d->addBand(BandType::ReportTitle);
            QVERIFY(d->saveTo(m_dir.filePath(QStringLiteral("yeni.frf"))));
        });
        designReport(nullptr, c, m_prompter);
        // The designer's caption differs from the component's own caption, "Fiş Yaz".
        QCOMPARE(caption, QStringLiteral("Rapor Tasarımcısı"));
        QCOMPARE(pages, 1);
        QCOMPARE(c.design().pages.first().bands.size(), 1);
        QCOMPARE(c.fileName(), m_dir.filePath(QStringLiteral("yeni.frf")));
    }

    // The file the operator picks (answered by the prompter) is the one the
    // designer's "Farklı kaydet" writes and "Aç" reads, and the one the
    // preview's "Kaydet" exports to; a picker's cancel writes nothing.
    void filesPickedThroughPrompter_data()
    {
        // Each row gives the window to build, the command to trigger, the picker's answer, the
        // file expected to be written or read, and the picker's title.
        QTest::addColumn<QString>("window"); // "designer" or "preview"
        QTest::addColumn<QString>("action"); // the command's object name
        QTest::addColumn<QString>("picked"); // the answer, in the test folder ("" = cancel)
        QTest::addColumn<QString>("file");   // the file written or read, "" = none
        QTest::addColumn<QString>("title");  // the picker's title
        QTest::newRow("designer: save as") << "designer"
                                           << "farkliKaydet"
                                           << "farkli.frf"
                                           << "farkli.frf"
                                           << "Farklı kaydet";
        QTest::newRow("designer: save as, no extension") << "designer"
                                                         << "farkliKaydet"
                                                         << "uzantisiz"
                                                         << "uzantisiz.frf"
                                                         << "Farklı kaydet";
        QTest::newRow("designer: save as, cancelled") << "designer"
                                                      << "farkliKaydet"
                                                      << ""
                                                      << ""
                                                      << "Farklı kaydet";
        QTest::newRow("designer: open") << "designer"
                                        << "ac"
                                        << "etiket.frf"
                                        << "etiket.frf"
                                        << "Tasarım aç";
        QTest::newRow("preview: export PDF") << "preview"
                                             << "kaydet"
                                             << "rapor.pdf"
                                             << "rapor.pdf"
                                             << "Kaydet";
        // When no extension is given, the first offered type applies, which gives "rapor.frp".
        QTest::newRow("preview: no extension, first type") << "preview"
                                                           << "kaydet"
                                                           << "rapor"
                                                           << "rapor.frp"
                                                           << "Kaydet";
        QTest::newRow("preview: cancelled") << "preview"
                                            << "kaydet"
                                            << ""
                                            << ""
                                            << "Kaydet";
    }

    void filesPickedThroughPrompter()
    {
        QFETCH(QString, window);
        QFETCH(QString, action);
        QFETCH(QString, picked);
        QFETCH(QString, file);
        QFETCH(QString, title);
        QTemporaryDir dir;
        // The existing design gives "Aç" a file to read. It also means the folder always starts
        // with exactly one file.
        const QString existing = dir.filePath(QStringLiteral("etiket.frf"));
        saveDesignFile(fixtures::labelDesign(), existing);
        MemoryDataSource stock = fixtures::stockRows(2);
        DataSetRegistry reg;
        reg.add(QStringLiteral("StokList1"), QStringLiteral("frStokDB1"), &stock);
        // The labels are prepared once over two stock rows, so the preview has pages to export.
        const PreparedReport prepared =
            prepareReport(fixtures::labelDesign(), reg, {QStringLiteral("StokList1"), {}, {}});
        Report empty;
        empty.pages = {defaultPage()};

        std::unique_ptr<QDialog> w;
        if (window == QLatin1String("designer"))
            w = std::make_unique<ReportDesigner>(empty, QString(), reg, QStringLiteral("StokList1"), QString(),
                                                 m_prompter);
        else
            w = std::make_unique<PreviewDialog>(prepared, QStringLiteral("etiket"), m_prompter);
        // A single queued answer: the picked path, or an empty string to act as a cancel.
        m_prompter.files = {picked.isEmpty() ? QString() : dir.filePath(picked)};
        auto *command = w->findChild<QAction *>(action);
        QVERIFY(command);
        command->trigger();

        QCOMPARE(m_prompter.fileTitles, QStringList{title});
        QVERIFY2(m_prompter.errors().isEmpty(), qPrintable(m_prompter.errors().join('\n')));
        // Opening etiket.frf reads the existing file and adds nothing. Only a save or an export
        // brings the folder to two files.
        const bool written = !file.isEmpty() && file != QLatin1String("etiket.frf");
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), written ? 2 : 1);
        if (file.isEmpty())
            return;
        const QString path = dir.filePath(file);
        // For the designer, the written or opened file becomes its file name, and its contents
        // must equal the design on screen.
        if (auto *d = qobject_cast<ReportDesigner *>(w.get())) {
            QCOMPARE(d->fileName(), path);
            QVERIFY(loadDesignFile(path) == d->design());
        } else if (file.endsWith(QLatin1String(".pdf"))) {
            QFile pdf(path);
            QVERIFY(pdf.open(QIODevice::ReadOnly));
            // An exported PDF must begin with the "%PDF-" header.
            QVERIFY(pdf.read(5) == "%PDF-");
        } else {
            // Any other export is a prepared-report file, which must load back with the same page
            // count.
            QCOMPARE(loadPreparedFile(path).pages.size(), prepared.pages.size());
        }
    }
};

QTEST_MAIN(TestDesigner)
#include "test_designer.moc"
