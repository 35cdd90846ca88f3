#pragma once
// The report objects of the windows, in one place: the registry of report
// data sets, the three report components, the four data sets and the shared
// label-design dialog state. The windows bind their queries; the commands
// below are what their buttons and menu items run (the widget side is in
// reports/ui/reportsui.h).

#include "reports/component.h"
#include "reports/datasource.h"

namespace tarvel::reports {

struct ReportSet {
    ReportSet();
    ReportSet(const ReportSet &) = delete;
    ReportSet &operator=(const ReportSet &) = delete;

    DataSetRegistry registry;

    // Menuler1
    ReportComponent menuReport{QStringLiteral("Menuler1"), QStringLiteral("Fiş Yaz"), &registry};
    DatasetSource frDBDataSet1; // bound to no query
    // StokList1
    ReportComponent stockReport{QStringLiteral("StokList1"), QString(), &registry};
    DatasetSource frStokDB1;
    LabelDesignChoice OpenDialog1;
    // FatList1
    ReportComponent invoiceReport{QStringLiteral("FatList1"), QStringLiteral("Fatura"), &registry};
    DatasetSource frFatura1;
    DatasetSource frFaturaHar1;

    void bindStock(db::Dataset *qStok1) { frStokDB1.setDataset(qStok1); }
    void bindInvoices(db::Dataset *qFatFis1, db::Dataset *qFatHar1)
    {
        frFatura1.setDataset(qFatFis1);
        frFaturaHar1.setDataset(qFatHar1);
    }
};

// The invoice design's fixed name, looked up in the current directory.
inline QString invoiceDesignName()
{
    return QStringLiteral("Fatura.frf");
}

// Print steps of the invoice list before the preview: loads "Fatura.frf"
// (a missing file keeps the design) and sets the title to the current
// header's FATFISCARKOD + "_" + FATFISEVRAKNO1.
void loadInvoicePrint(ReportSet &set);

// The title an invoice print gets from the current header row.
QString invoiceTitle(const ReportSet &set);

} // namespace tarvel::reports
