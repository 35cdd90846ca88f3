/*
 * Builds a PreparedReport of positioned primitives from a Report design and the data sources in a
 * DataSetRegistry. Engine serves both sides of template evaluation. As Binder it resolves field
 * names and aggregate calls when item templates are bound. As EvalEnv it answers page, line, count
 * and aggregate questions while bands are rendered. For each design page, runPage assigns one band
 * per type, resolves the data sources, moves the master to its first row and binds every item. It
 * then either fills a label grid or walks the title, the master rows with their detail rows, and
 * the summary, breaking pages or cutting tall bands as they are placed. Texts that use the page
 * count are recorded as Deferred and rendered again once all pages exist.
 */
#include "reports/engine.h"

#include "reports/expression.h"
#include "reports/textlayout.h"

#include "db/types.h"

#include <QHash>
#include <array>
#include <cmath>
#include <limits>

namespace tarvel::reports {

using db::Error;

namespace {

// Tolerance for position comparisons, so that rounding in heights does not by itself force a page
// break.
constexpr double kEps = 1e-6;

// Sum, count, minimum and maximum of the values added so far. The count == 0 test takes min and
// max from the first value, so all-negative data still gives a correct maximum. For example,
// adding 3 and then -1 gives sum 2, count 2, min -1, max 3 and average 1.
struct Acc {
    double sum = 0;
    qint64 count = 0;
    double min = 0;
    double max = 0;

    void add(double v)
    {
        if (count == 0 || v < min)
            min = v;
        if (count == 0 || v > max)
            max = v;
        sum += v;
        ++count;
    }
    void reset() { *this = Acc(); }
    // With no values, Sum and Count answer 0, while Avg, Min and Max answer an invalid QVariant,
    // which reports treat as NULL.
    QVariant value(AggFunc f) const
    {
        switch (f) {
        case AggFunc::Sum:
            return sum;
        case AggFunc::Count:
            return qlonglong(count);
        case AggFunc::Avg:
            return count ? QVariant(sum / double(count)) : QVariant();
        case AggFunc::Min:
            return count ? QVariant(min) : QVariant();
        case AggFunc::Max:
            return count ? QVariant(max) : QVariant();
        }
        return {};
    }
};

// One slot for each aggregate call found while binding. The index returned by bindAggregate is
// what the template later passes to aggregate(). The three accumulators run side by side, and
// scope picks which one is read. A row's value goes into group and running at once, but into page
// only at commitPage, through pending and pendingValue, once the band has been placed on its page.
struct Slot {
    AggFunc func = AggFunc::Sum;
    AggScope scope = AggScope::Running;
    const Band *dataBand = nullptr;  // the rows that are counted
    const Band *groupBand = nullptr; // whose group start resets the group total
    NodePtr arg;
    Acc group, page, running;
    bool pending = false;
    double pendingValue = 0;
};

// When literalOnly is set, the text has no expressions and literal holds its joined segments, so
// rendering skips template evaluation. The image is decoded once, at bind time.
struct BoundItem {
    const Item *item = nullptr;
    TextTemplate tmpl;
    bool literalOnly = true;
    QString literal;
    QImage image;
};

struct BoundBand {
    const Band *band = nullptr;
    ReportDataSource *source = nullptr; // data bands
    QList<BoundItem> items;
};

// deferred indexes m_deferred for a text that must be rendered again once the page count is known.
// It is -1 otherwise.
struct Placed {
    Primitive p;
    int deferred = -1;
};

// The height can exceed the band's design height when stretching items grow it.
struct BandOut {
    double height = 0;
    QList<Placed> prims;
};

// prim is the index of the primitive in that page's items list. It is filled in by output when the
// text is actually placed.
struct Deferred {
    int page = -1; // set when the text is put on a page; measured-only texts keep -1
    int prim = -1;
    TextTemplate tmpl;
    bool wrap = true;
};

// Limits a primitive to an area (both in the same coordinates). False when
// nothing of it would show.
bool clipTo(Primitive &p, const QRectF &area)
{
    // A line's box is widened by half its pen, at least 0.025, on every side, so the ends of a
    // thick line count as part of it. A primitive that lies wholly inside and has no clip yet is
    // left as it is. Otherwise its clip becomes its old clip (or its box) intersected with the
    // area. For example, a box spanning y 0..10 in an area spanning 0..6 gets a clip of 0..6.
    QRectF box = p.rect.normalized();
    if (p.kind == PrimKind::Line) {
        const double w = qMax(0.05, p.frameWidth) / 2;
        box.adjust(-w, -w, w, w);
    }
    if (area.contains(box) && !p.clip.isValid())
        return true;
    const QRectF c = (p.clip.isValid() ? p.clip : box).intersected(area);
    if (c.isEmpty())
        return false;
    p.clip = c;
    return true;
}

QString bandLabel(const Band &b)
{
    return b.name.isEmpty() ? bandTypeCaption(b.type) : b.name;
}

class Engine final : public Binder, public EvalEnv {
public:
    // The time is taken once, so every page of one run shows the same moment.
    Engine(const DataSetRegistry &registry, const PrepareOptions &options) : m_registry(registry), m_options(options)
    {
        m_now = options.now.isValid() ? options.now : QDateTime::currentDateTime();
    }

    // Works in two passes. The first lays out all design pages. Then m_pagesKnown makes pages()
    // return the real count, and every deferred text is rendered again against it.
    PreparedReport run(const Report &design)
    {
        m_report.title = m_options.title;
        for (const Page &page : design.pages)
            runPage(page);
        m_pagesKnown = true;
        for (const Deferred &d : m_deferred)
            finishDeferred(d);
        return std::move(m_report);
    }

