/*
 * Converts a Report design to indented JSON and back, and reads or writes it as a whole file.
 * Saving walks pages, then bands, then items, and writes only the keys that matter for each item
 * kind or band type. Loading first checks the format marker and the version, then reads every key
 * through a json::Reader with a default and an allowed range. Each value carries a path such as
 * "pages[0].bands[2].items[1].x", so an error names the exact place that is wrong. Loaded bands
 * are reordered by sortBands, and file loading refuses anything over 64 MiB before parsing it.
 */
#include "reports/designfile.h"

#include "base/savefile.h"

#include "reports/jsonutil.h"

#include "db/types.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace tarvel::reports {

using namespace json;

namespace {

// Value of the root "format" key. loadDesignFromBytes refuses any document whose marker differs,
// with the same message it gives for text that is not valid JSON.
const char kFormat[] = "tarvel-report";
// Limit for item positions and sizes and for band heights read from a file. Values outside ±kMaxMm
// are refused by the Reader and are not clamped.
constexpr double kMaxMm = 10000;

// Writes the common box, and then only the keys that the item's kind uses. Text goes out for Text,
// Barcode and CheckBox. Font, alignment, wrap and stretch go out for Text alone. A key left out is
// filled from itemFromJson's default when the file is loaded again.
QJsonObject itemToJson(const Item &it)
{
    QJsonObject o{{QStringLiteral("kind"), itemKindKey(it.kind)},
                  {QStringLiteral("x"), it.rect.x()},
                  {QStringLiteral("y"), it.rect.y()},
                  {QStringLiteral("width"), it.rect.width()},
                  {QStringLiteral("height"), it.rect.height()}};
    if (!it.name.isEmpty())
        o.insert(QStringLiteral("name"), it.name);
    // Lines have no frame and no fill. Every other kind may have both.
    const bool boxed = it.kind != ItemKind::Line;
    if (it.kind == ItemKind::Text || it.kind == ItemKind::Barcode || it.kind == ItemKind::CheckBox)
        o.insert(QStringLiteral("text"), it.text);
    if (it.kind == ItemKind::Text) {
        o.insert(QStringLiteral("font"), fontToJson(it.font));
        o.insert(QStringLiteral("align"), hAlignKey(it.hAlign));
        o.insert(QStringLiteral("valign"), vAlignKey(it.vAlign));
        o.insert(QStringLiteral("wordWrap"), it.wordWrap);
        o.insert(QStringLiteral("stretch"), it.stretch);
        if (!it.format.isEmpty())
            o.insert(QStringLiteral("format"), it.format);
    }
    if (it.kind == ItemKind::Text || it.kind == ItemKind::CheckBox || it.kind == ItemKind::Line)
        o.insert(QStringLiteral("color"), colorToText(it.color));
    if (boxed && it.frame)
        o.insert(QStringLiteral("frame"), frameToJson(it.frame));
    // Lines and rectangles always store their stroke width and colour. Other kinds store them only
    // when a frame is set.
    if (it.kind == ItemKind::Line || it.kind == ItemKind::Rect || it.frame) {
        o.insert(QStringLiteral("frameWidth"), it.frameWidth);
        o.insert(QStringLiteral("frameColor"), colorToText(it.frameColor));
    }
    if (boxed && it.fill.isValid())
        o.insert(QStringLiteral("fill"), colorToText(it.fill));
    if (it.kind == ItemKind::Image) {
        // Image bytes are stored as base64 text. The reader refuses more than 20 MiB of decoded
        // data.
        o.insert(QStringLiteral("image"), QString::fromLatin1(it.image.toBase64()));
        o.insert(QStringLiteral("keepAspect"), it.keepAspect);
    }
    if (it.kind == ItemKind::Barcode) {
        o.insert(QStringLiteral("barcode"), barcodeTypeKey(it.barcode));
        o.insert(QStringLiteral("showText"), it.showBarcodeText);
    }
    return o;
}

// Writes data-set keys only for data bands, and master-detail keys only for a DetailData band that
// has at least one key set. printOnFirstPage is written only for page headers and footers, and
// repeatOnEveryPage only for master and detail headers.
QJsonObject bandToJson(const Band &b)
{
    QJsonObject o{{QStringLiteral("type"), bandTypeKey(b.type)}, {QStringLiteral("height"), b.height}};
    if (!b.name.isEmpty())
        o.insert(QStringLiteral("name"), b.name);
    if (isDataBand(b.type)) {
        o.insert(QStringLiteral("dataSet"), b.dataSet);
        o.insert(QStringLiteral("printIfEmpty"), b.printIfEmpty);
    }
    if (b.type == BandType::DetailData && (!b.detailKey.isEmpty() || !b.masterKey.isEmpty())) {
        o.insert(QStringLiteral("detailKey"), b.detailKey);
        o.insert(QStringLiteral("masterKey"), b.masterKey);
    }
    o.insert(QStringLiteral("stretch"), b.stretch);
    o.insert(QStringLiteral("keepTogether"), b.keepTogether);
    o.insert(QStringLiteral("startNewPage"), b.startNewPage);
    if (b.type == BandType::PageHeader || b.type == BandType::PageFooter)
        o.insert(QStringLiteral("printOnFirstPage"), b.printOnFirstPage);
    if (b.type == BandType::MasterHeader || b.type == BandType::DetailHeader)
        o.insert(QStringLiteral("repeatOnEveryPage"), b.repeatOnEveryPage);
    QJsonArray items;
    for (const Item &it : b.items)
        items.append(itemToJson(it));
    o.insert(QStringLiteral("items"), items);
    return o;
}

// Paper and margins are always written. The labels object is written only when enabled, because on
// load its mere presence is what turns labels on.
QJsonObject pageToJson(const Page &p)
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), p.name);
    o.insert(QStringLiteral("paper"), QJsonObject{{QStringLiteral("width"), p.paperWidth},
                                                  {QStringLiteral("height"), p.paperHeight},
                                                  {QStringLiteral("landscape"), p.landscape}});
    o.insert(QStringLiteral("margins"), QJsonObject{{QStringLiteral("left"), p.marginLeft},
                                                    {QStringLiteral("top"), p.marginTop},
                                                    {QStringLiteral("right"), p.marginRight},
                                                    {QStringLiteral("bottom"), p.marginBottom}});
    if (p.labels.enabled) {
        const LabelGrid &l = p.labels;
        o.insert(QStringLiteral("labels"), QJsonObject{{QStringLiteral("columns"), l.columns},
                                                       {QStringLiteral("rows"), l.rows},
                                                       {QStringLiteral("cellWidth"), l.cellWidth},
                                                       {QStringLiteral("cellHeight"), l.cellHeight},
                                                       {QStringLiteral("columnGap"), l.columnGap},
                                                       {QStringLiteral("rowGap"), l.rowGap},
                                                       {QStringLiteral("skipFirst"), l.skipFirst}});
    }
    QJsonArray bands;
    for (const Band &b : p.bands)
        bands.append(bandToJson(b));
    o.insert(QStringLiteral("bands"), bands);
    return o;
}

