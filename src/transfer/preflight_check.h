#pragma once
// The pre-flight check over a loaded invoice list: for every unsent invoice,
// from the first row to the last, the lookups a run would make (customer,
// already transferred, accounting marker, mapping row and card of every
// line) and the problems they show (preflight.h). Reads only; writes nothing
// and moves no cursor of the list, so the window's grids stay as they are.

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
    struct Customer {
        bool found = false;
        QString code;
        QString number; // the number searched
        QString tckNo;
        std::optional<QList<CustomerCard>> candidates; // worked out for the first invoice that needs them
    };
    Customer &customer(const QString &taxNr, qint64 clientRef);
    LineLookup line(const QString &code);
    bool accountingMatched(qint64 invoiceRef);
    bool headerStands(const QString &ficheNo, const QString &carKod, const QDateTime &date);
    const QList<CustomerCard> &candidates(const CheckInvoice &inv, Customer &c);

    Session &m_session;
    const InvoiceList &m_list;
    int m_checked = 0;
    QStringList m_markers;
    QHash<QString, LineLookup> m_lines;
    QHash<QString, Customer> m_byTaxNr;
    QHash<qint64, Customer> m_byClient;
    std::optional<QList<CustomerCard>> m_customers; // read when a first customer is missing
};

} // namespace tarvel::transfer
