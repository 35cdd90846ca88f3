// The four browser windows on the demo ETA database with known rows: their
// controls and columns, searching as the operator types or presses Enter,
// the status pane, the movement window and its refresh, prices following the
// stock grid, STKACIK5 edited in the grid, the renumbering behind "Sorgu",
// the invoice list with its lines, and the print buttons.

#include "lookup/cariform_window.h"
#include "lookup/fatlist_window.h"
#include "lookup/print_support.h"
#include "lookup/stoklist_window.h"
#include "recording_prompter.h"
#include "reports/ui/reportsui.h"
#include "seed.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

using namespace tarvel;

namespace {

// In each test the window objects are declared after Env, so they are destroyed before the
// session, fixture and prompter they were built with. The tests preset the prompter's answers and
// read back its recorded errors, boxes, informations and file titles.
struct Env {
    test::RecordingPrompter prompter;
    test::DemoFixture fx;
    Session s;

    Env()
    {
        test::seedBrowserTables(fx);
        fx.openSession(s);
    }
};

// Only columns that are not hidden are listed, in model order, so the expected lists name exactly
// what the operator sees.
QStringList headers(QTableView *grid)
{
    QStringList out;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            out << grid->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

// Finds the first column whose header equals `header` and returns that cell's display text, so
// formatted money such as "450,00" is compared as shown. The "<no column>" result makes a missing
// column fail the comparison.
QString cell(QTableView *grid, int row, const QString &header)
{
    QAbstractItemModel *m = grid->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == header)
            return m->index(row, c).data().toString();
    return QStringLiteral("<no column>");
}

// The titles of the top-level menus, in menu-bar order.
QStringList menuTexts(QMainWindow *w)
{
    QStringList out;
    for (QAction *a : w->menuBar()->actions())
        out << a->text();
    return out;
}

// Returns "<missing>" when no button has that object name, so a missing button cannot pass a check
// that expects empty text.
QString buttonText(QWidget *w, const char *name)
{
    auto *b = w->findChild<QToolButton *>(QLatin1String(name));
    return b ? b->text() : QStringLiteral("<missing>");
}

// Returns "<missing>" when no combo box has that object name; otherwise its current text.
QString comboText(QWidget *w, const char *name)
{
    auto *c = w->findChild<QComboBox *>(QLatin1String(name));
    return c ? c->currentText() : QStringLiteral("<missing>");
}

} // namespace

