/*
 * Shows a prepared report as it will print, in a scrolling dialog. PreviewCanvas stacks the pages
 * top to bottom with a gap between them. It works out each page's pixel rectangle from the screen
 * DPI and the zoom, and paints only the pages inside the repaint area through renderPage.
 * PreviewDialog keeps its own copy of the prepared report and drives the canvas with zoom modes, a
 * page spin box, navigation actions, a find bar, open, save and print. The canvas keeps a pointer
 * to that copy, so reportChanged must run after every replacement of m_report.
 */
#include "reports/ui/preview.h"

#include "reports/export.h"
#include "reports/expression.h"
#include "reports/render.h"
#include "reports/ui/print.h"
#include "reports/ui/reportsui.h"

#include "db/types.h"
#include "widgets/prompter.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tarvel::reports {

// ------------------------------------------------------------------ canvas

PreviewCanvas::PreviewCanvas(QWidget *parent) : QWidget(parent)
{
    // The grey Window colour fills the space around and between pages; without autoFillBackground
    // the palette colour would not be painted.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(pal);
}

void PreviewCanvas::layoutPages()
{
    // m_tops gets each page's top y in pixels. The first page starts at kGap, and each later page
    // starts after the previous page's rounded-up height plus kGap. At 96 dpi and zoom 1, a 297 mm
    // page is ceil(1122.5) = 1123 px high. pageRect and pageAt read m_tops, so it is rebuilt on
    // every report or zoom change.
    m_tops.clear();
    if (!m_report)
        return;
    int y = kGap;
    for (const PreparedPage &p : m_report->pages) {
        m_tops.append(y);
        y += int(std::ceil(p.height * pixelsPerMm())) + kGap;
    }
}

void PreviewCanvas::setReport(const PreparedReport *report)
{
    m_report = report;
    layoutPages();
    // The minimum size stops the resizable scroll area from shrinking the canvas below the stacked
    // pages, so scroll bars appear instead.
    setMinimumSize(sizeHint());
    updateGeometry();
    update();
}

void PreviewCanvas::setZoom(double zoom)
{
    // Fit modes can compute tiny or negative ratios in a small viewport; the clamp keeps the zoom
    // between 5% and 800%.
    m_zoom = qBound(0.05, zoom, 8.0);
    layoutPages();
    setMinimumSize(sizeHint());
    updateGeometry();
    update();
}

void PreviewCanvas::setHighlight(const QString &text)
{
    m_highlight = text;
    update();
}

double PreviewCanvas::pixelsPerMm() const
{
    // Pixels per millimetre at 100% come from the logical DPI, scaled by zoom. At 96 dpi that is
    // 3.78, or 1.89 at zoom 0.5. The X DPI serves both axes.
    return logicalDpiX() / 25.4 * m_zoom;
}

QSize PreviewCanvas::sizeHint() const
{
    // The height sums pages exactly as layoutPages does, so it ends one gap below the last page.
    // The width is the widest page plus a gap on each side.
    if (!m_report || m_report->pages.isEmpty())
        return {200, 200};
    double w = 0, h = kGap;
    for (const PreparedPage &p : m_report->pages) {
        w = qMax(w, p.width * pixelsPerMm());
        h += std::ceil(p.height * pixelsPerMm()) + kGap;
    }
    return QSize(int(std::ceil(w)) + 2 * kGap, int(h));
}

QRect PreviewCanvas::pageRect(int page) const
{
    // Returns an empty rectangle for a page out of range or one the layout has no top for.
    if (!m_report || page < 0 || page >= m_report->pages.size() || page >= m_tops.size())
        return {};
    const int y = m_tops.at(page);
    const PreparedPage &p = m_report->pages.at(page);
    const int w = int(std::ceil(p.width * pixelsPerMm()));
    const int h = int(std::ceil(p.height * pixelsPerMm()));
    // Pages are centred in the canvas width but never start closer than kGap to the left edge.
    // With the canvas 900 px wide and the page 794 px, x is 53.
    return QRect(qMax(kGap, (width() - w) / 2), y, w, h);
}

