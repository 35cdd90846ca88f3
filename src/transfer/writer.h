#pragma once
// Sends a plan to the target inside the caller's transaction, and the transfer
// mark to LOGO. Row by row, every row, counter and customer update goes with
// its own statement text and parameters. Batched, an invoice's writes go as
// one batch: on SQL Server one request (split only under its parameter limit),
// on the embedded engine the line rows as multi-row inserts and the three
// counters as one update.

#include "connect/session.h"
#include "plan.h"

namespace tarvel::transfer {

class Writer {
public:
    Writer(db::Connection &target, db::Connection &source, const LogoNames &logo)
        : m_target(target), m_source(source), m_logo(logo)
    {
    }

    void write(const Plan &plan, bool batched);
    // SENDCNT = 1 for the invoice; an invoice that no longer exists raises.
    void mark(qint64 invoiceRef);

    // The statements of a batched plan, in order (tests compare them with the plan).
    static QList<db::Statement> batch(const Plan &plan);

private:
    db::Connection &m_target;
    db::Connection &m_source;
    const LogoNames &m_logo;
};

} // namespace tarvel::transfer
