#include "text.h"

namespace tarvel {

// Qt's default upper-casing maps 'i' to the dotless 'I', so 'i' is turned into 'İ' first; 'ı' is
// left to the default mapping.
QString turkishUpper(const QString &s)
{
    QString r = s;
    for (QChar &c : r) {
        if (c == u'i')
            c = QChar(0x130); // İ
    }
    return r.toUpper(); // ı becomes I by the Unicode default
}

QString turkishLower(const QString &s)
{
    QString r = s;
    // The Turkish pairs are mapped by hand before toLower, which would otherwise turn 'I' into
    // 'i'.
    for (QChar &c : r) {
        if (c == u'I')
            c = QChar(0x131); // ı
        else if (c.unicode() == 0x130)
            c = u'i';
    }
    return r.toLower();
}

QString turkishFold(const QString &s)
{
    return turkishLower(s);
}

QString trimControls(const QString &s)
{
    // Removes every code below 33 from both ends, including tabs and line breaks; characters
    // inside the text stay.
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() < 33)
        ++b;
    while (e > b && s.at(e - 1).unicode() < 33)
        --e;
    return s.mid(b, e - b);
}

} // namespace tarvel
