#pragma once
// Planning one invoice: from the invoice, its lines and the lookups' answers to
// the rows of the six target tables, the counter updates and the customer
// update, without a database. The writer sends a plan as it stands.

#include "db/types.h"
#include "invoice_data.h"
#include "statements.h"

#include <QStringList>

namespace tarvel::transfer {

// One row to insert: the values of its table's parameter columns, in column
// order, each named as its parameter and typed as it is bound.
struct PlannedRow {
    sql::Table table;
    db::Params values;
    // The value the row gives the column: its parameter's, or the literal of
    // the column table as SQL text. Invalid for an unknown column.
    QVariant value(const QString &column) const;
    const db::Param *param(const QString &name) const;
};

// A statement without rows (counter and customer updates).
struct PlannedUpdate {
    QString sql;
    db::Params params;
};

// What the writer does for one invoice, in the order it is done.
struct Plan {
    // Rows and updates interleaved in writing order: header, invoice counter,
    // stock voucher, stock counter, the lines (each FATHAR row followed by its
    // STKHAR row), account voucher and movement, account counter, customer.
    struct Step {
        bool isRow = true;
        PlannedRow row;
        PlannedUpdate update;
    };
    QList<Step> steps;
    QStringList notes;     // log lines the invoice gives (mapping types), in line order
    RefNos refNos;         // numbers the invoice takes
    double newBorcTop = 0; // customer totals after the invoice
    double newBakiye = 0;
    float lastLineVat = 0; // VAT amount of the invoice's last line (LineVatAmount)
    int lineCount = 0;
    QList<const PlannedRow *> rows(sql::Table t) const;
};

// The answers for one line: its mapping row and the card it names.
struct LineAnswer {
    StockGroup group;
    Card card; // stock card for type "S" or empty, service card for "H", empty otherwise
};

struct Answers {
    Customer customer; // found
    RefNos refNos;
    QString accountingCode;
    QList<LineAnswer> lines; // one per line, in order
    QString operatorName;
    QDateTime runDate; // FATFISDOVTAR
};

// The card a line's mapping names: 'S' or empty a stock card, 'H' a service
// card, anything else none (the line is then written without card texts).
enum class CardKind { Stock, Service, None };
CardKind cardKind(const StockGroup &group);

Plan planInvoice(const InvoiceHeader &inv, const QList<InvoiceLine> &lines, const Answers &answers);

} // namespace tarvel::transfer
