/*
 * Prints a 1-based, inclusive range of prepared pages onto a printer the caller has already set
 * up, painting each page with renderPage at the printer's resolution. Before each sheet the
 * printer's page layout is set from that page's own size, so a report that mixes sizes or
 * orientations prints each sheet as it was prepared.
 */
#include "reports/ui/print.h"

#include "reports/render.h"

#include "base/error.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

namespace tarvel::reports {

void printReport(const PreparedReport &report, QPrinter &printer, int fromPage, int toPage)
{
    if (report.pages.isEmpty())
        return;
    // A toPage of zero or below means the last page, and a larger one is clamped; with 5 pages,
    // from 2 to 9 prints pages 2 to 5.
    const int last = toPage <= 0 ? int(report.pages.size()) : qMin(toPage, int(report.pages.size()));
    const int first = qMax(1, fromPage);
    if (first > last)
        return;
    printer.setFullPage(true);
    printer.setDocName(report.title.isEmpty() ? QStringLiteral("Rapor") : report.title);
    auto setLayout = [&](const PreparedPage &page) {
        // Printers get the sheet upright with the orientation, as their drivers expect.
        const bool wide = page.width > page.height;
        const QSizeF upright = wide ? QSizeF(page.height, page.width) : QSizeF(page.width, page.height);
        printer.setPageLayout(QPageLayout(QPageSize(upright, QPageSize::Millimeter),
                                          wide ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                          QPageLayout::Millimeter));
    };
    // The first page's layout is set before begin() opens the printer, and each later one before
    // newPage(), so every sheet is started with its own size.
    setLayout(report.pages.at(first - 1));
    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(QStringLiteral("Yazıcı açılamadı."));
    // The loop index is a 1-based page number, hence the i - 1 when indexing pages.
    for (int i = first; i <= last; ++i) {
        if (i > first) {
            setLayout(report.pages.at(i - 1));
            printer.newPage();
        }
        renderPage(painter, report.pages.at(i - 1), printer.resolution());
    }
    painter.end();
}

} // namespace tarvel::reports