int PreviewCanvas::pageAt(int y) const
{
    if (!m_report || m_report->pages.isEmpty() || m_tops.isEmpty())
        return -1;
    // The last page whose top is above y (plus the gap before the next page).
    const auto it = std::upper_bound(m_tops.begin(), m_tops.end(), y + kGap);
    // qBound maps a y above the first top to page 0.
    return qBound(0, int(it - m_tops.begin()) - 1, int(m_tops.size()) - 1);
}

void PreviewCanvas::paintEvent(QPaintEvent *event)
{
    if (!m_report)
        return;
    QPainter painter(this);
    const QRect visible = event->rect();
    RenderOptions opt;
    opt.highlight = m_highlight;
    // Pages run downward, so the loop breaks at the first page that starts below the repaint area.
    // Pages above it are skipped, with 4 px extra for the shadow.
    for (int i = 0; i < m_report->pages.size(); ++i) {
        const QRect r = pageRect(i);
        if (r.bottom() + 4 < visible.top())
            continue;
        if (r.top() > visible.bottom())
            break;
        // The dark copy offset by 3 px, drawn before the page, gives the page its shadow.
        painter.fillRect(r.translated(3, 3), QColor(60, 60, 60));
        painter.save();
        // Translating and clipping let renderPage draw in page coordinates without spilling onto
        // neighbours. The resolution passed is dots per inch at the current zoom, for example 48
        // at 96 dpi and 50%.
        painter.translate(r.topLeft());
        painter.setClipRect(QRect(QPoint(0, 0), r.size()));
        renderPage(painter, m_report->pages.at(i), pixelsPerMm() * 25.4, opt);
        painter.restore();
    }
}

// ------------------------------------------------------------------ dialog

