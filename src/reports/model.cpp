/*
 * Maps the report model's enums to the keys stored in design files and to the Turkish captions
 * shown to users, and sets the vertical order of bands. Each lookup scans a small table linearly,
 * so a type's key and caption both come from one table row. When a value is not found, the result
 * is an empty string or false, and the FromKey functions then leave *out untouched.
 */
#include "reports/model.h"

#include <algorithm>

namespace tarvel::reports {

namespace {
struct BandTypeName {
    BandType type;
    const char *key;
    const char *caption;
};
// One row per band type, holding the key stored in files and the caption shown to users. A type
// missing from this table gets an empty key and caption.
const BandTypeName kBandTypes[] = {
    {BandType::ReportTitle, "reportTitle", "Rapor başlığı"},
    {BandType::PageHeader, "pageHeader", "Sayfa başlığı"},
    {BandType::MasterHeader, "masterHeader", "Ana veri başlığı"},
    {BandType::MasterData, "masterData", "Ana veri"},
    {BandType::MasterFooter, "masterFooter", "Ana veri altlığı"},
    {BandType::DetailHeader, "detailHeader", "Alt veri başlığı"},
    {BandType::DetailData, "detailData", "Alt veri"},
    {BandType::DetailFooter, "detailFooter", "Alt veri altlığı"},
    {BandType::ReportSummary, "reportSummary", "Rapor özeti"},
    {BandType::PageFooter, "pageFooter", "Sayfa altlığı"},
};

struct ItemKindName {
    ItemKind kind;
    const char *key;
    const char *caption;
};
const ItemKindName kItemKinds[] = {
    {ItemKind::Text, "text", "Metin"},        {ItemKind::Line, "line", "Çizgi"},
    {ItemKind::Rect, "rect", "Dikdörtgen"},   {ItemKind::Image, "image", "Resim"},
    {ItemKind::Barcode, "barcode", "Barkod"}, {ItemKind::CheckBox, "checkBox", "Onay kutusu"},
};

struct BarcodeName {
    BarcodeType type;
    const char *key;
};
// On reading, keys are compared case-insensitively, so "qr" and "QR" both parse. On writing, a key
// is always given in the form shown here.
const BarcodeName kBarcodes[] = {
    {BarcodeType::Ean13, "EAN13"},
    {BarcodeType::Ean8, "EAN8"},
    {BarcodeType::Code128, "CODE128"},
    {BarcodeType::Qr, "QR"},
};

// Vertical order of the bands on a page.
int bandOrder(BandType t)
{
    // The page header sits above the report title, and the detail header, data and footer fall
    // between master data and master footer. For example, MasterData is 3, DetailData 5 and
    // MasterFooter 7.
    switch (t) {
    case BandType::PageHeader:
        return 0;
    case BandType::ReportTitle:
        return 1;
    case BandType::MasterHeader:
        return 2;
    case BandType::MasterData:
        return 3;
    case BandType::DetailHeader:
        return 4;
    case BandType::DetailData:
        return 5;
    case BandType::DetailFooter:
        return 6;
    case BandType::MasterFooter:
        return 7;
    case BandType::ReportSummary:
        return 8;
    case BandType::PageFooter:
        return 9;
    }
    // A type not listed sorts after all the others.
    return 10;
}
} // namespace

QString bandTypeKey(BandType t)
{
    for (const auto &n : kBandTypes)
        if (n.type == t)
            return QString::fromLatin1(n.key);
    return {};
}

// The key must match exactly, case included.
bool bandTypeFromKey(const QString &key, BandType *out)
{
    for (const auto &n : kBandTypes)
        if (key == QLatin1String(n.key)) {
            *out = n.type;
            return true;
        }
    return false;
}

QString bandTypeCaption(BandType t)
{
    for (const auto &n : kBandTypes)
        if (n.type == t)
            return QString::fromUtf8(n.caption);
    return {};
}

bool isDataBand(BandType t)
{
    return t == BandType::MasterData || t == BandType::DetailData;
}

bool isMasterGroup(BandType t)
{
    return t == BandType::MasterHeader || t == BandType::MasterData || t == BandType::MasterFooter;
}

bool isDetailGroup(BandType t)
{
    return t == BandType::DetailHeader || t == BandType::DetailData || t == BandType::DetailFooter;
}

QString itemKindKey(ItemKind k)
{
    for (const auto &n : kItemKinds)
        if (n.kind == k)
            return QString::fromLatin1(n.key);
    return {};
}

bool itemKindFromKey(const QString &key, ItemKind *out)
{
    for (const auto &n : kItemKinds)
        if (key == QLatin1String(n.key)) {
            *out = n.kind;
            return true;
        }
    return false;
}

QString itemKindCaption(ItemKind k)
{
    for (const auto &n : kItemKinds)
        if (n.kind == k)
            return QString::fromUtf8(n.caption);
    return {};
}

QString barcodeTypeKey(BarcodeType t)
{
    for (const auto &n : kBarcodes)
        if (n.type == t)
            return QString::fromLatin1(n.key);
    return {};
}

bool barcodeTypeFromKey(const QString &key, BarcodeType *out)
{
    for (const auto &n : kBarcodes)
        if (key.compare(QLatin1String(n.key), Qt::CaseInsensitive) == 0) {
            *out = n.type;
            return true;
        }
    return false;
}

// Returns the first band of that type, or nullptr when the page has none.
const Band *Page::band(BandType t) const
{
    for (const Band &b : bands)
        if (b.type == t)
            return &b;
    return nullptr;
}

Band *Page::band(BandType t)
{
    for (Band &b : bands)
        if (b.type == t)
            return &b;
    return nullptr;
}

Page defaultPage(const QString &name)
{
    Page p;
    p.name = name;
    return p;
}

void sortBands(QList<Band> &bands)
{
    // The sort is stable, so bands with the same order value, such as two bands of one type, keep
    // their relative order.
    std::stable_sort(bands.begin(), bands.end(),
                     [](const Band &a, const Band &b) { return bandOrder(a.type) < bandOrder(b.type); });
}

} // namespace tarvel::reports