class TestLookupWindows : public QObject {
    Q_OBJECT
private slots:
    void customerWindowLayout()
    {
        Env env;
        ui::CariForm w(env.s, env.prompter);
        QCOMPARE(w.objectName(), QStringLiteral("CariForm1"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Cari Liste"));
        QCOMPARE(buttonText(&w, "RzToolButton1"), QStringLiteral("x"));
        QCOMPARE(buttonText(&w, "RzToolButton3"), QString());
        QCOMPARE(buttonText(&w, "RzToolButton2"), QStringLiteral(">"));
        QCOMPARE(comboText(&w, "cxComboBox1"), QStringLiteral("CARKOD"));
        QCOMPARE(comboText(&w, "cxComboBox2"), QStringLiteral("Veya"));
        QCOMPARE(comboText(&w, "cxComboBox3"), QStringLiteral("CARUNVAN"));
        QCOMPARE(menuTexts(&w), (QStringList{"Görünüm", "Sahalar", "Sorgu", "Hareketler"}));
        QCOMPARE(headers(w.grid()), (QStringList{"Kod", "Ünvan", "V.Dairesi", "V.No", "Telefon", "Telefon 2", "Adres 1",
                                                 "Adres 2", "Şehir", "İlçe"}));
        // The customer grid is read-only and selects whole rows.
        QVERIFY(w.grid()->editTriggers() == QAbstractItemView::NoEditTriggers);
        QCOMPARE(w.grid()->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(w.statusPane()->text(), QString());
        // Focus is only checked after the window is active, because focus moves only in an active
        // window.
        w.showList();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(QApplication::focusWidget(), w.titleBox());

        ui::HareketForm h(env.s, env.prompter);
        QCOMPARE(h.windowTitle(), QStringLiteral("Hareketler"));
        QCOMPARE(buttonText(&h, "RzToolButton1"), QStringLiteral("Yenile"));
        QCOMPARE(buttonText(&h, "RzToolButton6"), QStringLiteral("Kapat"));
        // The movement grid mixes translated headers with raw field names for the later columns.
        QCOMPARE(headers(h.grid()),
                 (QStringList{"Tarih", "Evrak Tipi", "Evrak No", "Açıklama", "Tutar", "CARHARCSKENDI", "CARHARODENDI",
                              "CARHARACIKLAMA1", "CARHARACIKLAMA2", "CARHARACIKLAMA3"}));
    }

    // Each keystroke from the second character on searches; the status pane
    // follows the cursor; the movements follow only on "Yenile".
    void customerSearchAsTyped()
    {
        Env env;
        ui::CariForm w(env.s, env.prompter);
        ui::HareketForm h(env.s, env.prompter);
        // The windows are not connected to each other here, so the test wires the request to the
        // movement window itself.
        QObject::connect(&w, &ui::CariForm::movementsRequested, &h, &ui::HareketForm::showMovements);
        w.showList();
        // Counted after showList, so statements run by showing the window are not included.
        const quint64 start = env.s.target.statementCount();

        QTest::keyClicks(w.codeBox(), QStringLiteral("Z"));
        QCOMPARE(env.s.target.statementCount(), start);
        // "ZK" and "ZK0" are each searched once, which accounts for exactly two statements. Both
        // match 500 capped rows.
        QTest::keyClicks(w.codeBox(), QStringLiteral("K0"));
        QCOMPARE(env.s.target.statementCount(), start + 2);
        QCOMPARE(w.grid()->model()->rowCount(), 500);
        QCOMPARE(w.statusPane()->text(), QStringLiteral("Kayıt:[1/500]"));
        // Row index 2 is shown as position 3, since the pane counts from 1.
        w.grid()->setCurrentIndex(w.grid()->model()->index(2, 0));
        QCOMPARE(w.statusPane()->text(), QStringLiteral("Kayıt:[3/500]"));

        // No match: empty grid, status kept.
        QTest::keyClicks(w.titleBox(), QStringLiteral("yo"));
        QCOMPARE(w.grid()->model()->rowCount(), 0);
        QCOMPARE(w.statusPane()->text(), QStringLiteral("Kayıt:[3/500]"));

        // Clearing leaves fewer than two characters, so no search runs.
        w.titleBox()->clear();
        QTest::keyClicks(w.titleBox(), QStringLiteral("al"));
        QCOMPARE(w.grid()->model()->rowCount(), 1);
        QCOMPARE(cell(w.grid(), 0, QStringLiteral("Ünvan")), QStringLiteral("ALİ VELİ TİCARET"));
        QCOMPARE(cell(w.grid(), 0, QStringLiteral("Telefon")), QStringLiteral("0216 000 00 01"));
        QCOMPARE(w.statusPane()->text(), QStringLiteral("Kayıt:[1/1]"));
        // Deleting down to one character keeps the list.
        QTest::keyClick(w.titleBox(), Qt::Key_Backspace);
        QCOMPARE(w.grid()->model()->rowCount(), 1);

        // "Hareketler": the window opens with the movements of ALİ VELİ.
        w.findChild<QAction *>(QStringLiteral("Hareketler1"))->trigger();
        QVERIFY(h.isVisible());
        QCOMPARE(h.grid()->model()->rowCount(), 100);
        QCOMPARE(cell(h.grid(), 0, QStringLiteral("Evrak No")), QStringLiteral("E00120"));

        // Another customer: the movements stay until "Yenile".
        w.codeBox()->setText(QStringLiteral("O'"));
        QCOMPARE(w.grid()->model()->rowCount(), 1);
        QCOMPARE(h.grid()->model()->rowCount(), 100);
        QTest::mouseClick(h.refreshButton(), Qt::LeftButton);
        QCOMPARE(h.grid()->model()->rowCount(), 2);
        QCOMPARE(cell(h.grid(), 0, QStringLiteral("Evrak No")), QStringLiteral("Q2"));
        QVERIFY(env.prompter.errors().isEmpty());
    }

    // The transfer's one-row lookup in the shared query shows in the list.
    void customerListShowsTheTransfersLookup()
    {
        Env env;
        ui::CariForm w(env.s, env.prompter);
        // The code search loads ZK rows, and then another user replaces the shared query's SQL and
        // reopens it. The grid shows the new single row, so it follows the shared qCarKart and
        // does not keep its own copy.
        w.codeBox()->setText(QStringLiteral("ZK"));
        env.s.qCarKart.setSql(QStringLiteral("SELECT TOP 1 * FROM CARKART WHERE CARVERHESNO=:pVno"));
        env.s.qCarKart.setText(QStringLiteral("pVno"), QStringLiteral("2234567890"));
        env.s.qCarKart.open();
        QCOMPARE(w.grid()->model()->rowCount(), 1);
        // ABD02 is the only customer with CARVERHESNO 2234567890.
        QCOMPARE(cell(w.grid(), 0, QStringLiteral("Kod")), QStringLiteral("ABD02"));
        QCOMPARE(w.statusPane()->text(), QStringLiteral("Kayıt:[1/1]"));
        // Closed customer query: "Hareketler" does nothing.
        ui::HareketForm h(env.s, env.prompter);
        QObject::connect(&w, &ui::CariForm::movementsRequested, &h, &ui::HareketForm::showMovements);
        env.s.qCarKart.close();
        // With qCarKart closed the click requests nothing: the movement window stays hidden and
        // its dataset stays closed.
        w.Hareketler1Click();
        QVERIFY(!h.isVisible());
        QVERIFY(!h.lookup().movements().isOpen());
    }

    void stockWindowLayout()
    {
        Env env;
        ui::StokList w(env.s, env.prompter);
        QCOMPARE(w.objectName(), QStringLiteral("StokList1"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Stok List"));
        QCOMPARE(buttonText(&w, "RzToolButton3"), QStringLiteral("  Yazdır  "));
        QCOMPARE(buttonText(&w, "RzToolButton4"), QStringLiteral("Fiyat1"));
        QCOMPARE(buttonText(&w, "RzToolButton6"), QStringLiteral("Fiyat3"));
        QCOMPARE(w.field1Box()->currentText(), QStringLiteral("STKCINSI"));
        QCOMPARE(w.joinBox()->currentText(), QStringLiteral("Veya"));
        QCOMPARE(w.field2Box()->currentText(), QStringLiteral("STKOZKOD1"));
        // Three price boxes default to 1, 2 and 3, each offering ten numbers, the same range that
        // priceQuery accepts.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(w.priceNumberBox(i)->currentText(), QString::number(i + 1));
            QCOMPARE(w.priceNumberBox(i)->count(), 10);
            QCOMPARE(headers(w.priceGrid(i)),
                     (QStringList{"Fiyat No", "Fiyat Adı", "Fiyat", "Döviz Kodu", "Döviz Türü"}));
        }
        QCOMPARE(w.field1Box()->count(), 7);
        QCOMPARE(w.field2Box()->count(), 6);
        QCOMPARE(menuTexts(&w), (QStringList{"Görünüm", "Sahalar", "Hareketler", "Sorgu"}));
        QCOMPARE(headers(w.stockGrid()),
                 (QStringList{"STKKOD", "STKCINSI", "STKBIRIM", "STKKARTTIP1", "STKBAKIYE", "STKACIK5"}));
        // Only the sixth column, STKACIK5, is editable.
        const auto &cols = w.stockGrid()->datasetModel()->columns();
        for (int c = 0; c < 5; ++c)
            QVERIFY(!cols.at(c).editable);
        QVERIFY(cols.at(5).editable);
    }

    // Enter searches; moving in the stock grid moves the prices; a changed
    // price number shows at the next move; STKACIK5 is edited in place; a
    // field name typed into a box is refused with a message.
    void stockSearchPricesAndEdit()
    {
        Env env;
        ui::StokList w(env.s, env.prompter);
        w.showList();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Only the join and the second value are set; the first value stays empty and so matches
        // any STKCINSI.
        w.joinBox()->setEditText(QStringLiteral("Ve"));
        w.value2Box()->setText(QStringLiteral("gıda"));
        QCOMPARE(w.stockGrid()->model()->rowCount(), 0); // typing alone runs nothing
        // Enter runs the search: GIDA leaves S01 and S02, and the price grids fill from S01.
        QTest::keyClick(w.value2Box(), Qt::Key_Return);
        QCOMPARE(w.stockGrid()->model()->rowCount(), 2);
        QCOMPARE(cell(w.priceGrid(0), 0, QStringLiteral("Fiyat")), QStringLiteral("10"));
        QCOMPARE(cell(w.priceGrid(0), 0, QStringLiteral("Fiyat Adı")), QStringLiteral("PERAKENDE"));
        QCOMPARE(cell(w.priceGrid(2), 0, QStringLiteral("Döviz Kodu")), QStringLiteral("USD"));

        // Changing the price number changes nothing until the stock cursor moves; moving to S02
        // then shows its price 2 (21) in both list 0 and list 1.
        w.priceNumberBox(0)->setCurrentText(QStringLiteral("2"));
        QCOMPARE(cell(w.priceGrid(0), 0, QStringLiteral("Fiyat")), QStringLiteral("10"));
        w.stockGrid()->setCurrentIndex(w.stockGrid()->model()->index(1, 0));
        QCOMPARE(cell(w.priceGrid(0), 0, QStringLiteral("Fiyat")), QStringLiteral("21"));
        QCOMPARE(cell(w.priceGrid(1), 0, QStringLiteral("Fiyat")), QStringLiteral("21"));

        // STKACIK5 of S02, typed into its cell and confirmed with Enter.
        QAbstractItemModel *m = w.stockGrid()->model();
        // Typing 'R' on the focused editable cell opens an editor that receives the R, so the full
        // value becomes "RAF 7". Return commits it, and QTRY waits until the write reaches the
        // database. S01's "RAF 1" is untouched.
        w.stockGrid()->setFocus();
        w.stockGrid()->setCurrentIndex(m->index(1, 5));
        QTest::keyClick(w.stockGrid(), 'R');
        QWidget *ed = w.stockGrid()->indexWidget(m->index(1, 5));
        QVERIFY(ed);
        QTest::keyClicks(ed, QStringLiteral("AF 7"));
        QTest::keyClick(ed, Qt::Key_Return);
        QTRY_COMPARE(env.fx.etaValue(QStringLiteral("SELECT STKACIK5 FROM STKKART WHERE STKKOD='S02'")).toString(),
                     QStringLiteral("RAF 7"));
        QCOMPARE(env.fx.etaValue(QStringLiteral("SELECT STKACIK5 FROM STKKART WHERE STKKOD='S01'")).toString(),
                 QStringLiteral("RAF 1"));

        // A field that is not one of the items: a message, no query.
        const quint64 before = env.s.target.statementCount();
        // Text that matches no item is refused: no statement runs and exactly one error is shown,
        // quoting the text.
        w.field1Box()->setEditText(QStringLiteral("STKCINSI) OR (1=1"));
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("RzToolButton2")), Qt::LeftButton);
        QCOMPARE(env.s.target.statementCount(), before);
        QCOMPARE(env.prompter.errors().size(), 1);
        QVERIFY(env.prompter.errors().first().contains(QStringLiteral("STKCINSI) OR (1=1")));
    }

    void barcodeRenumberingAsks()
    {
        Env env;
        ui::StokList w(env.s, env.prompter);
        auto *sorgu = w.findChild<QAction *>(QStringLiteral("Sorgu1"));
        // Declining the confirmation leaves every barcode unchanged. Accepting it gives all five
        // rows distinct codes starting with 780000.
        env.prompter.answers = {false};
        sorgu->trigger();
        QCOMPARE(env.prompter.boxes.last().text, QStringLiteral("Bu işlem Otomatik Barkod oluşturur."));
        QCOMPARE(env.prompter.boxes.last().title, QStringLiteral("Dikkat"));
        QCOMPARE(env.fx.etaValue(QStringLiteral("SELECT COUNT(*) FROM STKBARKOD WHERE STKBARKOD LIKE '78%'")).toInt(),
                 0);
        env.prompter.answers = {true};
        sorgu->trigger();
        QCOMPARE(env.fx
                     .etaValue(QStringLiteral(
                         "SELECT COUNT(DISTINCT STKBARKOD) FROM STKBARKOD WHERE STKBARKOD LIKE '780000%'"))
                     .toInt(),
                 5);
        // Exactly two boxes, the two confirmations, were shown. A busy depth of 0 means every busy
        // state that was started was also ended.
        QCOMPARE(env.prompter.boxes.size(), 2); // nothing shown at the end
        QCOMPARE(env.prompter.busyDepth, 0);
    }

    void invoiceWindow()
    {
        Env env;
        // Money of the newest invoice with a thousands group and with cents.
        env.fx.etaExec(QStringLiteral("UPDATE FATFIS SET FATFISGENTOPLAM=6063, FATFISKDVTUTARI=3671.37 "
                                      "WHERE FATFISREFNO=450"));
        ui::FatList w(env.s, env.prompter);
        QCOMPARE(w.objectName(), QStringLiteral("FatList1"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Fatura Listesi"));
        QCOMPARE(w.joinBox()->currentText(), QStringLiteral("Ve"));
        QCOMPARE(buttonText(&w, "RzToolButton3"), QStringLiteral("  Yazdır  "));
        QCOMPARE(menuTexts(&w), (QStringList{"Görünüm", "Sahalar", "Sorgu", "Hareketler"}));
        QCOMPARE(headers(w.grid()),
                 (QStringList{"FATFISTAR", "FATFISEVRAKNO1", "FATFISTIPI", "FATFISCARKOD", "FATFISCARUNVAN",
                              "FATFISKDVMATRAHI", "FATFISKDVTUTARI", "FATFISARATOPLAM", "FATFISGENTOPLAM"}));
        QVERIFY(!w.isVisible());
        // faturaBul shows the hidden window with the default list. Row 0 is refno 450, so both of
        // its matrah and ara toplam read 450,00.
        w.faturaBul();
        QVERIFY(w.isVisible());
        QCOMPARE(w.grid()->model()->rowCount(), 100);
        QCOMPARE(cell(w.grid(), 0, QStringLiteral("FATFISEVRAKNO1")), QStringLiteral("F000450"));
        // Every money column in one format: two decimals, Turkish separators.
        QCOMPARE(cell(w.grid(), 0, QStringLiteral("FATFISKDVMATRAHI")), QStringLiteral("450,00"));
        QCOMPARE(cell(w.grid(), 0, QStringLiteral("FATFISKDVTUTARI")), QStringLiteral("3.671,37"));
        QCOMPARE(cell(w.grid(), 0, QStringLiteral("FATFISARATOPLAM")), QStringLiteral("450,00"));
        QCOMPARE(cell(w.grid(), 0, QStringLiteral("FATFISGENTOPLAM")), QStringLiteral("6.063,00"));
        QCOMPARE(w.lookup().lines().recordCount(), 2);

        // Search on Enter: no row limit, the grid reads on as it scrolls.
        QTest::keyClick(w.codeBox(), Qt::Key_Return);
        QAbstractItemModel *m = w.grid()->model();
        QCOMPARE(m->rowCount(), lookup::InvoiceLookup::headerFetchBatch);
        QVERIFY(m->canFetchMore({}));
        w.grid()->scrollToBottom();
        QTRY_VERIFY(m->rowCount() > lookup::InvoiceLookup::headerFetchBatch);
        while (m->canFetchMore({}))
            m->fetchMore({});
        QCOMPARE(m->rowCount(), 450);

        // The lines follow the row chosen in the grid.
        const int row = m->rowCount() - 1; // the oldest date: number 450
        // Selecting the row before the last first makes the next selection a real change, so the
        // lines reload for the last row. That row is refno 1, which has two lines.
        w.grid()->setCurrentIndex(m->index(row - 1, 0));
        w.grid()->setCurrentIndex(m->index(row, 0));
        QCOMPARE(w.lookup().headers().asInt(QStringLiteral("FATFISREFNO")), 1);
        QCOMPARE(w.lookup().lines().recordCount(), 2);

        // "Fatura Bul" re-runs the search, not the default list.
        w.codeBox()->setText(QStringLiteral("c005"));
        w.titleBox()->setText(QStringLiteral("kaya"));
        // The button applies both filters, leaving C005 with title KAYA: 50 rows. faturaBul run
        // again from the hidden window keeps those 50 rows.
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("RzToolButton2")), Qt::LeftButton);
        QCOMPARE(m->rowCount(), 50);
        w.hide();
        w.faturaBul();
        QCOMPARE(m->rowCount(), 50);
        QVERIFY(env.prompter.errors().isEmpty());
    }

    // Without report objects both print buttons say printing is not ready.
    void printButtonsWithoutReports()
    {
        Env env;
        ui::StokList stock(env.s, env.prompter);
        ui::FatList invoices(env.s, env.prompter);
        // Without setReports, each print button reports the unavailable text once as information,
        // giving two identical messages.
        QTest::mouseClick(stock.printButton(), Qt::LeftButton);
        QTest::mouseClick(invoices.printButton(), Qt::LeftButton);
        QCOMPARE(env.prompter.informations(), QStringList(2, QString::fromUtf8(ui::printingUnavailableText())));
    }

    // With the report objects: the label dialog is asked, the invoice title
    // comes from the current header; empty designs give no page, so no
    // preview opens and nothing is reported.
    void printButtonsWithReports()
    {
        Env env;
        reports::ReportSet set;
        ui::StokList stock(env.s, env.prompter);
        ui::FatList invoices(env.s, env.prompter);
        // setReports binds the report datasets to the windows' own lookup datasets. Printing stock
        // asks for a label file, and the invoice report takes its title from the current header
        // 450, which gives C001_F000450. No box is shown.
        stock.setReports(&set);
        invoices.setReports(&set);
        QCOMPARE(set.frStokDB1.dataset(), &stock.lookup().stock());
        QCOMPARE(set.frFatura1.dataset(), &invoices.lookup().headers());
        QCOMPARE(set.frFaturaHar1.dataset(), &invoices.lookup().lines());
        QTest::mouseClick(stock.printButton(), Qt::LeftButton);
        QCOMPARE(env.prompter.fileTitles, QStringList{QStringLiteral("Etiket Dosyası Seç")});
        invoices.faturaBul();
        QTest::mouseClick(invoices.printButton(), Qt::LeftButton);
        QCOMPARE(set.invoiceReport.title(), QStringLiteral("C001_F000450"));
        QVERIFY(env.prompter.boxes.isEmpty());
    }
};

// The widgets need a full application, so this uses QTEST_MAIN rather than the GUI-less main of
// the query tests.
QTEST_MAIN(TestLookupWindows)
#include "test_windows.moc"
