/*
 * Turns a transfer plan into database statements for the target and marks an invoice as sent in
 * the source. write either replays the plan's steps in order, one statement each, or sends the
 * list batch builds. That list holds the header rows singly and the two line tables as multi-row
 * inserts through appendRows, then one counter update and the customer-total updates.
 */
#include "writer.h"

#include "statements.h"

namespace tarvel::transfer {

namespace {

// Line rows of one table as multi-row inserts, as few as SQL Server's 2,100
// parameters allow; the rows keep their order.
void appendRows(QList<db::Statement> &out, sql::Table table, const QList<const PlannedRow *> &rows)
{
    // Each pass takes as many rows as fit 2,000 parameters, sized by the first row's value count:
    // with 25 values a row, 170 rows go as statements of 80, 80 and 10.
    qsizetype done = 0;
    while (done < rows.size()) {
        const qsizetype perRow = qMax<qsizetype>(1, rows.at(done)->values.size());
        const int n = int(qMin<qsizetype>(rows.size() - done, qMax<qsizetype>(1, 2000 / perRow)));
        db::Statement st;
        st.sql = sql::insertRowsText(table, n);
        st.params.reserve(n * perRow);
        for (int r = 0; r < n; ++r) {
            // Each parameter name gets the row's 1-based position within this statement, so a
            // parameter p becomes p_1 for the first row and p_2 for the second, and the numbering
            // restarts with each statement.
            const QString suffix = QLatin1Char('_') + QString::number(r + 1);
            for (const db::Param &p : rows.at(done + r)->values)
                st.params.append(db::Param{p.name + suffix, p.type, p.value});
        }
        out.append(std::move(st));
        done += n;
    }
}

db::Statement rowStatement(const PlannedRow &row)
{
    return db::Statement{sql::insertText(row.table), row.values};
}

} // namespace

QList<db::Statement> Writer::batch(const Plan &plan)
{
    using sql::Table;
    QList<db::Statement> out;
    const auto single = [&](Table t) {
        for (const PlannedRow *r : plan.rows(t))
            out.append(rowStatement(*r));
    };
    single(Table::FatFis);
    single(Table::StkFis);
    appendRows(out, Table::FatHar, plan.rows(Table::FatHar));
    appendRows(out, Table::StkHar, plan.rows(Table::StkHar));
    single(Table::CarFis);
    single(Table::CarHar);
    // The three counters in one statement, to the values the three updates leave.
    out.append(db::Statement{sql::voucherCounters(),
                             {db::Param{QStringLiteral("pStkRefNo"), db::ParamType::Integer, plan.refNos.stkFis},
                              db::Param{QStringLiteral("pCarRefNo"), db::ParamType::Integer, plan.refNos.carFis}}});
    // Of the plan's update steps, only those whose text equals the customer-totals statement are
    // kept, in plan order; every other update step is left out of the batch.
    for (const Plan::Step &s : plan.steps)
        if (!s.isRow && s.update.sql == sql::customerTotals())
            out.append(db::Statement{s.update.sql, s.update.params});
    return out;
}

void Writer::write(const Plan &plan, bool batched)
{
    if (batched) {
        m_target.executeBatch(batch(plan));
        return;
    }
    for (const Plan::Step &s : plan.steps) {
        if (s.isRow)
            m_target.execute(sql::insertText(s.row.table), s.row.values);
        else
            m_target.execute(s.update.sql, s.update.params);
    }
}

void Writer::mark(qint64 invoiceRef)
{
    const db::Params params{db::Param{QStringLiteral("pSet0"), db::ParamType::Integer, 1},
                            db::Param{QStringLiteral("pKey"), db::ParamType::Integer, invoiceRef}};
    // Zero affected rows means no invoice row matched the key, and this is raised as a database
    // error with a fixed text.
    if (m_source.execute(sql::markSent(m_logo), params) == 0)
        throw db::Error(QStringLiteral("qBilFat: Row cannot be located for updating. Some values may have been "
                                       "changed since it was last read."));
}

} // namespace tarvel::transfer
