/*
 * Writes a prepared report to PDF, JPEG, HTML or XLSX, and a plain titled table to XLSX. PDF and
 * JPEG hand each page to renderPage or renderPageImage. HTML rebuilds each page from
 * millimetre-sized divs for texts, plus one SVG layer for every other primitive kind. XLSX keeps
 * only the texts: their left edges across the whole report become columns, and their tops on each
 * page become rows. Workbook owns the libxlsxwriter handle, reuses formats and must be closed
 * explicitly to surface write errors; failures are thrown as db::Error naming the file.
 */
#include "reports/export.h"

#include "base/savefile.h"

#include "reports/expression.h"
#include "reports/render.h"

#include "db/types.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextStream>
#include <cmath>
#include <xlsxwriter.h>

namespace tarvel::reports {

using db::Error;

namespace {

// Builds a page layout of the page's own millimetre size with zero margins, so the full sheet is
// paintable and page coordinates start at the paper edge.
QPageLayout layoutFor(const PreparedPage &page)
{
    return QPageLayout(QPageSize(QSizeF(page.width, page.height), QPageSize::Millimeter), QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

void exportPdf(const PreparedReport &report, const QString &fileName)
{
    // An empty report has no first page to take a layout from, so it is refused before anything is
    // created.
    if (report.pages.isEmpty())
        throw Error(QStringLiteral("Raporda sayfa yok; PDF yazılmadı."));
    {
        // Opening for writing creates or truncates the file. Its error string gives a reason that
        // painter.begin, which only returns a bool, cannot give.
        QFile probe(fileName);
        if (!probe.open(QIODevice::WriteOnly))
            throw Error(QStringLiteral("'%1' yazılamadı: %2").arg(fileName, probe.errorString()));
    }
    QPdfWriter writer(fileName);
    // Fixed at 600 dots per inch; renderPage receives this value to convert millimetres into
    // device units.
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Tarvel"));
    writer.setTitle(report.title);
    writer.setPageLayout(layoutFor(report.pages.first()));
    QPainter painter;
    if (!painter.begin(&writer))
        throw Error(QStringLiteral("'%1' yazılamadı.").arg(fileName));
    for (int i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            // Each page may differ in size, so its layout is set before newPage starts it; the
            // first page's layout was set before begin.
            writer.setPageLayout(layoutFor(report.pages.at(i)));
            writer.newPage();
        }
        renderPage(painter, report.pages.at(i), writer.resolution());
    }
    if (!painter.end())
        throw Error(QStringLiteral("'%1' yazılamadı.").arg(fileName));
}

// Renders every page to its own JPEG and returns the written names in page order. A report with no
// pages writes nothing and returns an empty list. On a failed save it throws, and pages already
// saved stay on disk.
QStringList exportJpeg(const PreparedReport &report, const QString &fileName, double dotsPerInch, int quality)
{
    QStringList written;
    const QFileInfo fi(fileName);
    const QString stem = fi.path() + QLatin1Char('/') + fi.completeBaseName();
    const QString suffix = fi.suffix().isEmpty() ? QStringLiteral("jpg") : fi.suffix();
    const int n = int(report.pages.size());
    for (int i = 0; i < n; ++i) {
        // One page keeps the given name, adding ".jpg" only when there is no suffix. Several pages
        // get a 1-based index: "out/rapor.jpeg" with three pages gives out/rapor_1.jpeg to
        // out/rapor_3.jpeg.
        const QString name = n == 1 ? (fi.suffix().isEmpty() ? fileName + QStringLiteral(".jpg") : fileName)
                                    : QStringLiteral("%1_%2.%3").arg(stem).arg(i + 1).arg(suffix);
        const QImage img = renderPageImage(report.pages.at(i), dotsPerInch);
        if (!img.save(name, "JPG", quality))
            throw Error(QStringLiteral("'%1' yazılamadı.").arg(name));
        written << name;
    }
    return written;
}

// ------------------------------------------------------------------ HTML

namespace {

// HTML lengths with a unit and two decimals; 12.345 gives "12.35mm" (or "12.34mm", depending on
// rounding of the binary value).
QString mm(double v)
{
    return QString::number(v, 'f', 2) + QStringLiteral("mm");
}

// Unitless numbers for SVG. The viewBox equals the page size in mm, so one user unit is one
// millimetre.
QString num(double v)
{
    return QString::number(v, 'f', 3);
}

// Opaque colours become #rrggbb. Others become rgba() with the alpha written as a fraction, e.g.
// alpha 128 gives 0.502.
QString cssColor(const QColor &c)
{
    if (c.alpha() == 255)
        return c.name();
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 3);
}

QString attr(const QString &s)
{
    return s.toHtmlEscaped();
}

// Returns one border declaration per flagged side, all sharing width and colour. It returns an
// empty string when no side is flagged or the width is not positive, so callers can skip the frame
// element.
QString frameCss(const Primitive &p)
{
    if (!p.frame || p.frameWidth <= 0)
        return {};
    const QString b = QStringLiteral("%1 solid %2").arg(mm(p.frameWidth), cssColor(p.frameColor));
    QString css;
    if (p.frame & FrameLeft)
        css += QStringLiteral("border-left:%1;").arg(b);
    if (p.frame & FrameTop)
        css += QStringLiteral("border-top:%1;").arg(b);
    if (p.frame & FrameRight)
        css += QStringLiteral("border-right:%1;").arg(b);
    if (p.frame & FrameBottom)
        css += QStringLiteral("border-bottom:%1;").arg(b);
    return css;
}

// Writes one text primitive as an absolutely placed box holding one absolutely placed div per
// prepared line. The box is the clip rectangle when one is valid, and it then hides overflow. Line
// positions are computed in page coordinates from rect and then made relative to the box.
void htmlText(QTextStream &out, const Primitive &p)
{
    const QRectF box = p.clip.isValid() ? p.clip : p.rect;
    out << "<div class=\"b\" style=\"left:" << mm(box.left()) << ";top:" << mm(box.top())
        << ";width:" << mm(box.width()) << ";height:" << mm(box.height()) << ";"
        << (p.clip.isValid() ? "overflow:hidden;" : "");
    if (p.fill.isValid() && p.fill.alpha() > 0)
        out << "background:" << cssColor(p.fill) << ";";
    out << "\">";
    // Vertical placement uses the laid-out line count times the line height. With rect top 10,
    // height 20 and two 5 mm lines, Middle starts at 10 + (20 - 10) / 2 = 15; Top and Bottom keep
    // kTextPadding from the edge, Middle ignores it.
    const double content = p.lines.size() * p.lineHeight;
    double top = p.rect.top() + kTextPadding;
    if (p.vAlign == VAlign::Middle)
        top = p.rect.top() + (p.rect.height() - content) / 2;
    else if (p.vAlign == VAlign::Bottom)
        top = p.rect.bottom() - kTextPadding - content;
    const double left = p.rect.left() + kTextPadding;
    const double inner = p.rect.width() - 2 * kTextPadding;
    // The family is HTML-escaped for the style attribute, and single quotes become spaces so the
    // quoted CSS font name cannot end early.
    QString font = QStringLiteral("font-family:'%1',sans-serif;font-size:%2pt;line-height:%3;")
                       .arg(attr(p.font.family).replace(QLatin1Char('\''), QLatin1Char(' ')))
                       .arg(p.font.pointSize)
                       .arg(mm(p.lineHeight));
    if (p.font.bold)
        font += QStringLiteral("font-weight:bold;");
    if (p.font.italic)
        font += QStringLiteral("font-style:italic;");
    if (p.font.underline)
        font += QStringLiteral("text-decoration:underline;");
    font += QStringLiteral("color:%1;").arg(cssColor(p.color));
    for (const TextLine &l : p.lines) {
        double x = left;
        // Alignment uses each line's measured width inside the padded inner width, so every line
        // is placed on its own.
        if (p.hAlign == HAlign::Right)
            x = left + inner - l.width;
        else if (p.hAlign == HAlign::Center)
            x = left + (inner - l.width) / 2;
        out << "<div class=\"t\" style=\"left:" << mm(x - box.left()) << ";top:" << mm(top + l.y - box.top()) << ";"
            << font << "\">" << l.text.toHtmlEscaped() << "</div>";
    }
    out << "</div>\n";
    // The frame is a separate empty div on the unclipped rect with border-box sizing, so borders
    // fall inside the rect. It follows the text, so it paints above it.
    const QString frame = frameCss(p);
    if (!frame.isEmpty())
        out << "<div class=\"b\" style=\"left:" << mm(p.rect.left()) << ";top:" << mm(p.rect.top())
            << ";width:" << mm(p.rect.width()) << ";height:" << mm(p.rect.height()) << ";box-sizing:border-box;"
            << frame << "\"></div>\n";
}

// Draws each flagged side as its own SVG line along the rect edge. The stroke is centred on the
// edge, half inside and half outside.
void svgFrame(QTextStream &svg, const Primitive &p)
{
    if (!p.frame || p.frameWidth <= 0)
        return;
    const QRectF r = p.rect;
    const QString stroke =
        QStringLiteral("stroke=\"%1\" stroke-width=\"%2\"").arg(cssColor(p.frameColor), num(p.frameWidth));
    auto line = [&](QPointF a, QPointF b) {
        svg << "<line x1=\"" << num(a.x()) << "\" y1=\"" << num(a.y()) << "\" x2=\"" << num(b.x()) << "\" y2=\""
            << num(b.y()) << "\" " << stroke << "/>";
    };
    if (p.frame & FrameLeft)
        line(r.topLeft(), r.bottomLeft());
    if (p.frame & FrameTop)
        line(r.topLeft(), r.topRight());
    if (p.frame & FrameRight)
        line(r.topRight(), r.bottomRight());
    if (p.frame & FrameBottom)
        line(r.bottomLeft(), r.bottomRight());
}

void svgFill(QTextStream &svg, const Primitive &p)
{
    if (p.fill.isValid() && p.fill.alpha() > 0)
        svg << "<rect x=\"" << num(p.rect.x()) << "\" y=\"" << num(p.rect.y()) << "\" width=\"" << num(p.rect.width())
            << "\" height=\"" << num(p.rect.height()) << "\" fill=\"" << cssColor(p.fill) << "\"/>";
}

// Uses the barcode geometry prepared with the primitive, or encodes it here when there is none.
// Encoder errors or an empty geometry draw a red crossed box with the message instead of bars.
void svgBarcode(QTextStream &svg, const Primitive &p)
{
    const QRectF box = p.rect.normalized();
    const BarcodePtr g = p.geometry ? p.geometry : encodeBarcode(p.barcode, p.data, p.showText);
    if (!g->error.isEmpty() || g->width <= 0) {
        svg << "<g stroke=\"#c80000\" stroke-width=\"0.3\" fill=\"none\"><rect x=\"" << num(box.x()) << "\" y=\""
            << num(box.y()) << "\" width=\"" << num(box.width()) << "\" height=\"" << num(box.height())
            << "\"/><line x1=\"" << num(box.left()) << "\" y1=\"" << num(box.top()) << "\" x2=\"" << num(box.right())
            << "\" y2=\"" << num(box.bottom()) << "\"/><line x1=\"" << num(box.right()) << "\" y1=\"" << num(box.top())
            << "\" x2=\"" << num(box.left()) << "\" y2=\"" << num(box.bottom()) << "\"/></g>";
        svg << "<text x=\"" << num(box.center().x()) << "\" y=\"" << num(box.center().y())
            << "\" font-size=\"2\" fill=\"#c80000\" text-anchor=\"middle\">"
            << (g->error.isEmpty() ? QStringLiteral("Barkod yok") : g->error).toHtmlEscaped() << "</text>";
        return;
    }
    // Linear codes are stretched on both axes to fill the box. Matrix codes take the smaller scale
    // and are centred: a 21-unit square in a 40 x 20 box gets scale 20/21 and x0 = left + 10.
    double sx = box.width() / g->width, sy = box.height() / g->height;
    if (g->isMatrix)
        sx = sy = qMin(sx, sy);
    const double x0 = box.left() + (box.width() - g->width * sx) / 2;
    const double y0 = g->isMatrix ? box.top() + (box.height() - g->height * sy) / 2 : box.top();
    svg << "<g fill=\"#000\" shape-rendering=\"crispEdges\">";
    for (const QRectF &b : g->bars)
        svg << "<rect x=\"" << num(x0 + b.x() * sx) << "\" y=\"" << num(y0 + b.y() * sy) << "\" width=\""
            << num(b.width() * sx) << "\" height=\"" << num(b.height() * sy) << "\"/>";
    for (const BarcodeGeometry::Text &t : g->texts) {
        // Text alignment code 1 anchors at the start, 2 at the end, and anything else in the
        // middle.
        const char *anchor = t.align == 1 ? "start" : (t.align == 2 ? "end" : "middle");
        svg << "<text x=\"" << num(x0 + t.x * sx) << "\" y=\"" << num(y0 + t.y * sy) << "\" font-size=\""
            << num(t.size * qMin(sx, sy) * 0.85) << "\" font-family=\"sans-serif\" text-anchor=\"" << anchor << "\">"
            << t.text.toHtmlEscaped() << "</text>";
    }
    svg << "</g>";
}

} // namespace

// Builds the whole document in memory and writes it once as UTF-8, so a failed export never leaves
// a partly written page sequence behind saveWhole.
void exportHtml(const PreparedReport &report, const QString &fileName)
{
    QString html;
    QTextStream out(&html);
    // Class p is a white page of its own size; b and t are absolutely placed boxes and lines; pre
    // keeps the lines' spaces as laid out.
    out << "<!DOCTYPE html>\n<html lang=\"tr\">\n<head>\n<meta charset=\"utf-8\">\n<title>"
        << (report.title.isEmpty() ? QStringLiteral("Rapor") : report.title).toHtmlEscaped() << "</title>\n"
        << "<style>\nbody{background:#808080;margin:0;padding:4mm 0}\n"
           ".p{position:relative;background:#fff;margin:0 auto 4mm auto;overflow:hidden}\n"
           ".b{position:absolute}\n.t{position:absolute;white-space:pre}\n"
           "svg{position:absolute;left:0;top:0}\n</style>\n</head>\n<body>\n";
    for (int pi = 0; pi < report.pages.size(); ++pi) {
        const PreparedPage &page = report.pages.at(pi);
        out << "<div class=\"p\" id=\"sayfa" << pi + 1 << "\" style=\"width:" << mm(page.width)
            << ";height:" << mm(page.height) << "\">\n";
        // Non-text primitives collect into one SVG per page. It is emitted after all text divs, so
        // graphics paint above every text on the page, whatever the item order.
        QString svgText;
        QTextStream svg(&svgText);
        for (const Primitive &p : page.items) {
            switch (p.kind) {
            case PrimKind::Text:
                htmlText(out, p);
                break;
            case PrimKind::Line:
                svg << "<line x1=\"" << num(p.rect.left()) << "\" y1=\"" << num(p.rect.top()) << "\" x2=\""
                    << num(p.rect.right()) << "\" y2=\"" << num(p.rect.bottom()) << "\" stroke=\"" << cssColor(p.color)
                    << "\" stroke-width=\"" << num(p.frameWidth) << "\"/>";
                break;
            case PrimKind::Rect:
                svgFill(svg, p);
                svgFrame(svg, p);
                break;
            case PrimKind::Image:
                if (!p.image.isNull()) {
                    QByteArray png;
                    QBuffer buf(&png);
                    // Images are embedded as base64 PNG data URIs, so the HTML file needs no side
                    // files. keepAspect chooses meet scaling; otherwise the image is stretched.
                    buf.open(QIODevice::WriteOnly);
                    p.image.save(&buf, "PNG");
                    svg << "<image x=\"" << num(p.rect.x()) << "\" y=\"" << num(p.rect.y()) << "\" width=\""
                        << num(p.rect.width()) << "\" height=\"" << num(p.rect.height()) << "\" preserveAspectRatio=\""
                        << (p.keepAspect ? "xMidYMid meet" : "none") << "\" href=\"data:image/png;base64,"
                        << QString::fromLatin1(png.toBase64()) << "\"/>";
                }
                svgFrame(svg, p);
                break;
            case PrimKind::Barcode:
                svgFill(svg, p);
                svgBarcode(svg, p);
                svgFrame(svg, p);
                break;
            case PrimKind::CheckBox: {
                const QRectF r = p.rect.normalized();
                // The box is a square of the rect's shorter side, centred in it. The tick is a
                // polyline at fixed fractions of that side, with a stroke of at least 0.3 mm.
                const double s = qMin(r.width(), r.height());
                const QRectF b(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
                svg << "<rect x=\"" << num(b.x()) << "\" y=\"" << num(b.y()) << "\" width=\"" << num(s)
                    << "\" height=\"" << num(s) << "\" fill=\"none\" stroke=\"" << cssColor(p.color)
                    << "\" stroke-width=\"0.25\"/>";
                if (p.checked)
                    svg << "<polyline points=\"" << num(b.left() + s * 0.2) << "," << num(b.top() + s * 0.55) << " "
                        << num(b.left() + s * 0.42) << "," << num(b.top() + s * 0.78) << " " << num(b.left() + s * 0.82)
                        << "," << num(b.top() + s * 0.24) << "\" fill=\"none\" stroke=\"" << cssColor(p.color)
                        << "\" stroke-width=\"" << num(qMax(0.3, s * 0.12)) << "\"/>";
                svgFrame(svg, p);
                break;
            }
            }
        }
        // QTextStream buffers, so it must be flushed before svgText is tested; otherwise a page
        // with only shapes could look empty and lose its SVG.
        svg.flush();
        if (!svgText.isEmpty())
            out << "<svg width=\"" << mm(page.width) << "\" height=\"" << mm(page.height) << "\" viewBox=\"0 0 "
                << num(page.width) << " " << num(page.height) << "\">" << svgText << "</svg>\n";
        out << "</div>\n";
    }
    out << "</body>\n</html>\n";
    out.flush();
    // saveWhole returns an empty string on success and a reason otherwise.
    const QString reason = saveWhole(fileName, html.toUtf8());
    if (!reason.isEmpty())
        throw Error(QStringLiteral("'%1' yazılamadı: %2").arg(fileName, reason));
}

// ------------------------------------------------------------------ Excel

QString excelNumberFormat(const QString &pattern)
{
    // Turns a display pattern into an Excel number format: digit placeholders, commas and points
    // pass through, and each run of other characters becomes one quoted literal. "#,##0.00 TL"
    // gives #,##0.00" TL"; double quotes inside a literal are dropped.
    if (pattern.isEmpty())
        return QStringLiteral("General");
    QString out;
    QString literal;
    auto flush = [&] {
        if (!literal.isEmpty()) {
            out += QLatin1Char('"') + QString(literal).replace(QLatin1Char('"'), QString()) + QLatin1Char('"');
            literal.clear();
        }
    };
    for (QChar c : pattern) {
        if (c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char(',') || c == QLatin1Char('.')) {
            flush();
            out += c;
        } else {
            literal += c;
        }
    }
    flush();
    return out;
}

namespace {

// Position of one non-empty text: page index, top and left in mm, and a pointer into the report's
// page items. The report must outlive the cell.
struct XCell {
    int page;
    double top;
    double left;
    const Primitive *p;
};

// Groups close positions (within tol mm) and returns the representative of each.
QList<double> cluster(QList<double> values, double tol)
{
    std::sort(values.begin(), values.end());
    QList<double> out;
    for (double v : values)
        if (out.isEmpty() || v - out.last() > tol)
            out.append(v);
    return out;
}

// Returns the last representative not above v + tol, which is the largest such since reps is
// sorted. When none qualifies it falls back to index 0.
int indexOf(const QList<double> &reps, double v, double tol)
{
    int best = 0;
    for (int i = 0; i < reps.size(); ++i)
        if (reps.at(i) <= v + tol)
            best = i;
    return best;
}

// Owns one libxlsxwriter workbook, with one format per distinct combination of the text properties
// it maps. Call close to learn whether writing succeeded; the destructor closes silently after an
// exception.
class Workbook {
public:
    explicit Workbook(const QString &fileName) : m_name(fileName)
    {
        {
            QFile probe(fileName); // the library would only say so on its own output
            if (!probe.open(QIODevice::WriteOnly))
                throw Error(QStringLiteral("'%1' yazılamadı: %2").arg(fileName, probe.errorString()));
        }
        // libxlsxwriter opens the file with its own fopen and reads the name
        // as UTF-8 (on Windows it widens it from UTF-8): never the local
        // 8-bit form, in which C:\Users\Şükrü\… has no spelling.
        m_wb = workbook_new(fileName.toUtf8().constData());
        if (!m_wb)
            throw Error(QStringLiteral("'%1' yazılamadı.").arg(fileName));
    }
    ~Workbook()
    {
        if (m_wb)
            workbook_close(m_wb);
    }
    // The handle is cleared before any throw, so the destructor does not close it a second time.
    void close()
    {
        const lxw_error err = workbook_close(m_wb);
        m_wb = nullptr;
        if (err != LXW_NO_ERROR)
            throw Error(QStringLiteral("'%1' yazılamadı: %2").arg(m_name, QString::fromUtf8(lxw_strerror(err))));
    }
    lxw_workbook *wb() { return m_wb; }
    lxw_worksheet *addSheet(const QString &name)
    {
        lxw_worksheet *ws = workbook_add_worksheet(m_wb, name.toUtf8().constData());
        if (!ws)
            throw Error(QStringLiteral("'%1' yazılamadı.").arg(m_name));
        return ws;
    }

    lxw_format *format(const Primitive &p, const QString &numFormat)
    {
        // The key holds exactly the properties the format below sets: bold, italic, horizontal
        // alignment, number format, colour and wrapping. Equal keys can therefore share one
        // format.
        const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6")
                                .arg(p.font.bold)
                                .arg(p.font.italic)
                                .arg(int(p.hAlign))
                                .arg(numFormat)
                                .arg(p.color.rgb())
                                .arg(p.lines.size() > 1);
        auto it = m_formats.constFind(key);
        if (it != m_formats.constEnd())
            return it.value();
        lxw_format *f = workbook_add_format(m_wb);
        if (p.font.bold)
            format_set_bold(f);
        if (p.font.italic)
            format_set_italic(f);
        if (p.hAlign == HAlign::Right)
            format_set_align(f, LXW_ALIGN_RIGHT);
        else if (p.hAlign == HAlign::Center)
            format_set_align(f, LXW_ALIGN_CENTER);
        format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
        if (!numFormat.isEmpty())
            format_set_num_format(f, numFormat.toUtf8().constData());
        // Black is the default font colour and is left unset. The alpha byte is masked off because
        // the library takes 0xRRGGBB.
        if (p.color.isValid() && p.color.rgb() != QColor(Qt::black).rgb())
            format_set_font_color(f, lxw_color_t(p.color.rgb() & 0xFFFFFF));
        // Multi-line texts are written joined by newlines, and wrapping makes Excel show them on
        // separate lines.
        if (p.lines.size() > 1)
            format_set_text_wrap(f);
        m_formats.insert(key, f);
        return f;
    }

private:
    QString m_name;
    lxw_workbook *m_wb = nullptr;
    QHash<QString, lxw_format *> m_formats;
};

} // namespace

void exportXlsx(const PreparedReport &report, const QString &fileName)
{
    // Tolerances in mm: lefts within 1.5 share a column, and tops within 1.0 on one page share a
    // row.
    constexpr double tolX = 1.5, tolY = 1.0;
    QList<XCell> cells;
    QList<double> lefts;
    for (int pi = 0; pi < report.pages.size(); ++pi)
        for (const Primitive &p : report.pages.at(pi).items)
            if (p.kind == PrimKind::Text && !p.text.isEmpty()) {
                cells.append({pi, p.rect.top(), p.rect.left(), &p});
                lefts.append(p.rect.left());
            }
    // Columns are shared by all pages, so the same field keeps its column from page to page.
    const QList<double> columns = cluster(lefts, tolX);

    Workbook book(fileName);
    lxw_worksheet *ws = book.addSheet(QStringLiteral("Rapor"));
    for (int c = 0; c < columns.size(); ++c) {
        // A column is as wide as the gap to the next one, and the last column gets 40 mm. Dividing
        // by 1.9 turns millimetres into Excel character units, bounded to 2..120: a 30 mm gap
        // gives about 15.8.
        const double widthMm = c + 1 < columns.size() ? columns.at(c + 1) - columns.at(c) : 40.0;
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), qBound(2.0, widthMm / 1.9, 120.0), nullptr);
    }
    // Rows: each page's distinct tops, pages one after another with a blank row between.
    int rowBase = 0;
    QMap<QPair<int, int>, QList<const Primitive *>> grid; // (row, col) -> texts
    for (int pi = 0; pi < report.pages.size(); ++pi) {
        QList<double> tops;
        for (const XCell &c : std::as_const(cells))
            if (c.page == pi)
                tops.append(c.top);
        // Rows are clustered per page because tops repeat on every page.
        const QList<double> rows = cluster(tops, tolY);
        for (const XCell &c : std::as_const(cells))
            if (c.page == pi)
                grid[{rowBase + indexOf(rows, c.top, tolY), indexOf(columns, c.left, tolX)}].append(c.p);
        for (int r = 0; r < rows.size(); ++r) {
            // Row height is the gap to the next row, converted from mm to points and bounded to
            // 10..400. The last row assumes 6 mm: an 8 mm gap gives about 22.7 pt and the last row
            // about 17.0 pt.
            const double next = r + 1 < rows.size() ? rows.at(r + 1) : rows.at(r) + 6;
            worksheet_set_row(ws, lxw_row_t(rowBase + r), qBound(10.0, (next - rows.at(r)) * 72.0 / 25.4, 400.0),
                              nullptr);
        }
        // The extra row leaves one blank row between pages. A page without texts still adds that
        // one row.
        rowBase += int(rows.size()) + 1;
    }
    for (auto it = grid.constBegin(); it != grid.constEnd(); ++it) {
        const lxw_row_t row = lxw_row_t(it.key().first);
        const lxw_col_t col = lxw_col_t(it.key().second);
        const QList<const Primitive *> &ps = it.value();
        const Primitive &p = *ps.first();
        // Only a lone text in a cell can become a typed number or date. The first text's format is
        // used for the cell.
        if (ps.size() == 1 && isNumeric(p.value)) {
            worksheet_write_number(ws, row, col, p.value.toDouble(),
                                   book.format(p, p.format.isEmpty() ? QString() : excelNumberFormat(p.format)));
            continue;
        }
        if (ps.size() == 1 && (p.value.typeId() == QMetaType::QDateTime || p.value.typeId() == QMetaType::QDate)) {
            const QDateTime dt =
                p.value.typeId() == QMetaType::QDate ? p.value.toDate().startOfDay() : p.value.toDateTime();
            // Dates before 1900 fall through and are written as their prepared text. Midnight
            // values use a date-only format.
            if (dt.isValid() && dt.date().year() >= 1900) {
                lxw_datetime d{dt.date().year(), dt.date().month(),  dt.date().day(),
                               dt.time().hour(), dt.time().minute(), dt.time().second() + dt.time().msec() / 1000.0};
                worksheet_write_datetime(ws, row, col, &d,
                                         book.format(p, dt.time() == QTime(0, 0)
                                                            ? QStringLiteral("dd.mm.yyyy")
                                                            : QStringLiteral("dd.mm.yyyy hh:mm:ss")));
                continue;
            }
        }
        // Cells holding several texts, or values that are neither numeric nor valid dates, get the
        // prepared lines. Lines are joined by newlines and texts by a space, in report item order.
        QStringList texts;
        for (const Primitive *q : ps) {
            QStringList lines;
            for (const TextLine &l : q->lines)
                lines << l.text;
            texts << lines.join(QLatin1Char('\n'));
        }
        worksheet_write_string(ws, row, col, texts.join(QLatin1Char(' ')).toUtf8().constData(), book.format(p, {}));
    }
    book.close();
}

// Writes titles in bold on row 0 and each data row below them. Cells beyond the title count are
// ignored, and empty cells are left unwritten.
void exportXlsxTable(const QString &fileName, const QString &sheetName, const QStringList &titles,
                     const QList<QStringList> &rows)
{
    Workbook book(fileName);
    lxw_worksheet *ws = book.addSheet(sheetName);
    Primitive title;
    title.font.bold = true;
    QList<qsizetype> widths(titles.size());
    for (qsizetype c = 0; c < titles.size(); ++c) {
        worksheet_write_string(ws, 0, lxw_col_t(c), titles.at(c).toUtf8().constData(), book.format(title, {}));
        widths[c] = titles.at(c).size();
    }
    for (qsizetype r = 0; r < rows.size(); ++r)
        for (qsizetype c = 0; c < rows.at(r).size() && c < titles.size(); ++c) {
            const QString &text = rows.at(r).at(c);
            if (!text.isEmpty())
                worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), text.toUtf8().constData(), nullptr);
            widths[c] = qMax(widths[c], text.size());
        }
    // Width is the longest text in characters times 1.1 plus 2, bounded to 6..80: a 2-letter title
    // over a 10-character value gives 13.
    for (qsizetype c = 0; c < titles.size(); ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), qBound(6.0, widths[c] * 1.1 + 2, 80.0), nullptr);
    book.close();
}

} // namespace tarvel::reports