PreviewDialog::PreviewDialog(const PreparedReport &report, const QString &title, ui::Prompter &prompter,
                             QWidget *parent)
    : QDialog(parent), m_report(report), m_title(title), m_prompter(prompter)
{
    setObjectName(QStringLiteral("onizleme"));
    setWindowTitle(title.isEmpty() ? QStringLiteral("Ön izleme") : QStringLiteral("Ön izleme - ") + title);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(900, 700);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(bar);

    m_zoomBox = new QComboBox(bar);
    m_zoomBox->setObjectName(QStringLiteral("zoom"));
    // Negative item data marks the fit modes, -1 for page width and -2 for whole page. Positive
    // data is a percentage, and zoomChosen dispatches on these values.
    m_zoomBox->addItem(QStringLiteral("Sayfa genişliği"), -1);
    m_zoomBox->addItem(QStringLiteral("Tüm sayfa"), -2);
    for (int p : {25, 50, 75, 100, 150, 200, 400})
        m_zoomBox->addItem(QStringLiteral("%") + QString::number(p), p);
    m_zoomBox->setToolTip(QStringLiteral("Yakınlaştırma"));
    bar->addWidget(m_zoomBox);
    connect(m_zoomBox, &QComboBox::activated, this, &PreviewDialog::zoomChosen);
    bar->addSeparator();

    // Helper that adds a named toolbar action, with an optional standard shortcut, wired to a
    // slot.
    auto addAction = [&](const QString &text, const QString &name, auto slot, const QKeySequence &key = {}) {
        QAction *a = bar->addAction(text);
        a->setObjectName(name);
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    addAction(QStringLiteral("Aç"), QStringLiteral("ac"), &PreviewDialog::openClicked, QKeySequence::Open);
    addAction(QStringLiteral("Kaydet"), QStringLiteral("kaydet"), &PreviewDialog::saveClicked, QKeySequence::Save);
    addAction(QStringLiteral("Yazdır"), QStringLiteral("yazdir"), &PreviewDialog::printClicked, QKeySequence::Print);
    addAction(QStringLiteral("Bul"), QStringLiteral("bul"), &PreviewDialog::findClicked, QKeySequence::Find);
    bar->addSeparator();

    auto nav = [&](const QString &text, const QString &name, int which) {
        QAction *a = bar->addAction(text);
        a->setObjectName(name);
        // `which` selects first (0), previous (1), next (2) or last (3). Previous on page 0, or
        // next on the last page, is clamped by scrollToPage.
        connect(a, &QAction::triggered, this, [this, which] {
            const int last = int(m_report.pages.size()) - 1;
            const int cur = currentPage();
            goToPage(which == 0 ? 0 : which == 1 ? cur - 1 : which == 2 ? cur + 1 : last);
        });
    };
    nav(QStringLiteral("İlk"), QStringLiteral("ilk"), 0);
    nav(QStringLiteral("Önceki"), QStringLiteral("onceki"), 1);
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setObjectName(QStringLiteral("sayfa"));
    m_pageBox->setToolTip(QStringLiteral("Sayfa"));
    bar->addWidget(m_pageBox);
    m_pageCount = new QLabel(bar);
    bar->addWidget(m_pageCount);
    nav(QStringLiteral("Sonraki"), QStringLiteral("sonraki"), 2);
    nav(QStringLiteral("Son"), QStringLiteral("son"), 3);
    // The spin box is 1-based. The check skips scrolling when the value already names the page in
    // view.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) {
        if (v - 1 != currentPage())
            scrollToPage(v - 1);
    });
    bar->addSeparator();
    addAction(QStringLiteral("Yardım"), QStringLiteral("yardim"), &PreviewDialog::helpClicked,
              QKeySequence::HelpContents);
    addAction(QStringLiteral("Kapat"), QStringLiteral("kapat"), &QDialog::reject);

    m_findBar = new QWidget(this);
    auto *fl = new QHBoxLayout(m_findBar);
    fl->setContentsMargins(6, 3, 6, 3);
    fl->addWidget(new QLabel(QStringLiteral("Aranacak metin:"), m_findBar));
    m_findEdit = new QLineEdit(m_findBar);
    m_findEdit->setObjectName(QStringLiteral("aranan"));
    fl->addWidget(m_findEdit, 1);
    auto *next = new QPushButton(QStringLiteral("Sonrakini bul"), m_findBar);
    next->setObjectName(QStringLiteral("sonrakiniBul"));
    fl->addWidget(next);
    m_findStatus = new QLabel(m_findBar);
    fl->addWidget(m_findStatus);
    auto *closeFind = new QToolButton(m_findBar);
    closeFind->setText(QStringLiteral("×"));
    closeFind->setToolTip(QStringLiteral("Aramayı kapat"));
    fl->addWidget(closeFind);
    layout->addWidget(m_findBar);
    m_findBar->hide();
    connect(m_findEdit, &QLineEdit::returnPressed, this, [this] { findNext(m_findEdit->text()); });
    connect(next, &QPushButton::clicked, this, [this] { findNext(m_findEdit->text()); });
    connect(closeFind, &QToolButton::clicked, this, [this] {
        m_findBar->hide();
        m_canvas->setHighlight({});
    });
    // F3 repeats the last search even while the find bar is hidden, and does nothing before the
    // first search.
    auto *f3 = new QShortcut(QKeySequence::FindNext, this);
    connect(f3, &QShortcut::activated, this, [this] {
        if (!m_lastFind.isEmpty())
            findNext(m_lastFind);
    });

    m_scroll = new QScrollArea(this);
    // widgetResizable lets the canvas grow to fill the viewport, while its minimum size keeps it
    // at least as large as the pages.
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_canvas = new PreviewCanvas(m_scroll);
    m_scroll->setWidget(m_canvas);
    layout->addWidget(m_scroll, 1);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &PreviewDialog::scrolled);

    m_canvas->setReport(&m_report);
    // Sets the spin box range, resets the search position and applies the current zoom mode.
    reportChanged();
}

