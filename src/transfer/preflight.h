#pragma once
// The pre-flight check ("Ön Kontrol"): what a transfer run of the listed
// invoices would meet, found before anything is written. The kinds of
// problem, one problem row, the likely ETA customers of an invoice whose
// customer is not found, the decision for one invoice from its lookups, the
// count per kind and the CSV form of a problem list. No database here.

#include "invoice_data.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace tarvel::transfer {

struct Plan;

enum class ProblemKind {
    CustomerNotFound,   // no ETA customer with the invoice's tax or identity number
    NoMappingRow,       // a line's LOGO code has no VRN_STKGRUP row
    NoCard,             // the mapping row's ETA code names no stock card or service
    BadMappingType,     // the mapping row's type is not S, H or empty
    NoAccountingMarker, // no VRN_MUHGRUP marker occurs in the invoice's GENEXP1
    AlreadyTransferred, // the target already holds the invoice's header
    AmountOutOfRange,   // an amount the target column cannot hold
};
inline constexpr int ProblemKindCount = 7;

// The Turkish name of a kind, as the grid, the filter and the command show it.
QString problemKindName(ProblemKind kind);
// The kinds a fix of the stock mapping removes.
bool isMappingProblem(ProblemKind kind);

// An ETA customer as the candidate search sees it.
struct CustomerCard {
    QString code;
    QString title;
    QString taxNo;      // CARVERHESNO
    QString identityNo; // KIMLIKLER.KIMMERNISNO
};

struct Problem {
    QString ficheNo;
    QDate date;
    QString customer; // the LOGO title of the invoice's customer
    ProblemKind kind = ProblemKind::CustomerNotFound;
    QString code;                   // the code or value concerned (LOGO code, tax number, marker text, amount)
    int line = 0;                   // 1-based line of the invoice for line problems, else 0
    QString logoCode;               // line problems: the line's LOGO code
    QString action;                 // what the run would do
    QList<CustomerCard> candidates; // customer not found: likely ETA customers, best first
};

using KindCounts = std::array<int, ProblemKindCount>;
KindCounts countByKind(const QList<Problem> &problems);

// --- likely customers ------------------------------------------------------

// Digits and letters only, leading zeros dropped: "0 123 456 7890" and
// "1234567890" are the same number.
QString looseNumberKey(const QString &number);
// Turkish case folding (I -> ı, İ -> i), punctuation dropped, blanks collapsed.
QString titleKey(const QString &title);
// 1 for equal keys down to 0: one minus the edit distance over the longer key.
double titleSimilarity(const QString &a, const QString &b);

// Up to `max` ETA customers for an invoice whose customer was not found:
// first those whose tax or identity number equals one of `numbers` once
// blanks and leading zeros are ignored (in the order of `customers`), then
// the titles closest to `title` (similarity at least 0.5, best first, ties
// by code).
QList<CustomerCard> customerCandidates(const QString &title, const QStringList &numbers,
                                       const QList<CustomerCard> &customers, int max = 3);

// --- one invoice -----------------------------------------------------------

// What the lookups answered for one line.
struct LineLookup {
    bool mappingFound = false;
    QString tip; // as stored
    QString eKod;
    bool cardFound = false; // the card the run would read (STKKART for S or empty, HIZMET for H)
};

// What the lookups answered for one invoice.
struct InvoiceLookup {
    bool customerFound = false;
    QString customerNumber; // the number searched: TAXNR or the LOGO card's TCKNO
    QList<CustomerCard> candidates;
    bool alreadyTransferred = false;
    bool accountingMatched = false;
    QList<LineLookup> lines; // one per invoice line, same order
};

// The problems of one invoice's lookups, in the order: customer, already
// transferred, accounting, then line by line. An invoice already in the
// target would not be written: only that is told.
QList<Problem> problemsOf(const InvoiceHeader &invoice, const QList<InvoiceLine> &lines, const InvoiceLookup &answers);

// The amounts of a planned invoice its target columns cannot hold
// (decimal(28,9): nineteen digits before the point): one problem for the
// header rows and one per line at most, naming the first such column.
QList<Problem> amountProblems(const InvoiceHeader &invoice, const Plan &plan);

// Whether planning the invoice could give such an amount: every amount a
// plan holds is one of the invoice's totals, a line's total, a value of the
// line arithmetic or the sum of the lines' VAT. False means amountProblems()
// would find nothing, so the check plans only the invoices this lets through.
bool amountsMayNotFit(const InvoiceHeader &invoice, const QList<InvoiceLine> &lines, const QList<double> &factors);

// --- output ----------------------------------------------------------------

QStringList problemColumnTitles();
QStringList problemFields(const Problem &p);
// "code title" of the candidates, joined by " | ".
QString candidatesText(const QList<CustomerCard> &candidates);
// One line of `tarvel-transfer --check`: the fields separated by tabs.
QString problemLine(const Problem &p);
// The count lines that end the command's output.
QStringList countLines(const KindCounts &counts);
// CSV (UTF-8 with BOM, ';'); throws db::Error when the file cannot be written.
void writeProblemsCsv(const QList<Problem> &problems, const QString &fileName);

} // namespace tarvel::transfer
