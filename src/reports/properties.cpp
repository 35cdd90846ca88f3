/*
 * Builds the property rows the designer shows for the current selection, and applies an edit to a
 * copy of the design. propertyDefs picks one of three sets: page settings when nothing is
 * selected, band settings when the first key's item index is negative, and item settings
 * otherwise. It reads the shown values from the first selected band or item and gives each
 * editable row an apply function that edits a given Report for one key. applyProperty rebuilds the
 * rows, finds one by its display name, runs its apply on a copy for every selected key, and
 * returns the copy only when something accepted the value and changed. Typed numbers go through
 * parseNumber, which accepts a comma or a dot as the decimal mark.
 */
#include "reports/properties.h"

#include "reports/fonts.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <cmath>

namespace tarvel::reports {

// Double and Int variants are taken as they are. Any other type is converted to text, trimmed, and
// has every comma replaced by a dot, so " 12,5 " gives 12.5. Non-finite results such as "inf" set
// *ok to false.
double parseNumber(const QVariant &v, bool *ok)
{
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int) {
        *ok = true;
        return v.toDouble();
    }
    QString s = v.toString().trimmed();
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    const double d = s.toDouble(ok);
    *ok = *ok && std::isfinite(d);
    return d;
}

// A page index out of range gives an empty list. Each selection key holds a band index in first
// and an item index in second, negative for a band itself; the first key's indices must be valid,
// since they are read with at().
QList<PropertyDef> propertyDefs(const Report &design, int page, const QList<PropertyKey> &selection,
                                const QStringList &dataSetNames)
{
    QList<PropertyDef> defs;
    if (page < 0 || page >= design.pages.size())
        return defs;
    using T = PropertyDef::Type;
    // Rows added with an empty apply are shown read-only; applyProperty skips them when looking
    // for an editable row.
    auto add = [&](const QString &name, T type, const QVariant &value,
                   std::function<bool(Report &, const PropertyKey &, const QVariant &)> apply, QStringList choices = {},
                   bool editable = false) {
        PropertyDef d;
        d.name = name;
        d.type = type;
        d.value = value;
        d.apply = std::move(apply);
        d.choices = std::move(choices);
        d.editableChoice = editable;
        defs.append(d);
    };
    // Inclusive range check. On any failure it returns false and leaves *out untouched.
    auto number = [](const QVariant &v, double min, double max, double *out) {
        bool ok = false;
        const double d = parseNumber(v, &ok);
        if (!ok || d < min || d > max)
            return false;
        *out = d;
        return true;
    };

    if (selection.isEmpty()) {
        const Page &p = design.pages.at(page);
        // The apply lambdas capture by value because they run later, on a copy of the design.
        // After a page number is written, the edit is refused when either printable extent drops
        // below 5 mm. For example, width 24 with margins 10 + 10 leaves 4 mm, so the edit is
        // rejected and applyProperty discards the copy.
        auto pageNum = [&](const QString &name, double value, double min, double max, double Page::*field) {
            add(name, T::Number, value, [=](Report &r, const PropertyKey &, const QVariant &v) {
                double d;
                if (!number(v, min, max, &d))
                    return false;
                Page &pg = r.pages[page];
                pg.*field = d;
                return pg.printableWidth() >= 5 && pg.printableHeight() >= 5;
            });
        };
        add(QStringLiteral("Sayfa adı"), T::Text, p.name, [=](Report &r, const PropertyKey &, const QVariant &v) {
            r.pages[page].name = v.toString();
            return true;
        });
        pageNum(QStringLiteral("Kağıt genişliği"), p.paperWidth, 10, 5000, &Page::paperWidth);
        pageNum(QStringLiteral("Kağıt yüksekliği"), p.paperHeight, 10, 5000, &Page::paperHeight);
        // Setting the flag to its current value reports no change. A real change swaps width and
        // height, so the paper sizes keep describing the sheet as printed.
        add(QStringLiteral("Yatay"), T::Bool, p.landscape, [=](Report &r, const PropertyKey &, const QVariant &v) {
            Page &pg = r.pages[page];
            if (pg.landscape == v.toBool())
                return false;
            pg.landscape = v.toBool();
            std::swap(pg.paperWidth, pg.paperHeight);
            return true;
        });
        pageNum(QStringLiteral("Sol kenar"), p.marginLeft, 0, 1000, &Page::marginLeft);
        pageNum(QStringLiteral("Üst kenar"), p.marginTop, 0, 1000, &Page::marginTop);
        pageNum(QStringLiteral("Sağ kenar"), p.marginRight, 0, 1000, &Page::marginRight);
        pageNum(QStringLiteral("Alt kenar"), p.marginBottom, 0, 1000, &Page::marginBottom);
        add(QStringLiteral("Etiket düzeni"), T::Bool, p.labels.enabled,
            [=](Report &r, const PropertyKey &, const QVariant &v) {
                r.pages[page].labels.enabled = v.toBool();
                return true;
            });
        auto labelNum = [&](const QString &name, double value, double min, double max, double LabelGrid::*field) {
            add(name, T::Number, value, [=](Report &r, const PropertyKey &, const QVariant &v) {
                double d;
                if (!number(v, min, max, &d))
                    return false;
                r.pages[page].labels.*field = d;
                return true;
            });
        };
        // Only whole numbers are accepted: 3 passes, while 2.5 fails the floor test.
        auto labelInt = [&](const QString &name, int value, int min, int max, int LabelGrid::*field) {
            add(name, T::Number, value, [=](Report &r, const PropertyKey &, const QVariant &v) {
                double d;
                if (!number(v, min, max, &d) || d != std::floor(d))
                    return false;
                r.pages[page].labels.*field = int(d);
                return true;
            });
        };
        labelInt(QStringLiteral("Sütun sayısı"), p.labels.columns, 1, 100, &LabelGrid::columns);
        labelInt(QStringLiteral("Satır sayısı"), p.labels.rows, 1, 100, &LabelGrid::rows);
        labelNum(QStringLiteral("Etiket genişliği"), p.labels.cellWidth, 1, 5000, &LabelGrid::cellWidth);
        labelNum(QStringLiteral("Etiket yüksekliği"), p.labels.cellHeight, 1, 5000, &LabelGrid::cellHeight);
        labelNum(QStringLiteral("Sütun aralığı"), p.labels.columnGap, 0, 1000, &LabelGrid::columnGap);
        labelNum(QStringLiteral("Satır aralığı"), p.labels.rowGap, 0, 1000, &LabelGrid::rowGap);
        labelInt(QStringLiteral("Baştan atlanacak etiket"), p.labels.skipFirst, 0, 9999, &LabelGrid::skipFirst);
        return defs;
    }

    // The first key alone decides which set is built and which values are shown; the other keys
    // matter only when apply runs.
    const PropertyKey first = selection.first();
    const Band &band = design.pages.at(page).bands.at(first.first);
    if (first.second < 0) {
        // Returns null for item keys, so in a mixed selection the band rows leave items alone.
        auto bandRef = [page](Report &r, const PropertyKey &k) -> Band * {
            if (k.second >= 0)
                return nullptr;
            return &r.pages[page].bands[k.first];
        };
        auto bandBool = [&](const QString &name, bool value, bool Band::*field) {
            add(name, T::Bool, value, [=](Report &r, const PropertyKey &k, const QVariant &v) {
                Band *b = bandRef(r, k);
                if (!b)
                    return false;
                b->*field = v.toBool();
                return true;
            });
        };
        // Read-only row that shows the band type.
        add(QStringLiteral("Bant"), T::Text, bandTypeCaption(band.type), {});
        add(QStringLiteral("Ad"), T::Text, band.name, [=](Report &r, const PropertyKey &k, const QVariant &v) {
            Band *b = bandRef(r, k);
            return b ? (b->name = v.toString(), true) : false;
        });
        add(QStringLiteral("Yükseklik"), T::Number, band.height,
            [=](Report &r, const PropertyKey &k, const QVariant &v) {
                double d;
                Band *b = bandRef(r, k);
                if (!b || !number(v, 0, 10000, &d))
                    return false;
                b->height = d;
                return true;
            });
        if (isDataBand(band.type)) {
            // The choices are an empty entry first, then the band's current data set if it is not
            // among the known names, then the known names. For example, names {A, B} with current
            // C give ["", C, A, B]. The choice is editable, and the typed value is trimmed.
            QStringList names = dataSetNames;
            if (!band.dataSet.isEmpty() && !names.contains(band.dataSet))
                names.prepend(band.dataSet);
            names.prepend(QString());
            add(
                QStringLiteral("Veri kümesi"), T::Choice, band.dataSet,
                [=](Report &r, const PropertyKey &k, const QVariant &v) {
                    Band *b = bandRef(r, k);
                    // The target's own type is checked because other selected bands may not be
                    // data bands.
                    return b && isDataBand(b->type) ? (b->dataSet = v.toString().trimmed(), true) : false;
                },
                names, true);
            bandBool(QStringLiteral("Boşsa da yazdır"), band.printIfEmpty, &Band::printIfEmpty);
        }
        bandBool(QStringLiteral("Uzat"), band.stretch, &Band::stretch);
        bandBool(QStringLiteral("Bir arada tut"), band.keepTogether, &Band::keepTogether);
        bandBool(QStringLiteral("Yeni sayfada başla"), band.startNewPage, &Band::startNewPage);
        if (band.type == BandType::PageHeader || band.type == BandType::PageFooter)
            bandBool(QStringLiteral("İlk sayfada yazdır"), band.printOnFirstPage, &Band::printOnFirstPage);
        if (band.type == BandType::MasterHeader || band.type == BandType::DetailHeader)
            bandBool(QStringLiteral("Her sayfada tekrarla"), band.repeatOnEveryPage, &Band::repeatOnEveryPage);
        if (band.type == BandType::DetailData) {
            add(QStringLiteral("Alt anahtar alanı"), T::Text, band.detailKey,
                [=](Report &r, const PropertyKey &k, const QVariant &v) {
                    Band *b = bandRef(r, k);
                    return b ? (b->detailKey = v.toString().trimmed(), true) : false;
                });
            add(QStringLiteral("Ana anahtar alanı"), T::Text, band.masterKey,
                [=](Report &r, const PropertyKey &k, const QVariant &v) {
                    Band *b = bandRef(r, k);
                    return b ? (b->masterKey = v.toString().trimmed(), true) : false;
                });
        }
        return defs;
    }

    const Item &it = band.items.at(first.second);
    // Returns null for band keys, so item rows skip bands in a mixed selection.
    auto itemRef = [page](Report &r, const PropertyKey &k) -> Item * {
        if (k.second < 0)
            return nullptr;
        return &r.pages[page].bands[k.first].items[k.second];
    };
    auto itemText = [&](const QString &name, const QString &value, std::function<bool(Item &, const QString &)> set) {
        add(name, T::Text, value, [=](Report &r, const PropertyKey &k, const QVariant &v) {
            Item *i = itemRef(r, k);
            return i ? set(*i, v.toString()) : false;
        });
    };
    auto itemBool = [&](const QString &name, bool value, std::function<void(Item &, bool)> set) {
        add(name, T::Bool, value, [=](Report &r, const PropertyKey &k, const QVariant &v) {
            Item *i = itemRef(r, k);
            if (!i)
                return false;
            set(*i, v.toBool());
            return true;
        });
    };
    auto itemNum = [&](const QString &name, double value, double min, double max,
                       std::function<void(Item &, double)> set) {
        add(name, T::Number, value, [=](Report &r, const PropertyKey &k, const QVariant &v) {
            Item *i = itemRef(r, k);
            double d;
            if (!i || !number(v, min, max, &d))
                return false;
            set(*i, d);
            return true;
        });
    };
    // The shown value is #rrggbb for an opaque colour, #aarrggbb otherwise, and empty for an
    // invalid colour. Empty input clears the colour only when allowNone is set; otherwise it fails
    // QColor::fromString and is refused.
    auto itemColor = [&](const QString &name, const QColor &value, bool allowNone,
                         std::function<void(Item &, QColor)> set) {
        add(name, T::Text,
            value.isValid() ? value.name(value.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb) : QString(),
            [=](Report &r, const PropertyKey &k, const QVariant &v) {
                Item *i = itemRef(r, k);
                const QString s = v.toString().trimmed();
                if (!i)
                    return false;
                if (s.isEmpty() && allowNone) {
                    set(*i, QColor());
                    return true;
                }
                const QColor c = QColor::fromString(s);
                if (!c.isValid())
                    return false;
                set(*i, c);
                return true;
            });
    };

    add(QStringLiteral("Nesne"), T::Text, itemKindCaption(it.kind), {});
    itemText(QStringLiteral("Ad"), it.name, [](Item &i, const QString &s) {
        i.name = s;
        return true;
    });
    if (it.kind == ItemKind::Text || it.kind == ItemKind::Barcode || it.kind == ItemKind::CheckBox)
        itemText(QStringLiteral("Metin"), it.text, [](Item &i, const QString &s) {
            i.text = s;
            return true;
        });
    // Line items may have a negative width or height, because a line runs from topLeft to
    // bottomRight and a negative size points it up or left; every other kind keeps a minimum of 0.
    const double lo = it.kind == ItemKind::Line ? -10000 : 0;
    // moveLeft and moveTop keep the size, while setWidth and setHeight keep the top-left corner.
    itemNum(QStringLiteral("X"), it.rect.x(), -10000, 10000, [](Item &i, double d) { i.rect.moveLeft(d); });
    itemNum(QStringLiteral("Y"), it.rect.y(), -10000, 10000, [](Item &i, double d) { i.rect.moveTop(d); });
    itemNum(QStringLiteral("Genişlik"), it.rect.width(), lo, 10000, [](Item &i, double d) { i.rect.setWidth(d); });
    itemNum(QStringLiteral("Yükseklik"), it.rect.height(), lo, 10000, [](Item &i, double d) { i.rect.setHeight(d); });
    if (it.kind == ItemKind::Text) {
        itemText(QStringLiteral("Yazı tipi"), it.font.family, [](Item &i, const QString &s) {
            if (s.trimmed().isEmpty())
                return false;
            i.font.family = s.trimmed();
            return true;
        });
        // A family this machine lacks is drawn, printed and measured with the
        // default one: say so where the family is chosen.
        const QString used = fontFamilyInUse(it.font.family);
        add(QStringLiteral("Kullanılan yazı tipi"), T::Text,
            used == it.font.family ? used : QStringLiteral("%1 (%2 bulunamadı)").arg(used, it.font.family), {});
        itemNum(QStringLiteral("Yazı boyu"), it.font.pointSize, 1, 500,
                [](Item &i, double d) { i.font.pointSize = d; });
        itemBool(QStringLiteral("Kalın"), it.font.bold, [](Item &i, bool b) { i.font.bold = b; });
        itemBool(QStringLiteral("İtalik"), it.font.italic, [](Item &i, bool b) { i.font.italic = b; });
        itemBool(QStringLiteral("Altı çizili"), it.font.underline, [](Item &i, bool b) { i.font.underline = b; });
        // Caption positions follow the HAlign enumerators, so the apply maps the chosen caption
        // back by its index. The kind check skips selected items that are not text.
        const QStringList hs{QStringLiteral("Sol"), QStringLiteral("Orta"), QStringLiteral("Sağ")};
        add(
            QStringLiteral("Yatay hizalama"), T::Choice, hs.at(int(it.hAlign)),
            [=](Report &r, const PropertyKey &k, const QVariant &v) {
                Item *i = itemRef(r, k);
                const int idx = int(hs.indexOf(v.toString()));
                if (!i || idx < 0 || i->kind != ItemKind::Text)
                    return false;
                i->hAlign = HAlign(idx);
                return true;
            },
            hs);
        const QStringList vs{QStringLiteral("Üst"), QStringLiteral("Orta"), QStringLiteral("Alt")};
        add(
            QStringLiteral("Dikey hizalama"), T::Choice, vs.at(int(it.vAlign)),
            [=](Report &r, const PropertyKey &k, const QVariant &v) {
                Item *i = itemRef(r, k);
                const int idx = int(vs.indexOf(v.toString()));
                if (!i || idx < 0 || i->kind != ItemKind::Text)
                    return false;
                i->vAlign = VAlign(idx);
                return true;
            },
            vs);
        itemBool(QStringLiteral("Satır kaydır"), it.wordWrap, [](Item &i, bool b) { i.wordWrap = b; });
        itemBool(QStringLiteral("Uzat"), it.stretch, [](Item &i, bool b) { i.stretch = b; });
        itemText(QStringLiteral("Biçim"), it.format, [](Item &i, const QString &s) {
            i.format = s;
            return true;
        });
    }
    // Only text, line and check box items get a text or line colour row.
    if (it.kind == ItemKind::Text || it.kind == ItemKind::Line || it.kind == ItemKind::CheckBox)
        itemColor(QStringLiteral("Renk"), it.color, false, [](Item &i, QColor c) { i.color = c; });
    // Rectangles are always framed on all sides and lines have no frame, so only the other kinds
    // get per-side toggles.
    if (it.kind != ItemKind::Line && it.kind != ItemKind::Rect) {
        itemBool(QStringLiteral("Çerçeve sol"), it.frame & FrameLeft,
                 [](Item &i, bool b) { i.frame = b ? i.frame | FrameLeft : i.frame & ~FrameLeft; });
        itemBool(QStringLiteral("Çerçeve üst"), it.frame & FrameTop,
                 [](Item &i, bool b) { i.frame = b ? i.frame | FrameTop : i.frame & ~FrameTop; });
        itemBool(QStringLiteral("Çerçeve sağ"), it.frame & FrameRight,
                 [](Item &i, bool b) { i.frame = b ? i.frame | FrameRight : i.frame & ~FrameRight; });
        itemBool(QStringLiteral("Çerçeve alt"), it.frame & FrameBottom,
                 [](Item &i, bool b) { i.frame = b ? i.frame | FrameBottom : i.frame & ~FrameBottom; });
    }
    // One field, frameWidth, is labelled as line thickness for lines and as frame thickness
    // otherwise.
    itemNum(it.kind == ItemKind::Line ? QStringLiteral("Çizgi kalınlığı") : QStringLiteral("Çerçeve kalınlığı"),
            it.frameWidth, 0, 50, [](Item &i, double d) { i.frameWidth = d; });
    if (it.kind != ItemKind::Line) {
        itemColor(QStringLiteral("Çerçeve rengi"), it.frameColor, false, [](Item &i, QColor c) { i.frameColor = c; });
        itemColor(QStringLiteral("Dolgu rengi"), it.fill, true, [](Item &i, QColor c) { i.fill = c; });
    }
    if (it.kind == ItemKind::Image) {
        // The row shows a placeholder, not a path. On apply, the text is taken as a file path:
        // empty clears the image, and otherwise the raw file bytes are stored only if they decode
        // as an image.
        itemText(QStringLiteral("Resim dosyası"), it.image.isEmpty() ? QString() : QStringLiteral("(resim var)"),
                 [](Item &i, const QString &s) {
                     if (s.isEmpty()) {
                         i.image.clear();
                         return true;
                     }
                     QFile f(s);
                     if (!f.open(QIODevice::ReadOnly))
                         return false;
                     const QByteArray bytes = f.readAll();
                     if (QImage::fromData(bytes).isNull())
                         return false;
                     i.image = bytes;
                     return true;
                 });
        itemBool(QStringLiteral("En-boy oranını koru"), it.keepAspect, [](Item &i, bool b) { i.keepAspect = b; });
    }
    if (it.kind == ItemKind::Barcode) {
        QStringList types;
        // The choice list follows a fixed order of the four barcode types.
        for (BarcodeType t : {BarcodeType::Ean13, BarcodeType::Ean8, BarcodeType::Code128, BarcodeType::Qr})
            types << barcodeTypeKey(t);
        add(
            QStringLiteral("Barkod türü"), T::Choice, barcodeTypeKey(it.barcode),
            [=](Report &r, const PropertyKey &k, const QVariant &v) {
                Item *i = itemRef(r, k);
                // barcodeTypeFromKey writes straight into the item and also decides the result.
                return i && i->kind == ItemKind::Barcode && barcodeTypeFromKey(v.toString(), &i->barcode);
            },
            types);
        itemBool(QStringLiteral("Barkod yazısı"), it.showBarcodeText, [](Item &i, bool b) { i.showBarcodeText = b; });
    }
    return defs;
}

// Returns nullopt when no editable row has that name, when no target accepts the value, or when
// the copy equals the design. With nothing selected, the page rows run once, on the placeholder
// key (-1, -1).
std::optional<Report> applyProperty(const Report &design, int page, const QList<PropertyKey> &selection,
                                    const QString &name, const QVariant &value, const QStringList &dataSetNames)
{
    for (const PropertyDef &d : propertyDefs(design, page, selection, dataSetNames)) {
        if (d.name != name || !d.apply)
            continue;
        Report r = design;
        bool any = false;
        const QList<PropertyKey> targets = selection.isEmpty() ? QList<PropertyKey>{{-1, -1}} : selection;
        for (const PropertyKey &k : targets)
            any = d.apply(r, k, value) || any;
        if (!any || r == design)
            return std::nullopt;
        // After a band edit, the page's bands are re-sorted with sortBands.
        if (!selection.isEmpty() && selection.first().second < 0)
            sortBands(r.pages[page].bands);
        return r;
    }
    return std::nullopt;
}

} // namespace tarvel::reports