void PreviewDialog::reportChanged()
{
    m_canvas->setReport(&m_report);
    const int n = int(m_report.pages.size());
    // An empty report gets the range 0 to 1; otherwise the range is 1 to n.
    m_pageBox->setRange(n ? 1 : 0, qMax(1, n));
    m_pageCount->setText(QStringLiteral(" / %1 ").arg(n));
    m_hitPage = 0;
    m_hitItem = 0;
    m_hitLine = -1;
    applyZoomMode();
    updatePageLabel();
}

QString PreviewDialog::helpText()
{
    return QStringLiteral("Ön izleme penceresi hazırlanan raporu kağıda basılacağı gibi gösterir.\n\n"
                          "Yakınlaştırma: sayfa genişliği, tüm sayfa ya da yüzde olarak seçilir.\n"
                          "Aç: daha önce kaydedilmiş bir hazır raporu (.frp) gösterir.\n"
                          "Kaydet: raporu hazır rapor (.frp), PDF, JPEG resmi (her sayfa ayrı dosya), "
                          "Excel çalışma kitabı ya da HTML olarak kaydeder.\n"
                          "Yazdır: yazıcı seçimi ve sayfa aralığı ile basar.\n"
                          "Bul: yazılan metni büyük-küçük harf ayırmadan arar ve işaretler; F3 sonrakini bulur.\n"
                          "İlk, Önceki, Sonraki, Son ve sayfa kutusu sayfalar arasında gezdirir.\n"
                          "Kapat: pencereyi kapatır.");
}

void PreviewDialog::setZoomPercent(int percent)
{
    // Fixed mode stops resizes from recomputing the zoom. A percentage missing from the list, such
    // as 120, leaves the combo box with no current item.
    m_zoomMode = ZoomMode::Fixed;
    m_canvas->setZoom(percent / 100.0);
    const int idx = m_zoomBox->findData(percent);
    if (idx >= 0)
        m_zoomBox->setCurrentIndex(idx);
    else
        m_zoomBox->setCurrentIndex(-1);
}

void PreviewDialog::fitWidth()
{
    m_zoomMode = ZoomMode::Width;
    m_zoomBox->setCurrentIndex(0);
    applyZoomMode();
}

void PreviewDialog::fitPage()
{
    m_zoomMode = ZoomMode::Page;
    m_zoomBox->setCurrentIndex(1);
    applyZoomMode();
}

double PreviewDialog::zoom() const
{
    return m_canvas->zoom();
}

void PreviewDialog::applyZoomMode()
{
    // A fixed zoom survives resizes; only the fit modes derive the zoom again.
    if (m_zoomMode == ZoomMode::Fixed || m_report.pages.isEmpty())
        return;
    // The largest page width and height are used so every page fits.
    double w = 0, h = 0;
    for (const PreparedPage &p : m_report.pages) {
        w = qMax(w, p.width);
        h = qMax(h, p.height);
    }
    const double natural = m_canvas->logicalDpiX() / 25.4;
    const QSize vp = m_scroll->maximumViewportSize();
    const int scrollBar = m_scroll->verticalScrollBar()->sizeHint().width();
    // The scroll bar width and a 30 px margin come off the viewport. With an 880 px viewport, a 17
    // px bar and a 210 mm page at 3.78 px/mm, zw = 833 / 793.7 ≈ 1.05. Page mode takes the smaller
    // of zw and zh.
    const double zw = (vp.width() - scrollBar - 30) / (w * natural);
    const double zh = (vp.height() - 30) / (h * natural);
    // The current page is read before the zoom changes, because the new zoom moves every page top;
    // scrolling back keeps the same page in view.
    const int page = currentPage();
    m_canvas->setZoom(m_zoomMode == ZoomMode::Width ? zw : qMin(zw, zh));
    scrollToPage(qMax(0, page));
}

void PreviewDialog::zoomChosen(int index)
{
    const int v = m_zoomBox->itemData(index).toInt();
    if (v == -1)
        fitWidth();
    else if (v == -2)
        fitPage();
    else if (v > 0) {
        // As in applyZoomMode, the page is remembered before the zoom changes and scrolled back to
        // afterwards.
        const int page = currentPage();
        setZoomPercent(v);
        scrollToPage(qMax(0, page));
    }
}

void PreviewDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    applyZoomMode();
}

int PreviewDialog::currentPage() const
{
    if (m_report.pages.isEmpty())
        return -1;
    // The current page is the one one third down the viewport, not at its top, so a page becomes
    // current once it fills most of the view. qMax turns the -1 from pageAt into 0.
    return qMax(0, m_canvas->pageAt(m_scroll->verticalScrollBar()->value() + m_scroll->viewport()->height() / 3));
}

void PreviewDialog::scrollToPage(int page, double yMm)
{
    if (m_report.pages.isEmpty())
        return;
    page = qBound(0, page, int(m_report.pages.size()) - 1);
    const QRect r = m_canvas->pageRect(page);
    // The canvas is resized before the scroll value is set, so the scroll bar's range already
    // covers the new size; a value past the old maximum would be clamped.
    m_canvas->resize(m_canvas->minimumSize().expandedTo(m_scroll->viewport()->size()));
    // Without yMm, the page top is shown with a 6 px margin. With yMm, that point lands one third
    // down the viewport, the same spot currentPage reads, so a found line's page becomes current.
    // A yMm of 0 counts as not given.
    int y = r.top() - 6;
    if (yMm > 0)
        y = r.top() + int(yMm * m_canvas->pixelsPerMm()) - m_scroll->viewport()->height() / 3;
    m_scroll->verticalScrollBar()->setValue(qMax(0, y));
    updatePageLabel();
}

void PreviewDialog::goToPage(int page)
{
    scrollToPage(page);
}

void PreviewDialog::scrolled()
{
    updatePageLabel();
}

void PreviewDialog::updatePageLabel()
{
    // Blocking signals keeps this programmatic update from reaching the valueChanged handler and
    // scrolling again.
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setValue(currentPage() + 1);
}

bool PreviewDialog::findNext(const QString &text)
{
    // Matching is case-insensitive through turkishFold. New text restarts from the current page,
    // while the same text continues after the previous hit.
    const QString needle = turkishFold(text);
    if (needle.isEmpty())
        return false;
    if (needle != turkishFold(m_lastFind)) {
        m_hitPage = qMax(0, currentPage());
        m_hitItem = 0;
        m_hitLine = -1;
    }
    m_lastFind = text;
    m_canvas->setHighlight(text);
    const int pages = int(m_report.pages.size());
    int page = m_hitPage, item = m_hitItem, line = m_hitLine + 1;
    // The loop runs pages + 1 steps, so the starting page is visited again last, from item 0,
    // covering the items before the first hit. With 3 pages starting on page 1, it visits 1, 2, 0,
    // 1. Only the first step starts from the previous item and the line after the hit.
    for (int step = 0; step <= pages; ++step) {
        // qMax avoids a modulo by zero; with no pages, pi is 0, which is not below 0, so the loop
        // breaks at once.
        const int pi = (page + step) % qMax(1, pages);
        if (pi >= pages)
            break;
        const PreparedPage &pg = m_report.pages.at(pi);
        for (int ii = step == 0 ? item : 0; ii < pg.items.size(); ++ii) {
            const Primitive &p = pg.items.at(ii);
            if (p.kind != PrimKind::Text)
                continue;
            for (int li = (step == 0 && ii == item) ? line : 0; li < p.lines.size(); ++li) {
                if (turkishFold(p.lines.at(li).text).contains(needle)) {
                    m_hitPage = pi;
                    m_hitItem = ii;
                    m_hitLine = li;
                    // The scroll target in millimetres is the primitive's top plus the line's
                    // offset within it.
                    scrollToPage(pi, p.rect.top() + p.lines.at(li).y);
                    m_findStatus->clear();
                    return true;
                }
            }
        }
    }
    m_findStatus->setText(QStringLiteral("Bulunamadı"));
    // The hit page and item are kept after a miss, so the next search of the same text rescans
    // that item from its first line.
    m_hitLine = -1;
    return false;
}

