// The main window on the demo databases: its layout, the load command with its
// checks, the lines that follow the invoice cursor, the transfer marks and a
// transfer run started from the window.

#include "browser/browser_texts.h"
#include "browser/menuler.h"
#include "demo_fixture.h"
#include "recording_prompter.h"
#include "settings/inifile.h"
#include "widgets/dbgrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace tarvel;
using tarvel::browser::Menuler;

namespace {

// One main window over a fresh copy of the demo databases.
struct Env {
    // Declared first, so it is built before the window and destroyed after it. The window holds a
    // reference to it, and its destructor then fails the test on any dialog that bypassed it.
    test::RecordingPrompter prompter;
    // Comes before the ini file and the window because the ini path and openSession both use its
    // temporary folder.
    test::DemoFixture fx;
    Session session;
    // A separate INI file in the fixture folder, so a test can check what the window saves and
    // whether anything was saved at all.
    IniFile ini{fx.folder() + QStringLiteral("/main.INI")};
    Menuler win{session, ini, prompter};

    Env()
    {
        // The session is opened before the window shows, so the window starts on connected
        // databases with the demo firm and period.
        fx.openSession(session);
        win.show();
    }

    // The log memo split into lines. Its first line is the initial caption, which is why tests
    // compare from mid(1).
    QStringList log() const { return win.Memo1->toPlainText().split(QLatin1Char('\n')); }
    // Counts statements run through both session connections. Fixture reads do not add to it, so
    // an unchanged total shows the window queried nothing.
    quint64 statements() const { return session.target.statementCount() + session.source.statementCount(); }
    // The models behind the invoice grid and the line grid, which always reflect what the window
    // currently shows.
    QAbstractItemModel *invoices() const { return win.cxGrid1->model(); }
    QAbstractItemModel *lines() const { return win.cxGrid2->model(); }
    // Finds a column by its header text and gives -1 when it is absent. cell reads with EditRole
    // to get the raw value rather than the display text.
    int column(QAbstractItemModel *m, const QString &name) const
    {
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == name)
                return c;
        return -1;
    }
    QVariant cell(QAbstractItemModel *m, int row, const QString &name) const
    {
        return m->data(m->index(row, column(m, name)), Qt::EditRole);
    }
    // The LOGICALREF of each listed row, in grid order, to compare with the fixture's own query.
    QList<qint64> listedRefs() const
    {
        QList<qint64> refs;
        for (int r = 0; r < invoices()->rowCount(); ++r)
            refs << cell(invoices(), r, QStringLiteral("LOGICALREF")).toLongLong();
        return refs;
    }
    // Fills the toolbar and presses "Yenile:" as the operator would.
    void load(const QString &series = QStringLiteral("B"), const QString &month = QStringLiteral(" 3-MART"),
              bool transferred = false, const QString &count = QStringLiteral("100"))
    {
        win.Edit1->setText(count);
        win.Edit2->setText(series);
        win.ComboBox1->setEditText(month);
        win.cxCheckBox1->setChecked(transferred);
        // A click rather than a call to the handler, so it goes through the button as the
        // operator's would.
        QTest::mouseClick(win.RzToolButton3, Qt::LeftButton);
    }
    // Column 2 is FICHENO; selecting any cell of a row moves the invoice cursor to that row.
    void moveTo(int row) { win.cxGrid1->setCurrentIndex(invoices()->index(row, 2)); }
};

// Header texts in column order, used to check the grid layouts by name.
QStringList headers(QAbstractItemModel *m)
{
    QStringList out;
    for (int c = 0; c < m->columnCount(); ++c)
        out << m->headerData(c, Qt::Horizontal).toString();
    return out;
}

// Separators are skipped so that the lists compare only the visible entries.
QStringList actionTexts(const QList<QAction *> &actions)
{
    QStringList out;
    for (QAction *a : actions)
        if (!a->isSeparator())
            out << a->text();
    return out;
}

} // namespace

// Each test builds its own Env, so every test runs on freshly generated databases and a new
// window.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void layout();
    void clockAndAbout_data();
    void clockAndAbout();

    void load_data();
    void load();
    void loadNeedsVisibleWindow();
    void refusedBeforeAnyQuery_data();
    void refusedBeforeAnyQuery();
    void seriesCannotChangeTheQuery();
    void failedLoadKeepsState();

    void linesFollowCursor();
    void linesStayWithoutList();
    void lineReloadErrorIsShown();

    void marks_data();
    void marks();
    void markWithoutList();

    void transferRun();
    void stoppingARun_data();
    void stoppingARun();
    void failedRunKeepsRunningState();
};

