#include "lookup/print_support.h"

#include "app/widgets/prompter.h"

#ifdef TARVEL_HAVE_REPORTS
#include "reports/reportset.h"
#endif
#ifdef TARVEL_HAVE_REPORTS_UI
#include "reports/ui/reportsui.h"
#endif

#include <QString>

namespace tarvel::ui {

const char *printingUnavailableText()
{
    return "Yazdırma henüz hazır değil.";
}

void bindStockReport([[maybe_unused]] reports::ReportSet *set, [[maybe_unused]] db::Dataset *qStok1)
{
#ifdef TARVEL_HAVE_REPORTS
    if (set)
        set->bindStock(qStok1);
#endif
}

void bindInvoiceReport([[maybe_unused]] reports::ReportSet *set, [[maybe_unused]] db::Dataset *qFatFis1,
                       [[maybe_unused]] db::Dataset *qFatHar1)
{
#ifdef TARVEL_HAVE_REPORTS
    if (set)
        set->bindInvoices(qFatFis1, qFatHar1);
#endif
}

void printLabels(QWidget *parent, [[maybe_unused]] reports::ReportSet *set)
{
#ifdef TARVEL_HAVE_REPORTS_UI
    if (set) {
        reports::printStockLabels(parent, *set);
        return;
    }
#endif
    Prompter::instance().information(parent, QString::fromUtf8(printingUnavailableText()));
}

void printInvoice(QWidget *parent, [[maybe_unused]] reports::ReportSet *set)
{
#ifdef TARVEL_HAVE_REPORTS_UI
    if (set) {
        reports::printInvoice(parent, *set);
        return;
    }
#endif
    Prompter::instance().information(parent, QString::fromUtf8(printingUnavailableText()));
}

} // namespace tarvel::ui
