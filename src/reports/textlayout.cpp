/*
 * Breaks text into lines at a fixed 600 dpi, measured on a small off-screen image, so line breaks
 * and widths do not depend on the device that later paints them; all results are in millimetres.
 * layoutText caches each result under a key built from the font, width, wrap mode and text. The
 * render code only positions the returned lines, using the line height and ascent given here.
 */
#include "reports/textlayout.h"

#include "reports/fonts.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QTextLayout>

namespace tarvel::reports {

namespace {

constexpr double kLayoutDpi = 600.0;
// One layout pixel is 25.4 / 600, about 0.0423 mm.
constexpr double kMmPerPx = 25.4 / kLayoutDpi;

// A paint device at the layout resolution; fonts measured against it.
const QImage &layoutDevice()
{
    // Built once on first use; its dots-per-metre values set the resolution that QFontMetricsF and
    // QTextLayout measure at.
    static const QImage image = [] {
        QImage i(8, 8, QImage::Format_ARGB32);
        i.setDotsPerMeterX(qRound(kLayoutDpi / 0.0254));
        i.setDotsPerMeterY(qRound(kLayoutDpi / 0.0254));
        return i;
    }();
    return image;
}

QString cacheKey(const QString &text, const FontSpec &f, double width, bool wrap)
{
    // The width is formatted to three decimals, so widths that differ by less than 0.001 mm share
    // one cache entry.
    return QStringLiteral("%1|%2|%3|%4%5%6|%7|%8")
        .arg(f.family)
        .arg(f.pointSize)
        .arg(width, 0, 'f', 3)
        .arg(f.bold)
        .arg(f.italic)
        .arg(f.underline)
        .arg(wrap)
        .arg(text);
}

} // namespace

QFont makeFont(const FontSpec &spec)
{
    // The bundled faces, or the default family for one the machine lacks.
    QFont f(fontFamilyInUse(spec.family));
    // The point size is clamped to 1..500 before use.
    f.setPointSizeF(qBound(1.0, spec.pointSize, 500.0));
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    // Unhinted outlines keep glyph widths proportional on every device.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

TextBlock layoutText(const QString &text, const FontSpec &spec, double widthMm, bool wordWrap)
{
    // One cache shared by all callers; it is emptied completely once it holds more than 20000
    // entries.
    static QHash<QString, TextBlock> cache;
    const QString key = cacheKey(text, spec, widthMm, wordWrap);
    const auto hit = cache.constFind(key);
    if (hit != cache.constEnd())
        return hit.value();

    const QFont font(makeFont(spec), &layoutDevice());
    const QFontMetricsF fm(font, &layoutDevice());
    TextBlock block;
    // The line height and ascent are set even for empty text, which gets zero lines.
    block.lineHeight = fm.height() * kMmPerPx;
    block.ascent = fm.ascent() * kMmPerPx;

    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // CRLF, a lone CR and LF all become QChar::LineSeparator, which QTextLayout breaks on inside a
    // single paragraph.
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    if (!t.isEmpty()) {
        QTextLayout layout(t, font, &layoutDevice());
        QTextOption opt;
        opt.setWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        layout.setTextOption(opt);
        layout.setCacheEnabled(false);
        // Example: 40 mm is about 944.9 layout pixels; the width never goes below one pixel.
        const double widthPx = qMax(1.0, widthMm / kMmPerPx);
        layout.beginLayout();
        int n = 0;
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(widthPx);
            QString s = t.mid(line.textStart(), line.textLength());
            // Trailing separators and blanks are left out of the stored text.
            while (!s.isEmpty() && (s.back() == QChar::LineSeparator || s.back().isSpace()))
                s.chop(1);
            // Each line's top is its index times the line height.
            block.lines.append({s, n * block.lineHeight, line.naturalTextWidth() * kMmPerPx});
            ++n;
        }
        layout.endLayout();
        // naturalTextWidth counts trailing blanks; measure what is drawn.
        for (TextLine &l : block.lines)
            l.width = fm.horizontalAdvance(l.text) * kMmPerPx;
    }
    if (cache.size() > 20000)
        cache.clear();
    cache.insert(key, block);
    return block;
}

double textWidth(const QString &text, const FontSpec &spec)
{
    const QFont font(makeFont(spec), &layoutDevice());
    return QFontMetricsF(font, &layoutDevice()).horizontalAdvance(text) * kMmPerPx;
}

} // namespace tarvel::reports
