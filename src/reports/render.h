#pragma once
// The one paint function for preview, printer, PDF and images.

#include "reports/prepared.h"

class QPainter;

namespace tarvel::reports {

struct RenderOptions {
    // Text to mark (as the find command does); compared after Turkish case folding.
    QString highlight;
    QColor highlightColor = QColor(255, 230, 0, 160);
    bool paintBackground = true; // white sheet
};

// Paints one page with its top-left corner at the painter's origin, at
// `dotsPerInch` painter units per inch. Fonts are scaled for the painter's
// device, so the same call serves screens, printers, PDF and images.
void renderPage(QPainter &painter, const PreparedPage &page, double dotsPerInch, const RenderOptions &options = {});

// The page as an image (JPEG export, tests).
QImage renderPageImage(const PreparedPage &page, double dotsPerInch, const RenderOptions &options = {});

} // namespace tarvel::reports