void TestMainWindow::layout()
{
    Env e;
    Menuler &w = e.win;
    QCOMPARE(w.objectName(), QStringLiteral("Menuler1"));
    QCOMPARE(w.windowTitle(), QStringLiteral("ETASQL -  Tarvel 1.11"));

    // Toolbar, left to right.
    auto *bar = w.findChild<QToolBar *>();
    QVERIFY(bar);
    QStringList names, texts;
    // Each toolbar action maps to its widget. The text is taken according to the widget's kind and
    // is empty for the combo box.
    for (QAction *a : bar->actions()) {
        QWidget *c = bar->widgetForAction(a);
        names << c->objectName();
        if (auto *b = qobject_cast<QToolButton *>(c))
            texts << b->text();
        else if (auto *l = qobject_cast<QLineEdit *>(c))
            texts << l->text();
        else if (auto *cb = qobject_cast<QCheckBox *>(c))
            texts << cb->text();
        else
            texts << QString();
    }
    QCOMPARE(names, (QStringList{"RzToolButton1", "RzToolButton2", "RzToolButton3", "Edit1", "RzToolButton4", "Edit2",
                                 "ComboBox1", "cxCheckBox1", "Edit3", "RzToolButton6"}));
    // Button and check box texts are compared with their padding blanks, since "  Kapat  " carries
    // them.
    QCOMPARE(texts, (QStringList{"Bağlan", "Aktarımı Başlat", "Yenile:", "100", "Seri:", "", "", "Transfer:", "",
                                 "  Kapat  "}));
    QVERIFY(!w.cxCheckBox1->isChecked());
    QVERIFY(w.ComboBox1->isEditable());
    QStringList months;
    for (int i = 0; i < w.ComboBox1->count(); ++i)
        months << w.ComboBox1->itemText(i);
    // Months 1 to 9 carry a leading blank, so the number part always takes two characters, as in "
    // 3-MART" and "10-EKİM".
    QCOMPARE(months, (QStringList{" 1-OCAK", " 2-ŞUBAT", " 3-MART", " 4-NİSAN", " 5-MAYIS", " 6-HAZİRAN", " 7-TEMMUZ",
                                  " 8-AĞUSTOS", " 9-EYLÜL", "10-EKİM", "11-KASIM", "12-ARALIK"}));

    // State "No list".
    QVERIFY(w.RzToolButton1->isEnabled());
    // With no list loaded, only Bağlan and Yenile: are usable; Aktarımı Başlat waits for a list.
    QVERIFY(!w.RzToolButton2->isEnabled());
    QVERIFY(w.RzToolButton3->isEnabled());

    // Pages, grids and log.
    QCOMPARE(w.PageControl1->count(), 2);
    QCOMPARE(w.PageControl1->tabText(0), QStringLiteral("LOGO  FATURA"));
    QCOMPARE(w.PageControl1->tabText(1), QStringLiteral("LOG"));
    QCOMPARE(headers(e.invoices()),
             (QStringList{
                 "LOGICALREF",      "TRCODE",   "FICHENO",    "DATE_",    "CODE",    "DEFINITION_", "ADDR1",
                 "ADDR2",           "CITY",     "COUNTRY",    "TELNRS1",  "FAXNR",   "TAXNR",       "TAXOFFICE",
                 "TOTALDISCOUNTED", "TOTALVAT", "GROSSTOTAL", "NETTOTAL", "GENEXP1", "SENDCNT",     "EINVOICETYP"}));
    const QStringList lineCols = headers(e.lines());
    // The line grid has 65 columns; only its first six and last five are checked by name.
    QCOMPARE(lineCols.size(), 65);
    QCOMPARE(lineCols.mid(0, 6), (QStringList{"LOGICALREF", "LINETYPE", "TRCODE", "CODE", "NAME", "STOCKREF"}));
    QCOMPARE(lineCols.mid(60),
             (QStringList{"PRODORDERTYP", "SUBCONTORDERREF", "QPRODFCTYP", "PRDORDSLPLNRESERVE", "GTIPCODE"}));
    QCOMPARE(w.cxGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(w.cxGrid2->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!w.cxGrid2->showGrid()); // vertical lines only, drawn per cell
    QVERIFY(w.Memo1->isReadOnly());
    QCOMPARE(w.Memo1->toPlainText(), QStringLiteral("İşlem Logları"));

    // Menus and the grid's pop-up.
    QCOMPARE(actionTexts(w.menuBar()->actions()), (QStringList{"İşlemler", "Ayarlar", "Yardım", "Çıkış"}));
    const QList<QAction *> top = w.menuBar()->actions();
    QCOMPARE(actionTexts(top.at(0)->menu()->actions()),
             (QStringList{"Dosya Aç", "Cari Bul", "Stok Bul", "Fatura Bul", "Ön Kontrol", "Son Aktarım Raporu"}));
    QCOMPARE(actionTexts(top.at(1)->menu()->actions()), (QStringList{"Stok Grupları", "Muh. Grupları", "Dizaynlar"}));
    QCOMPARE(actionTexts(top.at(1)->menu()->actions().last()->menu()->actions()),
             (QStringList{"Stok Etiketi", "Fatura"}));
    QCOMPARE(actionTexts(top.at(2)->menu()->actions()), (QStringList{"Hakkında"}));
    QCOMPARE(actionTexts(w.PopupMenu1->actions()), (QStringList{"İşaretle", "Kaldır"}));

    // "  Kapat  " and "Çıkış" end the application.
    QSignalSpy quit(&w, &Menuler::quitRequested);
    // Both the close button and the menu entry only emit quitRequested, once each, and show no
    // box.
    QTest::mouseClick(w.RzToolButton6, Qt::LeftButton);
    w.k1->trigger();
    QCOMPARE(quit.count(), 2);
    QVERIFY(e.prompter.boxes.isEmpty());
}

void TestMainWindow::clockAndAbout_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("text");
    // Day, Turkish month name, year, weekday and a zero-padded time. 7 March 2024 is a Thursday,
    // hence Perşembe, and midnight prints as 00:00:00.
    QTest::newRow("afternoon") << QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9)) << "7 Mart 2024 Perşembe 14:05:09";
    QTest::newRow("midnight") << QDateTime(QDate(2024, 12, 29), QTime(0, 0, 0)) << "29 Aralık 2024 Pazar 00:00:00";
}

