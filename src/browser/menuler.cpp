/*
 * Builds the main window and runs the commands behind it: the load commands read the toolbar boxes
 * into a request for InvoiceList, then save series, operator and month to the settings file. The
 * transfer command prepares TransferEngine and a RunReport on the window's thread, runs the
 * engine's work on a QThread, and finishes the run in transferFinished back on the window's
 * thread. The worker reaches the window only through queued calls (log lines, progress) and its
 * finished signal. m_running, set through setRunning, drives updateStates, which enables or
 * disables every command. Closing or quitting during a run only asks the run to stop;
 * quitRequested follows once the run has ended.
 */
#include "menuler.h"
#include "widgets/toolbuttons.h"

#include "browser_texts.h"
#include "connect/session.h"
#include "settings/appsettings.h"
#include "transfer/run_report.h"
#include "widgets/dbgrid.h"
#include "widgets/guard.h"
#include "widgets/prompter.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <optional>

namespace tarvel::browser {

namespace {

// Each field name becomes a column with both of its parts set to that name, e.g. ["A", "B"] gives
// {A, A} and {B, B}, in the same order.
QList<db::DatasetModel::Column> columnsOf(const QStringList &fields)
{
    QList<db::DatasetModel::Column> cols;
    for (const QString &f : fields)
        cols.append(db::DatasetModel::Column{f, f});
    return cols;
}

} // namespace

// With a parent the window is still given Qt::Window, so it is a top-level window and not embedded
// in the parent. The build steps come before any connection, because the log hook, the scroll
// connection and updateStates all use widgets and actions these steps create.
Menuler::Menuler(Session &session, IniFile &settingsFile, ui::Prompter &prompter, QWidget *parent)
    : QMainWindow(parent, parent ? Qt::Window : Qt::WindowFlags()), m_session(session), m_settingsFile(settingsFile),
      m_prompter(prompter), m_list(session), m_engine(session, m_list)
{
    setObjectName(QStringLiteral("Menuler1"));
    setWindowTitle(mainCaption());
    // Modal over the login dialog only: the browsers it opens stay usable.
    setWindowModality(Qt::WindowModal);
    resize(1024, 680);

    buildToolbar();
    buildPages();
    buildMenus();
    buildStatusBar();

    // Log lines come from the run's worker too: they reach the page in order
    // through the window's event queue.
    m_session.log = [this](const QString &line) {
        // On the window's own thread the line is appended at once, so it is on the page before the
        // call returns; from any other thread it is queued behind earlier lines.
        if (QThread::currentThread() == thread())
            appendLog(line);
        else
            QMetaObject::invokeMethod(
                this, [this, line] { appendLog(line); }, Qt::QueuedConnection);
    };

    // Lines follow the invoice cursor while a list is loaded; an error here
    // comes from a move made in the grid and is shown like any command's.
    connect(&m_list.qBilFat, &db::Dataset::afterScroll, this, ui::guardedSlot(m_prompter, this, [this] {
        // Scrolls that happen while the window is hidden do not reload the lines.
        if (isVisible())
            m_list.qBilFatAfterScroll();
    }));
    connect(&m_list, &transfer::InvoiceList::listLoadedChanged, this, &Menuler::updateStates);

    // Called by the worker after each invoice.
    openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    // Widgets may only be touched on the window's thread, so the worker's call is queued. qMax
    // keeps the range from becoming 0..0, which QProgressBar shows as a busy indicator: with total
    // 0 the range is 0..1 and the value 0.
    m_engine.progress = [this](int done, int total) {
        QMetaObject::invokeMethod(
            this,
            [this, done, total] {
                ProgressBar1->setRange(0, qMax(total, 1));
                ProgressBar1->setValue(done);
            },
            Qt::QueuedConnection);
    };

    // Sets the enabled state of every command from the list's state before the window is first
    // shown.
    updateStates();
}

// The worker uses m_engine and this window, so it is asked to stop and waited for before the
// window goes away. The session's log hook captures this and is cleared so no later line reaches a
// destroyed window.
Menuler::~Menuler()
{
    if (m_worker) {
        m_engine.requestStop();
        m_worker->wait();
        delete m_worker;
    }
    m_session.log = nullptr;
}

void Menuler::buildToolbar()
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("RzToolbar1"));
    bar->setMovable(false);
    bar->setFloatable(false);
    // Hides the toolbar's toggle entry, so the toolbar cannot be hidden from a context menu.
    bar->toggleViewAction()->setVisible(false);
    addToolBar(Qt::TopToolBarArea, bar);

    RzToolButton1 = ui::addTextToolButton(bar, QStringLiteral("RzToolButton1"), QStringLiteral("Bağlan"));
    RzToolButton2 = ui::addTextToolButton(bar, QStringLiteral("RzToolButton2"), QStringLiteral("Aktarımı Başlat"));
    RzToolButton3 = ui::addTextToolButton(bar, QStringLiteral("RzToolButton3"), QStringLiteral("Yenile:"));

    // The number of invoices to list; it goes to the request as text, unparsed.
    Edit1 = new QLineEdit(QStringLiteral("100"), bar);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaximumWidth(60);
    bar->addWidget(Edit1);

    RzToolButton4 = ui::addTextToolButton(bar, QStringLiteral("RzToolButton4"), QStringLiteral("Seri:"));

    Edit2 = new QLineEdit(bar);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setMaximumWidth(80);
    bar->addWidget(Edit2);

    ComboBox1 = new QComboBox(bar);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // Typed text stays in the edit field but is never added to the list of months.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems(monthTexts());
    // No month is selected at start, so the placeholder shows until one is chosen or typed.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->lineEdit()->setPlaceholderText(QStringLiteral("Ay Seç"));
    ComboBox1->setMinimumContentsLength(12);
    bar->addWidget(ComboBox1);

    cxCheckBox1 = new QCheckBox(QStringLiteral("Transfer:"), bar);
    cxCheckBox1->setObjectName(QStringLiteral("cxCheckBox1"));
    cxCheckBox1->setLayoutDirection(Qt::RightToLeft); // caption before the box
    bar->addWidget(cxCheckBox1);

    Edit3 = new QLineEdit(bar);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setMaximumWidth(160);
    bar->addWidget(Edit3);

    RzToolButton6 = ui::addTextToolButton(bar, QStringLiteral("RzToolButton6"), QStringLiteral("  Kapat  "));

    connect(RzToolButton1, &QToolButton::clicked, this,
            ui::guardedSlot(m_prompter, this, [this] { RzToolButton1Click(); }));
    connect(RzToolButton2, &QToolButton::clicked, this,
            ui::guardedSlot(m_prompter, this, [this] { RzToolButton2Click(); }));
    // "Yenile:" runs the same load command as "Bağlan"; "Seri:" (RzToolButton4) is only a caption
    // and has no connection.
    connect(RzToolButton3, &QToolButton::clicked, this,
            ui::guardedSlot(m_prompter, this, [this] { RzToolButton1Click(); }));
    connect(RzToolButton6, &QToolButton::clicked, this, &Menuler::k1Click);
}

