#pragma once
// Label and invoice printing of the browser windows, through the program's
// report objects (reports::ReportSet): the windows bind their queries to the
// report data sets and hand the print commands over to here.

class QWidget;

namespace tarvel::db {
class Dataset;
}
namespace tarvel::reports {
struct ReportSet;
}

namespace tarvel::ui {

class Prompter;

// The text shown by a print button while no report engine is available
// (or the window was given no report objects).
const char *printingUnavailableText();

void bindStockReport(reports::ReportSet *set, db::Dataset *qStok1);
void bindInvoiceReport(reports::ReportSet *set, db::Dataset *qFatFis1, db::Dataset *qFatHar1);

// "  Yazdır  " of the stock list: the label-design dialog, the chosen (or
// last chosen) design loaded into StokList1's report, then its preview.
void printLabels(QWidget *parent, reports::ReportSet *set, Prompter &prompter);
// "  Yazdır  " of the invoice list: "Fatura.frf" loaded into FatList1's
// report, the title set from the current header, then the preview.
void printInvoice(QWidget *parent, reports::ReportSet *set, Prompter &prompter);

} // namespace tarvel::ui
