/*
 * Paints a prepared page onto any QPainter. renderPage builds a Ctx that turns the page's
 * millimetre coordinates into painter units (k = dotsPerInch / 25.4) and scales font point sizes
 * by dotsPerInch over the device's logical DPI. It then walks the primitives in list order, clips
 * each to its own clip rectangle when one is set, and dispatches on the primitive kind to a draw
 * helper. The text, image, barcode and check box helpers paint the fill first and the frame last,
 * so a frame lies over the content. renderPageImage wraps this to produce a white RGB32 image
 * sized to the page at the given resolution.
 */
#include "reports/render.h"

#include "reports/expression.h"
#include "reports/fonts.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tarvel::reports {

namespace {

// Drawing state shared by every helper during one renderPage call; it holds references to the
// painter and the options, so it must not outlive that call.
struct Ctx {
    QPainter &p;
    double k;         // painter units per mm
    double fontScale; // point size factor for the device
    const RenderOptions &opt;
    QString needle; // folded highlight text

    // Model millimetres to painter units: at 300 dpi k is about 11.81, so a rectangle 10 mm wide
    // becomes about 118 units wide.
    QRectF mm(const QRectF &r) const { return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k); }
    QPointF mm(const QPointF &pt) const { return QPointF(pt.x() * k, pt.y() * k); }
    QFont font(const FontSpec &spec) const
    {
        QFont f = makeFont(spec);
        // Point sizes are multiplied by fontScale because the device turns points into pixels
        // itself; at 300 units per inch on a 96 dpi screen, a 10 pt font becomes 31.25 pt. The 0.1
        // floor keeps QFont from getting a zero or negative size.
        f.setPointSizeF(qMax(0.1, spec.pointSize * fontScale));
        return f;
    }
    QPen pen(const QColor &c, double widthMm) const
    {
        QPen pen(c);
        // The width is converted from mm to painter units. Flat caps and mitre joins keep line
        // ends exactly on their coordinates instead of extending them by half the pen width.
        pen.setWidthF(widthMm * k);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        return pen;
    }
};

void drawFrame(Ctx &c, const Primitive &pr)
{
    // A zero frame mask or a width of zero or less draws no frame.
    if (!pr.frame || pr.frameWidth <= 0)
        return;
    const QRectF r = c.mm(pr.rect);
    c.p.setPen(c.pen(pr.frameColor, pr.frameWidth));
    c.p.setBrush(Qt::NoBrush);
    // Only the exact FrameAll mask draws one rectangle with joined corners; any other mask draws
    // just the sides whose bits are set, as separate lines.
    if (pr.frame == FrameAll) {
        c.p.drawRect(r);
        return;
    }
    if (pr.frame & FrameLeft)
        c.p.drawLine(r.topLeft(), r.bottomLeft());
    if (pr.frame & FrameTop)
        c.p.drawLine(r.topLeft(), r.topRight());
    if (pr.frame & FrameRight)
        c.p.drawLine(r.topRight(), r.bottomRight());
    if (pr.frame & FrameBottom)
        c.p.drawLine(r.bottomLeft(), r.bottomRight());
}

void drawFill(Ctx &c, const Primitive &pr)
{
    // An invalid or fully transparent fill colour is skipped.
    if (pr.fill.isValid() && pr.fill.alpha() > 0)
        c.p.fillRect(c.mm(pr.rect), pr.fill);
}

