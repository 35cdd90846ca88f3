#pragma once
// Text is broken into lines once, at a fixed resolution, so the preview, the
// printer, PDF and images all show the same lines. Lines carry their own
// positions in millimetres; painting only places them.

#include "reports/model.h"

#include <QFont>
#include <QList>
#include <QString>

namespace tarvel::reports {

struct TextLine {
    QString text;
    double y = 0;     // mm from the top of the text block to the top of the line
    double width = 0; // natural width, mm
};

struct TextBlock {
    QList<TextLine> lines;
    double lineHeight = 0; // mm
    double ascent = 0;     // mm from the top of a line to its baseline
    double height() const { return lineHeight * lines.size(); }
};

// The font for a spec, at its point size (painting devices scale points themselves).
QFont makeFont(const FontSpec &spec);

// Breaks text into lines of at most widthMm (no breaking when wordWrap is off;
// hard line breaks always break). Results are cached.
TextBlock layoutText(const QString &text, const FontSpec &font, double widthMm, bool wordWrap);

// Width in mm of a piece of text at the layout resolution (find highlighting).
double textWidth(const QString &text, const FontSpec &font);

} // namespace tarvel::reports
