#pragma once
// What a transfer run tells whoever follows it, invoice by invoice: the run
// report listens here, so the run does not know any file format.

#include <QDateTime>
#include <QString>

namespace tarvel::transfer {

enum class InvoiceOutcome {
    Written,            // header, lines and postings committed, mark set
    CustomerNotFound,   // skipped; stays unsent
    AlreadyTransferred, // already in the target (or marked in LOGO): nothing written
    Failed,             // the run ended on this invoice with an error; nothing of it stays
    NotReached,         // the run stopped or failed before this invoice
};

// Operator text of an outcome.
QString outcomeText(InvoiceOutcome outcome);

// One listed invoice as the run left it.
struct InvoiceRecord {
    QString ficheNo;
    QDateTime date;
    QString logoCustomerCode;
    QString customerTitle;   // the LOGO title
    QString etaCustomerCode; // the customer found in the target, if any
    InvoiceOutcome outcome = InvoiceOutcome::NotReached;
    QString message;        // Failed: the error; NotReached: why
    qint32 fatFisRefNo = 0; // reference numbers written (Written only)
    qint32 stkFisRefNo = 0;
    qint32 carFisRefNo = 0;
    double grossTotal = 0;
    double netTotal = 0;
    double totalVat = 0;
    double totalDiscounted = 0;
};

struct RunStart {
    QDateTime start;
    QString operatorName;
    QString sourceDatabase;
    QString targetDatabase;
    bool batched = false;
    bool dryRun = false;
    int listed = 0; // invoices from the starting row to the end of the list
};

struct RunEnd {
    QDateTime end;
    int seen = 0;
    int written = 0;
    bool stopped = false;
    QString error; // the message that ended the run, empty when it ended normally
};

class RunObserver {
public:
    virtual ~RunObserver() = default;
    virtual void runStarted(const RunStart &) {}
    // After the invoice is committed (or left), in list order; once per
    // invoice from the starting row, the invoices not reached included.
    virtual void invoiceFinished(const InvoiceRecord &) {}
    virtual void runEnded(const RunEnd &) {}
};

} // namespace tarvel::transfer