void drawText(Ctx &c, const Primitive &pr)
{
    drawFill(c, pr);
    if (!pr.lines.isEmpty()) {
        const QFont font = c.font(pr.font);
        c.p.setFont(font);
        c.p.setPen(pr.color);
        // Top alignment leaves kTextPadding above the first line, Bottom leaves it below the last
        // line, and Middle centres the whole block with no padding. Example: a 10 mm box with two
        // 4 mm lines, set to Middle, starts its text 1 mm below the box top.
        const double content = pr.lines.size() * pr.lineHeight;
        double top = pr.rect.top() + kTextPadding;
        if (pr.vAlign == VAlign::Middle)
            top = pr.rect.top() + (pr.rect.height() - content) / 2;
        else if (pr.vAlign == VAlign::Bottom)
            top = pr.rect.bottom() - kTextPadding - content;
        const double left = pr.rect.left() + kTextPadding;
        const double inner = pr.rect.width() - 2 * kTextPadding;
        // Device metrics are created only once a line actually contains the highlight text, and
        // then reused for the remaining lines.
        std::unique_ptr<QFontMetricsF> fm;
        for (const TextLine &line : pr.lines) {
            double x = left;
            // Horizontal placement is within the inner width, between the paddings; Right and
            // Center use the line width measured at layout time.
            if (pr.hAlign == HAlign::Right)
                x = left + inner - line.width;
            else if (pr.hAlign == HAlign::Center)
                x = left + (inner - line.width) / 2;
            // Line positions are in mm from the block top; the ascent moves from the line top down
            // to the baseline.
            const double baseline = top + line.y + pr.ascent;
            if (!c.needle.isEmpty()) {
                const QString folded = turkishFold(line.text);
                // Matches are looked for in the folded line; the loop below marks every
                // occurrence, starting each new search right after the previous match.
                int at = int(folded.indexOf(c.needle));
                if (at >= 0) {
                    if (!fm)
                        fm = std::make_unique<QFontMetricsF>(font, c.p.device());
                    while (at >= 0) {
                        // Device advances differ slightly from the layout's; scale them onto the line width.
                        const double devWidth = fm->horizontalAdvance(line.text);
                        const double f = devWidth > 0 ? line.width * c.k / devWidth : 1;
                        // x0 and w are already in painter units, because the scaling factor f
                        // includes k; only the line's x is multiplied by k when the rectangle is
                        // placed.
                        const double x0 = fm->horizontalAdvance(line.text.left(at)) * f;
                        const double w = fm->horizontalAdvance(line.text.mid(at, c.needle.size())) * f;
                        c.p.fillRect(QRectF(x * c.k + x0, (top + line.y) * c.k, w, pr.lineHeight * c.k),
                                     c.opt.highlightColor);
                        at = int(folded.indexOf(c.needle, at + c.needle.size()));
                    }
                    c.p.setPen(pr.color);
                }
            }
            // Text is drawn at its baseline point, converted to painter units.
            c.p.drawText(QPointF(x * c.k, baseline * c.k), line.text);
        }
    }
    // The frame is drawn after the text so it stays on top.
    drawFrame(c, pr);
}

// Rounds a painter x (or y) to the nearest device pixel.
double snap(const QTransform &dt, const QTransform &inv, double v, bool horizontal)
{
    // The value is mapped to device space, rounded there, and mapped back. With a device scale of
    // 2, a painter x of 10.3 becomes device 20.6, rounds to 21 and comes back as 10.5.
    QPointF d = dt.map(horizontal ? QPointF(v, 0) : QPointF(0, v));
    if (horizontal)
        d.setX(std::round(d.x()));
    else
        d.setY(std::round(d.y()));
    const QPointF back = inv.map(d);
    return horizontal ? back.x() : back.y();
}

void drawBarcodeError(Ctx &c, const QRectF &r, const QString &error)
{
    QPen red(QColor(200, 0, 0));
    // The marker pen is 0.3 mm wide but at least 1 unit, so the box and both diagonals stay
    // visible at low resolutions.
    red.setWidthF(qMax(0.3 * c.k, 1.0));
    c.p.setPen(red);
    c.p.setBrush(Qt::NoBrush);
    c.p.drawRect(r);
    c.p.drawLine(r.topLeft(), r.bottomRight());
    c.p.drawLine(r.topRight(), r.bottomLeft());
    FontSpec fs;
    fs.pointSize = 6;
    c.p.setFont(c.font(fs));
    c.p.setPen(QColor(200, 0, 0));
    // The message is inset by 1 mm (k units) on each side and word-wrapped at 6 pt.
    c.p.drawText(r.adjusted(c.k, c.k, -c.k, -c.k), Qt::AlignCenter | Qt::TextWordWrap, error);
}

