#pragma once
// A prepared report: pages of device-independent drawing primitives in
// millimetres, text already broken into lines. Preview, printer, PDF, images
// and the exports all read this; it is also what ".frp" files hold.

#include "reports/barcode.h"
#include "reports/model.h"
#include "reports/textlayout.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QVariant>

namespace tarvel::reports {

enum class PrimKind { Text, Line, Rect, Image, Barcode, CheckBox };

struct Primitive {
    PrimKind kind = PrimKind::Text;
    BandType band = BandType::MasterData; // the band it was placed with
    QString name;                         // the design item's name
    QRectF rect;                          // mm on the page; a line runs from topLeft to bottomRight
    QRectF clip;                          // when valid, drawing is clipped to it

    // Text
    QString text; // the whole text before line breaking
    QList<TextLine> lines;
    double lineHeight = 0;
    double ascent = 0;
    FontSpec font;
    QColor color = Qt::black;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    QVariant value; // the value when the text is exactly one expression
    QString format;

    // Frame and fill (text, rect, image, barcode, check box); line width for lines
    int frame = 0;
    double frameWidth = 0.2;
    QColor frameColor = Qt::black;
    QColor fill;

    QImage image;
    bool keepAspect = true;

    BarcodeType barcode = BarcodeType::Ean13;
    QString data; // barcode data
    bool showText = true;
    BarcodePtr geometry;

    bool checked = false;
};

// Inner space between a text's box and its lines.
constexpr double kTextPadding = 0.5;

struct PreparedPage {
    double width = 210;
    double height = 297;
    bool landscape = false;
    QList<Primitive> items;
};

struct PreparedReport {
    QString title;
    QList<PreparedPage> pages;
    bool isEmpty() const { return pages.isEmpty(); }
};

// Our own prepared-report file (".frp"): JSON with "format": "tarvel-prepared-report".
QByteArray savePreparedToBytes(const PreparedReport &report);
// Throws db::Error for a file that is not ours, garbage or a newer version.
PreparedReport loadPreparedFromBytes(const QByteArray &bytes);
void savePreparedFile(const PreparedReport &report, const QString &fileName);
PreparedReport loadPreparedFile(const QString &fileName);

} // namespace tarvel::reports