// The first page stacks the invoice grid over the line grid, bound to qBilFat and qBilKal; the
// second page is the read-only log.
void Menuler::buildPages()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    auto *split = new QSplitter(Qt::Vertical, PageControl1);
    split->setObjectName(QStringLiteral("TabSheet1"));
    cxGrid1 = new ui::DbGrid(&m_list.qBilFat, split);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setColumns(columnsOf(invoiceGridFields()));
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid2 = new ui::DbGrid(&m_list.qBilKal, split);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    cxGrid2->setColumns(columnsOf(lineGridFields()));
    cxGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid2->setVerticalLinesOnly(true);
    split->addWidget(cxGrid1);
    split->addWidget(cxGrid2);
    // Extra height is shared 3:2, e.g. 500 extra pixels give 300 to the invoices and 200 to the
    // lines.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    PageControl1->addTab(split, QStringLiteral("LOGO  FATURA"));

    Memo1 = new QPlainTextEdit(PageControl1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // The page starts with this heading line; appendLog adds each log line below it.
    Memo1->setPlainText(QStringLiteral("İşlem Logları"));
    PageControl1->addTab(Memo1, QStringLiteral("LOG"));

    setCentralWidget(PageControl1);

    PopupMenu1 = new QMenu(cxGrid1);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    TransferYapld1 = PopupMenu1->addAction(QStringLiteral("İşaretle"));
    TransferYapld1->setObjectName(QStringLiteral("TransferYapld1"));
    TransferYaplamd1 = PopupMenu1->addAction(QStringLiteral("Kaldır"));
    TransferYaplamd1->setObjectName(QStringLiteral("TransferYaplamd1"));
    cxGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(cxGrid1->viewport()->mapToGlobal(pos)); });
    connect(TransferYapld1, &QAction::triggered, this,
            ui::guardedSlot(m_prompter, this, [this] { TransferYapld1Click(); }));
    connect(TransferYaplamd1, &QAction::triggered, this,
            ui::guardedSlot(m_prompter, this, [this] { TransferYaplamd1Click(); }));
}