void drawBarcode(Ctx &c, const Primitive &pr)
{
    drawFill(c, pr);
    const QRectF box = c.mm(pr.rect).normalized();
    // Geometry already attached to the primitive is used; otherwise the symbol is encoded here
    // from its data.
    const BarcodePtr g = pr.geometry ? pr.geometry : encodeBarcode(pr.barcode, pr.data, pr.showText);
    // An encoder error, or a symbol with no width or height, draws the error marker instead; with
    // no error message, the fixed Turkish text is shown.
    if (!g->error.isEmpty() || g->width <= 0 || g->height <= 0) {
        drawBarcodeError(c, box, g->error.isEmpty() ? QStringLiteral("Barkod yok") : g->error);
        drawFrame(c, pr);
        return;
    }
    const QTransform dt = c.p.deviceTransform();
    const QTransform inv = dt.inverted();
    // Length of the transform's x basis vector: device pixels per painter unit. It stays correct
    // under rotation as well.
    const double devScale = std::hypot(dt.m11(), dt.m12());
    double sx = box.width() / g->width;
    double sy = box.height() / g->height;
    // Linear codes stretch each axis separately to fill the box; matrix codes use the smaller
    // factor on both axes so their modules stay square.
    if (g->isMatrix)
        sx = sy = qMin(sx, sy);
    // Whole device pixels per module keep every bar the same width.
    const double modulePx = g->module * sx * devScale;
    // Example: a module of 2.6 device pixels rounds to 3; if 3 pixels times the module count would
    // exceed the box width by more than half a pixel, it drops to 2 instead. Modules under one
    // pixel are not snapped.
    if (modulePx >= 1.0) {
        const double modules = g->width / g->module;
        double snapped = std::round(modulePx);
        if (snapped * modules > box.width() * devScale + 0.5)
            snapped = std::floor(modulePx);
        // The snapped pixel count is turned back into a painter-unit scale, and matrix codes copy
        // it to the vertical axis.
        sx = snapped / devScale / g->module;
        if (g->isMatrix)
            sy = sx;
    }
    const double w = g->width * sx;
    const double h = g->height * sy;
    // The symbol is centred horizontally with its left edge on a device pixel. Matrix codes are
    // also centred and snapped vertically; linear codes start at the box top.
    const double x0 = snap(dt, inv, box.left() + (box.width() - w) / 2, true);
    const double y0 = g->isMatrix ? snap(dt, inv, box.top() + (box.height() - h) / 2, false) : box.top();
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(Qt::black);
    const bool aa = c.p.testRenderHint(QPainter::Antialiasing);
    // Antialiasing is off while the bars are drawn so their edges land on whole pixels; the
    // caller's setting is restored afterwards.
    c.p.setRenderHint(QPainter::Antialiasing, false);
    for (const QRectF &b : g->bars)
        c.p.drawRect(QRectF(x0 + b.x() * sx, y0 + b.y() * sy, b.width() * sx, b.height() * sy));
    c.p.setRenderHint(QPainter::Antialiasing, aa);
    if (!g->texts.isEmpty()) {
        c.p.setPen(Qt::black);
        for (const BarcodeGeometry::Text &t : g->texts) {
            QFont f(fontFamilyInUse(defaultFontFamily()));
            // The text height in symbol units is scaled to painter units and reduced to 85%, then
            // turned into points through the device's logical DPI (at least 1, so there is no
            // division by zero).
            const double sizePx = t.size * qMin(sx, sy) * 0.85;
            f.setPointSizeF(qMax(0.1, sizePx * 72.0 / qMax(1, c.p.device()->logicalDpiY())));
            f.setHintingPreference(QFont::PreferNoHinting);
            c.p.setFont(f);
            const QFontMetricsF fm(f, c.p.device());
            const double tw = fm.horizontalAdvance(t.text);
            double x = x0 + t.x * sx;
            // Align 0 centres the text on its x, 2 ends it at x, and any other value starts it at
            // x.
            if (t.align == 0)
                x -= tw / 2;
            else if (t.align == 2)
                x -= tw;
            c.p.drawText(QPointF(x, y0 + t.y * sy), t.text);
        }
    }
    drawFrame(c, pr);
}

