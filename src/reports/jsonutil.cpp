/*
 * Turns JSON values from a design file into model values, checking type, range and size along the
 * way, and writes the same values back. Each Reader getter takes the member's path for error
 * messages. Any fault goes through fail(), which throws db::Error naming the file, the fault and
 * that path, so a caller never gets a partly checked value. Optional members fall back to a
 * default. The writers leave out false flags, so their output reads back to the same values.
 */
#include "reports/jsonutil.h"

#include "db/types.h"

#include <cmath>

namespace tarvel::reports::json {

// Never returns. The message holds the file label, then the fault text, then the path in brackets.
void Reader::fail(const QString &path, const QString &what) const
{
    throw db::Error(QStringLiteral("'%1' dosyası bozuk: %2 (%3).").arg(m_file, what, path));
}

QJsonObject Reader::object(const QJsonValue &v, const QString &path) const
{
    if (!v.isObject())
        fail(path, QStringLiteral("nesne bekleniyordu"));
    return v.toObject();
}

// A missing member reads as an empty list, so optional arrays need no separate check. maxSize caps
// the element count.
QJsonArray Reader::array(const QJsonValue &v, const QString &path, int maxSize) const
{
    if (v.isUndefined())
        return {};
    if (!v.isArray())
        fail(path, QStringLiteral("liste bekleniyordu"));
    const QJsonArray a = v.toArray();
    if (a.size() > maxSize)
        fail(path, QStringLiteral("çok fazla öğe (en çok %1)").arg(maxSize));
    return a;
}

// The value must be a JSON number that is finite and inside [min, max], both ends included. When
// the key is absent, the default is returned without a range check.
double Reader::number(const QJsonObject &o, const char *key, const QString &path, double def, double min,
                      double max) const
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return def;
    if (!v.isDouble())
        fail(path + QLatin1Char('.') + QLatin1String(key), QStringLiteral("sayı bekleniyordu"));
    const double d = v.toDouble();
    if (!std::isfinite(d) || d < min || d > max)
        fail(path + QLatin1Char('.') + QLatin1String(key),
             QStringLiteral("değer %1 ile %2 arasında olmalı").arg(min).arg(max));
    return d;
}

// Reads through number(), so type and range faults are reported the same way, and then rejects a
// fraction: 3.0 gives 3, and 2.5 fails.
int Reader::integer(const QJsonObject &o, const char *key, const QString &path, int def, int min, int max) const
{
    const double d = number(o, key, path, def, min, max);
    if (d != std::floor(d))
        fail(path + QLatin1Char('.') + QLatin1String(key), QStringLiteral("tam sayı bekleniyordu"));
    return int(d);
}

bool Reader::boolean(const QJsonObject &o, const char *key, const QString &path, bool def) const
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return def;
    if (!v.isBool())
        fail(path + QLatin1Char('.') + QLatin1String(key), QStringLiteral("true ya da false bekleniyordu"));
    return v.toBool();
}

QString Reader::string(const QJsonObject &o, const char *key, const QString &path, const QString &def,
                       int maxLength) const
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return def;
    if (!v.isString())
        fail(path + QLatin1Char('.') + QLatin1String(key), QStringLiteral("metin bekleniyordu"));
    const QString s = v.toString();
    if (s.size() > maxLength)
        fail(path + QLatin1Char('.') + QLatin1String(key), QStringLiteral("metin çok uzun"));
    return s;
}

// An empty string means no colour and gives an invalid QColor, not the default. Otherwise only
// forms starting with # are accepted, so a colour name that QColor::fromString would take still
// fails. The text is capped at 16 characters.
QColor Reader::color(const QJsonObject &o, const char *key, const QString &path, const QColor &def) const
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return def;
    const QString s = string(o, key, path, {}, 16);
    if (s.isEmpty())
        return {};
    const QColor c = QColor::fromString(s);
    if (!c.isValid() || !s.startsWith(QLatin1Char('#')))
        fail(path + QLatin1Char('.') + QLatin1String(key), QStringLiteral("renk #rrggbb biçiminde yazılır"));
    return c;
}

// Starts from FontSpec's own defaults, so a missing family or size keeps them. The flags default
// to false, which matches fontToJson writing only the flags that are true.
FontSpec Reader::font(const QJsonObject &o, const char *key, const QString &path) const
{
    FontSpec f;
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return f;
    const QString p = path + QLatin1Char('.') + QLatin1String(key);
    const QJsonObject fo = object(v, p);
    f.family = string(fo, "family", p, f.family, 200);
    f.pointSize = number(fo, "size", p, f.pointSize, 1, 500);
    f.bold = boolean(fo, "bold", p, false);
    f.italic = boolean(fo, "italic", p, false);
    f.underline = boolean(fo, "underline", p, false);
    return f;
}

