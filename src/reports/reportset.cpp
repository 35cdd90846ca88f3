/*
 * Registers the report data sets under their window names and builds the invoice print title from
 * the current row of the query bound to the invoice header source.
 */
#include "reports/reportset.h"

#include "db/dataset.h"
#include "db/types.h"

namespace tarvel::reports {

ReportSet::ReportSet()
{
    registry.add(QStringLiteral("Menuler1"), QStringLiteral("frDBDataSet1"), &frDBDataSet1);
    registry.add(QStringLiteral("StokList1"), QStringLiteral("frStokDB1"), &frStokDB1);
    registry.add(QStringLiteral("FatList1"), QStringLiteral("frFatura1"), &frFatura1);
    // The FatList1 window gets two sources, the invoice headers and their lines.
    registry.add(QStringLiteral("FatList1"), QStringLiteral("frFaturaHar1"), &frFaturaHar1);
}

QString invoiceTitle(const ReportSet &set)
{
    db::Dataset *q = set.frFatura1.dataset();
    // Throws when no query is bound, so the caller gets no title built from empty values.
    if (!q)
        throw db::Error(QStringLiteral("frFatura1 bir sorguya bağlı değil."));
    return db::variantText(q->value(QStringLiteral("FATFISCARKOD"))) + QLatin1Char('_') +
           db::variantText(q->value(QStringLiteral("FATFISEVRAKNO1")));
}

void loadInvoicePrint(ReportSet &set)
{
    set.invoiceReport.loadDesign(invoiceDesignName());
    set.invoiceReport.setTitle(invoiceTitle(set));
}

} // namespace tarvel::reports