void TestMainWindow::clockAndAbout()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, text);
    QCOMPARE(browser::clockText(when), text);

    // The status bar shows the clock's time at each tick of its timer.
    Env e;
    // The window's clock source is replaced, so the label shows a fixed time instead of the
    // current one.
    e.win.clock = [&] { return when; };
    QTimer *timer = e.win.findChild<QTimer *>(QStringLiteral("clockTimer"));
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 1000);
    // Invoking timeout directly runs one tick without waiting out the 1000 ms interval.
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    QCOMPARE(e.win.ClockLabel->text(), text);

    e.win.Hakknda2->trigger();
    QCOMPARE(e.prompter.informations().size(), 1);
    // The about text separates its lines with carriage returns (character 13); its first line is
    // the window title.
    const QStringList parts = e.prompter.informations().first().split(QChar(13));
    QCOMPARE(parts.first(), QStringLiteral("ETASQL -  Tarvel 1.11"));
    QVERIFY(parts.size() >= 2);
}

void TestMainWindow::load_data()
{
    QTest::addColumn<QString>("series");
    QTest::addColumn<QString>("month");
    QTest::addColumn<bool>("transferred");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("prefix"); // series of the expected rows
    QTest::addColumn<int>("monthNo");
    QTest::addColumn<int>("cap");

    QTest::newRow("unsent B of March") << "B"
                                       << " 3-MART" << false << "100"
                                       << "B" << 3 << 100;
    // An empty series matches every invoice number, because the fixture then compares a
    // zero-length prefix.
    QTest::newRow("every series") << ""
                                  << " 3-MART" << false << "100"
                                  << "" << 3 << 100;
    QTest::newRow("marked ones") << "B"
                                 << " 3-MART" << true << "100"
                                 << "B" << 3 << 100;
    // A month typed as a bare number, or with a leading zero in lower case, still selects that
    // month.
    QTest::newRow("month typed as a number") << "B"
                                             << "3" << false << "100"
                                             << "B" << 3 << 100;
    QTest::newRow("two-digit month, lower case") << "B"
                                                 << "02-şubat" << false << "100"
                                                 << "B" << 2 << 100;
    // A count of 3 caps the list at the first three invoices by number.
    QTest::newRow("count caps the list") << "B"
                                         << " 3-MART" << false << "3"
                                         << "B" << 3 << 3;
    // No invoice number starts with Z, so the list comes up empty; this is the only row allowed an
    // empty expectation.
    QTest::newRow("nothing matches") << "Z"
                                     << " 3-MART" << false << "100"
                                     << "Z" << 3 << 100;
}