void Menuler::buildMenus()
{
    // Adds an item with a text and an object name, so each action can be found by its name.
    auto action = [this](QMenu *menu, const QString &name, const QString &text) {
        QAction *a = menu->addAction(text);
        a->setObjectName(name);
        return a;
    };
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    QMenu *islemler = bar->addMenu(QStringLiteral("İşlemler"));
    DosyaAc1 = action(islemler, QStringLiteral("DosyaAc1"), QStringLiteral("Dosya Aç"));
    CariBul1 = action(islemler, QStringLiteral("CariBul1"), QStringLiteral("Cari Bul"));
    StokBul1 = action(islemler, QStringLiteral("StokBul1"), QStringLiteral("Stok Bul"));
    FaturaBul1 = action(islemler, QStringLiteral("FaturaBul1"), QStringLiteral("Fatura Bul"));
    islemler->addSeparator();
    OnKontrol1 = action(islemler, QStringLiteral("OnKontrol1"), QStringLiteral("Ön Kontrol"));
    SonRapor1 = action(islemler, QStringLiteral("SonRapor1"), QStringLiteral("Son Aktarım Raporu"));

    QMenu *ayarlar = bar->addMenu(QStringLiteral("Ayarlar"));
    StokGruplari1 = action(ayarlar, QStringLiteral("StokGruplari1"), QStringLiteral("Stok Grupları"));
    MuhGruplari1 = action(ayarlar, QStringLiteral("MuhGruplari1"), QStringLiteral("Muh. Grupları"));
    QMenu *dizaynlar = ayarlar->addMenu(QStringLiteral("Dizaynlar"));
    StokEtiketi1 = action(dizaynlar, QStringLiteral("StokEtiketi1"), QStringLiteral("Stok Etiketi"));
    Fatura1 = action(dizaynlar, QStringLiteral("Fatura1"), QStringLiteral("Fatura"));

    QMenu *yardim = bar->addMenu(QStringLiteral("Yardım"));
    Hakknda2 = action(yardim, QStringLiteral("Hakknda2"), QStringLiteral("Hakkında"));

    // "Çıkış" is an item of the bar itself.
    k1 = bar->addAction(QStringLiteral("Çıkış"));
    k1->setObjectName(QStringLiteral("k1"));

    // Only "Hakkında", "Son Aktarım Raporu" and "Çıkış" are connected here.
    connect(Hakknda2, &QAction::triggered, this, ui::guardedSlot(m_prompter, this, [this] { Hakknda2Click(); }));
    connect(SonRapor1, &QAction::triggered, this, ui::guardedSlot(m_prompter, this, [this] { SonRapor1Click(); }));
    connect(k1, &QAction::triggered, this, &Menuler::k1Click);
}

// The progress bar and "Durdur" stay hidden until setRunning(true) shows them.
void Menuler::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("RzStatusBar1"));

    ProgressBar1 = new QProgressBar(bar);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // Shows done over total, e.g. "3 / 10".
    ProgressBar1->setFormat(QStringLiteral("%v / %m"));
    ProgressBar1->setMaximumWidth(260);
    ProgressBar1->setVisible(false);
    bar->addWidget(ProgressBar1);

    StopButton = new QPushButton(QStringLiteral("Durdur"), bar);
    StopButton->setObjectName(QStringLiteral("StopButton"));
    StopButton->setAutoDefault(false);
    StopButton->setVisible(false);
    bar->addWidget(StopButton);
    connect(StopButton, &QPushButton::clicked, this, &Menuler::stopTransfer);

    ClockLabel = new QLabel(bar);
    ClockLabel->setObjectName(QStringLiteral("RzClockStatus1"));
    // A permanent widget sits at the right end and is not covered by temporary status messages.
    bar->addPermanentWidget(ClockLabel);

    // The timer is only started in showEvent and stopped in closeEvent; the tick below fills the
    // label right away, so it is never empty.
    m_clock = new QTimer(this);
    m_clock->setObjectName(QStringLiteral("clockTimer"));
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &Menuler::tick);
    tick();
}