    // --- EvalEnv ---
    int page() const override { return m_pageNo; }
    // Until the first pass is over, the total is reported as 999. Texts that use it are recorded
    // in m_deferred and rendered again by finishDeferred.
    int pages() const override { return m_pagesKnown ? int(m_report.pages.size()) : 999; }
    int line() const override { return m_line; }
    QString title() const override { return m_options.title; }
    QDateTime now() const override { return m_now; }
    // The slot's own scope, fixed at bind time, picks the accumulator. The scope argument is not
    // read.
    QVariant aggregate(int slot, AggFunc func, AggScope) const override
    {
        const Slot &s = m_slots.at(slot);
        switch (s.scope) {
        case AggScope::Group:
            return s.group.value(func);
        case AggScope::Page:
            return s.page.value(func);
        default:
            return s.running.value(func);
        }
    }

    FieldBinding lateBind(const QStringList &parts, int scope) const override;

    // --- Binder ---
    FieldBinding bindField(const QStringList &parts) override;
    FieldBinding bindFieldNow(const QStringList &parts);
    bool detailPending() const;
    int bindAggregate(AggFunc func, AggScope scope, const QString &band, const NodePtr &arg) override;

private:
    // setup
    void runPage(const Page &page);
    void bindBand(BoundBand &bb);
    ReportDataSource *resolveWalked(const Band &band, bool mustBeOpen);
    void requireOpen(ReportDataSource *src, const QString &name) const;
    QString nameOf(ReportDataSource *src) const { return m_names.value(src); }
    // Null when the current design page has no band of that type.
    BoundBand *bound(BandType t)
    {
        BoundBand &b = m_bound[size_t(t)];
        return b.band ? &b : nullptr;
    }

    // walking
    void walkMaster();
    void walkDetail(bool measureOnly, double *measured);
    bool detailMatches() const;
    void detailFirst();
    void detailNext();
    void runLabels();

    // layout
    BandOut render(BoundBand &bb, bool allowStretch = true);
    void place(BoundBand &bb, bool countsAsContent = true);
    void put(BandOut out, double x);
    void output(const Placed &pl, double dx, double dy);
    void startPage();
    void endPage();
    void newPage()
    {
        endPage();
        startPage();
    }
    double freshPageSpace() const;
    // A master or detail header before its first data band: kept on one page
    // with that band when asked (and there are rows), repeated after page
    // breaks when asked.
    void placeHeader(BoundBand &header, BoundBand &firstData, bool any);
    // Bands of the detail group see detail row numbers. All other bands see the master row number.
    void setLineFor(const Band &b) { m_line = isDetailGroup(b.type) ? m_detailLine : m_masterLine; }

    // sums
    void accumulate(const Band *dataBand);
    void commitPage(const Band *dataBand);
    void resetGroup(const Band *dataBand);

    void finishDeferred(const Deferred &d);

    const DataSetRegistry &m_registry;
    const PrepareOptions &m_options;
    PreparedReport m_report;

    const Page *m_page = nullptr;
    // Indexed by BandType and holding at most one band per type. It is reset for every design
    // page.
    std::array<BoundBand, BandTypeCount> m_bound;
    // Display names of sources, used in error messages and in ambiguity hints.
    QHash<ReportDataSource *, QString> m_names;
    QList<ReportDataSource *> m_walked;
    const BoundBand *m_binding = nullptr; // band whose names are being bound

    QList<Slot> m_slots;
    QList<Deferred> m_deferred;
    QList<BoundBand *> m_repeat; // headers repeated after a page break