// Reads every key whatever the kind, so an item of any kind takes the defaults for the keys it
// does not use. The box defaults to 10 wide and 5 high at the origin.
Item itemFromJson(const Reader &r, const QJsonObject &o, const QString &path)
{
    Item it;
    const QString kind = r.string(o, "kind", path, {}, 20);
    if (!itemKindFromKey(kind, &it.kind))
        r.fail(path + QStringLiteral(".kind"), QStringLiteral("bilinmeyen nesne türü '%1'").arg(kind));
    it.name = r.string(o, "name", path, {}, 200);
    const double x = r.number(o, "x", path, 0, -kMaxMm, kMaxMm);
    const double y = r.number(o, "y", path, 0, -kMaxMm, kMaxMm);
    // Only a Line may have a negative width or height. All other kinds must stay in 0..kMaxMm.
    const double w = r.number(o, "width", path, 10, it.kind == ItemKind::Line ? -kMaxMm : 0, kMaxMm);
    const double h = r.number(o, "height", path, 5, it.kind == ItemKind::Line ? -kMaxMm : 0, kMaxMm);
    it.rect = QRectF(x, y, w, h);
    it.text = r.string(o, "text", path);
    it.font = r.font(o, "font", path);
    it.color = r.color(o, "color", path, Qt::black);
    it.hAlign = hAlignFrom(r, o, path);
    it.vAlign = vAlignFrom(r, o, path);
    it.wordWrap = r.boolean(o, "wordWrap", path, true);
    it.stretch = r.boolean(o, "stretch", path, false);
    it.format = r.string(o, "format", path, {}, 200);
    it.frame = frameFromJson(r, o, path);
    it.frameWidth = r.number(o, "frameWidth", path, 0.2, 0, 50);
    it.frameColor = r.color(o, "frameColor", path, Qt::black);
    it.fill = r.color(o, "fill", path, QColor());
    it.image = r.base64(o, "image", path, 20 * 1024 * 1024);
    it.keepAspect = r.boolean(o, "keepAspect", path, true);
    // The barcode key is checked for every kind. It defaults to EAN13, so an item without the key
    // passes, but an unknown value fails even on a non-barcode item.
    const QString bc = r.string(o, "barcode", path, QStringLiteral("EAN13"), 20);
    if (!barcodeTypeFromKey(bc, &it.barcode))
        r.fail(path + QStringLiteral(".barcode"), QStringLiteral("bilinmeyen barkod türü '%1'").arg(bc));
    it.showBarcodeText = r.boolean(o, "showText", path, true);
    return it;
}

