/*
 * Converts a PreparedReport to compact JSON and back, and wraps both directions in file save and
 * load that report failures as db::Error. Saving writes a root object with a format tag, a
 * version, the title, a shared image table and the pages; each page holds its primitives as
 * objects whose "kind" comes from kKinds. Images are stored once as base64 PNG, and primitives
 * refer to them by index. Loading checks the JSON, the format tag and the version before reading
 * any content, then reads every primitive key through a Reader with defaults, and rebuilds barcode
 * geometry instead of reading it.
 */
#include "reports/prepared.h"

#include "base/savefile.h"

#include "reports/jsonutil.h"

#include "db/types.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>

namespace tarvel::reports {

using namespace json;

namespace {

// Written as the root "format" value; loading rejects any document whose tag differs, before
// looking at the version.
const char kFormat[] = "tarvel-prepared-report";
// Written into every saved file; loading refuses any version above this, so raising it makes
// builds with a lower value refuse the new files.
constexpr int kVersion = 1;
// Bound on the absolute value of each rect number and on lineHeight and ascent when loading.
constexpr double kMax = 100000;

// Maps each PrimKind to its JSON key, used in both directions; a kind with no entry here would be
// saved without a "kind" key, and its object would then reach r.fail on load.
const struct {
    PrimKind kind;
    const char *key;
} kKinds[] = {{PrimKind::Text, "text"},   {PrimKind::Line, "line"},       {PrimKind::Rect, "rect"},
              {PrimKind::Image, "image"}, {PrimKind::Barcode, "barcode"}, {PrimKind::CheckBox, "checkBox"}};

// Order is x, y, width, height, the same order rectFrom reads back.
QJsonArray rectToJson(const QRectF &r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

// An absent key gives a null QRectF, so a primitive saved without "clip" loads with an invalid
// clip again. For example [10, 20, 50, 8] gives x 10, y 20, width 50 and height 8, and each number
// must be within ±kMax.
QRectF rectFrom(const Reader &r, const QJsonObject &o, const char *key, const QString &path)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return {};
    const QJsonArray a = r.array(v, path + QLatin1Char('.') + QLatin1String(key), 4);
    // The array must hold exactly four entries.
    if (a.size() != 4)
        r.fail(path + QLatin1Char('.') + QLatin1String(key), QStringLiteral("dört sayı bekleniyordu"));
    double d[4];
    for (int i = 0; i < 4; ++i) {
        if (!a.at(i).isDouble() || std::abs(a.at(i).toDouble()) > kMax)
            r.fail(path + QLatin1Char('.') + QLatin1String(key), QStringLiteral("geçersiz sayı"));
        d[i] = a.at(i).toDouble();
    }
    return QRectF(d[0], d[1], d[2], d[3]);
}

// Wraps the value in a one-key object that names its type, so that valueFrom can restore the same
// QVariant type; a bare JSON number could not tell an int from a double. An invalid or null value
// becomes JSON null, which valueFrom turns back into an invalid QVariant.
QJsonValue valueToJson(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QJsonValue();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return QJsonObject{{QStringLiteral("bool"), v.toBool()}};
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Integers are written as decimal strings because JSON numbers are doubles:
        // 9007199254740993 would round to 9007199254740992 as a number, but survives as a string.
        return QJsonObject{{QStringLiteral("int"), QString::number(v.toLongLong())}};
    case QMetaType::Double:
    case QMetaType::Float:
        return QJsonObject{{QStringLiteral("number"), v.toDouble()}};
    case QMetaType::QDate:
        return QJsonObject{{QStringLiteral("date"), v.toDate().toString(Qt::ISODate)}};
    case QMetaType::QDateTime:
        return QJsonObject{{QStringLiteral("dateTime"), v.toDateTime().toString(Qt::ISODateWithMs)}};
    default:
        // Any other type is stored as its string form and loads back as a QString.
        return QJsonObject{{QStringLiteral("text"), v.toString()}};
    }
}

// Keys are tested in a fixed order, and the first one present wins. A value that is not an object,
// such as the undefined value of a missing "value" key, or an object with none of these keys,
// gives an invalid QVariant.
QVariant valueFrom(const QJsonValue &v)
{
    if (!v.isObject())
        return {};
    const QJsonObject o = v.toObject();
    if (o.contains(QLatin1String("bool")))
        return o.value(QLatin1String("bool")).toBool();
    if (o.contains(QLatin1String("int")))
        return o.value(QLatin1String("int")).toString().toLongLong();
    if (o.contains(QLatin1String("number")))
        return o.value(QLatin1String("number")).toDouble();
    if (o.contains(QLatin1String("date")))
        return QDate::fromString(o.value(QLatin1String("date")).toString(), Qt::ISODate);
    if (o.contains(QLatin1String("dateTime")))
        return QDateTime::fromString(o.value(QLatin1String("dateTime")).toString(), Qt::ISODateWithMs);
    if (o.contains(QLatin1String("text")))
        return o.value(QLatin1String("text")).toString();
    return {};
}

} // namespace

