/*
 * Turns doubles into Turkish-style text. fixedDecimal rounds half up by working on decimal digits,
 * not by binary arithmetic. formatNumber splits a pattern into a prefix, a core of # 0 , . and a
 * suffix. It then formats the absolute value through fixedDecimal, trims and pads the digits to
 * the pattern's limits, groups them with '.', joins the decimals with ',' and puts the sign and
 * the literal text back. defaultNumber is the fallback when the pattern has no # or 0.
 */
#include "format.h"

#include <QtMath>
#include <cmath>

namespace tarvel {

// "2.67500000000000" style digits rounded half up at `decimals`.
QString fixedDecimal(double a, int decimals)
{
    // From 1e15 up, fifteen significant digits leave no decimals to work with, so the value is
    // printed as it is.
    if (a >= 1e15)
        return QString::number(a, 'f', decimals);
    // prec keeps about 15 significant digits in total. For 2.675 (stored just below 2.675),
    // intDigits is 1 and prec is 14, which gives "2.67500000000000". With decimals 2, the digit
    // '5' then rounds this up to "2.68".
    const int intDigits = a < 1 ? 1 : int(std::floor(std::log10(a))) + 1;
    const int prec = a < 1 ? 15 : qBound(0, 15 - intDigits, 15);
    QString s = QString::number(a, 'f', prec);
    int dot = int(s.indexOf(QLatin1Char('.')));
    QString intPart = dot < 0 ? s : s.left(dot);
    QString frac = dot < 0 ? QString() : s.mid(dot + 1);
    // When there are no more digits than asked for, the value is padded with zeros and not
    // rounded.
    if (frac.size() <= decimals) {
        frac += QString(decimals - frac.size(), QLatin1Char('0'));
        return decimals > 0 ? intPart + QLatin1Char('.') + frac : intPart;
    }
    const bool up = frac.at(decimals) >= QLatin1Char('5');
    QString digits = intPart + frac.left(decimals);
    // The carry runs from the right. "9.995" at 2 decimals gives digits "999", which become "000";
    // then i < 0 and a '1' is prepended, giving "10.00".
    if (up) {
        int i = int(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits.at(i) == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
            } else {
                digits[i] = QChar(digits.at(i).unicode() + 1);
                break;
            }
        }
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
    }
    if (decimals == 0)
        return digits;
    return digits.left(digits.size() - decimals) + QLatin1Char('.') + digits.right(decimals);
}

QString defaultNumber(double d)
{
    // Infinity and NaN get Qt's own spelling, such as "inf" or "nan".
    if (!std::isfinite(d))
        return QString::number(d);
    // Whole numbers below 1e15 print as integers, so they get no exponent and no decimal part.
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    QString s = QString::number(d, 'g', 15);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

QString formatNumber(double value, const QString &pattern)
{
    if (!std::isfinite(value))
        return QString::number(value);
    auto isCore = [](QChar c) {
        return c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char(',') || c == QLatin1Char('.');
    };
    // Example: "#,##0.00 TL" gives the core "#,##0.00" and the suffix " TL", with minInt 1, minDec
    // 2 and maxDec 2. So -1234.5 becomes "-1.234,50 TL".
    int first = -1, last = -1;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('#') || c == QLatin1Char('0')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return defaultNumber(value);
    // A ',' or '.' next to the outermost # or 0 belongs to the core, not to the prefix or suffix.
    while (first > 0 && isCore(pattern.at(first - 1)))
        --first;
    while (last + 1 < pattern.size() && isCore(pattern.at(last + 1)))
        ++last;
    const QString prefix = pattern.left(first);
    const QString suffix = pattern.mid(last + 1);
    const QString core = pattern.mid(first, last - first + 1);
    const int dot = int(core.indexOf(QLatin1Char('.')));
    const QString intPat = dot < 0 ? core : core.left(dot);
    const QString decPat = dot < 0 ? QString() : core.mid(dot + 1);
    const bool group = intPat.contains(QLatin1Char(','));
    const int minInt = int(intPat.count(QLatin1Char('0')));
    // Both limits are capped at 15, because fixedDecimal gives no more than about 15 significant
    // digits.
    const int minDec = qMin(15, int(decPat.count(QLatin1Char('0'))));
    const int maxDec = qMin(15, int(decPat.count(QLatin1Char('0')) + decPat.count(QLatin1Char('#'))));

    QString digits = fixedDecimal(std::fabs(value), maxDec);
    const int p = int(digits.indexOf(QLatin1Char('.')));
    QString intPart = p < 0 ? digits : digits.left(p);
    QString frac = p < 0 ? QString() : digits.mid(p + 1);
    while (frac.size() > minDec && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    while (intPart.size() > 1 && intPart.startsWith(QLatin1Char('0')))
        intPart.remove(0, 1);
    // Zero is judged after rounding, so -0.001 with two decimals prints without a minus sign.
    bool zero = true;
    for (QChar c : intPart + frac)
        if (c != QLatin1Char('0'))
            zero = false;
    if (intPart.size() < minInt)
        intPart.prepend(QString(minInt - intPart.size(), QLatin1Char('0')));
    // With no '0' before the decimal point in the pattern, 0.5 prints as ",5".
    if (minInt == 0 && intPart == QLatin1String("0") && !frac.isEmpty())
        intPart.clear();
    if (group && intPart.size() > 3) {
        QString g;
        const int len = int(intPart.size());
        for (int i = 0; i < len; ++i) {
            // A '.' goes before each digit that has a multiple of three digits left. "1234567"
            // becomes "1.234.567".
            if (i > 0 && (len - i) % 3 == 0)
                g += QLatin1Char('.');
            g += intPart.at(i);
        }
        intPart = g;
    }
    QString number = intPart;
    if (!frac.isEmpty())
        number += QLatin1Char(',') + frac;
    // Covers a zero whose integer part and decimals were both trimmed away.
    if (number.isEmpty())
        number = QStringLiteral("0");
    const bool negative = value < 0 && !zero;
    return prefix + (negative ? QStringLiteral("-") : QString()) + number + suffix;
}

QString formatDateTime(const QDateTime &dt)
{
    return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd.MM.yyyy"))
                                    : dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

} // namespace tarvel
