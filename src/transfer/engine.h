#pragma once
// The transfer run: takes the invoice list from the current invoice to its end
// and writes every unsent invoice into the target company database as a
// header, a stock voucher, its lines (with stock movement lines for stock
// cards) and a customer-account posting. Each invoice goes in whole or not at
// all: its target rows are written in one transaction, and its LOGO mark is
// saved only together with that transaction.
//
// Read -> plan -> write: the lookups read what a chunk of invoices needs with
// the engine's own statements, planInvoice() turns one invoice into its rows,
// and the writer sends them. No dataset of a window is used during the run;
// the list's rows are taken as values before it starts. The work itself uses
// only the session's two connections and may run on another thread, as long
// as nothing else uses those connections meanwhile.

#include "connect/session.h"
#include "invoice_list.h"
#include "lookups.h"
#include "run_observer.h"
#include "writer.h"

#include <QDate>
#include <QObject>
#include <atomic>
#include <functional>

namespace tarvel::transfer {

// Program-wide values shared by the steps of a run.
struct TransferContext {
    qint32 InvoicesSeen = 0;    // unsent invoices processed by the run
    qint32 InvoicesWritten = 0; // invoices whose header the run wrote
    qint32 InvoiceLineNo = 0;   // lines of the invoice written last
    qint32 FatFisRefNo = 0;
    qint32 StkFisRefNo = 0;
    qint32 CarFisRefNo = 0;
    float LineVatAmount = 0; // VAT amount of the line written last
};

struct Options {
    // Batched writes for slow links: an invoice's rows, counters and customer
    // update go to the target as one batch (one request on SQL Server), and
    // its LOGO mark follows the target commit. Off (the default), every row
    // and counter is written with its own statement text, and the mark is
    // committed together with the target rows. Rows are the same.
    bool batchWrites = false;
    // Everything is done inside transactions that are rolled back; no mark is saved.
    bool dryRun = false;
};

// The settings key that chooses the writing mode: [Aktarim] Mod=toplu selects
// batched writes (letter case aside); any other value, or no key, the default.
inline const QString kModeSection = QStringLiteral("Aktarim");
inline const QString kModeKey = QStringLiteral("Mod");
bool batchWritesSetting(const QString &mode);

struct RunResult {
    int seen = 0;
    int written = 0;
    bool stopped = false;
    QString message; // summary box text
};

class TransferEngine : public QObject {
    Q_OBJECT
public:
    TransferEngine(Session &session, InvoiceList &list, QObject *parent = nullptr);
    ~TransferEngine() override;

    Options options;
    QString operatorName;         // Edit3: who prepared, checked and approved
    std::function<QDate()> today; // date of the run (FATFISDOVTAR); the workstation clock by default
    // After each listed invoice visited; called on the thread doing the work.
    std::function<void(int done, int total)> progress;
    std::function<void()> yield;                      // before each listed invoice, on the working thread
    std::function<void(const QString &)> showSummary; // the summary box, between the last two log lines
    // Told of every listed invoice from the starting row (the run report):
    // runStarted in begin(), invoiceFinished on the working thread after each
    // invoice is committed or left, runEnded in finish() or abandon().
    RunObserver *observer = nullptr;

    TransferContext &context() { return m_ctx; }
    const TransferContext &context() const { return m_ctx; }

    // True from the start of a run to its end (any thread may ask).
    bool running() const { return m_running; }

    // Asks a running transfer to stop before its next invoice (any thread).
    void requestStop() { m_stopRequested = true; }

    // The whole run ("Aktarımı Başlat") on the calling thread. Throws
    // db::Error: the invoice in progress is rolled back and keeps its mark;
    // earlier invoices stay written. A call while a run is in progress is refused.
    RunResult run();

    // The run in three parts, for a window that keeps its thread free:
    // begin() on the window's thread takes the list's rows (and refuses a
    // second run); work() does the invoices on any one thread; finish() on
    // the window's thread ends the list state and writes the end lines and
    // the summary. When work() raises, call abandon() instead of finish().
    void begin();
    RunResult work();
    RunResult finish(RunResult result);
    void abandon();

    static QString summaryLogLine(int seen, int written);
    static QString summaryMessage(int seen, int written);
    // The line that names the batched mode at the start of its runs.
    static QString batchModeLogLine();

private:
    void processInvoice(const InvoiceHeader &inv);
    // Tells the observer how the run left an invoice; tellRest the listed
    // invoices from `from` on as not reached.
    void tell(const InvoiceHeader &inv, InvoiceOutcome outcome, const QString &message = {},
              const QString &etaCustomer = {});
    void tellRest(int from, const QString &why);
    QDateTime runDate() const;

    Session &m_session;
    InvoiceList &m_list;
    Lookups m_lookups;
    Writer m_writer;
    TransferContext m_ctx;
    QList<InvoiceHeader> m_listed;
    int m_at = 0;      // listed invoice the run is at
    QString m_failure; // the error of the invoice that failed, for the observer
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_running{false};
};

} // namespace tarvel::transfer
