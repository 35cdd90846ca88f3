/*
 * Builds Excel-style CSV text: the UTF-8 byte-order mark, fields quoted only when needed, records
 * joined by the separator and ended by CR LF, and numbers and dates in Turkish form.
 */
#include "csv.h"

namespace tarvel::transfer::csv {

QByteArray bom()
{
    return QByteArray("\xEF\xBB\xBF", 3);
}

QString field(const QString &text)
{
    // Empty text is never quoted. Example: a"b becomes "a""b", and " x" is quoted for its leading
    // blank.
    bool quote = !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
    for (QChar c : text)
        if (c == QLatin1Char(Separator) || c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n') ||
            c == QLatin1Char('\r')) {
            quote = true;
            break;
        }
    if (!quote)
        return text;
    QString out = text;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString record(const QStringList &fields)
{
    QString out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i)
            out += QLatin1Char(Separator);
        out += field(fields.at(i));
    }
    out += QLatin1String("\r\n");
    return out;
}

QString number(double v)
{
    // Example: 1234.5 gives "1234.500000", then "1234.5", then "1234,5"; 3.0 gives "3"; -0.0000001
    // rounds to "-0.000000", is cut to "-0" and becomes "0".
    QString s = QString::number(v, 'f', 6);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

QString date(const QDate &d)
{
    // An invalid date or date-time becomes an empty field.
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString dateTime(const QDateTime &dt)
{
    return dt.isValid() ? dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString();
}

} // namespace tarvel::transfer::csv
