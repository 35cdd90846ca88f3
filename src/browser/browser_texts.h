#pragma once
// Fixed texts of the main window that do not need a window to be checked:
// caption, month list, clock and about box.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tarvel::browser {

// "ETASQL -  Tarvel 1.11" (two blanks after the dash).
QString mainCaption();

// The twelve texts of the month box, " 1-OCAK" to "12-ARALIK".
QStringList monthTexts();

// Columns of the invoice grid cxGrid1 and of the line grid cxGrid2, in order.
QStringList invoiceGridFields();
QStringList lineGridFields();

// The status bar clock: Turkish long date, a blank, the long time
// ("13 Aralık 2026 Pazar 14:05:09"). The time has no zone name.
QString clockText(const QDateTime &now);

// The about box: the caption followed directly by the credit lines, each
// line after a carriage return.
QString aboutText();

} // namespace tarvel::browser