Band bandFromJson(const Reader &r, const QJsonObject &o, const QString &path)
{
    Band b;
    const QString type = r.string(o, "type", path, {}, 30);
    if (!bandTypeFromKey(type, &b.type))
        r.fail(path + QStringLiteral(".type"), QStringLiteral("bilinmeyen bant türü '%1'").arg(type));
    b.name = r.string(o, "name", path, {}, 200);
    b.height = r.number(o, "height", path, 10, 0, kMaxMm);
    b.dataSet = r.string(o, "dataSet", path, {}, 200);
    b.stretch = r.boolean(o, "stretch", path, false);
    b.keepTogether = r.boolean(o, "keepTogether", path, false);
    b.startNewPage = r.boolean(o, "startNewPage", path, false);
    b.printIfEmpty = r.boolean(o, "printIfEmpty", path, false);
    b.printOnFirstPage = r.boolean(o, "printOnFirstPage", path, true);
    b.repeatOnEveryPage = r.boolean(o, "repeatOnEveryPage", path, false);
    b.detailKey = r.string(o, "detailKey", path, {}, 200);
    b.masterKey = r.string(o, "masterKey", path, {}, 200);
    // At most 5000 items per band. Each item gets its own path for error messages, for example
    // "pages[0].bands[1].items[3]".
    const QJsonArray items = r.array(o.value(QLatin1String("items")), path + QStringLiteral(".items"), 5000);
    for (int i = 0; i < items.size(); ++i) {
        const QString p = QStringLiteral("%1.items[%2]").arg(path).arg(i);
        b.items.append(itemFromJson(r, r.object(items.at(i), p), p));
    }
    return b;
}

// The paper and margins blocks are optional. When a block is present, its missing keys default to
// 210 by 297 paper and margins of 10.
Page pageFromJson(const Reader &r, const QJsonObject &o, const QString &path)
{
    Page p;
    p.name = r.string(o, "name", path, {}, 200);
    if (o.contains(QLatin1String("paper"))) {
        const QString pp = path + QStringLiteral(".paper");
        const QJsonObject paper = r.object(o.value(QLatin1String("paper")), pp);
        p.paperWidth = r.number(paper, "width", pp, 210, 10, 5000);
        p.paperHeight = r.number(paper, "height", pp, 297, 10, 5000);
        p.landscape = r.boolean(paper, "landscape", pp, false);
    }
    if (o.contains(QLatin1String("margins"))) {
        const QString mp = path + QStringLiteral(".margins");
        const QJsonObject m = r.object(o.value(QLatin1String("margins")), mp);
        p.marginLeft = r.number(m, "left", mp, 10, 0, 1000);
        p.marginTop = r.number(m, "top", mp, 10, 0, 1000);
        p.marginRight = r.number(m, "right", mp, 10, 0, 1000);
        p.marginBottom = r.number(m, "bottom", mp, 10, 0, 1000);
    }
    // Checked only after both blocks are read, so the test sees the final paper and margins. A
    // printable area under 5 in either direction refuses the whole file.
    if (p.printableWidth() < 5 || p.printableHeight() < 5)
        r.fail(path + QStringLiteral(".margins"), QStringLiteral("kenar boşlukları kağıda sığmıyor"));
    // A labels block is enough to enable labels. Its defaults are a grid of 3 columns by 8 rows,
    // with cells of 63.5 by 33.9 and a column gap of 2.5.
    if (o.contains(QLatin1String("labels"))) {
        const QString lp = path + QStringLiteral(".labels");
        const QJsonObject l = r.object(o.value(QLatin1String("labels")), lp);
        p.labels.enabled = true;
        p.labels.columns = r.integer(l, "columns", lp, 3, 1, 100);
        p.labels.rows = r.integer(l, "rows", lp, 8, 1, 100);
        p.labels.cellWidth = r.number(l, "cellWidth", lp, 63.5, 1, 5000);
        p.labels.cellHeight = r.number(l, "cellHeight", lp, 33.9, 1, 5000);
        p.labels.columnGap = r.number(l, "columnGap", lp, 2.5, 0, 1000);
        p.labels.rowGap = r.number(l, "rowGap", lp, 0, 0, 1000);
        p.labels.skipFirst = r.integer(l, "skipFirst", lp, 0, 0, 9999);
    }
    // At most 200 bands. After reading they are put in order by sortBands, so their order in the
    // file does not decide their order in the Page.
    const QJsonArray bands = r.array(o.value(QLatin1String("bands")), path + QStringLiteral(".bands"), 200);
    for (int i = 0; i < bands.size(); ++i) {
        const QString bp = QStringLiteral("%1.bands[%2]").arg(path).arg(i);
        p.bands.append(bandFromJson(r, r.object(bands.at(i), bp), bp));
    }
    sortBands(p.bands);
    return p;
}

} // namespace