void drawCheckBox(Ctx &c, const Primitive &pr)
{
    drawFill(c, pr);
    const QRectF r = c.mm(pr.rect).normalized();
    // The box is the largest square centred in the rectangle, outlined with a 0.25 mm pen.
    const double side = qMin(r.width(), r.height());
    const QRectF box(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    c.p.setPen(c.pen(pr.color, 0.25));
    c.p.setBrush(Qt::NoBrush);
    c.p.drawRect(box);
    if (pr.checked) {
        // The tick width is 12% of the side in mm, at least 0.3 mm; the three points of the tick
        // are given as fractions of the side.
        QPen pen = c.pen(pr.color, qMax(0.3, side / c.k * 0.12));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        c.p.setPen(pen);
        QPainterPath tick;
        tick.moveTo(box.left() + side * 0.2, box.top() + side * 0.55);
        tick.lineTo(box.left() + side * 0.42, box.top() + side * 0.78);
        tick.lineTo(box.left() + side * 0.82, box.top() + side * 0.24);
        c.p.drawPath(tick);
    }
    drawFrame(c, pr);
}

void drawImage(Ctx &c, const Primitive &pr)
{
    drawFill(c, pr);
    if (!pr.image.isNull()) {
        QRectF target = c.mm(pr.rect).normalized();
        if (pr.keepAspect) {
            // With keepAspect the image is fitted inside the target and centred; without it, the
            // image is stretched to fill the whole rectangle.
            const QSizeF s = QSizeF(pr.image.size()).scaled(target.size(), Qt::KeepAspectRatio);
            target = QRectF(target.center().x() - s.width() / 2, target.center().y() - s.height() / 2, s.width(),
                            s.height());
        }
        c.p.drawImage(target, pr.image);
    }
    drawFrame(c, pr);
}

} // namespace

void renderPage(QPainter &painter, const PreparedPage &page, double dotsPerInch, const RenderOptions &options)
{
    // A painter with no device is treated as 96 dpi.
    const double deviceDpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    // Points are turned into pixels by the device; painter units are dotsPerInch per inch.
    Ctx c{painter, dotsPerInch / 25.4, dotsPerInch / deviceDpi, options, turkishFold(options.highlight)};
    // The painter state is saved so the render hints, pens and fonts set here do not leak to the
    // caller.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (options.paintBackground)
        painter.fillRect(QRectF(0, 0, page.width * c.k, page.height * c.k), Qt::white);
    for (const Primitive &pr : page.items) {
        const bool clipped = pr.clip.isValid();
        if (clipped) {
            painter.save();
            // The clip is widened by half a unit on every side so frame lines on the clip edge are
            // not cut. IntersectClip narrows any clip the caller already set, and the
            // per-primitive save and restore removes it again.
            painter.setClipRect(c.mm(pr.clip).adjusted(-0.5, -0.5, 0.5, 0.5), Qt::IntersectClip);
        }
        switch (pr.kind) {
        case PrimKind::Text:
            drawText(c, pr);
            break;
        case PrimKind::Line: {
            // A line runs from the rectangle's top-left to its bottom-right with frameWidth as its
            // thickness, so a rectangle of zero height gives a horizontal line.
            QPen pen = c.pen(pr.color, pr.frameWidth);
            painter.setPen(pen);
            painter.drawLine(c.mm(pr.rect.topLeft()), c.mm(pr.rect.bottomRight()));
            break;
        }
        case PrimKind::Rect:
            drawFill(c, pr);
            drawFrame(c, pr);
            break;
        case PrimKind::Image:
            drawImage(c, pr);
            break;
        case PrimKind::Barcode:
            drawBarcode(c, pr);
            break;
        case PrimKind::CheckBox:
            drawCheckBox(c, pr);
            break;
        }
        if (clipped)
            painter.restore();
    }
    painter.restore();
}

QImage renderPageImage(const PreparedPage &page, double dotsPerInch, const RenderOptions &options)
{
    // The size is rounded up and is at least one pixel: 210 mm at 150 dpi is 1240.16, so 1241
    // pixels.
    const int w = qMax(1, int(std::ceil(page.width / 25.4 * dotsPerInch)));
    const int h = qMax(1, int(std::ceil(page.height / 25.4 * dotsPerInch)));
    QImage img(w, h, QImage::Format_RGB32);
    // The resolution is stored in dots per metre so saved files carry the DPI.
    img.setDotsPerMeterX(qRound(dotsPerInch / 0.0254));
    img.setDotsPerMeterY(qRound(dotsPerInch / 0.0254));
    img.fill(Qt::white);
    QPainter p(&img);
    renderPage(p, page, dotsPerInch, options);
    // The painter is ended before the image is returned, so painting is complete.
    p.end();
    return img;
}

} // namespace tarvel::reports