void Menuler::tick()
{
    // The clock hook, when set, replaces the workstation time.
    ClockLabel->setText(clockText(clock ? clock() : QDateTime::currentDateTime()));
}

void Menuler::setSavedValues(const QString &series, const QString &operatorName, const QString &month)
{
    Edit2->setText(series);
    Edit3->setText(operatorName);
    // setEditText takes any text, so a saved month need not match one of the twelve items.
    ComboBox1->setEditText(month);
}

// With a list loaded and no run: "Bağlan" off, "Aktarımı Başlat", "Yenile:" and "Ön Kontrol" on.
// Without a list: "Bağlan" on, start and check off. During a run every command below is off.
void Menuler::updateStates()
{
    const bool loaded = m_list.listLoaded();
    RzToolButton1->setEnabled(!loaded && !m_running);
    RzToolButton2->setEnabled(loaded && !m_running);
    RzToolButton3->setEnabled(!m_running);
    TransferYapld1->setEnabled(!m_running);
    TransferYaplamd1->setEnabled(!m_running);
    StokGruplari1->setEnabled(!m_running);
    MuhGruplari1->setEnabled(!m_running);
    // The run's worker uses the session's connections: so would the browsers.
    DosyaAc1->setEnabled(!m_running);
    CariBul1->setEnabled(!m_running);
    StokBul1->setEnabled(!m_running);
    FaturaBul1->setEnabled(!m_running);
    OnKontrol1->setEnabled(loaded && !m_running);
    // The run walks both lists: a cursor moved by hand would change what it writes.
    cxGrid1->setEnabled(!m_running);
    cxGrid2->setEnabled(!m_running);
}

// The bar restarts at 0 for each run; its range comes with the first progress call.
void Menuler::setRunning(bool on)
{
    m_running = on;
    ProgressBar1->setVisible(on);
    StopButton->setVisible(on);
    StopButton->setEnabled(on);
    if (on)
        ProgressBar1->setValue(0);
    updateStates();
    emit runningChanged(on);
}

void Menuler::RzToolButton1Click()
{
    // Hidden windows and a running transfer ignore the command.
    if (!isVisible() || m_running)
        return;
    transfer::InvoiceList::Request request;
    request.count = Edit1->text();
    request.series = Edit2->text();
    request.month = ComboBox1->currentText();
    request.transferred = cxCheckBox1->isChecked();
    {
        // The busy cursor lasts only while the list loads, not during the settings save.
        const ui::BusyCursor busy(m_prompter);
        m_list.load(request);
    }
    // Reached only when the load returns normally; a failing load leaves the saved values
    // untouched.
    saveAfterListLoad(m_settingsFile, Edit2->text(), Edit3->text(), ComboBox1->currentText());
}

void Menuler::RzToolButton2Click()
{
    if (m_running)
        return;
    m_engine.operatorName = Edit3->text();
    // Batch writing is decided from the mode entry of the settings file on each run.
    m_engine.options.batchWrites =
        transfer::batchWritesSetting(m_settingsFile.readText(transfer::kModeSection, transfer::kModeKey, QString()));
    // The report follows the run from its first invoice; its lines reach the
    // log through the session, from whichever thread.
    m_report = std::make_unique<transfer::RunReport>(
        transfer::RunReport::defaultFileName(m_settingsFile.fileName(), QDateTime::currentDateTime()),
        [this](const QString &line) { m_session.appendLog(line); });
    m_report->setSelection(ComboBox1->currentText(), Edit2->text());
    m_engine.observer = m_report.get();
    // If begin fails, the engine loses its pointer to the report before the report is destroyed,
    // so nothing is left pointing at a deleted object.
    try {
        m_engine.begin(); // takes the list's rows here, on the window's thread
    } catch (...) {
        m_engine.observer = nullptr;
        m_report.reset();
        throw;
    }

    // The invoices are written on a worker thread; until it is done the
    // window keeps answering (progress, "Durdur", repaint) and every command
    // that would use the two connections stays disabled.
    setRunning(true);
    // The cursor is kept through a shared pointer to void and is released in transferFinished, or
    // earlier when the summary is shown.
    m_busy = std::make_shared<ui::BusyCursor>(m_prompter);
    // Clears an error left by an earlier run.
    m_runError.reset();
    // An exception cannot cross the thread, so it is kept as text for transferFinished; m_result
    // is only written when the work returns normally.
    m_worker = QThread::create([this] {
        try {
            m_result = m_engine.work();
        } catch (...) {
            m_runError = ui::errorText(std::current_exception());
        }
    });
    // With this window as context the finished signal is queued to the window's thread; the guard
    // turns the rethrown error into an error box.
    connect(m_worker, &QThread::finished, this, ui::guardedSlot(m_prompter, this, [this] { transferFinished(); }));
    m_worker->start();
}

