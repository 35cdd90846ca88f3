/*
 * Thin wrappers between the browser windows and reports::ReportSet: with a set each function
 * forwards to the report objects, and with a null set binding does nothing while printing shows
 * printingUnavailableText through the Prompter.
 */
#include "lookup/print_support.h"

#include "widgets/prompter.h"

#include "reports/reportset.h"
#include "reports/ui/reportsui.h"

#include <QString>

namespace tarvel::ui {

const char *printingUnavailableText()
{
    return "Yazdırma henüz hazır değil.";
}

void bindStockReport(reports::ReportSet *set, db::Dataset *qStok1)
{
    if (set)
        set->bindStock(qStok1);
}

void bindInvoiceReport(reports::ReportSet *set, db::Dataset *qFatFis1, db::Dataset *qFatHar1)
{
    if (set)
        set->bindInvoices(qFatFis1, qFatHar1);
}

void printLabels(QWidget *parent, reports::ReportSet *set, Prompter &prompter)
{
    if (set) {
        // Returning here keeps the unavailable message for the null-set case only.
        reports::printStockLabels(parent, *set, prompter);
        return;
    }
    prompter.information(parent, QString::fromUtf8(printingUnavailableText()));
}

void printInvoice(QWidget *parent, reports::ReportSet *set, Prompter &prompter)
{
    if (set) {
        reports::printInvoice(parent, *set, prompter);
        return;
    }
    prompter.information(parent, QString::fromUtf8(printingUnavailableText()));
}

} // namespace tarvel::ui