// The length cap comes from maxBytes: base64 uses four characters for every three bytes, so 300
// bytes allow 300*4/3+8 = 408 characters, with 8 left for padding. Any decoding error aborts the
// read instead of skipping bad characters.
QByteArray Reader::base64(const QJsonObject &o, const char *key, const QString &path, int maxBytes) const
{
    const QString s = string(o, key, path, {}, maxBytes * 4 / 3 + 8);
    if (s.isEmpty())
        return {};
    const auto r = QByteArray::fromBase64Encoding(s.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        fail(path + QLatin1Char('.') + QLatin1String(key), QStringLiteral("base64 bekleniyordu"));
    return *r;
}

QJsonObject fontToJson(const FontSpec &f)
{
    QJsonObject o{{QStringLiteral("family"), f.family}, {QStringLiteral("size"), f.pointSize}};
    if (f.bold)
        o.insert(QStringLiteral("bold"), true);
    if (f.italic)
        o.insert(QStringLiteral("italic"), true);
    if (f.underline)
        o.insert(QStringLiteral("underline"), true);
    return o;
}

// Opaque colours are written as #rrggbb and all others as #aarrggbb, and color() reads both forms
// back.
QString colorToText(const QColor &c)
{
    if (!c.isValid())
        return {};
    return c.alpha() == 255 ? c.name(QColor::HexRgb) : c.name(QColor::HexArgb);
}

namespace {
const struct {
    FrameSide side;
    const char *key;
} kSides[] = {{FrameLeft, "left"}, {FrameTop, "top"}, {FrameRight, "right"}, {FrameBottom, "bottom"}};
} // namespace

// Writes one key per set side, in the order left, top, right, bottom.
QJsonArray frameToJson(int frame)
{
    QJsonArray a;
    for (const auto &s : kSides)
        if (frame & s.side)
            a.append(QLatin1String(s.key));
    return a;
}

// Takes at most four entries. A repeated side just sets its bit again. Any entry that is not one
// of the four keys, including one that is not a string, is a fault.
int frameFromJson(const Reader &r, const QJsonObject &o, const QString &path)
{
    const QJsonArray a = r.array(o.value(QLatin1String("frame")), path + QStringLiteral(".frame"), 4);
    int frame = 0;
    for (const QJsonValue &v : a) {
        bool found = false;
        for (const auto &s : kSides)
            if (v.toString() == QLatin1String(s.key)) {
                frame |= s.side;
                found = true;
            }
        if (!found)
            r.fail(path + QStringLiteral(".frame"), QStringLiteral("kenar left, top, right ya da bottom olur"));
    }
    return frame;
}

QString hAlignKey(HAlign a)
{
    switch (a) {
    case HAlign::Left:
        return QStringLiteral("left");
    case HAlign::Center:
        return QStringLiteral("center");
    case HAlign::Right:
        return QStringLiteral("right");
    }
    return {};
}

QString vAlignKey(VAlign a)
{
    switch (a) {
    case VAlign::Top:
        return QStringLiteral("top");
    case VAlign::Middle:
        return QStringLiteral("middle");
    case VAlign::Bottom:
        return QStringLiteral("bottom");
    }
    return {};
}

// A missing align reads as left, and any other text fails. The function can end without a return
// because fail() never returns.
HAlign hAlignFrom(const Reader &r, const QJsonObject &o, const QString &path)
{
    const QString s = r.string(o, "align", path, QStringLiteral("left"), 10);
    if (s == QLatin1String("left"))
        return HAlign::Left;
    if (s == QLatin1String("center"))
        return HAlign::Center;
    if (s == QLatin1String("right"))
        return HAlign::Right;
    r.fail(path + QStringLiteral(".align"), QStringLiteral("left, center ya da right olur"));
}

VAlign vAlignFrom(const Reader &r, const QJsonObject &o, const QString &path)
{
    const QString s = r.string(o, "valign", path, QStringLiteral("top"), 10);
    if (s == QLatin1String("top"))
        return VAlign::Top;
    if (s == QLatin1String("middle"))
        return VAlign::Middle;
    if (s == QLatin1String("bottom"))
        return VAlign::Bottom;
    r.fail(path + QStringLiteral(".valign"), QStringLiteral("top, middle ya da bottom olur"));
}

} // namespace tarvel::reports::json
