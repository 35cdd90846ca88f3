#pragma once
// Output of a prepared report: PDF (text stays text), printer, JPEG page
// images, HTML and an Excel workbook. All throw db::Error when a file cannot
// be written.

#include "reports/prepared.h"

#include <QStringList>

class QPrinter;

namespace tarvel::reports {

void exportPdf(const PreparedReport &report, const QString &fileName);

// Pages from..to (1-based, inclusive; 0 = to the end) on a printer that is
// already set up (the print dialog's choice).
void printReport(const PreparedReport &report, QPrinter &printer, int fromPage = 1, int toPage = 0);

// One JPEG a page: the name itself for a single page, otherwise name_1.jpg,
// name_2.jpg ... Returns the files written.
QStringList exportJpeg(const PreparedReport &report, const QString &fileName, double dotsPerInch = 150,
                       int quality = 90);

// One HTML file; pages as positioned boxes, all text escaped.
void exportHtml(const PreparedReport &report, const QString &fileName);

// One worksheet; texts placed on a grid taken from their positions, numbers
// and dates written as numbers and dates with their display format.
void exportXlsx(const PreparedReport &report, const QString &fileName);

// A plain table on one worksheet: a bold title row (kept in view while
// scrolling), then the rows as texts.
void exportXlsxTable(const QString &fileName, const QString &sheetName, const QStringList &titles,
                     const QList<QStringList> &rows);

// Excel number format for one of our patterns ("#,##0.00 TL" -> #,##0.00" TL").
QString excelNumberFormat(const QString &pattern);

} // namespace tarvel::reports
