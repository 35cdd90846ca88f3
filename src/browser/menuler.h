#pragma once
// The main window Menuler1: the LOGO invoice list of a month and series with
// the lines of the current invoice, the transfer marks, the transfer run and
// the log page. The work itself is done by InvoiceList and TransferEngine;
// the window collects the boxes, shows the results and keeps the buttons in
// step with the list state.
//
// The command slots raise db::Error like every command; the window's own
// buttons and menu items run them guarded (error box), tests may call them
// directly.

#include "transfer/engine.h"
#include "transfer/invoice_list.h"

#include <QDateTime>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>

class QThread;

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;
class QUrl;
class QToolButton;

namespace tarvel {
class IniFile;
class Session;
} // namespace tarvel

namespace tarvel::ui {
class DbGrid;
class Prompter;
} // namespace tarvel::ui
namespace tarvel::transfer {
class RunReport;
}

namespace tarvel::browser {

class Menuler : public QMainWindow {
    Q_OBJECT
public:
    // settingsFile receives [LOGO] Seri, [ETA] SMMM and [ETA] AY after every list load.
    Menuler(Session &session, IniFile &settingsFile, ui::Prompter &prompter, QWidget *parent = nullptr);
    ~Menuler() override;

    transfer::InvoiceList &invoiceList() { return m_list; }
    transfer::TransferEngine &engine() { return m_engine; }
    // The report of the last run of this window, else the newest in the
    // settings file's report folder; empty when there is none.
    QString lastReport() const;
    // Opens a file in the system's viewer (tests replace it).
    std::function<bool(const QUrl &)> openUrl;
    bool running() const { return m_running; }

    // The toolbar boxes as the login dialog fills them after a connect.
    void setSavedValues(const QString &series, const QString &operatorName, const QString &month);

    // Toolbar, left to right.
    QToolButton *RzToolButton1; // "Bağlan": load command
    QToolButton *RzToolButton2; // "Aktarımı Başlat"
    QToolButton *RzToolButton3; // "Yenile:": load command
    QLineEdit *Edit1;           // number of invoices
    QToolButton *RzToolButton4; // "Seri:" caption
    QLineEdit *Edit2;           // series
    QComboBox *ComboBox1;       // month
    QCheckBox *cxCheckBox1;     // "Transfer:": list marked invoices
    QLineEdit *Edit3;           // operator name
    QToolButton *RzToolButton6; // "  Kapat  "

    QTabWidget *PageControl1;
    ui::DbGrid *cxGrid1; // qBilFat
    ui::DbGrid *cxGrid2; // qBilKal
    QPlainTextEdit *Memo1;
    QMenu *PopupMenu1;
    QAction *TransferYapld1;   // "İşaretle"
    QAction *TransferYaplamd1; // "Kaldır"

    QLabel *ClockLabel;
    // The time the status bar shows, read on every tick of its one-second
    // timer; the workstation clock by default.
    std::function<QDateTime()> clock;
    QProgressBar *ProgressBar1; // during a run: invoices visited of invoices listed
    QPushButton *StopButton;    // during a run: stop after the current invoice

    // Menu items. The form set connects those that open other windows.
    QAction *DosyaAc1;
    QAction *CariBul1;
    QAction *StokBul1;
    QAction *FaturaBul1;
    QAction *OnKontrol1; // "Ön Kontrol": the form set opens the check window
    QAction *SonRapor1;  // "Son Aktarım Raporu"
    QAction *StokGruplari1;
    QAction *MuhGruplari1;
    QAction *StokEtiketi1;
    QAction *Fatura1;
    QAction *Hakknda2;
    QAction *k1; // "Çıkış"

public slots:
    // "Bağlan" / "Yenile:": loads the list, then remembers series, operator and month.
    void RzToolButton1Click();
    // "Aktarımı Başlat": the transfer run from the current invoice to the end of the list.
    void RzToolButton2Click();
    void TransferYapld1Click();   // "İşaretle": SENDCNT = 1
    void TransferYaplamd1Click(); // "Kaldır": SENDCNT = 0
    void Hakknda2Click();
    // "Son Aktarım Raporu": the report of the last run in the system's viewer.
    void SonRapor1Click();
    // "Çıkış" / "  Kapat  ": ends the application; during a run, once the run has stopped.
    void k1Click();
    void stopTransfer();
    void appendLog(const QString &line);

signals:
    void quitRequested();
    void runningChanged(bool running);

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void buildToolbar();
    void buildPages();
    void buildMenus();
    void buildStatusBar();
    void updateStates();
    void setRunning(bool on);
    void tick();
    // The end of a run, back on the window's thread once the worker is done.
    void transferFinished();
    // The end of a run's report: the log's last line names it.
    void endReport();

    Session &m_session;
    IniFile &m_settingsFile;
    ui::Prompter &m_prompter;
    transfer::InvoiceList m_list;
    transfer::TransferEngine m_engine;
    QTimer *m_clock;
    bool m_running = false;
    bool m_quitAfterRun = false;
    // The run's worker and what it left: its result or its error's text.
    QThread *m_worker = nullptr;
    transfer::RunResult m_result;
    std::optional<QString> m_runError;
    std::shared_ptr<void> m_busy; // the busy cursor while a run works
    bool m_centred = false;
    QString m_lastReport;
    std::unique_ptr<transfer::RunReport> m_report; // of the run in progress
};

} // namespace tarvel::browser