void TestMainWindow::load()
{
    QFETCH(QString, series);
    QFETCH(QString, month);
    QFETCH(bool, transferred);
    QFETCH(QString, count);
    QFETCH(QString, prefix);
    QFETCH(int, monthNo);
    QFETCH(int, cap);

    Env e;
    // Edit3 is filled so that the save to the INI file can be checked under ETA/SMMM.
    e.win.Edit3->setText(QStringLiteral("Ali Veli"));
    // The expected list comes straight from the database: sent count 1 for marked invoices and 0
    // otherwise, cut to the count.
    const QList<qint64> expected = e.fx.invoiceRefs(prefix, monthNo, transferred ? 1 : 0).mid(0, cap);
    QVERIFY(!expected.isEmpty() || prefix == QLatin1String("Z"));

    e.load(series, month, transferred, count);

    QVERIFY2(e.prompter.errors().isEmpty(), qPrintable(e.prompter.errors().join('\n')));
    QCOMPARE(e.listedRefs(), expected);
    // Skips the caption line. The last line carries the number of invoices found.
    QCOMPARE(e.log().mid(1),
             (QStringList{"ETA SQL Stok Kartı Sorgulandı.", "Stok Grubu Sorgulandı.", "LOGO Stok Kartı Sorgulandı. ",
                          QString::number(expected.size()) + " ADET Aktarılacak Fatura Bulundu."}));
    // List loaded.
    QVERIFY(!e.win.RzToolButton1->isEnabled());
    QVERIFY(e.win.RzToolButton2->isEnabled());
    QVERIFY(e.win.RzToolButton3->isEnabled());
    // The lines are those of the first invoice (reference 0 for an empty list).
    const qint64 first = expected.isEmpty() ? 0 : expected.first();
    QVERIFY(e.win.invoiceList().linesBelongTo(first));
    // The line grid is compared with the fixture's own STLINE count for the first reference.
    QCOMPARE(
        e.lines()->rowCount(),
        e.fx.logoValue(QStringLiteral("SELECT COUNT(*) FROM LG_010_04_STLINE WHERE INVOICEREF=%1").arg(first)).toInt());
    // Busy nesting is back to zero, while busyShown proves the cursor was turned on at least once.
    QCOMPARE(e.prompter.busyDepth, 0);
    QVERIFY(e.prompter.busyShown > 0);

    // Remembered for the next start, the month with its leading blank.
    const IniFile::Contents saved = e.ini.read();
    // Each key is read with "?" as its default, so a missing key fails the comparison instead of
    // matching.
    QCOMPARE(saved.readText("LOGO", "Seri", "?"), series);
    QCOMPARE(saved.readText("ETA", "SMMM", "?"), QStringLiteral("Ali Veli"));
    QCOMPARE(saved.readText("ETA", "AY", "?"), month);
}

void TestMainWindow::loadNeedsVisibleWindow()
{
    Env e;
    e.win.hide();
    const quint64 before = e.statements();
    // The handler is called directly, since a hidden window's button takes no click. With the
    // window hidden it must run no statement and open no list.
    e.win.RzToolButton1Click();
    QCOMPARE(e.statements(), before);
    // qBilFat stays closed and Bağlan stays on, as before the call.
    QVERIFY(!e.win.invoiceList().qBilFat.isOpen());
    QVERIFY(e.win.RzToolButton1->isEnabled());
}

void TestMainWindow::refusedBeforeAnyQuery_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("firm");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("message");

    QTest::newRow("count not a number") << "abc"
                                        << " 3-MART"
                                        << "010"
                                        << "04"
                                        << "Fatura adedi geçersiz";
    QTest::newRow("count zero") << "0"
                                << " 3-MART"
                                << "010"
                                << "04"
                                << "Fatura adedi geçersiz";
    // Text that would close the count and append SQL is refused as an invalid count, with no
    // statement run.
    QTest::newRow("count carrying SQL") << "100) * FROM LG_010_04_INVOICE --"
                                        << " 3-MART"
                                        << "010"
                                        << "04"
                                        << "Fatura adedi geçersiz";
    QTest::newRow("month not chosen") << "100"
                                      << "Ay Seç"
                                      << "010"
                                      << "04"
                                      << "Ay seçimi geçersiz";
    QTest::newRow("month 13") << "100"
                              << "13-XIII"
                              << "010"
                              << "04"
                              << "Ay seçimi geçersiz";
    // Firm and period come from the session rather than the toolbar, so these rows put them there
    // directly.
    QTest::newRow("firm carrying SQL") << "100"
                                       << " 3-MART"
                                       << "010_04_INVOICE; DELETE FROM X; --"
                                       << "04"
                                       << "LOGO firma numarası";
    QTest::newRow("period not digits") << "100"
                                       << " 3-MART"
                                       << "010"
                                       << "4a"
                                       << "LOGO dönem numarası";
}

