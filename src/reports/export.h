#pragma once
// Output of a prepared report: PDF (text stays text), JPEG page images, HTML
// and an Excel workbook (printing is in reports/ui/print.h). All throw Error
// when a file cannot be written.

#include "reports/prepared.h"

#include <QStringList>

namespace tarvel::reports {

void exportPdf(const PreparedReport &report, const QString &fileName);

// One JPEG a page: the name itself for a single page, otherwise name_1.jpg,
// name_2.jpg ... Returns the files written.
QStringList exportJpeg(const PreparedReport &report, const QString &fileName, double dotsPerInch = 150,
                       int quality = 90);

// One HTML file; pages as positioned boxes, all text escaped.
void exportHtml(const PreparedReport &report, const QString &fileName);

// One worksheet; texts placed on a grid taken from their positions, numbers
// and dates written as numbers and dates with their display format.
void exportXlsx(const PreparedReport &report, const QString &fileName);

// A plain table on one worksheet: a bold title row, then the rows as texts.
void exportXlsxTable(const QString &fileName, const QString &sheetName, const QStringList &titles,
                     const QList<QStringList> &rows);

// Excel number format for one of our patterns ("#,##0.00 TL" -> #,##0.00" TL").
QString excelNumberFormat(const QString &pattern);

} // namespace tarvel::reports
