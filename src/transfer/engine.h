#pragma once
// The transfer run: walks the invoice list from the current invoice to its end
// and writes every unsent invoice into the target company database as a
// header, a stock voucher, its lines (with stock movement lines for stock
// cards) and a customer-account posting. Each invoice goes in whole or not at
// all: its target rows are written in one transaction, and its LOGO mark is
// saved only together with that transaction.

#include "connect/session.h"
#include "db/dataset.h"
#include "invoice_list.h"
#include "run_observer.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <functional>

namespace tarvel::transfer {

struct LineInput;
struct LineValues;

// Program-wide values shared by the steps of a run.
struct TransferContext {
    qint32 InvoicesSeen = 0;    // unsent invoices processed by the run
    qint32 InvoicesWritten = 0; // invoices whose header the run wrote
    qint32 InvoiceLineNo = 0;   // 1-based line number within the current invoice
    qint32 FatFisRefNo = 0;
    qint32 StkFisRefNo = 0;
    qint32 CarFisRefNo = 0;
    float LineVatAmount = 0; // VAT amount of the line written last
};

struct Options {
    // Within one run: each stock mapping and card is read once, the
    // accounting groups once, each invoice's accounting code decided by one
    // statement and its three reference numbers read by one. Off, every
    // lookup is repeated per line as the statements stand. Rows are the same.
    bool cacheLookups = true;
    // The invoice's three counters written by one statement and its FATHAR
    // and STKHAR rows by one multi-row statement each. Off (the default),
    // every row and counter is written with its own statement text as it
    // stands. Rows are the same.
    bool batchWrites = false;
    // Everything is done inside transactions that are rolled back; no mark is saved.
    bool dryRun = false;
};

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
    std::function<void(int done, int total)> progress; // after each invoice visited
    std::function<void()> yield;                       // once per invoice: let the window repaint
    std::function<void(const QString &)> showSummary;  // the summary box, between the last two log lines
    RunObserver *observer = nullptr;                   // told of every invoice from the starting row (the run report)

    TransferContext &context() { return m_ctx; }
    const TransferContext &context() const { return m_ctx; }

    // True from the start of run() to its end; the window blocks its other
    // commands meanwhile (the per-invoice yield lets input through).
    bool running() const { return m_running; }

    // Asks a running transfer to stop before its next invoice.
    void requestStop() { m_stopRequested = true; }

    // The run ("Aktarımı Başlat"). Throws db::Error: the invoice in progress is
    // rolled back and keeps its mark; earlier invoices stay written. A call
    // while a run is in progress (from within the yield) is refused.
    RunResult run();

    static QString summaryLogLine(int seen, int written);
    static QString summaryMessage(int seen, int written);

private:
    struct Invoice;
    struct Customer;
    struct StockGroup {
        QString tip; // as stored
        QString eKod;
        double carp = 0;
    };
    struct Card {
        QString kod, cins, birim;
    };

    void processInvoice();
    // Tells the observer about the current row of the list.
    void tell(InvoiceOutcome outcome, const QString &message = {}, const QString &etaCustomer = {});
    void tellRest(const QString &why); // the current row and every row after it: not reached
    void FatFisInsert(const Invoice &inv, Customer &cust, bool &write);
    void StokFisInsert(const Invoice &inv, const Customer &cust);
    void FatHarInsert(const Invoice &inv, const Customer &cust, double &vatSum);
    void CarInsert(const Invoice &inv, const Customer &cust, double vatSum);
    void insertLineRows(QList<db::Params> &rows, QString (*text)(int), QList<QStringList> &names);
    // The parameters an invoice line's FATHAR and STKHAR rows share; each
    // step then sets those it writes its own way.
    void setLineRowCommon(db::Dataset &q, const Invoice &inv, qint32 refNo, const QString &carKod, const Card &c,
                          const QString &barcode, const LineInput &in, const LineValues &v);
    // Writes the row now, or keeps it for the invoice's multi-row insert.
    void writeLineRow(db::Dataset &q, QList<db::Params> &pending);

    qint32 nextRefNo(const QString &sql);
    void resolveCustomer(const Invoice &inv, Customer &cust);
    bool headerStands(const Invoice &inv, const Customer &cust);
    StockGroup stockGroup(const QString &code, bool stockForm);
    Card card(const QString &code, bool service, bool stockForm);
    QString accountingCode(const Invoice &inv);
    QDateTime runDate() const;

    Session &m_session;
    InvoiceList &m_list;
    TransferContext m_ctx;
    bool m_stopRequested = false;
    bool m_running = false;

    // Query objects of the steps.
    db::Dataset ADOQuery1{QStringLiteral("ADOQuery1")}; // target: maxima and counters
    db::Dataset ADOQuery3{QStringLiteral("ADOQuery3")}; // target: header
    db::Dataset ADOQuery4{QStringLiteral("ADOQuery4")}; // target: account posting
    db::Dataset ADOQuery5{QStringLiteral("ADOQuery5")}; // target: stock voucher
    db::Dataset ADOQuery6{QStringLiteral("ADOQuery6")}; // target: invoice and stock movement lines
    db::Dataset ADOQuery7{QStringLiteral("ADOQuery7")}; // source: identity number, accounting groups
    db::Dataset qStkGrup{QStringLiteral("qStkGrup")};   // source: stock-card mapping
    db::Dataset qStkKart{QStringLiteral("qStkKart")};   // target: stock and service cards

    // Per run (cacheLookups).
    QHash<QString, StockGroup> m_groups;
    QHash<QString, Card> m_stockCards;
    QHash<QString, Card> m_serviceCards;
    QList<QPair<QString, QString>> m_accountingGroups; // LOGO_KOD, MUH_KOD
    // Per invoice.
    QList<db::Params> m_pendingFatHar; // line rows gathered by the line step (cacheLookups)
    QList<db::Params> m_pendingStkHar;
    QList<QStringList> m_fatHarRowNames; // parameter names of the multi-row inserts, per row
    QList<QStringList> m_stkHarRowNames;
    qint32 m_stkRefNo = 0;
    qint32 m_carRefNo = 0;
    bool m_haveAccountingCode = false;
    QString m_accountingCode;
};

} // namespace tarvel::transfer