void TestMainWindow::refusedBeforeAnyQuery()
{
    QFETCH(QString, count);
    QFETCH(QString, month);
    QFETCH(QString, firm);
    QFETCH(QString, period);
    QFETCH(QString, message);

    Env e;
    // Overrides the demo firm and period that openSession set, for this load only.
    e.session.logo.firm = firm;
    e.session.logo.period = period;
    const quint64 before = e.statements();

    e.load(QStringLiteral("B"), month, false, count);

    QCOMPARE(e.prompter.errors().size(), 1);
    QVERIFY2(e.prompter.errors().first().contains(message), qPrintable(e.prompter.errors().first()));
    // Every refusal leaves the statement count, the log, the button states and the INI file
    // untouched, and the busy cursor unwound.
    QCOMPARE(e.statements(), before);
    QCOMPARE(e.log(), QStringList{"İşlem Logları"});
    QVERIFY(e.win.RzToolButton1->isEnabled());
    QVERIFY(!e.win.RzToolButton2->isEnabled());
    // No INI file exists before a successful load, so its absence shows nothing was saved.
    QVERIFY(!QFile::exists(e.ini.fileName()));
    QCOMPARE(e.prompter.busyDepth, 0);
}

void TestMainWindow::seriesCannotChangeTheQuery()
{
    // The series travels as a value: a quote in it is only a character that
    // no invoice number starts with.
    Env e;
    const QVariant invoices = e.fx.logoValue(QStringLiteral("SELECT COUNT(*) FROM LG_010_04_INVOICE"));
    e.load(QStringLiteral("B' OR '1'='1"));
    QVERIFY(e.prompter.errors().isEmpty());
    // The quote stays part of the series, so no invoice number matches and the list is empty
    // without an error.
    QCOMPARE(e.invoices()->rowCount(), 0);
    QCOMPARE(e.log().last(), QStringLiteral("0 ADET Aktarılacak Fatura Bulundu."));
    // Counting the invoices again shows that the series changed no data.
    QCOMPARE(e.fx.logoValue(QStringLiteral("SELECT COUNT(*) FROM LG_010_04_INVOICE")), invoices);
}

void TestMainWindow::failedLoadKeepsState()
{
    // A list that loaded once, then a load that fails at the mapping lists:
    // the error is shown, the old list and the buttons stay, nothing is saved.
    Env e;
    e.load();
    const QList<qint64> before = e.listedRefs();
    QVERIFY(!before.isEmpty());
    // The INI file written by the first load is removed, so a save by the failing load would show.
    QVERIFY(QFile::remove(e.ini.fileName()));
    // Dropping the mapping table in ETA makes the second load fail after the stock card query, as
    // the last log line confirms.
    e.fx.etaExec(QStringLiteral("DROP TABLE VRN_STKGRUP"));

    e.load(QStringLiteral("B"), QStringLiteral(" 4-NİSAN"));

    QCOMPARE(e.prompter.errors().size(), 1);
    QVERIFY2(e.prompter.errors().first().contains(QLatin1String("VRN_STKGRUP")),
             qPrintable(e.prompter.errors().first()));
    // The old list is still shown after the failure.
    QCOMPARE(e.listedRefs(), before);
    QVERIFY(e.win.RzToolButton2->isEnabled());
    QCOMPARE(e.log().last(), QStringLiteral("ETA SQL Stok Kartı Sorgulandı."));
    QVERIFY(!QFile::exists(e.ini.fileName()));
    QCOMPARE(e.prompter.busyDepth, 0);
}

void TestMainWindow::linesFollowCursor()
{
    Env e;
    e.load();
    const QList<qint64> refs = e.listedRefs();
    QVERIFY(refs.size() >= 3);
    // Rows 2, 0 and the last one: forward, back and to the end, each move a fresh line query.
    for (int row : {2, 0, int(refs.size()) - 1}) {
        const quint64 before = e.session.source.statementCount();
        e.moveTo(row);
        QCOMPARE(e.win.invoiceList().qBilFat.currentRow(), row);
        QCOMPARE(e.session.source.statementCount(), before + 1); // one line query per move
        // The grid must list the lines in INVOICELNNO order, numbered from 1 without gaps.
        const QList<QVariantList> raw = e.fx.logoRows(
            QStringLiteral("SELECT LOGICALREF FROM LG_010_04_STLINE WHERE INVOICEREF=%1 ORDER BY INVOICELNNO")
                .arg(refs.at(row)));
        QCOMPARE(e.lines()->rowCount(), int(raw.size()));
        for (int i = 0; i < raw.size(); ++i) {
            QCOMPARE(e.cell(e.lines(), i, QStringLiteral("LOGICALREF")).toLongLong(), raw.at(i).first().toLongLong());
            QCOMPARE(e.cell(e.lines(), i, QStringLiteral("INVOICELNNO")).toInt(), i + 1);
        }
    }
    QVERIFY(e.prompter.errors().isEmpty());
}

