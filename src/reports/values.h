#pragma once
// Values of report expressions: numbers, dates, truth and how a value is
// shown. Texts and numbers follow the Turkish rules of base/text.h and
// base/format.h.

#include "base/format.h"
#include "base/text.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace tarvel::reports {

bool isNullValue(const QVariant &v); // invalid or NULL
bool isIntType(const QVariant &v);
bool isFloatType(const QVariant &v);
bool isNumeric(const QVariant &v); // an integer or floating type
bool isDateLike(const QVariant &v);
// A date, date-time or a text as the embedded engine stores dates; invalid otherwise.
QDateTime toDateTime(const QVariant &v);
// Reads "yyyy-MM-dd[ HH:mm:ss[.zzz]]" texts (dates as the embedded engine stores them).
QDateTime parseDateTimeText(const QString &text);
// A value as a number when it is one (or a text that reads as one); *ok tells.
double toNumber(const QVariant &v, bool *ok = nullptr);
bool toBool(const QVariant &v);
// -1, 0 or 1: numbers as numbers (NULL as 0 beside a number), dates as dates,
// anything else by its shown text.
int compareValues(const QVariant &a, const QVariant &b);
// A value shown with a pattern (number pattern when it holds 0 or #, date
// pattern in Qt notation otherwise) or, with an empty pattern, the default way.
QString formatValue(const QVariant &value, const QString &pattern = {});

} // namespace tarvel::reports
