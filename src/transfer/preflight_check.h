#pragma once
// The pre-flight check over a loaded invoice list: for every unsent invoice,
// from the first row to the last, the run's own lookups (customer, already
// transferred, accounting marker, mapping row and card of every line, read in
// chunks as the run reads them) and its planning of the invoice's rows, and
// the problems they show (preflight.h). Reads only; writes nothing and moves
// no cursor of the list, so the window's grids stay as they are.

#include "lookups.h"
#include "preflight.h"

#include <QHash>
#include <functional>
#include <optional>

namespace tarvel {
class Session;
}

namespace tarvel::transfer {

class InvoiceList;

class PreflightCheck {
public:
    PreflightCheck(Session &session, const InvoiceList &list);
    ~PreflightCheck();

    // Throws db::Error as the run would (a missing table, a lost connection).
    QList<Problem> run();

    std::function<void(int done, int total)> progress; // after each listed invoice
    int checked() const { return m_checked; }          // unsent invoices checked by the last run

private:
    QList<Problem> checkInvoice(const InvoiceHeader &inv);
    const QList<CustomerCard> &candidates(const InvoiceHeader &inv, const Customer &c);

    Session &m_session;
    const InvoiceList &m_list;
    Lookups m_lookups;
    int m_checked = 0;
    // Likely customers by the number searched (tax or identity number).
    QHash<QString, QList<CustomerCard>> m_candidates;
    std::optional<QList<CustomerCard>> m_customers; // read when a first customer is missing
};

} // namespace tarvel::transfer