void TestMainWindow::linesStayWithoutList()
{
    // After a run the state is "No list": the cursor moves, the lines stay.
    Env e;
    e.load();
    // Drops the loaded state without a run, leaving the window as it is after a transfer.
    e.win.invoiceList().setListLoaded(false);
    QVERIFY(e.win.RzToolButton1->isEnabled());
    QVERIFY(!e.win.RzToolButton2->isEnabled());
    const qint64 first = e.listedRefs().first();
    const quint64 before = e.statements();
    e.moveTo(1);
    // No statement runs on the move, so the line grid keeps the first invoice's lines.
    QCOMPARE(e.statements(), before);
    QVERIFY(e.win.invoiceList().linesBelongTo(first));
}

void TestMainWindow::lineReloadErrorIsShown()
{
    Env e;
    e.load();
    // Renaming the line table makes the next line query fail while the invoice list stays
    // readable.
    e.fx.logoExec(QStringLiteral("ALTER TABLE LG_010_04_STLINE RENAME TO OLD_STLINE"));
    e.moveTo(1);
    QCOMPARE(e.prompter.errors().size(), 1);
    QVERIFY2(e.prompter.errors().first().contains(QLatin1String("STLINE")), qPrintable(e.prompter.errors().first()));
    // After the failure the line query is closed and the grid empty, yet the cursor still moved to
    // row 1.
    QVERIFY(!e.win.invoiceList().qBilKal.isOpen());
    QCOMPARE(e.lines()->rowCount(), 0);
    QCOMPARE(e.win.invoiceList().qBilFat.currentRow(), 1);
}

void TestMainWindow::marks_data()
{
    QTest::addColumn<bool>("markedList");
    QTest::addColumn<int>("value");
    // İşaretle on an unmarked list sets SENDCNT to 1; Kaldır on a marked list sets it back to 0.
    QTest::newRow("İşaretle") << false << 1;
    QTest::newRow("Kaldır") << true << 0;
}

void TestMainWindow::marks()
{
    QFETCH(bool, markedList);
    QFETCH(int, value);

    Env e;
    // Every series of March in the chosen state, so the last row has the mark that the command
    // changes.
    e.load(QStringLiteral(""), QStringLiteral(" 3-MART"), markedList);
    QVERIFY(e.invoices()->rowCount() >= 1);
    const int row = e.invoices()->rowCount() - 1;
    e.moveTo(row);
    const qint64 ref = e.listedRefs().at(row);
    // A full copy of the invoice table, ordered by reference, to compare row by row afterwards.
    const QList<QVariantList> before =
        e.fx.logoRows(QStringLiteral("SELECT * FROM LG_010_04_INVOICE ORDER BY LOGICALREF"));
    const qint64 linesBefore = e.session.source.statementCount();
    QStringList sent;
    // The trace sink collects the SQL text of each statement sent on the source connection during
    // the command.
    e.session.source.setTraceSink([&sent](const QString &sql, const db::Params &) { sent << sql; });

    (value == 1 ? e.win.TransferYapld1 : e.win.TransferYaplamd1)->trigger();

    QVERIFY(e.prompter.errors().isEmpty());
    // One statement: SENDCNT of that one invoice, nothing else.
    QCOMPARE(sent.size(), 1);
    QVERIFY2(sent.first().startsWith(QLatin1String("UPDATE")) && sent.first().contains(QLatin1String("SENDCNT")),
             qPrintable(sent.first()));
    QCOMPARE(e.session.source.statementCount(), linesBefore + 1);
    const QList<QVariantList> after =
        e.fx.logoRows(QStringLiteral("SELECT * FROM LG_010_04_INVOICE ORDER BY LOGICALREF"));
    QCOMPARE(
        e.fx.logoValue(QStringLiteral("SELECT SENDCNT FROM LG_010_04_INVOICE WHERE LOGICALREF=%1").arg(ref)).toInt(),
        value);
    // Every other value of the table is as it was.
    QCOMPARE(after.size(), before.size());
    // Any row that differs must be the marked invoice itself.
    for (int i = 0; i < after.size(); ++i)
        if (after.at(i) != before.at(i))
            QCOMPARE(after.at(i).first().toLongLong(), ref);
    // The grid shows the new mark in the same row, which stays listed.
    QCOMPARE(e.cell(e.invoices(), row, QStringLiteral("SENDCNT")).toInt(), value);
    QCOMPARE(e.listedRefs().at(row), ref);
}

void TestMainWindow::markWithoutList()
{
    Env e;
    const quint64 before = e.statements();
    // Without a list, marking shows one error and runs nothing.
    e.win.TransferYapld1->trigger();
    QCOMPARE(e.prompter.errors().size(), 1);
    QCOMPARE(e.statements(), before);
}