void Menuler::transferFinished()
{
    // Waiting makes sure the thread has fully ended before its object is deleted.
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    // Runs on both paths, including when the error below is thrown: report closed, commands
    // re-enabled, and a quit asked during the run carried out.
    const auto restore = qScopeGuard([this] {
        m_engine.showSummary = nullptr;
        m_busy.reset();
        endReport();
        setRunning(false);
        if (m_quitAfterRun) {
            m_quitAfterRun = false;
            emit quitRequested();
        }
    });
    // After a failed work step the engine abandons the run, and the cursor is restored before the
    // error box appears.
    if (m_runError) {
        m_engine.abandon();
        m_busy.reset();
        throw db::Error(*m_runError);
    }
    // The summary box is shown with the normal cursor, since the busy cursor is released first.
    m_engine.showSummary = [this](const QString &text) {
        m_busy.reset();
        m_prompter.information(this, text);
    };
    m_engine.finish(m_result);
}

void Menuler::endReport()
{
    m_engine.observer = nullptr;
    // Only a report that ended well is remembered and named in the log; it is destroyed either
    // way.
    if (m_report && m_report->ok()) {
        m_lastReport = m_report->fileName();
        appendLog(QStringLiteral("Aktarım raporu: ") + QDir::toNativeSeparators(m_lastReport));
    }
    m_report.reset();
}

QString Menuler::lastReport() const
{
    // A file remembered from this window's run is used only while it still exists.
    if (!m_lastReport.isEmpty() && QFileInfo::exists(m_lastReport))
        return m_lastReport;
    return transfer::RunReport::latestIn(m_settingsFile.fileName());
}

void Menuler::SonRapor1Click()
{
    const QString file = lastReport();
    if (file.isEmpty()) {
        m_prompter.information(this, QStringLiteral("Henüz aktarım raporu yok."));
        return;
    }
    // openUrl is the replaceable hook; a false result shows the file name in native form.
    if (!openUrl(QUrl::fromLocalFile(file)))
        m_prompter.error(this, QStringLiteral("Rapor açılamadı: ") + QDir::toNativeSeparators(file));
}

void Menuler::stopTransfer()
{
    if (!m_running)
        return;
    // The stop takes effect after the current invoice; the run's end still comes through
    // transferFinished. Disabling the button makes a second click do nothing.
    m_engine.requestStop();
    StopButton->setEnabled(false);
}

void Menuler::TransferYapld1Click()
{
    // Marks are changed only outside a run, since the run walks the same list.
    if (!m_running)
        m_list.setMark(1);
}

void Menuler::TransferYaplamd1Click()
{
    if (!m_running)
        m_list.setMark(0);
}

void Menuler::Hakknda2Click()
{
    // The window title serves as the box's caption.
    m_prompter.information(this, aboutText(), windowTitle());
}

void Menuler::k1Click()
{
    // During a run the quit is deferred: transferFinished emits quitRequested once the stopped run
    // has ended.
    if (m_running) {
        m_quitAfterRun = true;
        stopTransfer();
        return;
    }
    emit quitRequested();
}

void Menuler::appendLog(const QString &line)
{
    Memo1->appendPlainText(line);
}

void Menuler::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    m_clock->start();
    tick();
    // Centred once, on the first show with a screen; later shows keep any position the user chose.
    if (!m_centred && screen()) {
        m_centred = true;
        const QRect area = screen()->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void Menuler::closeEvent(QCloseEvent *e)
{
    // Closing during a run would leave the run working behind a hidden
    // window: stop it after the current invoice instead.
    if (m_running) {
        stopTransfer();
        e->ignore();
        return;
    }
    // The clock only ticks while the window is open.
    m_clock->stop();
    QMainWindow::closeEvent(e);
}

} // namespace tarvel::browser
