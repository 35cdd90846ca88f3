#pragma once
// Numbers and dates shown the Turkish way (1.234,56; 05.03.2024), as the
// grids and the reports show them.

#include <QDateTime>
#include <QString>

namespace tarvel {

// "2.67500000000000" style digits of a non-negative number, rounded half up
// at `decimals`.
QString fixedDecimal(double a, int decimals);
// A number without a pattern: whole numbers without decimals, others with up
// to 15 significant digits and a decimal comma.
QString defaultNumber(double d);
// Number with a pattern of # 0 , . and literal text around it; grouping with
// '.', decimals with ','. Rounds half away from zero at the shown decimals.
QString formatNumber(double value, const QString &pattern);
// dd.MM.yyyy, followed by HH:mm:ss unless the time is midnight.
QString formatDateTime(const QDateTime &dt);

} // namespace tarvel