void TestMainWindow::transferRun()
{
    Env e;
    // Each FATFIS row the run writes carries this name as FATFISHAZKOD, which is counted at the
    // end.
    e.win.Edit3->setText(QStringLiteral("Hazırlayan"));
    e.load();
    const QList<qint64> refs = e.listedRefs();
    QVERIFY(!refs.isEmpty());
    QSignalSpy running(&e.win, &Menuler::runningChanged);

    // What the window looks like when the summary box comes.
    struct AtSummary {
        // The defaults are the opposite of what is expected, so a summary box that never came
        // fails each check.
        bool load = true, refresh = true, transfer = true, mark = true, editors = true, progressShown = false;
        int busy = -1, value = -1, maximum = -1;
    } at;
    // The information box is the summary that ends the run, so the callback snapshots the window
    // at that moment.
    e.prompter.onBox = [&](const test::RecordingPrompter::Box &b) {
        if (b.kind != QLatin1String("information"))
            return;
        at.load = e.win.RzToolButton1->isEnabled();
        at.refresh = e.win.RzToolButton3->isEnabled();
        at.transfer = e.win.RzToolButton2->isEnabled();
        at.mark = e.win.TransferYapld1->isEnabled() || e.win.TransferYaplamd1->isEnabled();
        at.editors = e.win.StokGruplari1->isEnabled() || e.win.MuhGruplari1->isEnabled();
        at.progressShown = e.win.ProgressBar1->isVisible();
        at.busy = e.prompter.busyDepth;
        at.value = e.win.ProgressBar1->value();
        at.maximum = e.win.ProgressBar1->maximum();
    };

    QTest::mouseClick(e.win.RzToolButton2, Qt::LeftButton);
    // The run goes on in the background, so the test waits on running() for up to a minute.
    QTRY_VERIFY_WITH_TIMEOUT(!e.win.running(), 60000);

    QVERIFY2(e.prompter.errors().isEmpty(), qPrintable(e.prompter.errors().join('\n')));
    // Summing SENDCNT over the listed references counts the invoices the run marked as sent.
    int written = 0;
    for (qint64 ref : refs)
        written += e.fx.logoValue(QStringLiteral("SELECT SENDCNT FROM LG_010_04_INVOICE WHERE LOGICALREF=%1").arg(ref))
                       .toInt();
    QVERIFY(written > 0);
    const QString seen = QString::number(refs.size());
    // The count before "fatura" is every listed invoice and the second is the saved ones. The box
    // joins its two lines with a carriage return.
    QCOMPARE(e.prompter.informations(), QStringList{"Toplam:" + seen + " fatura    /   Kayıt Yapılan: " +
                                                    QString::number(written) + " fatura \r" + "İşlem Tamamlandı!"});
    // The last three log lines are the totals, the completion line and the transfer report line.
    QCOMPARE(e.log().mid(e.log().size() - 3, 2),
             (QStringList{"Toplam:" + seen + " Kayıt: " + QString::number(written), "İşlem Tamamlandı."}));
    QVERIFY(e.log().last().startsWith(QStringLiteral("Aktarım raporu: ")));

    // While it ran: everything that would disturb it was off; the box came
    // with the normal cursor.
    QVERIFY(!at.load && !at.refresh && !at.transfer && !at.mark && !at.editors);
    QVERIFY(at.progressShown);
    // Maximum and value both equal the list size: the bar was full when the box came.
    QCOMPARE(at.maximum, int(refs.size()));
    QCOMPARE(at.value, int(refs.size()));
    QCOMPARE(at.busy, 0);

    // Afterwards: "No list", rows still shown.
    QCOMPARE(running.count(), 2);
    QVERIFY(e.win.RzToolButton1->isEnabled());
    QVERIFY(!e.win.RzToolButton2->isEnabled());
    QVERIFY(e.win.RzToolButton3->isEnabled());
    QVERIFY(e.win.TransferYapld1->isEnabled());
    QVERIFY(!e.win.ProgressBar1->isVisible());
    QCOMPARE(e.invoices()->rowCount(), int(refs.size()));
    QCOMPARE(e.prompter.busyDepth, 0);
    // Every written invoice left one FATFIS header with the preparer's name in ETA.
    QCOMPARE(e.fx.etaValue(QStringLiteral("SELECT COUNT(*) FROM FATFIS WHERE FATFISHAZKOD='Hazırlayan'")).toInt(),
             written);
}

void TestMainWindow::stoppingARun_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("stop button") << "stop";
    QTest::newRow("close box") << "close";
    // Three ways to ask a running transfer to stop: the stop button, the window's close box, and
    // Kapat.
    QTest::newRow("Kapat") << "quit";
}