void PreviewDialog::saveTo(const QString &fileName)
{
    // The exporter is chosen by the lower-cased extension. Any other extension throws db::Error,
    // which saveClicked reports.
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("frp"))
        savePreparedFile(m_report, fileName);
    else if (ext == QLatin1String("pdf"))
        exportPdf(m_report, fileName);
    else if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        exportJpeg(m_report, fileName);
    else if (ext == QLatin1String("xlsx"))
        exportXlsx(m_report, fileName);
    else if (ext == QLatin1String("html") || ext == QLatin1String("htm"))
        exportHtml(m_report, fileName);
    else
        throw db::Error(
            QStringLiteral("'%1': bilinmeyen dosya türü (frp, pdf, jpg, xlsx ya da html olmalı).").arg(fileName));
}

void PreviewDialog::openFile(const QString &fileName)
{
    // Loading into a local first means a load that throws leaves the shown report untouched.
    PreparedReport loaded = loadPreparedFile(fileName);
    m_report = std::move(loaded);
    // reportChanged re-points the canvas and resets paging and search for the new report.
    reportChanged();
    scrollToPage(0);
}

void PreviewDialog::openClicked()
{
    const QString name = m_prompter.openFileName(this, QStringLiteral("Hazır rapor aç"), QStringLiteral("."),
                                                 QStringLiteral("Hazır rapor (*.frp)"));
    if (name.isEmpty())
        return;
    try {
        openFile(name);
    } catch (const db::Error &e) {
        m_prompter.error(this, e.text());
    }
}

void PreviewDialog::saveClicked()
{
    const QStringList filters{QStringLiteral("Hazır rapor (*.frp)"), QStringLiteral("PDF dosyası (*.pdf)"),
                              QStringLiteral("JPEG resmi (*.jpg)"), QStringLiteral("Excel çalışma kitabı (*.xlsx)"),
                              QStringLiteral("HTML dosyası (*.html)")};
    const QStringList exts{QStringLiteral("frp"), QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("xlsx"),
                           QStringLiteral("html")};
    QString selected = filters.first();
    QString name =
        m_prompter.saveFileName(this, QStringLiteral("Kaydet"), m_title.isEmpty() ? QStringLiteral("rapor") : m_title,
                                filters.join(QStringLiteral(";;")), &selected);
    if (name.isEmpty())
        return;
    // The selected filter's extension is added only when the name has none. If the selected filter
    // is not in the list, indexOf gives -1 and value falls back to frp.
    if (QFileInfo(name).suffix().isEmpty())
        name += QLatin1Char('.') + exts.value(int(filters.indexOf(selected)), QStringLiteral("frp"));
    try {
        // The wait cursor is restored on both the success path and the db::Error path.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        saveTo(name);
        QApplication::restoreOverrideCursor();
    } catch (const db::Error &e) {
        QApplication::restoreOverrideCursor();
        m_prompter.error(this, e.text());
    }
}

void PreviewDialog::printClicked()
{
    if (m_report.pages.isEmpty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_title.isEmpty() ? QStringLiteral("Rapor") : m_title);
    // Seeds the dialog's page range with the whole report.
    printer.setFromTo(1, int(m_report.pages.size()));
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Yazdır"));
    dialog.setMinMax(1, int(m_report.pages.size()));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // With no range chosen, from is 1 and to is 0. A page range takes the dialog's bounds, and the
    // current page is the one currentPage reports, made 1-based.
    int from = 1, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = currentPage() + 1;
    }
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        printReport(m_report, printer, from, to);
        QApplication::restoreOverrideCursor();
    } catch (const db::Error &e) {
        QApplication::restoreOverrideCursor();
        m_prompter.error(this, e.text());
    }
}

void PreviewDialog::findClicked()
{
    m_findBar->show();
    m_findEdit->setFocus();
    m_findEdit->selectAll();
}

void PreviewDialog::helpClicked()
{
    m_prompter.information(this, helpText(), QStringLiteral("Yardım"));
}

} // namespace tarvel::reports
