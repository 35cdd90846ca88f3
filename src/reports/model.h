#pragma once
// The report model: plain values that the design file, the pagination engine
// and the designer share. Every position and size is in millimetres; item
// positions are relative to the top-left corner of their band.

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

namespace tarvel::reports {

enum class BandType {
    ReportTitle,
    PageHeader,
    MasterHeader,
    MasterData,
    MasterFooter,
    DetailHeader,
    DetailData,
    DetailFooter,
    ReportSummary,
    PageFooter,
};
constexpr int BandTypeCount = 10;

QString bandTypeKey(BandType t); // "masterData" ...
bool bandTypeFromKey(const QString &key, BandType *out);
QString bandTypeCaption(BandType t); // Turkish caption for the designer
bool isDataBand(BandType t);         // MasterData, DetailData
bool isMasterGroup(BandType t);      // MasterHeader/Data/Footer
bool isDetailGroup(BandType t);      // DetailHeader/Data/Footer

enum class ItemKind { Text, Line, Rect, Image, Barcode, CheckBox };
QString itemKindKey(ItemKind k); // "text" ...
bool itemKindFromKey(const QString &key, ItemKind *out);
QString itemKindCaption(ItemKind k);

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

enum class BarcodeType { Ean13, Ean8, Code128, Qr };
QString barcodeTypeKey(BarcodeType t); // "EAN13", "EAN8", "CODE128", "QR"
bool barcodeTypeFromKey(const QString &key, BarcodeType *out);

struct FontSpec {
    QString family = QStringLiteral("DejaVu Sans");
    double pointSize = 10.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec &) const = default;
};

// Which sides of an item's box get a frame line.
enum FrameSide { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

struct Item {
    ItemKind kind = ItemKind::Text;
    QString name;
    QRectF rect; // mm, relative to the band; a line runs from topLeft to bottomRight

    // Literal text with [expression] parts; "[[" is a literal "[". A barcode
    // encodes the resulting text; a check box is ticked when it is true.
    QString text;
    FontSpec font;
    QColor color = Qt::black;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    bool stretch = false; // text grows downwards with its lines (band must stretch too)
    QString format;       // number pattern ("#,##0.00") or date pattern ("dd.MM.yyyy")

    int frame = 0;           // FrameSide mask (text, image, barcode, check box); rectangles always have all
    double frameWidth = 0.2; // mm; also the width of a line item
    QColor frameColor = Qt::black;
    QColor fill; // invalid = transparent

    QByteArray image; // PNG or JPEG bytes
    bool keepAspect = true;

    BarcodeType barcode = BarcodeType::Ean13;
    bool showBarcodeText = true;

    bool operator==(const Item &) const = default;
};

struct Band {
    BandType type = BandType::MasterData;
    QString name;
    double height = 10.0;           // mm
    QString dataSet;                // data bands: bare or window-qualified data set name
    bool stretch = false;           // grows to the height of its stretched texts
    bool keepTogether = false;      // not split across pages; a master row keeps its detail rows with it
    bool startNewPage = false;      // starts on a new page (unless the page is still empty)
    bool printIfEmpty = false;      // data bands: headers and footers print even without rows
    bool printOnFirstPage = true;   // page header and footer
    bool repeatOnEveryPage = false; // master and detail headers: repeated after a page break
    QString detailKey;              // detail data band: field of the detail rows ...
    QString masterKey;              // ... that must equal this field of the master row (empty = all rows)
    QList<Item> items;
    bool operator==(const Band &) const = default;
};

struct LabelGrid {
    bool enabled = false;
    int columns = 3;
    int rows = 8;
    double cellWidth = 63.5; // mm
    double cellHeight = 33.9;
    double columnGap = 2.5;
    double rowGap = 0.0;
    int skipFirst = 0; // cells left blank at the start of the first sheet
    bool operator==(const LabelGrid &) const = default;
};

struct Page {
    QString name;
    double paperWidth = 210.0; // mm, as the sheet is printed (landscape already swapped)
    double paperHeight = 297.0;
    bool landscape = false;
    double marginLeft = 10.0;
    double marginTop = 10.0;
    double marginRight = 10.0;
    double marginBottom = 10.0;
    LabelGrid labels;
    QList<Band> bands;

    double printableWidth() const { return paperWidth - marginLeft - marginRight; }
    double printableHeight() const { return paperHeight - marginTop - marginBottom; }
    // First band of the type, or nullptr.
    const Band *band(BandType t) const;
    Band *band(BandType t);
    bool operator==(const Page &) const = default;
};

// A report design. An empty design has no page (it prepares to no page).
struct Report {
    QList<Page> pages;
    bool isEmpty() const { return pages.isEmpty(); }
    bool operator==(const Report &) const = default;
};

// An A4 portrait page without bands, as a new design starts.
Page defaultPage(const QString &name = QStringLiteral("Sayfa1"));

// Sorts bands into the order in which they stand on a page (the designer
// shows them in this order too).
void sortBands(QList<Band> &bands);

} // namespace tarvel::reports