    PreparedPage *m_out = nullptr;
    int m_pageNo = 0;
    // Pages produced for the current design page so far. A value of 1 means its first page, which
    // is what printOnFirstPage refers to.
    int m_pagesOfDesignPage = 0;
    // m_y is the layout cursor in page coordinates. m_bottom is the lowest y that content may
    // reach, already raised above the page footer when one prints on this page.
    double m_y = 0;
    double m_bottom = 0;
    // A band is moved to a new page only when the current page already holds content. A band too
    // tall for an empty page is therefore cut by put, instead of breaking pages forever.
    bool m_pageHasContent = false;
    bool m_pagesKnown = false;
    int m_line = 0;
    int m_masterLine = 0;
    int m_detailLine = 0;
};

// ------------------------------------------------------------------ binding

void Engine::requireOpen(ReportDataSource *src, const QString &name) const
{
    // The bound check comes first, so a source tied to no query gets its own message rather than
    // the one for a closed query.
    if (!src->isBound())
        throw Error(QStringLiteral("'%1' veri kümesi bir sorguya bağlı değil.").arg(name));
    if (!src->isOpen())
        throw Error(QStringLiteral("'%1' veri kümesinin sorgusu kapalı (önce liste alınmalı).").arg(name));
}

// The detail query of a master-detail page is opened by the master's cursor
// moves; until then its fields cannot be bound.
bool Engine::detailPending() const
{
    // True only on a page that has a master band and whose detail source is still unbound or
    // closed.
    const BoundBand &d = m_bound[size_t(BandType::DetailData)];
    return d.source && m_bound[size_t(BandType::MasterData)].band && (!d.source->isBound() || !d.source->isOpen());
}

// While the detail query is pending, a field that fails to bind becomes an empty binding tagged
// with the type of the band being bound. lateBind resolves it later from that band's point of
// view. Any other failure is passed on.
FieldBinding Engine::bindField(const QStringList &parts)
{
    try {
        return bindFieldNow(parts);
    } catch (const Error &) {
        if (!detailPending())
            throw;
        FieldBinding later;
        later.scope = m_binding && m_binding->band ? int(m_binding->band->type) : -1;
        return later;
    }
}

// lateBind is const because it belongs to the EvalEnv interface. bindFieldNow, however, needs
// m_binding to find the band's own data set. The band is therefore set through const_cast and
// restored on both success and exception. A scope outside the band types binds as if from no band
// at all.
FieldBinding Engine::lateBind(const QStringList &parts, int scope) const
{
    auto *self = const_cast<Engine *>(this);
    const BoundBand *saved = self->m_binding;
    self->m_binding = scope >= 0 && scope < BandTypeCount ? &m_bound[size_t(scope)] : nullptr;
    try {
        const FieldBinding b = self->bindFieldNow(parts);
        self->m_binding = saved;
        return b;
    } catch (...) {
        self->m_binding = saved;
        throw;
    }
}

FieldBinding Engine::bindFieldNow(const QStringList &parts)
{
    const QString full = parts.join(QLatin1Char('.'));
    // A qualified name: every part except the last names the data set. In "Orders.Total", "Orders"
    // is resolved in the running window and shown in its qualified form. In "Win.Orders.Total",
    // the name is already qualified and is shown as written.
    if (parts.size() >= 2) {
        const QString dsName = parts.mid(0, parts.size() - 1).join(QLatin1Char('.'));
        ReportDataSource *src = m_registry.resolve(dsName, m_options.window);
        const QString display = parts.size() == 3 ? dsName : m_registry.qualifiedName(dsName, m_options.window);
        requireOpen(src, display);
        const int idx = src->fieldIndex(parts.last());
        if (idx < 0)
            throw Error(QStringLiteral("'%1' veri kümesinde '%2' alanı yok.").arg(display, parts.last()));
        return {src, idx};
    }

    // A bare field: the band's own data set, then its master's, then the data
    // sets the page walks, then those of the window that runs the report.
    QList<QList<ReportDataSource *>> levels;
    if (m_binding && m_binding->band) {
        const BandType t = m_binding->band->type;
        const BoundBand *own = nullptr;
        if (isMasterGroup(t))
            own = &m_bound[size_t(BandType::MasterData)];
        else if (isDetailGroup(t))
            own = &m_bound[size_t(BandType::DetailData)];
        if (own && own->source)
            levels.append({own->source});
        if (isDetailGroup(t) && m_bound[size_t(BandType::MasterData)].source)
            levels.append({m_bound[size_t(BandType::MasterData)].source});
    }
    levels.append(m_walked);
    QList<ReportDataSource *> windowSources;
    // Every data set of the window is entered into m_names, so that an ambiguity message can name
    // it.
    for (const QString &c : m_registry.componentsOf(m_options.window)) {
        ReportDataSource *src = m_registry.resolve(c, m_options.window);
        if (!m_names.contains(src))
            m_names.insert(src, m_options.window + QLatin1Char('.') + c);
        windowSources.append(src);
    }
    levels.append(windowSources);

    for (const auto &level : std::as_const(levels)) {
        QList<ReportDataSource *> hits;
        for (ReportDataSource *src : level)
            if (src && src->isOpen() && src->fieldIndex(parts.first()) >= 0 && !hits.contains(src))
                hits.append(src);
        if (hits.size() == 1)
            return {hits.first(), hits.first()->fieldIndex(parts.first())};
        if (hits.size() > 1) {
            QStringList names;
            for (ReportDataSource *s : hits)
                names << nameOf(s);
            throw Error(QStringLiteral("'%1' alanı birden çok veri kümesinde var (%2); veri kümesinin adıyla "
                                       "yazılmalı, örneğin %3.%1.")
                            .arg(full, names.join(QStringLiteral(", ")), names.first()));
        }
    }
    throw Error(QStringLiteral("Bilinmeyen alan: '%1'.").arg(full));
}

int Engine::bindAggregate(AggFunc func, AggScope scope, const QString &bandName, const NodePtr &arg)
{
    // An aggregate bound outside any band is treated as if it were placed in the report summary.
    const BandType placed = m_binding ? m_binding->band->type : BandType::ReportSummary;
    Slot s;
    s.func = func;
    s.arg = arg;
    // For a named band, the loop keeps the last data band whose name matches, compared without
    // regard to case. With no name, bands of the master group count master rows and all others
    // count detail rows, each falling back to the other when its band is missing.
    if (!bandName.isEmpty()) {
        for (const Band &b : m_page->bands)
            if (isDataBand(b.type) && b.name.compare(bandName, Qt::CaseInsensitive) == 0)
                s.dataBand = &b;
        if (!s.dataBand)
            throw Error(QStringLiteral("Toplam için '%1' adlı bir veri bandı yok.").arg(bandName));
    } else {
        const Band *master = m_bound[size_t(BandType::MasterData)].band;
        const Band *detail = m_bound[size_t(BandType::DetailData)].band;
        if (isMasterGroup(placed))
            s.dataBand = master ? master : detail;
        else
            s.dataBand = detail ? detail : master;
        if (!s.dataBand)
            throw Error(QStringLiteral("Toplam işlevi için sayfada veri bandı yok."));
    }
    // The default scope follows where the call sits. For example, SUM in a DetailFooter on a
    // master-detail page gets Group scope over the detail band. That band's group is reset at
    // every walkDetail, so the footer shows each master row's subtotal.
    if (scope == AggScope::Default) {
        switch (placed) {
        case BandType::MasterFooter:
        case BandType::DetailFooter:
        case BandType::DetailHeader:
        case BandType::DetailData:
            scope = AggScope::Group;
            break;
        case BandType::PageHeader:
        case BandType::PageFooter:
            scope = AggScope::Page;
            break;
        default:
            scope = AggScope::Running;
        }
    }
    s.scope = scope;
    // Group totals reset when the data band of the placed band's own group starts its walk.
    // Without that band, they reset when the counted band starts its walk.
    s.groupBand = s.dataBand;
    if (isMasterGroup(placed) && m_bound[size_t(BandType::MasterData)].band)
        s.groupBand = m_bound[size_t(BandType::MasterData)].band;
    else if (isDetailGroup(placed) && m_bound[size_t(BandType::DetailData)].band)
        s.groupBand = m_bound[size_t(BandType::DetailData)].band;
    m_slots.append(s);
    return int(m_slots.size()) - 1;
}

// Records the display name for later messages. Every error is prefixed with the band's label, so
// the message says which band's data set failed.
ReportDataSource *Engine::resolveWalked(const Band &band, bool mustBeOpen)
{
    try {
        ReportDataSource *src = m_registry.resolve(band.dataSet, m_options.window);
        const QString display = band.dataSet.contains(QLatin1Char('.'))
                                    ? band.dataSet
                                    : m_registry.qualifiedName(band.dataSet, m_options.window);
        m_names.insert(src, display);
        if (mustBeOpen)
            requireOpen(src, display);
        return src;
    } catch (const Error &e) {
        throw Error(QStringLiteral("%1 bandı: %2").arg(bandLabel(band), e.text()));
    }
}

// m_binding tells bindField and bindAggregate which band the names belong to. Aggregate slots are
// created here, once per aggregate call in the band's texts.
void Engine::bindBand(BoundBand &bb)
{
    m_binding = &bb;
    for (const Item &it : bb.band->items) {
        BoundItem bi;
        bi.item = &it;
        try {
            if (it.kind == ItemKind::Text || it.kind == ItemKind::Barcode || it.kind == ItemKind::CheckBox) {
                bi.tmpl = TextTemplate::parse(it.text);
                bi.literalOnly = !bi.tmpl.hasExpressions();
                if (bi.literalOnly)
                    for (const auto &seg : bi.tmpl.segments())
                        bi.literal += seg.literal;
                else
                    bi.tmpl.bind(*this);
            } else if (it.kind == ItemKind::Image && !it.image.isEmpty()) {
                bi.image = QImage::fromData(it.image);
            }
        } catch (const Error &e) {
            throw Error(
                QStringLiteral("%1 bandı, %2: %3")
                    .arg(bandLabel(*bb.band), it.name.isEmpty() ? itemKindCaption(it.kind) : it.name, e.text()));
        }
        bb.items.append(std::move(bi));
    }
    m_binding = nullptr;
}

// ------------------------------------------------------------------ pages

void Engine::runPage(const Page &page)
{
    // All per-page state is cleared. Aggregate slots are not cleared, and any slot bound on an
    // earlier design page stays in m_slots.
    m_page = &page;
    m_bound = {};
    m_walked.clear();
    m_repeat.clear();
    m_pagesOfDesignPage = 0;
    for (const Band &b : page.bands) {
        BoundBand &bb = m_bound[size_t(b.type)];
        if (bb.band)
            continue; // one band of each type; the designer makes no second one
        bb.band = &b;
    }
    const bool hasMaster = m_bound[size_t(BandType::MasterData)].band != nullptr;
    for (BoundBand &bb : m_bound) {
        if (!bb.band || !isDataBand(bb.band->type) || bb.band->dataSet.trimmed().isEmpty())
            continue;
        // A detail query is checked when it is walked: an empty master never walks it.
        const bool detail = bb.band->type == BandType::DetailData && hasMaster;
        bb.source = resolveWalked(*bb.band, !detail);
        if (!m_walked.contains(bb.source))
            m_walked.append(bb.source);
    }
    // The walk starts before the names are bound: moving to the first master
    // row is what loads the detail query in the windows.
    if (ReportDataSource *master = m_bound[size_t(BandType::MasterData)].source)
        master->first();
    for (BoundBand &bb : m_bound)
        if (bb.band)
            bindBand(bb);

    if (page.labels.enabled) {
        runLabels();
        return;
    }
    startPage();
    if (BoundBand *title = bound(BandType::ReportTitle)) {
        m_line = 0;
        place(*title);
    }
    walkMaster();
    if (BoundBand *summary = bound(BandType::ReportSummary)) {
        m_line = m_masterLine;
        place(*summary);
    }
    endPage();
}

// With keepTogether, the header and its first data row are measured together, with m_line set to 1
// so the data band renders as its first row. A new page is started first only if the pair does not
// fit where the cursor is, the page already has content, and the pair would fit on a fresh page.
// The header joins m_repeat only after it is placed, so a break it causes itself does not repeat
// it.
void Engine::placeHeader(BoundBand &header, BoundBand &firstData, bool any)
{
    m_line = 0;
    if (header.band->keepTogether && any && m_pageHasContent) {
        m_line = 1;
        const double need = render(header).height + render(firstData).height;
        if (m_y + need > m_bottom + kEps && need <= freshPageSpace())
            newPage();
        m_line = 0;
    }
    place(header);
    if (header.band->repeatOnEveryPage)
        m_repeat.append(&header);
}

// Space on a fresh page, counting both the page header and footer heights whatever their
// printOnFirstPage settings. Repeated headers are not counted.
double Engine::freshPageSpace() const
{
    double h = m_page->printableHeight();
    const Band *header = m_bound[size_t(BandType::PageHeader)].band;
    const Band *footer = m_bound[size_t(BandType::PageFooter)].band;
    if (header)
        h -= header->height;
    if (footer)
        h -= footer->height;
    return h;
}

// Starts a new output page. Page totals are reset, and m_bottom is raised above the page footer
// when one prints on this page. The page header is rendered without stretching and clipped to its
// height, or to whatever space is left if less. The area is widened by 1000 to each side, so only
// the vertical cut applies. Repeated headers follow it, and one that would leave less than 1 unit
// of space is skipped.
void Engine::startPage()
{
    m_report.pages.append(PreparedPage{m_page->paperWidth, m_page->paperHeight, m_page->landscape, {}});
    m_out = &m_report.pages.last();
    m_pageNo = int(m_report.pages.size());
    ++m_pagesOfDesignPage;
    for (Slot &s : m_slots)
        s.page.reset();
    m_y = m_page->marginTop;
    m_bottom = m_page->paperHeight - m_page->marginBottom;
    const bool first = m_pagesOfDesignPage == 1;
    if (BoundBand *footer = bound(BandType::PageFooter))
        if (!first || footer->band->printOnFirstPage)
            m_bottom -= footer->band->height;
    // Checked before and again after the headers. Both failures throw, because a page with less
    // than 1 unit of body space could never hold a band.
    if (m_bottom - m_y < 1.0)
        throw Error(QStringLiteral("Sayfa başlığı ve altlığı sayfada yer bırakmıyor."));
    m_pageHasContent = false;
    // Page headers never break a page themselves: what does not fit is cut off.
    if (BoundBand *header = bound(BandType::PageHeader))
        if (!first || header->band->printOnFirstPage) {
            const int line = m_line;
            m_line = m_masterLine;
            BandOut out = render(*header, false);
            const double h = qMin(header->band->height, m_bottom - m_y);
            const QRectF area(-1000, 0, m_page->paperWidth + 2000, h);
            QList<Placed> kept;
            for (Placed &pl : out.prims)
                if (clipTo(pl.p, area))
                    kept.append(std::move(pl));
            out.prims = std::move(kept);
            out.height = h;
            put(std::move(out), m_page->marginLeft);
            m_line = line;
        }
    for (BoundBand *h : std::as_const(m_repeat)) {
        setLineFor(*h->band);
        BandOut out = render(*h);
        if (m_y + out.height > m_bottom - 1.0)
            continue; // a repeated header that leaves no room is not repeated
        put(std::move(out), m_page->marginLeft);
    }
    if (m_bottom - m_y < 1.0)
        throw Error(QStringLiteral("Sayfa başlığı ve altlığı sayfada yer bırakmıyor."));
}

// The footer is drawn at a fixed place above the bottom margin, not at the cursor. It is clipped
// to its own height, and it shows the master line number.
void Engine::endPage()
{
    BoundBand *footer = bound(BandType::PageFooter);
    if (!footer || (m_pagesOfDesignPage == 1 && !footer->band->printOnFirstPage))
        return;
    const int line = m_line;
    m_line = m_masterLine;
    const BandOut out = render(*footer, false);
    const double top = m_page->paperHeight - m_page->marginBottom - footer->band->height;
    // The footer keeps to its own height.
    const QRectF area(-1000, 0, m_page->paperWidth + 2000, footer->band->height);
    for (const Placed &pl : out.prims) {
        Placed clipped = pl;
        if (clipTo(clipped.p, area))
            output(clipped, m_page->marginLeft, top);
    }
    m_line = line;
}

// ------------------------------------------------------------------ walking

void Engine::walkMaster()
{
    // The master source is already on its first row, moved there in runPage. With an empty source
    // and printIfEmpty set, the loop body never runs, but the header and footer still print. A
    // master band without a data set prints once.
    BoundBand *master = bound(BandType::MasterData);
    if (!master) {
        if (bound(BandType::DetailData)) // a design with only detail bands walks them at the top
            walkDetail(false, nullptr);
        return;
    }
    ReportDataSource *src = master->source; // already on its first row
    m_masterLine = 0;
    const bool any = src ? !src->eof() : true;
    if (!any && !master->band->printIfEmpty)
        return;
    resetGroup(master->band);
    BoundBand *header = bound(BandType::MasterHeader);
    if (header)
        placeHeader(*header, *master, any);
    bool once = src == nullptr; // a master band without a data set prints once
    while (src ? !src->eof() : once) {
        once = false;
        ++m_masterLine;
        m_line = m_masterLine;
        accumulate(master->band);
        // keepTogether measures the master row together with all of its detail rows in a
        // measure-only walk. It breaks first only if the whole block does not fit here but fits on
        // a fresh page.
        if (master->band->keepTogether && m_pageHasContent) {
            double need = render(*master).height;
            walkDetail(true, &need);
            m_line = m_masterLine;
            if (m_y + need > m_bottom + kEps && need <= freshPageSpace())
                newPage();
        }
        place(*master);
        walkDetail(false, nullptr);
        if (src)
            src->next();
    }
    // The master header stops repeating once its rows are done. With no header this removes
    // nullptr, which m_repeat never holds.
    m_repeat.removeAll(header);
    if (BoundBand *footer = bound(BandType::MasterFooter)) {
        m_line = m_masterLine;
        place(*footer);
    }
}

// Without both keys, every detail row belongs to the current master row. Numbers are compared as
// doubles, so 5 and 5.0 match. Any other values are compared as formatted text.
bool Engine::detailMatches() const
{
    const Band *detail = m_bound[size_t(BandType::DetailData)].band;
    const BoundBand &master = m_bound[size_t(BandType::MasterData)];
    ReportDataSource *d = m_bound[size_t(BandType::DetailData)].source;
    if (!detail || detail->detailKey.isEmpty() || detail->masterKey.isEmpty() || !d || !master.source)
        return true;
    const int di = d->fieldIndex(detail->detailKey);
    const int mi = master.source->fieldIndex(detail->masterKey);
    if (di < 0 || mi < 0)
        throw Error(
            QStringLiteral("Ana-alt bağı alanları bulunamadı: %1 / %2.").arg(detail->detailKey, detail->masterKey));
    const QVariant a = d->value(di), b = master.source->value(mi);
    if (isNumeric(a) && isNumeric(b))
        return a.toDouble() == b.toDouble();
    return formatValue(a) == formatValue(b);
}

// Filtering happens here on the client. detailFirst and detailNext skip rows until the keys match
// the current master row, or until eof.
void Engine::detailFirst()
{
    ReportDataSource *d = m_bound[size_t(BandType::DetailData)].source;
    d->first();
    while (!d->eof() && !detailMatches())
        d->next();
}

void Engine::detailNext()
{
    ReportDataSource *d = m_bound[size_t(BandType::DetailData)].source;
    d->next();
    while (!d->eof() && !detailMatches())
        d->next();
}

// The detail source is checked again on every walk, because it may have been opened or reloaded by
// the master's cursor move. In measure-only mode, bands are rendered but not placed, nothing is
// accumulated, and m_detailLine is restored afterwards. The cursor is left at eof, and a following
// real walk starts again from detailFirst.
void Engine::walkDetail(bool measureOnly, double *measured)
{
    BoundBand *detail = bound(BandType::DetailData);
    if (!detail)
        return;
    ReportDataSource *src = detail->source;
    // The detail rows follow the master's cursor: read them again from the first.
    if (src) {
        try {
            requireOpen(src, nameOf(src));
        } catch (const Error &e) {
            throw Error(QStringLiteral("%1 bandı: %2").arg(bandLabel(*detail->band), e.text()));
        }
        detailFirst();
    }
    const bool any = src ? !src->eof() : true;
    if (!any && !detail->band->printIfEmpty)
        return;
    const int savedLine = m_detailLine;
    m_detailLine = 0;
    BoundBand *header = bound(BandType::DetailHeader);
    BoundBand *footer = bound(BandType::DetailFooter);
    if (measureOnly) {
        m_line = 0;
        if (header)
            *measured += render(*header).height;
        bool once = src == nullptr;
        while (src ? !src->eof() : once) {
            once = false;
            m_line = ++m_detailLine;
            *measured += render(*detail).height;
            if (src)
                detailNext();
        }
        if (footer)
            *measured += render(*footer).height;
        m_detailLine = savedLine;
        return;
    }
    // Resetting here gives detail-group totals that restart for each master row.
    resetGroup(detail->band);
    if (header)
        placeHeader(*header, *detail, any);
    bool once = src == nullptr;
    while (src ? !src->eof() : once) {
        once = false;
        m_line = ++m_detailLine;
        accumulate(detail->band);
        place(*detail);
        if (src)
            detailNext();
    }
    m_repeat.removeAll(header);
    if (footer) {
        m_line = m_detailLine;
        place(*footer);
    }
}

// Label pages have no title, page header, page footer or summary: only the master band is drawn,
// once per cell. Without a master band, a single blank page results.
void Engine::runLabels()
{
    const LabelGrid &g = m_page->labels;
    const int perPage = g.columns * g.rows;
    BoundBand *master = bound(BandType::MasterData);
    m_report.pages.append(PreparedPage{m_page->paperWidth, m_page->paperHeight, m_page->landscape, {}});
    m_out = &m_report.pages.last();
    m_pageNo = int(m_report.pages.size());
    if (!master)
        return;
    ReportDataSource *src = master->source;
    // skipFirst is clamped into the first page. With 3 by 8 = 24 cells, a skipFirst of 30 starts
    // at cell 23.
    int cell = qBound(0, g.skipFirst, perPage - 1);
    m_masterLine = 0;
    bool once = src == nullptr;
    resetGroup(master->band);
    while (src ? !src->eof() : once) {
        once = false;
        if (cell >= perPage) {
            m_report.pages.append(PreparedPage{m_page->paperWidth, m_page->paperHeight, m_page->landscape, {}});
            m_out = &m_report.pages.last();
            m_pageNo = int(m_report.pages.size());
            // Each new label page resets the page totals. commitPage then counts each row at once,
            // because every row lands in a cell.
            for (Slot &s : m_slots)
                s.page.reset();
            cell = 0;
        }
        m_line = ++m_masterLine;
        accumulate(master->band);
        commitPage(master->band);
        // Cells fill row by row. Cell 7 with 3 columns is column 1, row 2. With a cell width of
        // 63.5 and a gap of 2.5, its x is marginLeft + 66.
        const int col = cell % g.columns;
        const int row = cell / g.columns;
        const double x = m_page->marginLeft + col * (g.cellWidth + g.columnGap);
        const double y = m_page->marginTop + row * (g.cellHeight + g.rowGap);
        const BandOut out = render(*master, false);
        const QRectF box(0, 0, g.cellWidth, g.cellHeight);
        for (const Placed &pl : out.prims) {
            Placed c = pl;
            if (clipTo(c.p, box))
                output(c, x, y);
        }
        ++cell;
        if (src)
            src->next();
    }
}

// ------------------------------------------------------------------ layout

BandOut Engine::render(BoundBand &bb, bool allowStretch)
{
    // Line numbers follow the band's group. Page-level bands, the title and the summary use the
    // master count. Every item's common style is copied into a primitive before its kind adds the
    // rest.
    const Band &band = *bb.band;
    setLineFor(band);
    if (band.type == BandType::PageHeader || band.type == BandType::PageFooter || band.type == BandType::ReportTitle ||
        band.type == BandType::ReportSummary)
        m_line = m_masterLine;
    BandOut out;
    out.height = band.height;
    for (const BoundItem &bi : std::as_const(bb.items)) {
        const Item &it = *bi.item;
        Placed pl;
        Primitive &p = pl.p;
        p.band = band.type;
        p.name = it.name;
        p.rect = it.rect;
        p.frame = it.frame;
        p.frameWidth = it.frameWidth;
        p.frameColor = it.frameColor;
        p.fill = it.fill;
        p.color = it.color;
        try {
            switch (it.kind) {
            case ItemKind::Text: {
                p.kind = PrimKind::Text;
                QString text;
                if (bi.literalOnly) {
                    text = bi.literal;
                } else {
                    // Rendered with the current row. A text that uses the page count is recorded
                    // as deferred with its folded template, so finishDeferred can redo it on the
                    // page where it lands.
                    text = bi.tmpl.render(*this, it.format, &p.value);
                    if (bi.tmpl.usesPages()) {
                        pl.deferred = int(m_deferred.size());
                        m_deferred.append({-1, -1, bi.tmpl.folded(*this), it.wordWrap});
                    }
                }
                p.text = text;
                p.font = it.font;
                p.hAlign = it.hAlign;
                p.vAlign = it.vAlign;
                p.format = it.format;
                const TextBlock tb =
                    layoutText(text, it.font, qMax(0.1, it.rect.width() - 2 * kTextPadding), it.wordWrap);
                p.lines = tb.lines;
                p.lineHeight = tb.lineHeight;
                p.ascent = tb.ascent;
                const double needed = tb.height() + 2 * kTextPadding;
                // Growing needs stretching allowed by the caller, stretch on the item or the band,
                // and word wrap. For example, a 5-high item whose text needs 12 becomes 12 high,
                // and the band grows to at least the item's bottom. Without growing, text that
                // overflows, or any unwrapped text, is clipped to its box.
                const bool grows = allowStretch && (it.stretch || band.stretch) && it.wordWrap;
                if (grows && needed > p.rect.height())
                    p.rect.setHeight(needed);
                else if (needed > p.rect.height() + kEps || !it.wordWrap)
                    p.clip = p.rect;
                if (grows)
                    out.height = qMax(out.height, p.rect.bottom());
                break;
            }
            case ItemKind::Line:
                p.kind = PrimKind::Line;
                break;
            case ItemKind::Rect:
                p.kind = PrimKind::Rect;
                // A rectangle is framed on all sides when its width is positive and unframed
                // otherwise, whatever the item's own frame setting.
                p.frame = it.frameWidth > 0 ? FrameAll : 0;
                break;
            case ItemKind::Image:
                p.kind = PrimKind::Image;
                p.image = bi.image;
                p.keepAspect = it.keepAspect;
                break;
            case ItemKind::Barcode: {
                p.kind = PrimKind::Barcode;
                p.barcode = it.barcode;
                p.showText = it.showBarcodeText;
                // Barcode data is rendered without a display format, so the encoder gets the raw
                // text.
                p.data = bi.literalOnly ? bi.literal : bi.tmpl.render(*this, QString());
                p.geometry = encodeBarcode(it.barcode, p.data, it.showBarcodeText);
                break;
            }
            case ItemKind::CheckBox: {
                p.kind = PrimKind::CheckBox;
                QVariant single;
                const QString text = bi.literalOnly ? bi.literal : bi.tmpl.render(*this, QString(), &single);
                // When rendering fills `single`, that value decides the check. Otherwise the truth
                // of the rendered text decides.
                p.checked = single.isValid() ? toBool(single) : toBool(text);
                break;
            }
            }
        } catch (const Error &e) {
            throw Error(QStringLiteral("%1 bandı, %2: %3")
                            .arg(bandLabel(band), it.name.isEmpty() ? itemKindCaption(it.kind) : it.name, e.text()));
        }
        out.prims.append(std::move(pl));
    }
    return out;
}

// Moves a primitive from band coordinates to page coordinates. For deferred text, it records the
// page and the item index, so finishDeferred can find it.
void Engine::output(const Placed &pl, double dx, double dy)
{
    Primitive p = pl.p;
    p.rect.translate(dx, dy);
    if (p.clip.isValid())
        p.clip.translate(dx, dy);
    if (pl.deferred >= 0) {
        m_deferred[pl.deferred].page = int(m_report.pages.size()) - 1;
        m_deferred[pl.deferred].prim = int(m_out->items.size());
    }
    m_out->items.append(std::move(p));
}

void Engine::place(BoundBand &bb, bool countsAsContent)
{
    const Band &band = *bb.band;
    BandOut out = render(bb);
    bool broke = false;
    // A break happens only when the page already has content. After a break, the band is rendered
    // again so that page numbers reflect the new page. The deferred entries from the first render
    // are emptied, and finishDeferred skips them.
    if (band.startNewPage && m_pageHasContent) {
        newPage();
        broke = true;
    } else if (m_y + out.height > m_bottom + kEps && m_pageHasContent) {
        newPage();
        broke = true;
    }
    if (broke) {
        // Page numbers and deferred texts belong to the page the band lands on.
        for (const Placed &pl : std::as_const(out.prims))
            if (pl.deferred >= 0)
                m_deferred[pl.deferred].tmpl = TextTemplate();
        out = render(bb);
    }
    // Committed after any break, so a data row counts toward the page total of the page it is
    // placed on.
    if (isDataBand(band.type))
        commitPage(&band);
    put(std::move(out), m_page->marginLeft);
    if (countsAsContent)
        m_pageHasContent = true;
}

// Puts a band at the cursor; a band taller than what is left of a fresh page
// is cut into pieces, text between its lines, and continued on the next pages.
void Engine::put(BandOut out, double x)
{
    // Each pass places what fits in the space left on the current page. cut is that limit in band
    // coordinates, and offset is how much of the band earlier pages already took. Objects above
    // the cut are output. Objects below it wait. Text that crosses the cut is split between its
    // lines. Other crossing objects move down to the next piece, unless they already start at its
    // top, in which case they are clipped.
    QList<Placed> pending = std::move(out.prims);
    double height = out.height;
    double offset = 0;
    for (int guard = 0;; ++guard) {
        const double avail = m_bottom - m_y;
        // Worked case: a band 120 high with 50 left gives cut 50. A box at 40..60 moves down by 10
        // to 50..70. On the next page, the remaining 70 fits and is drawn at m_y - 50.
        if (height - offset <= avail + kEps) {
            for (const Placed &pl : std::as_const(pending))
                output(pl, x, m_y - offset);
            m_y += height - offset;
            return;
        }
        // Stops a band that keeps producing pieces without ever fitting, instead of looping
        // forever.
        if (guard > 100000)
            throw Error(QStringLiteral("Sayfalama durduruldu: bant sayfalara bölünemiyor."));
        const double cut = offset + avail;
        QList<Placed> later;
        for (Placed &pl : pending) {
            Primitive &p = pl.p;
            const QRectF r = p.rect.normalized();
            if (r.bottom() <= cut + kEps) {
                output(pl, x, m_y - offset);
                continue;
            }
            if (r.top() >= cut - kEps) {
                later.append(std::move(pl));
                continue;
            }
            const bool atChunkTop = r.top() <= offset + kEps;
            if (p.kind == PrimKind::Text && p.lineHeight > 0 && !p.lines.isEmpty()) {
                int fit = 0;
                // Counts the whole lines that end at or above the cut. Line n ends at the box top
                // plus kTextPadding plus n times lineHeight.
                while (fit < p.lines.size() && r.top() + kTextPadding + (fit + 1) * p.lineHeight <= cut + kEps)
                    ++fit;
                if (fit == p.lines.size()) {
                    // The lines fit; only the empty rest of the box is cut off.
                    Placed head = pl;
                    head.p.rect.setBottom(cut);
                    output(head, x, m_y - offset);
                    continue;
                }
                // The head keeps the fitting lines and ends at the cut. The tail starts at the
                // cut, with its lines shifted up by the height of the lines already drawn. Both
                // are top-aligned so the lines keep their offsets. Both lose the deferred link, so
                // finishDeferred will not lay the whole text out again into either piece.
                if (fit > 0) {
                    Placed head = pl;
                    head.p.lines = p.lines.mid(0, fit);
                    head.p.rect.setBottom(cut);
                    head.p.clip = QRectF();
                    head.p.vAlign = VAlign::Top;
                    head.deferred = -1;
                    output(head, x, m_y - offset);
                    Placed tail = pl;
                    const double shift = fit * p.lineHeight;
                    tail.p.lines = p.lines.mid(fit);
                    for (TextLine &l : tail.p.lines)
                        l.y -= shift;
                    tail.p.rect = QRectF(r.left(), cut, r.width(),
                                         qMax(r.bottom() - cut, tail.p.lines.size() * p.lineHeight + 2 * kTextPadding));
                    tail.p.clip = QRectF();
                    tail.p.vAlign = VAlign::Top;
                    tail.deferred = -1;
                    // A tail taller than the rest of the original box makes the band longer, so
                    // later passes keep going until it is placed.
                    height = qMax(height, tail.p.rect.bottom());
                    later.append(std::move(tail));
                    continue;
                }
            }
            // An object that already starts at the top of its piece would not gain anything by
            // moving, so the part that fits is drawn and the rest is dropped.
            if (atChunkTop) {
                // Cannot move down any further: draw what fits.
                Placed head = pl;
                if (clipTo(head.p, QRectF(r.left() - 1000, offset, r.width() + 2000, cut - offset)))
                    output(head, x, m_y - offset);
                continue;
            }
            // Move the whole object to the top of the next piece.
            const double down = cut - r.top();
            p.rect.translate(0, down);
            if (p.clip.isValid())
                p.clip.translate(0, down);
            height = qMax(height, p.rect.normalized().bottom());
            later.append(std::move(pl));
        }
        pending = std::move(later);
        offset = cut;
        newPage();
    }
}

// ------------------------------------------------------------------ sums

void Engine::accumulate(const Band *dataBand)
{
    // Only slots that count this data band are touched, and each is evaluated on the current row.
    // A NULL argument is skipped, even for Count. A non-number throws, except for Count. Count and
    // argument-less slots add 1 per row.
    for (Slot &s : m_slots) {
        if (s.dataBand != dataBand)
            continue;
        s.pending = false;
        double v = 1;
        if (s.arg) {
            const QVariant x = evaluateNode(s.arg, *this);
            if (!x.isValid() || x.isNull())
                continue;
            bool ok = true;
            v = toNumber(x, &ok);
            if (!ok) {
                if (s.func != AggFunc::Count)
                    throw Error(QStringLiteral("Toplam işlevi sayı ister: '%1'.").arg(formatValue(x)));
                v = 1;
            }
            if (s.func == AggFunc::Count)
                v = 1;
        }
        // Group and running totals take the value now. The page total waits for commitPage, so a
        // row moved to a new page is not counted on the page it left.
        s.group.add(v);
        s.running.add(v);
        s.pending = true;
        s.pendingValue = v;
    }
}

void Engine::commitPage(const Band *dataBand)
{
    for (Slot &s : m_slots)
        if (s.dataBand == dataBand && s.pending) {
            s.page.add(s.pendingValue);
            s.pending = false;
        }
}

void Engine::resetGroup(const Band *dataBand)
{
    for (Slot &s : m_slots)
        if (s.groupBand == dataBand)
            s.group.reset();
}

// Skips entries that were emptied by a re-render, never placed, or out of range. m_pageNo is set
// to the entry's own page, so page() answers correctly. The text is laid out again in the same
// box, and clipped if it now overflows.
void Engine::finishDeferred(const Deferred &d)
{
    if (d.tmpl.segments().isEmpty() || d.page < 0 || d.page >= m_report.pages.size())
        return;
    PreparedPage &page = m_report.pages[d.page];
    if (d.prim < 0 || d.prim >= page.items.size())
        return;
    Primitive &p = page.items[d.prim];
    m_pageNo = d.page + 1;
    p.text = d.tmpl.render(*this, p.format, &p.value);
    const TextBlock tb = layoutText(p.text, p.font, qMax(0.1, p.rect.width() - 2 * kTextPadding), d.wrap);
    p.lines = tb.lines;
    if (tb.height() + 2 * kTextPadding > p.rect.height() + kEps && !p.clip.isValid())
        p.clip = p.rect;
}

} // namespace

// The Engine keeps references to the registry and the options. Both must stay valid until the call
// returns.
PreparedReport prepareReport(const Report &design, const DataSetRegistry &registry, const PrepareOptions &options)
{
    Engine engine(registry, options);
    return engine.run(design);
}

} // namespace tarvel::reports