void TestMainWindow::stoppingARun()
{
    QFETCH(QString, how);

    Env e;
    e.load();
    const QList<qint64> refs = e.listedRefs();
    QVERIFY(refs.size() >= 2);
    QSignalSpy quit(&e.win, &Menuler::quitRequested);

    // The request arrives while the first invoice is being written: the
    // worker waits inside that invoice until the window has answered (a
    // window busy with the run itself could not), and the run sees the
    // request at its next pause between invoices.
    bool asked = false;
    bool answered = false;
    bool repainted = false, browsersOff = false, loadOff = false;
    QSemaphore handled;
    // Runs at each statement on the target connection. The first FATFIS insert queues the request
    // to the window and blocks until the window has handled it.
    e.session.target.setTraceSink([&](const QString &sql, const db::Params &) {
        if (asked || !sql.contains(QLatin1String("INSERT INTO FATFIS")))
            return;
        asked = true;
        // Queued, so the lambda runs in the window's event loop; there it checks that the window
        // repaints and that the browse and load commands are off.
        QMetaObject::invokeMethod(
            &e.win,
            [&e, how, &handled, &repainted, &browsersOff, &loadOff] {
                repainted = !e.win.grab().isNull();
                browsersOff =
                    !e.win.CariBul1->isEnabled() && !e.win.StokBul1->isEnabled() && !e.win.FaturaBul1->isEnabled();
                loadOff = !e.win.RzToolButton1->isEnabled() && !e.win.RzToolButton2->isEnabled();
                if (how == QLatin1String("stop"))
                    QTest::mouseClick(e.win.StopButton, Qt::LeftButton);
                else if (how == QLatin1String("close"))
                    QVERIFY(!e.win.close());
                else
                    QTest::mouseClick(e.win.RzToolButton6, Qt::LeftButton);
                handled.release();
            },
            Qt::QueuedConnection);
        // Waits at most 20 seconds, so a window that never answers leaves answered false instead
        // of hanging the test.
        answered = handled.tryAcquire(1, 20000);
    });

    // Starts the run through its handler; the sink above is already in place for the run's first
    // insert.
    e.win.RzToolButton2Click();
    QTRY_VERIFY_WITH_TIMEOUT(!e.win.running(), 60000);

    QVERIFY2(answered, "the window did not answer while the run was writing an invoice");
    QVERIFY(repainted);
    QVERIFY(browsersOff);
    QVERIFY(loadOff);
    QVERIFY(asked);
    QVERIFY(e.win.isVisible());
    QCOMPARE(e.prompter.informations().size(), 1);
    // The summary counts one invoice, the one being written when the request came.
    QVERIFY2(e.prompter.informations().first().startsWith(QLatin1String("Toplam:1 fatura")),
             qPrintable(e.prompter.informations().first()));
    QVERIFY(e.log().contains(QStringLiteral("Aktarım kullanıcı isteğiyle durduruldu.")));
    // The completion line is second to last, just above the report line.
    QCOMPARE(e.log().at(e.log().size() - 2), QStringLiteral("İşlem Tamamlandı."));
    QVERIFY(!e.win.running());
    QVERIFY(e.win.RzToolButton1->isEnabled());
    // Kapat also asks the application to quit; the other two ways do not.
    QCOMPARE(quit.count(), how == QLatin1String("quit") ? 1 : 0);
    // Only the first invoice was visited.
    for (qint64 ref : refs.mid(1))
        QCOMPARE(e.fx.logoValue(QStringLiteral("SELECT SENDCNT FROM LG_010_04_INVOICE WHERE LOGICALREF=%1").arg(ref))
                     .toInt(),
                 0);
}

void TestMainWindow::failedRunKeepsRunningState()
{
    Env e;
    e.load();
    // The third statement on the target connection fails with a simulated error, partway through
    // the run.
    e.session.target.failStatementAt(3);
    QTest::mouseClick(e.win.RzToolButton2, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!e.win.running(), 60000);

    QCOMPARE(e.prompter.errors().size(), 1);
    QVERIFY2(e.prompter.errors().first().contains(QLatin1String("Simulated failure")),
             qPrintable(e.prompter.errors().first()));
    // The failure ends the run with no summary box and no completion line.
    QVERIFY(e.prompter.informations().isEmpty());
    QVERIFY(!e.log().contains(QStringLiteral("İşlem Tamamlandı.")));
    // The operator can start again from where it stopped.
    QVERIFY(!e.win.RzToolButton1->isEnabled());
    // Aktarımı Başlat stays on and Bağlan off, so the list still counts as loaded.
    QVERIFY(e.win.RzToolButton2->isEnabled());
    QVERIFY(!e.win.running());
    QVERIFY(!e.win.ProgressBar1->isVisible());
    QCOMPARE(e.prompter.busyDepth, 0);
}

// QTEST_MAIN creates the application object before any test runs, so each Env's prompter finds
// qApp and installs its dialog watch.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
