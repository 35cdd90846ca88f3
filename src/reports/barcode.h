#pragma once
// Bar codes through zint's vector output. The geometry is kept in zint's own
// units (one module is two units); painting scales it into the item's box and
// snaps bar edges to device pixels. Data that a symbology refuses (a wrong
// EAN check digit, letters outside Latin-1 in Code 128...) gives a geometry
// with an error text, which painting shows as a red cross with the message.

#include "reports/model.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <memory>

namespace tarvel::reports {

struct BarcodeGeometry {
    double width = 0;
    double height = 0;
    double module = 2; // width of one module in geometry units
    QList<QRectF> bars;
    struct Text {
        QString text;
        double x = 0;    // anchor per align
        double y = 0;    // baseline
        double size = 0; // font size in geometry units
        int align = 0;   // 0 centre, 1 left, 2 right
    };
    QList<Text> texts;
    QString error;         // empty when encoded
    bool isMatrix = false; // 2-D symbol: scaled uniformly
};

using BarcodePtr = std::shared_ptr<const BarcodeGeometry>;

// Encodes (cached by type, data and text flag).
BarcodePtr encodeBarcode(BarcodeType type, const QString &data, bool showText);

// The check digit of an EAN body (12 or 7 digits).
int eanCheckDigit(const QString &body);

} // namespace tarvel::reports
