/*
 * Runs the pre-flight check over the whole loaded list. run resets its state, starts the lookups
 * for every listed row and walks the rows, preparing each Lookups::kChunk block in turn. Only
 * invoices with sendCnt 0 go through checkInvoice. checkInvoice gathers the answers the transfer
 * run would use and turns them into problems with problemsOf. Unless the invoice is already
 * transferred, it plans the invoice, but only when amountsMayNotFit lets it through. Candidate
 * searches are cached per number pair, and the target's customer list is read at most once per
 * run.
 */
#include "preflight_check.h"

#include "connect/session.h"
#include "invoice_list.h"
#include "plan.h"

namespace tarvel::transfer {

namespace {

QString customersForCandidates()
{
    // The left join keeps customers that have no identity row; their fourth column is then null.
    return QStringLiteral(
        "SELECT CARKART.CARKOD,CARKART.CARUNVAN,CARKART.CARVERHESNO,KIMLIKLER.KIMMERNISNO "
        "FROM CARKART LEFT JOIN KIMLIKLER ON CARKART.CARKOD=KIMLIKLER.KIMKOD ORDER BY CARKART.CARKOD");
}

} // namespace

PreflightCheck::PreflightCheck(Session &session, const InvoiceList &list)
    : m_session(session), m_list(list), m_lookups(session.target, session.source, session.logo)
{
}

PreflightCheck::~PreflightCheck() = default;

QList<Problem> PreflightCheck::run()
{
    // Counters and caches are cleared, so a second run on the same object reads the customer list
    // afresh.
    m_checked = 0;
    m_candidates.clear();
    m_customers.reset();

    // The whole list, whatever row the cursor is on.
    const QList<InvoiceHeader> listed = m_list.rowsFrom(0);
    m_lookups.startRun(listed);

    QList<Problem> problems;
    const int total = int(listed.size());
    for (int i = 0; i < total; ++i) {
        // prepareFrom is called at rows 0, kChunk, 2·kChunk and so on, before the first invoice of
        // each block. Sent invoices still count toward the blocks.
        if (i % Lookups::kChunk == 0)
            m_lookups.prepareFrom(listed, i);
        if (listed.at(i).sendCnt == 0) {
            ++m_checked;
            problems << checkInvoice(listed.at(i));
        }
        // Progress counts every listed row, skipped sent ones included, so done reaches total.
        if (progress)
            progress(i + 1, total);
    }
    return problems;
}

QList<Problem> PreflightCheck::checkInvoice(const InvoiceHeader &inv)
{
    const Customer cust = m_lookups.customer(inv);
    InvoiceLookup found;
    found.customerFound = cust.found;
    // A 10-character taxNr is the number shown; otherwise the card's identity number is shown.
    found.customerNumber = inv.taxNr.size() == 10 ? inv.taxNr : cust.tckNo;
    if (!cust.found)
        found.candidates = candidates(inv, cust);
    else
        found.alreadyTransferred = m_lookups.alreadyTransferred(inv, cust.kod);
    const QString accountingCode = m_lookups.accountingCode(inv.ref);
    found.accountingMatched = !accountingCode.isEmpty();

    // The answers the run would plan the invoice with.
    Answers a;
    a.customer = cust;
    a.refNos = m_lookups.nextRefNos();
    a.accountingCode = accountingCode;
    const QList<InvoiceLine> lines = m_lookups.lines(inv.ref);
    a.lines = m_lookups.lineAnswers(lines);
    for (const LineAnswer &la : std::as_const(a.lines))
        found.lines << LineLookup{la.group.found, la.group.tip, la.group.eKod, la.card.found};
    QList<Problem> problems = problemsOf(inv, lines, found);
    // An invoice already in the target is neither planned nor checked for amounts.
    if (found.alreadyTransferred)
        return problems;
    QList<double> factors;
    for (const LineAnswer &la : std::as_const(a.lines))
        factors << la.group.carp;
    if (amountsMayNotFit(inv, lines, factors))
        problems << amountProblems(inv, planInvoice(inv, lines, a));
    return problems;
}

const QList<CustomerCard> &PreflightCheck::candidates(const InvoiceHeader &inv, const Customer &c)
{
    // The key joins both numbers with a newline, so invoices with the same tax and identity
    // numbers share one search.
    const QString number = inv.taxNr + QLatin1Char('\n') + c.tckNo;
    const auto it = m_candidates.constFind(number);
    if (it != m_candidates.constEnd())
        return *it;
    // Read on the first missing customer of a run, then reused for every later search.
    if (!m_customers) {
        QList<CustomerCard> all;
        const db::Snapshot s = m_session.target.selectAll(customersForCandidates());
        for (const QVariantList &r : s.rows)
            all.append({db::variantText(r.value(0)), db::variantText(r.value(1)), db::variantText(r.value(2)),
                        db::variantText(r.value(3))});
        m_customers = std::move(all);
    }
    return *m_candidates.insert(number, customerCandidates(inv.definition, {inv.taxNr, c.tckNo}, *m_customers));
}

} // namespace tarvel::transfer
