// Values of report expressions: what counts as a number, a date, true or
// empty, how two values compare and how a value is shown.

#include "reports/values.h"

#include "base/format.h"
#include "base/text.h"

#include <QLocale>
#include <cmath>

namespace tarvel::reports {

bool isNullValue(const QVariant &v)
{
    // Both an invalid QVariant and a typed null count as null.
    return !v.isValid() || v.isNull();
}

bool isIntType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isFloatType(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

bool isDateLike(const QVariant &v)
{
    return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate;
}

QDateTime toDateTime(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    if (v.typeId() == QMetaType::QString)
        return parseDateTimeText(v.toString());
    return {};
}

int compareValues(const QVariant &a, const QVariant &b)
{
    const bool an = isNullValue(a), bn = isNullValue(b);
    if (an && bn)
        return 0;
    if (isNumeric(a) || isNumeric(b)) {
        // Numbers compare numerically only when the other side is also a number or null; a null
        // beside a number counts as 0, so NULL against -3 gives 1. A number against a text falls
        // through to comparing shown texts.
        if ((isNumeric(a) || an) && (isNumeric(b) || bn)) {
            const double x = an ? 0 : toNumber(a), y = bn ? 0 : toNumber(b);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
    }
    // A date against a text or a null is compared by shown text below.
    if (isDateLike(a) && isDateLike(b)) {
        const QDateTime x = toDateTime(a), y = toDateTime(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // This comparison is by UTF-16 code units, not by locale, so "10" sorts before "9", and dates
    // shown as dd.MM.yyyy compare day first.
    const QString x = formatValue(a), y = formatValue(b);
    const int c = x.compare(y);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QDateTime parseDateTimeText(const QString &text)
{
    const QString t = text.trimmed();
    // Ten characters is a bare date; up to 26 allows extra fraction digits, which the HH:mm:ss
    // fallback below drops, e.g. "2020-01-02 03:04:05.123456" reads as 03:04:05.
    if (t.size() < 10 || t.size() > 26 || t.at(4) != QLatin1Char('-') || t.at(7) != QLatin1Char('-'))
        return {};
    const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return {};
    if (t.size() == 10)
        return d.startOfDay();
    // Index 10, the separator between date and time, is skipped whatever character it holds.
    QString rest = t.mid(11);
    QTime time = QTime::fromString(rest, QStringLiteral("HH:mm:ss.zzz"));
    if (!time.isValid())
        time = QTime::fromString(rest.left(8), QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(rest.left(5), QStringLiteral("HH:mm"));
    if (!time.isValid())
        return {};
    return QDateTime(d, time);
}

double toNumber(const QVariant &v, bool *ok)
{
    if (ok)
        *ok = true;
    // A bool counts as a number, true giving 1.
    if (isIntType(v) || isFloatType(v) || v.typeId() == QMetaType::Bool)
        return v.toDouble();
    if (v.typeId() == QMetaType::QString) {
        bool good = false;
        const double d = v.toString().trimmed().toDouble(&good);
        if (good && std::isfinite(d))
            return d;
    }
    if (ok)
        *ok = false;
    return 0;
}

bool isNumeric(const QVariant &v)
{
    return isIntType(v) || isFloatType(v);
}

bool toBool(const QVariant &v)
{
    if (isNullValue(v))
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isNumeric(v))
        return v.toDouble() != 0;
    if (v.typeId() == QMetaType::QString) {
        // Turkish uppercasing turns "hayır" into "HAYIR"; any other text that does not read as a
        // number, such as "evet", is true, while "0.0" reads as 0 and is false.
        const QString s = turkishUpper(v.toString().trimmed());
        if (s.isEmpty() || s == QLatin1String("0") || s == QLatin1String("FALSE") || s == QStringLiteral("HAYIR") ||
            s == QLatin1String("F") || s == QLatin1String("H") || s == QLatin1String("N"))
            return false;
        bool ok = false;
        const double d = s.toDouble(&ok);
        return ok ? d != 0 : true;
    }
    return true;
}

QString formatValue(const QVariant &value, const QString &pattern)
{
    static const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    // A pattern holding 0 or # is treated as a number pattern, anything else as a date pattern.
    const bool numberPattern = pattern.contains(QLatin1Char('0')) || pattern.contains(QLatin1Char('#'));
    if (!pattern.isEmpty()) {
        if (numberPattern) {
            if (isNullValue(value))
                return formatNumber(0, pattern);
            bool ok = false;
            const double d = toNumber(value, &ok);
            // Bools skip number patterns and are shown as "Evet" or "Hayır" below; a value that
            // does not read as a number also falls back to the default display, ignoring the
            // pattern.
            if (ok && value.typeId() != QMetaType::Bool)
                return formatNumber(d, pattern);
        } else {
            if (isNullValue(value))
                return {};
            if (value.typeId() == QMetaType::QTime)
                return tr.toString(value.toTime(), pattern);
            const QDateTime dt = toDateTime(value);
            if (dt.isValid())
                return tr.toString(dt, pattern);
        }
    }
    if (isNullValue(value))
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Evet") : QStringLiteral("Hayır");
    case QMetaType::Double:
    case QMetaType::Float:
        return defaultNumber(value.toDouble());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return formatDateTime(value.toDateTime());
    default:
        // Integers and texts take QVariant's own conversion, with no digit grouping.
        return value.toString();
    }
}

} // namespace tarvel::reports
