/*
 * Turns bar-code data into a cached, size-independent geometry using zint's vector output.
 * encodeBarcode looks up a key built from type, flag and data, and on a miss calls encode. encode
 * trims the data, checks EAN input itself, picks the zint symbology, encodes, and copies the bar
 * rectangles and text strings into a BarcodeGeometry. The failure paths shown return a geometry
 * with an error text instead of throwing, and those geometries are cached like successful ones.
 */
#include "reports/barcode.h"

#include <QHash>
#include <zint.h>

namespace tarvel::reports {

namespace {

// For an empty string the loop finds nothing to reject, so the final isEmpty check makes it count
// as not all digits.
bool allDigits(const QString &s)
{
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !s.isEmpty();
}

// Our own checks first, so the operator reads a Turkish message.
QString validateEan(BarcodeType type, const QString &data)
{
    // EAN-13 accepts 12 digits without the check digit or 13 with it; EAN-8 accepts 7 or 8.
    const int body = type == BarcodeType::Ean13 ? 12 : 7;
    const QString name = type == BarcodeType::Ean13 ? QStringLiteral("EAN-13") : QStringLiteral("EAN-8");
    if (!allDigits(data))
        return QStringLiteral("%1 yalnızca rakam içerir: '%2'").arg(name, data);
    if (data.size() != body && data.size() != body + 1)
        return QStringLiteral("%1 %2 ya da %3 rakam ister: '%4'").arg(name).arg(body).arg(body + 1).arg(data);
    // Only a full-length code carries a check digit, so only then is it compared with the one
    // computed from the body.
    if (data.size() == body + 1) {
        const int expected = eanCheckDigit(data.left(body));
        const int given = data.at(body).digitValue();
        if (expected != given)
            return QStringLiteral("%1 kontrol rakamı yanlış: '%2' (%3 olmalı)").arg(name, data).arg(expected);
    }
    return {};
}

std::shared_ptr<BarcodeGeometry> encode(BarcodeType type, const QString &data, bool showText)
{
    auto g = std::make_shared<BarcodeGeometry>();
    const QString d = data.trimmed();
    if (d.isEmpty()) {
        g->error = QStringLiteral("Barkod verisi boş");
        return g;
    }
    if (type == BarcodeType::Ean13 || type == BarcodeType::Ean8) {
        g->error = validateEan(type, d);
        if (!g->error.isEmpty())
            return g;
    }
    zint_symbol *sym = ZBarcode_Create();
    if (!sym) {
        g->error = QStringLiteral("Barkod oluşturulamadı (bellek)");
        return g;
    }
    // Any code point above 127 marks the data as non-ASCII. That flag sets the QR ECI and selects
    // the Code 128 error text.
    bool nonAscii = false;
    for (QChar c : d)
        if (c.unicode() > 127)
            nonAscii = true;
    switch (type) {
    case BarcodeType::Ean13:
        // A 13-digit input already carries its check digit, so the _CHK variant is used; with 12
        // digits, zint appends one.
        sym->symbology = d.size() == 13 ? BARCODE_EANX_CHK : BARCODE_EANX;
        break;
    case BarcodeType::Ean8:
        sym->symbology = d.size() == 8 ? BARCODE_EANX_CHK : BARCODE_EANX;
        break;
    case BarcodeType::Code128:
        sym->symbology = BARCODE_CODE128;
        break;
    case BarcodeType::Qr:
        sym->symbology = BARCODE_QRCODE;
        g->isMatrix = true;
        if (nonAscii)
            sym->eci = 26; // declared UTF-8
        break;
    }
    sym->input_mode = UNICODE_MODE;
    sym->show_hrt = showText ? 1 : 0;
    const QByteArray utf8 = d.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(sym, reinterpret_cast<const unsigned char *>(utf8.constData()),
                                                     int(utf8.size()), 0);
    // A return code at ZINT_ERROR or above, or a missing vector, counts as failure. Lower codes
    // are warnings, and their geometry is still used.
    if (rc >= ZINT_ERROR || !sym->vector) {
        const QString why = QString::fromUtf8(sym->errtxt);
        if (type == BarcodeType::Code128 && nonAscii)
            g->error = QStringLiteral("Code 128 yalnızca Latin-1 harfleri kodlar: '%1'").arg(d);
        else
            g->error = QStringLiteral("Barkod kodlanamadı: %1").arg(why.isEmpty() ? d : why);
        ZBarcode_Delete(sym);
        return g;
    }
    g->width = sym->vector->width;
    g->height = sym->vector->height;
    for (zint_vector_rect *r = sym->vector->rectangles; r; r = r->next)
        if (r->colour == -1 || r->colour == 7)
            g->bars.append(QRectF(r->x, r->y, r->width, r->height));
    for (zint_vector_string *s = sym->vector->strings; s; s = s->next) {
        BarcodeGeometry::Text t;
        t.text = QString::fromUtf8(reinterpret_cast<const char *>(s->text), s->length);
        t.x = s->x;
        t.y = s->y;
        t.size = s->fsize;
        t.align = s->halign;
        g->texts.append(t);
    }
    // module is twice zint's scale, and a scale that is not positive counts as 1. So scale 1 gives
    // 2 geometry units.
    g->module = 2.0 * (sym->scale > 0 ? sym->scale : 1.0);
    ZBarcode_Delete(sym);
    return g;
}

} // namespace

int eanCheckDigit(const QString &body)
{
    int sum = 0;
    const int n = int(body.size());
    for (int i = 0; i < n; ++i) {
        const int digit = body.at(n - 1 - i).digitValue();
        // Weights alternate 3,1 starting from the rightmost digit. For the body 1234567 the
        // products are 21+6+15+4+9+2+3 = 60, so the check digit is 0.
        sum += digit * (i % 2 == 0 ? 3 : 1);
    }
    // The outer % 10 maps a sum ending in 0 to a check digit of 0 rather than 10.
    return (10 - sum % 10) % 10;
}

BarcodePtr encodeBarcode(BarcodeType type, const QString &data, bool showText)
{
    // A function-local static cache shared by all callers. It is keyed on the untrimmed data, so '
    // 123' and '123' are separate entries even though both encode the same.
    static QHash<QString, BarcodePtr> cache;
    const QString key = QStringLiteral("%1|%2|%3").arg(int(type)).arg(showText).arg(data);
    const auto hit = cache.constFind(key);
    if (hit != cache.constEnd())
        return hit.value();
    BarcodePtr g = encode(type, data, showText);
    // Once the cache holds more than 50000 entries it is emptied entirely before the new entry is
    // inserted.
    if (cache.size() > 50000)
        cache.clear();
    cache.insert(key, g);
    return g;
}

} // namespace tarvel::reports