// Writes the keys that every primitive shares, plus those its kind uses. A text writes its lines
// and font, an image writes an index into the shared image table, a barcode writes its type, data
// and text flag, and a check box writes its state.
QByteArray savePreparedToBytes(const PreparedReport &report)
{
    QJsonArray images;
    // Keyed by QImage::cacheKey, so copies of one QImage share a single table entry; images with
    // equal pixels but separate data each get their own entry.
    QHash<qint64, int> imageIndex;
    QJsonArray pages;
    for (const PreparedPage &page : report.pages) {
        QJsonArray items;
        for (const Primitive &p : page.items) {
            QJsonObject o;
            for (const auto &k : kKinds)
                if (k.kind == p.kind)
                    o.insert(QStringLiteral("kind"), QLatin1String(k.key));
            o.insert(QStringLiteral("band"), bandTypeKey(p.band));
            if (!p.name.isEmpty())
                o.insert(QStringLiteral("name"), p.name);
            o.insert(QStringLiteral("rect"), rectToJson(p.rect));
            // An invalid clip is left out, and rectFrom then loads it as an invalid QRectF again.
            if (p.clip.isValid())
                o.insert(QStringLiteral("clip"), rectToJson(p.clip));
            switch (p.kind) {
            case PrimKind::Text: {
                o.insert(QStringLiteral("text"), p.text);
                QJsonArray lines;
                for (const TextLine &l : p.lines)
                    lines.append(QJsonArray{l.text, l.y, l.width});
                o.insert(QStringLiteral("lines"), lines);
                o.insert(QStringLiteral("lineHeight"), p.lineHeight);
                o.insert(QStringLiteral("ascent"), p.ascent);
                o.insert(QStringLiteral("font"), fontToJson(p.font));
                o.insert(QStringLiteral("align"), hAlignKey(p.hAlign));
                o.insert(QStringLiteral("valign"), vAlignKey(p.vAlign));
                // Left out when invalid or null; loading then gives an invalid QVariant.
                if (p.value.isValid() && !p.value.isNull())
                    o.insert(QStringLiteral("value"), valueToJson(p.value));
                if (!p.format.isEmpty())
                    o.insert(QStringLiteral("format"), p.format);
                break;
            }
            case PrimKind::Image: {
                if (!p.image.isNull()) {
                    int idx = imageIndex.value(p.image.cacheKey(), -1);
                    // First use of this image: encode it as PNG and append it. Its index is its
                    // position in the images array, for example 0 for the first image and 1 for
                    // the next one.
                    if (idx < 0) {
                        QByteArray png;
                        QBuffer buf(&png);
                        buf.open(QIODevice::WriteOnly);
                        p.image.save(&buf, "PNG");
                        idx = int(images.size());
                        images.append(QString::fromLatin1(png.toBase64()));
                        imageIndex.insert(p.image.cacheKey(), idx);
                    }
                    // A null image writes no "image" key, and loading then reads the default of
                    // -1, which means no image.
                    o.insert(QStringLiteral("image"), idx);
                }
                o.insert(QStringLiteral("keepAspect"), p.keepAspect);
                break;
            }
            case PrimKind::Barcode:
                o.insert(QStringLiteral("barcode"), barcodeTypeKey(p.barcode));
                o.insert(QStringLiteral("data"), p.data);
                o.insert(QStringLiteral("showText"), p.showText);
                break;
            case PrimKind::CheckBox:
                o.insert(QStringLiteral("checked"), p.checked);
                break;
            default:
                break;
            }
            o.insert(QStringLiteral("color"), colorToText(p.color));
            // The frame mask is written only when some side is set; a missing key loads through
            // frameFromJson.
            if (p.frame)
                o.insert(QStringLiteral("frame"), frameToJson(p.frame));
            o.insert(QStringLiteral("frameWidth"), p.frameWidth);
            o.insert(QStringLiteral("frameColor"), colorToText(p.frameColor));
            if (p.fill.isValid())
                o.insert(QStringLiteral("fill"), colorToText(p.fill));
            items.append(o);
        }
        pages.append(QJsonObject{{QStringLiteral("width"), page.width},
                                 {QStringLiteral("height"), page.height},
                                 {QStringLiteral("landscape"), page.landscape},
                                 {QStringLiteral("items"), items}});
    }
    const QJsonObject root{{QStringLiteral("format"), QLatin1String(kFormat)},
                           {QStringLiteral("version"), kVersion},
                           {QStringLiteral("title"), report.title},
                           {QStringLiteral("images"), images},
                           {QStringLiteral("pages"), pages}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Checks run in this order: valid JSON object, matching format tag, readable version, version not
// newer. Only then is the content read, so a foreign or newer file is refused before any Reader
// message can come from it.
PreparedReport loadPreparedFromBytes(const QByteArray &bytes)
{
    const QString notOurs = QStringLiteral("Dosya bir Tarvel hazır rapor dosyası değil; açılmadı.");
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        throw db::Error(notOurs);
    const QJsonObject root = doc.object();
    if (root.value(QLatin1String("format")).toString() != QLatin1String(kFormat))
        throw db::Error(notOurs);
    const QJsonValue version = root.value(QLatin1String("version"));
    // The version must be a whole number of at least 1. For example 1.5 fails because toInt gives
    // 1, which differs from 1.5; the string "1" fails because it is not a double.
    if (!version.isDouble() || version.toDouble() < 1 || version.toDouble() != double(version.toInt()))
        throw db::Error(QStringLiteral("Hazır rapor dosyasının sürümü okunamadı; açılmadı."));
    if (version.toInt() > kVersion)
        throw db::Error(QStringLiteral("Hazır rapor dosyası bu programdan yeni bir sürümle kaydedilmiş (biçim sürümü "
                                       "%1); açılmadı.")
                            .arg(version.toInt()));
    const Reader r(QStringLiteral("hazır rapor"));
    PreparedReport report;
    report.title = r.string(root, "title", QStringLiteral("title"), {}, 1000);
    QList<QImage> images;
    // The image table is read before the pages, so that each primitive's image index can be
    // bounded by its size.
    const QJsonArray imgs = r.array(root.value(QLatin1String("images")), QStringLiteral("images"), 10000);
    for (int i = 0; i < imgs.size(); ++i) {
        if (!imgs.at(i).isString())
            r.fail(QStringLiteral("images[%1]").arg(i), QStringLiteral("resim bekleniyordu"));
        // An entry that is not valid base64, or whose bytes do not decode as an image, becomes a
        // null QImage rather than an error, so primitives using it load without an image.
        const auto data =
            QByteArray::fromBase64Encoding(imgs.at(i).toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        images.append(data ? QImage::fromData(*data) : QImage());
    }
    const QJsonArray pages = r.array(root.value(QLatin1String("pages")), QStringLiteral("pages"), 1000000);
    for (int pi = 0; pi < pages.size(); ++pi) {
        const QString pp = QStringLiteral("pages[%1]").arg(pi);
        const QJsonObject po = r.object(pages.at(pi), pp);
        PreparedPage page;
        // Page size defaults to A4 portrait (210 × 297) when absent, and each side is bounded to
        // 1–5000.
        page.width = r.number(po, "width", pp, 210, 1, 5000);
        page.height = r.number(po, "height", pp, 297, 1, 5000);
        page.landscape = r.boolean(po, "landscape", pp, false);
        const QJsonArray items = r.array(po.value(QLatin1String("items")), pp + QStringLiteral(".items"), 1000000);
        for (int ii = 0; ii < items.size(); ++ii) {
            const QString ip = QStringLiteral("%1.items[%2]").arg(pp).arg(ii);
            const QJsonObject o = r.object(items.at(ii), ip);
            Primitive p;
            const QString kind = r.string(o, "kind", ip, {}, 20);
            bool known = false;
            for (const auto &k : kKinds)
                if (kind == QLatin1String(k.key)) {
                    p.kind = k.kind;
                    known = true;
                }
            if (!known)
                r.fail(ip + QStringLiteral(".kind"), QStringLiteral("bilinmeyen tür '%1'").arg(kind));
            // A missing band key defaults to masterData.
            const QString band = r.string(o, "band", ip, QStringLiteral("masterData"), 30);
            if (!bandTypeFromKey(band, &p.band))
                r.fail(ip + QStringLiteral(".band"), QStringLiteral("bilinmeyen bant '%1'").arg(band));
            p.name = r.string(o, "name", ip, {}, 200);
            p.rect = rectFrom(r, o, "rect", ip);
            p.clip = rectFrom(r, o, "clip", ip);
            // Every key is read for every primitive, whatever its kind. Absent keys take defaults
            // that match the Primitive initialisers, for example frameWidth 0.2, keepAspect true
            // and showText true.
            p.text = r.string(o, "text", ip);
            const QJsonArray lines = r.array(o.value(QLatin1String("lines")), ip + QStringLiteral(".lines"), 100000);
            for (const QJsonValue &lv : lines) {
                // An entry that is not an array becomes an empty array, which fails the size check
                // below.
                const QJsonArray la = lv.toArray();
                if (la.size() != 3 || !la.at(0).isString() || !la.at(1).isDouble() || !la.at(2).isDouble())
                    r.fail(ip + QStringLiteral(".lines"), QStringLiteral("satır [metin, y, genişlik] olur"));
                p.lines.append({la.at(0).toString(), la.at(1).toDouble(), la.at(2).toDouble()});
            }
            p.lineHeight = r.number(o, "lineHeight", ip, 0, 0, kMax);
            p.ascent = r.number(o, "ascent", ip, 0, 0, kMax);
            p.font = r.font(o, "font", ip);
            p.hAlign = hAlignFrom(r, o, ip);
            p.vAlign = vAlignFrom(r, o, ip);
            p.value = valueFrom(o.value(QLatin1String("value")));
            p.format = r.string(o, "format", ip, {}, 200);
            p.color = r.color(o, "color", ip, Qt::black);
            p.frame = frameFromJson(r, o, ip);
            p.frameWidth = r.number(o, "frameWidth", ip, 0.2, 0, 50);
            p.frameColor = r.color(o, "frameColor", ip, Qt::black);
            p.fill = r.color(o, "fill", ip, QColor());
            // The index is bounded to -1 … images.size() - 1: with three images, -1 to 2 are
            // accepted; with none, only -1 is accepted.
            const int img = r.integer(o, "image", ip, -1, -1, int(images.size()) - 1);
            if (img >= 0)
                p.image = images.at(img);
            p.keepAspect = r.boolean(o, "keepAspect", ip, true);
            const QString bc = r.string(o, "barcode", ip, QStringLiteral("EAN13"), 20);
            if (!barcodeTypeFromKey(bc, &p.barcode))
                r.fail(ip + QStringLiteral(".barcode"), QStringLiteral("bilinmeyen barkod türü '%1'").arg(bc));
            p.data = r.string(o, "data", ip, {}, 10000);
            p.showText = r.boolean(o, "showText", ip, true);
            // Geometry is never stored in the file. It is rebuilt from the barcode type, data and
            // text flag, so a loaded barcode is drawn by the current encodeBarcode.
            if (p.kind == PrimKind::Barcode)
                p.geometry = encodeBarcode(p.barcode, p.data, p.showText);
            p.checked = r.boolean(o, "checked", ip, false);
            page.items.append(std::move(p));
        }
        report.pages.append(std::move(page));
    }
    return report;
}

// saveWhole returns an empty string on success; any other text is the reason, and it is thrown
// together with the file name.
void savePreparedFile(const PreparedReport &report, const QString &fileName)
{
    const QString reason = saveWhole(fileName, savePreparedToBytes(report));
    if (!reason.isEmpty())
        throw db::Error(QStringLiteral("'%1' kaydedilemedi: %2").arg(fileName, reason));
}

// An open failure names the full path. Content errors from loadPreparedFromBytes are rethrown with
// only the file's base name as a prefix.
PreparedReport loadPreparedFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("'%1' açılamadı: %2").arg(fileName, f.errorString()));
    try {
        return loadPreparedFromBytes(f.readAll());
    } catch (const db::Error &e) {
        throw db::Error(QStringLiteral("%1: %2").arg(QFileInfo(fileName).fileName(), e.text()));
    }
}

} // namespace tarvel::reports