QByteArray saveDesignToBytes(const Report &report)
{
    QJsonArray pages;
    for (const Page &p : report.pages)
        pages.append(pageToJson(p));
    const QJsonObject root{{QStringLiteral("format"), QLatin1String(kFormat)},
                           {QStringLiteral("version"), kDesignFormatVersion},
                           {QStringLiteral("pages"), pages}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// The checks run in order: the bytes must parse as a JSON object, "format" must equal kFormat, and
// "version" must be a whole number of at least 1 and no newer than kDesignFormatVersion. A value
// such as 1.5 never equals its toInt() result, so it is refused as unreadable.
Report loadDesignFromBytes(const QByteArray &bytes, const QString &fileName)
{
    // This label names the source in every message. An empty fileName is replaced by a generic
    // word.
    const QString label = fileName.isEmpty() ? QStringLiteral("tasarım") : fileName;
    const QString notOurs = QStringLiteral("'%1' bir Tarvel rapor tasarım dosyası değil; açılmadı.").arg(label);
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        throw db::Error(notOurs);
    const QJsonObject root = doc.object();
    if (root.value(QLatin1String("format")).toString() != QLatin1String(kFormat))
        throw db::Error(notOurs);
    const QJsonValue version = root.value(QLatin1String("version"));
    if (!version.isDouble() || version.toDouble() < 1 || version.toDouble() != double(version.toInt()))
        throw db::Error(QStringLiteral("'%1' tasarım dosyasının sürümü okunamadı; açılmadı.").arg(label));
    if (version.toInt() > kDesignFormatVersion)
        throw db::Error(QStringLiteral("'%1' bu programdan yeni bir sürümle kaydedilmiş (biçim sürümü %2, "
                                       "okunabilen %3); açılmadı.")
                            .arg(label)
                            .arg(version.toInt())
                            .arg(kDesignFormatVersion));
    const Reader r(label);
    Report report;
    // At most 100 pages. Each page gets the error path "pages[i]".
    const QJsonArray pages = r.array(root.value(QLatin1String("pages")), QStringLiteral("pages"), 100);
    for (int i = 0; i < pages.size(); ++i) {
        const QString p = QStringLiteral("pages[%1]").arg(i);
        report.pages.append(pageFromJson(r, r.object(pages.at(i), p), p));
    }
    return report;
}

// saveWhole is read as succeeding when it returns an empty string. Any other return value is
// quoted as the reason in the thrown db::Error.
void saveDesignFile(const Report &report, const QString &fileName)
{
    const QString reason = saveWhole(fileName, saveDesignToBytes(report));
    if (!reason.isEmpty())
        throw db::Error(QStringLiteral("'%1' kaydedilemedi: %2").arg(fileName, reason));
}

// Only the base file name is passed on, so parse messages show the name and not the full path. An
// unreadable file is reported together with QFile's error string.
Report loadDesignFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("'%1' açılamadı: %2").arg(fileName, f.errorString()));
    // Files over 64 MiB are refused before any byte is read, with the same message as a file that
    // is not a design.
    if (f.size() > 64 * 1024 * 1024)
        throw db::Error(QStringLiteral("'%1' bir Tarvel rapor tasarım dosyası değil; açılmadı.").arg(fileName));
    return loadDesignFromBytes(f.readAll(), QFileInfo(fileName).fileName());
}

} // namespace tarvel::reports
