/*
 * Implements the report designer dialog around one Report that is the only source of truth; the
 * QGraphicsScene is rebuilt from it by rebuildScene after every change. Each band becomes a
 * BandGraphic below its caption strip, and each item becomes an ItemGraphic parented to its band.
 * Mouse drags and resizes change only the graphics; on mouse release, graphicsChanged reads them
 * back into a copy of the design. Every edit goes through commit, which installs the new design,
 * rebuilds the scene and pushes a DesignCommand holding the before and after copies. The selection
 * is a sorted list of (band, item) keys, with item -1 for a band, and the property table is
 * rebuilt from it through propertyDefs and applyProperty.
 */
#include "reports/ui/designer.h"

#include "reports/designfile.h"
#include "reports/engine.h"
#include "reports/expression.h"
#include "reports/fonts.h"
#include "reports/properties.h"
#include "reports/render.h"
#include "reports/textlayout.h"
#include "reports/ui/reportsui.h"

#include "db/types.h"
#include "widgets/prompter.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QSplitter>
#include <QStyleOptionGraphicsItem>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>
#include <cmath>

namespace tarvel::reports {

namespace {

// Each band is drawn kCaption below the previous band's bottom, and its caption is painted in that
// strip at negative local y.
constexpr double kCaption = 5.0; // mm strip above each band for its caption
constexpr double kHandle = 1.6;  // mm: the grip at an item's bottom-right corner
// Data slot in which each band graphic stores its band index.
constexpr int kBandRole = 0;

// Headers and footers of the page, the report and the groups share colours by kind; an unlisted
// type falls back to white.
QColor bandColor(BandType t)
{
    switch (t) {
    case BandType::PageHeader:
    case BandType::PageFooter:
        return QColor(235, 242, 255);
    case BandType::ReportTitle:
    case BandType::ReportSummary:
        return QColor(240, 235, 255);
    case BandType::MasterHeader:
    case BandType::MasterFooter:
    case BandType::DetailHeader:
    case BandType::DetailFooter:
        return QColor(255, 248, 230);
    case BandType::MasterData:
        return QColor(235, 250, 235);
    case BandType::DetailData:
        return QColor(230, 247, 247);
    }
    return Qt::white;
}

QFont sceneFont(double heightMm, bool bold = false)
{
    // Scene units are millimetres; a point is drawn at dpi/72 units by the view's device.
    QFont f(fontFamilyInUse(defaultFontFamily()));
    // Example: a 2.6 mm caption is set at 1.95 pt.
    f.setPointSizeF(heightMm * 72.0 / 96.0);
    f.setBold(bold);
    return f;
}

// A sample value so that a bar code with an expression still shows a symbol.
QString sampleBarcode(BarcodeType t)
{
    // A fixed sample for each known type; any other value gives an empty string.
    switch (t) {
    case BarcodeType::Ean13:
        return QStringLiteral("5901234123457");
    case BarcodeType::Ean8:
        return QStringLiteral("96385074");
    case BarcodeType::Code128:
        return QStringLiteral("TARVEL-128");
    case BarcodeType::Qr:
        return QStringLiteral("Tarvel");
    }
    return {};
}

// The item as the engine would draw it, with its text shown as written.
Primitive designPrimitive(const Item &it, const QImage &image)
{
    Primitive p;
    // The rectangle starts at the origin because the ItemGraphic's position already holds the
    // item's offset inside its band.
    p.rect = QRectF(QPointF(0, 0), it.rect.size());
    p.frame = it.frame;
    p.frameWidth = it.frameWidth;
    p.frameColor = it.frameColor;
    p.fill = it.fill;
    p.color = it.color;
    switch (it.kind) {
    case ItemKind::Text: {
        p.kind = PrimKind::Text;
        p.text = it.text;
        p.font = it.font;
        p.hAlign = it.hAlign;
        p.vAlign = it.vAlign;
        // The layout width is the item width less the padding on both sides, at least 0.1 mm; the
        // clip keeps the text inside the item box.
        const TextBlock tb = layoutText(it.text, it.font, qMax(0.1, it.rect.width() - 2 * kTextPadding), it.wordWrap);
        p.lines = tb.lines;
        p.lineHeight = tb.lineHeight;
        p.ascent = tb.ascent;
        p.clip = p.rect;
        break;
    }
    case ItemKind::Line:
        p.kind = PrimKind::Line;
        break;
    case ItemKind::Rect:
        p.kind = PrimKind::Rect;
        // A rectangle item is framed on all four sides whenever its frame width is positive,
        // regardless of its frame mask.
        p.frame = it.frameWidth > 0 ? FrameAll : 0;
        break;
    case ItemKind::Image:
        p.kind = PrimKind::Image;
        p.image = image;
        p.keepAspect = it.keepAspect;
        break;
    case ItemKind::Barcode: {
        p.kind = PrimKind::Barcode;
        p.barcode = it.barcode;
        p.showText = it.showBarcodeText;
        // Text without expressions is encoded as written. A template with expressions shows the
        // sample value instead; a parse error leaves literal set, so the raw text is encoded.
        bool literal = true;
        try {
            literal = !TextTemplate::parse(it.text).hasExpressions();
        } catch (const db::Error &) {
        }
        p.data = literal ? it.text : sampleBarcode(it.barcode);
        p.geometry = encodeBarcode(p.barcode, p.data, p.showText);
        break;
    }
    case ItemKind::CheckBox:
        p.kind = PrimKind::CheckBox;
        // Check boxes are always shown ticked in the designer.
        p.checked = true;
        break;
    }
    return p;
}

// Undo entry holding whole copies of the design before and after one edit.
class DesignCommand : public QUndoCommand {
public:
    DesignCommand(ReportDesigner *d, Report before, Report after, const QString &text)
        : QUndoCommand(text), m_d(d), m_before(std::move(before)), m_after(std::move(after))
    {
    }
    void undo() override { m_d->applyDesign(m_before); }
    void redo() override
    {
        // QUndoStack::push calls redo at once, but commit has already applied the after design;
        // skipping that first call avoids a second scene rebuild. Every later redo applies the
        // after copy.
        if (m_first) {
            m_first = false; // already applied by the edit itself
            return;
        }
        m_d->applyDesign(m_after);
    }

private:
    ReportDesigner *m_d;
    Report m_before, m_after;
    bool m_first = true;
};

// Band on the scene, drawn from a copy of the band taken at the last rebuild. Its rect spans the
// band height in local coordinates, with the caption above it.
class BandGraphic : public QGraphicsRectItem {
public:
    BandGraphic(const Band &band, int index, double width)
        : QGraphicsRectItem(0, 0, width, band.height), m_band(band), m_index(index)
    {
        setFlag(ItemIsSelectable);
        setAcceptHoverEvents(true);
        setData(kBandRole, index);
        setZValue(0);
    }
    int index() const { return m_index; }

    // The bounds reach kCaption above the band for its caption and a little past the other edges,
    // so the border and the resize zone repaint.
    QRectF boundingRect() const override { return rect().adjusted(-0.5, -kCaption, 0.5, 0.8); }

    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const QRectF r = rect();
        p->fillRect(r, bandColor(m_band.type));
        QPen pen(isSelected() ? QColor(0, 90, 200) : QColor(150, 150, 150));
        // A cosmetic pen stays one device pixel wide at any zoom.
        pen.setCosmetic(true);
        pen.setStyle(isSelected() ? Qt::SolidLine : Qt::DashLine);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        p->drawRect(r);
        p->setFont(sceneFont(2.6, isSelected()));
        p->setPen(isSelected() ? QColor(0, 90, 200) : QColor(90, 90, 90));
        QString caption = bandTypeCaption(m_band.type);
        if (!m_band.name.isEmpty())
            caption += QStringLiteral(" (%1)").arg(m_band.name);
        if (isDataBand(m_band.type))
            caption +=
                QStringLiteral(": ") + (m_band.dataSet.isEmpty() ? QStringLiteral("veri kümesi yok") : m_band.dataSet);
        p->drawText(QRectF(r.left(), -kCaption, r.width(), kCaption), Qt::AlignLeft | Qt::AlignVCenter, caption);
    }

protected:
    // The resize grip is the zone within 1 mm of the bottom edge.
    bool nearBottom(const QPointF &pos) const { return std::abs(pos.y() - rect().bottom()) < 1.0; }

    void hoverMoveEvent(QGraphicsSceneHoverEvent *e) override
    {
        setCursor(nearBottom(e->pos()) ? Qt::SizeVerCursor : Qt::ArrowCursor);
    }

    void mousePressEvent(QGraphicsSceneMouseEvent *e) override
    {
        // Only a left press on the grip starts a resize; the base class still handles the press
        // for selection.
        m_resizing = e->button() == Qt::LeftButton && nearBottom(e->pos());
        QGraphicsRectItem::mousePressEvent(e);
    }

    void mouseMoveEvent(QGraphicsSceneMouseEvent *e) override
    {
        // The band is not movable, so moves are ignored except while resizing.
        if (!m_resizing)
            return;
        prepareGeometryChange();
        QRectF r = rect();
        // The height follows the pointer, snapped and never negative; graphicsChanged later copies
        // it into the design.
        r.setHeight(qMax(0.0, ReportDesigner::snap(e->pos().y())));
        setRect(r);
    }

private:
    Band m_band;
    int m_index;
    bool m_resizing = false;
};

// Item on the scene: movable, snapped to the grid, with its size kept in m_size so a resize shows
// live before it is written back.
class ItemGraphic : public QGraphicsItem {
public:
    ItemGraphic(const Item &item, int band, int index) : m_item(item), m_band(band), m_index(index)
    {
        setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges);
        setAcceptHoverEvents(true);
        setPos(item.rect.topLeft());
        m_size = item.rect.size();
        setZValue(1);
        if (item.kind == ItemKind::Image && !item.image.isEmpty())
            m_image = QImage::fromData(item.image); // once, not at every paint
    }
    int band() const { return m_band; }
    int index() const { return m_index; }
    QSizeF size() const { return m_size; }

    QRectF boundingRect() const override
    {
        // The bounds include the corner grip that sticks out past the item, plus a margin above
        // it.
        return QRectF(QPointF(0, 0), m_size).normalized().adjusted(-kHandle, -0.8, kHandle, kHandle);
    }

    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        // The item is painted through the normal renderer as a one-primitive page at 25.4 units
        // per inch, so one painter unit equals one scene mm. It uses the current m_size, so a
        // resize in progress is drawn at its new size.
        Item it = m_item;
        it.rect.setSize(m_size);
        PreparedPage page;
        page.items = {designPrimitive(it, m_image)};
        RenderOptions opt;
        opt.paintBackground = false;
        renderPage(*p, page, 25.4, opt);
        const QRectF r = QRectF(QPointF(0, 0), m_size).normalized();
        // Unframed text gets a faint dotted outline so its box can be seen.
        if (it.kind == ItemKind::Text && it.frame == 0) {
            QPen faint(QColor(190, 190, 190));
            faint.setCosmetic(true);
            faint.setStyle(Qt::DotLine);
            p->setPen(faint);
            p->setBrush(Qt::NoBrush);
            p->drawRect(r);
        }
        if (isSelected()) {
            QPen pen(QColor(0, 90, 200));
            pen.setCosmetic(true);
            pen.setStyle(Qt::DashLine);
            p->setPen(pen);
            p->setBrush(Qt::NoBrush);
            p->drawRect(r);
            // The grip is a kHandle square centred on the bottom-right corner.
            p->fillRect(QRectF(m_size.width() - kHandle / 2, m_size.height() - kHandle / 2, kHandle, kHandle),
                        QColor(0, 90, 200));
        }
    }

protected:
    bool nearHandle(const QPointF &pos) const
    {
        // The grip zone lies within kHandle mm of the corner on both axes.
        return std::abs(pos.x() - m_size.width()) < kHandle && std::abs(pos.y() - m_size.height()) < kHandle;
    }

    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override
    {
        // Every proposed position is snapped before it is accepted; this needs the
        // ItemSendsGeometryChanges flag set in the constructor.
        if (change == ItemPositionChange) {
            const QPointF p = value.toPointF();
            return QPointF(ReportDesigner::snap(p.x()), ReportDesigner::snap(p.y()));
        }
        return QGraphicsItem::itemChange(change, value);
    }

    void hoverMoveEvent(QGraphicsSceneHoverEvent *e) override
    {
        setCursor(nearHandle(e->pos()) ? Qt::SizeFDiagCursor : Qt::SizeAllCursor);
    }

    void mousePressEvent(QGraphicsSceneMouseEvent *e) override
    {
        // A resize starts only on an already selected item; accepting the press keeps the base
        // class from starting a move.
        m_resizing = e->button() == Qt::LeftButton && isSelected() && nearHandle(e->pos());
        if (m_resizing) {
            e->accept();
            return;
        }
        QGraphicsItem::mousePressEvent(e);
    }

    void mouseMoveEvent(QGraphicsSceneMouseEvent *e) override
    {
        if (!m_resizing) {
            QGraphicsItem::mouseMoveEvent(e);
            return;
        }
        prepareGeometryChange();
        // A line's rectangle gives its end points, so it may have zero or negative extent; other
        // kinds stay at least 1 mm in each direction.
        const double minSize = m_item.kind == ItemKind::Line ? 0.0 : 1.0;
        double w = ReportDesigner::snap(e->pos().x());
        double h = ReportDesigner::snap(e->pos().y());
        if (m_item.kind != ItemKind::Line) {
            w = qMax(minSize, w);
            h = qMax(minSize, h);
        }
        m_size = QSizeF(w, h);
        update();
    }

    void mouseReleaseEvent(QGraphicsSceneMouseEvent *e) override
    {
        m_resizing = false;
        QGraphicsItem::mouseReleaseEvent(e);
    }

private:
    Item m_item;
    QImage m_image;
    int m_band;
    int m_index;
    QSizeF m_size;
    bool m_resizing = false;
};

// Takes the kind's caption without spaces and adds the first number not used by any item name on
// any page; if 1 and 2 are taken, 3 is chosen.
QString uniqueName(const Report &r, ItemKind kind)
{
    QString base = itemKindCaption(kind);
    base.remove(QLatin1Char(' '));
    QSet<QString> used;
    for (const Page &p : r.pages)
        for (const Band &b : p.bands)
            for (const Item &it : b.items)
                used.insert(it.name);
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        if (!used.contains(name))
            return name;
    }
}

} // namespace

// ------------------------------------------------------------------ field list

FieldTree::FieldTree(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderLabel(QStringLiteral("Veri kümeleri"));
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

// Adds one node per registered name. A source that cannot be resolved counts as unbound. An
// unbound or closed source gets one placeholder child saying which; an open source lists its
// fields as draggable rows whose data is name.field.
void FieldTree::fill(const DataSetRegistry &registry)
{
    clear();
    for (const QString &name : registry.qualifiedNames()) {
        auto *top = new QTreeWidgetItem(this, {name});
        top->setFlags(Qt::ItemIsEnabled);
        ReportDataSource *src = nullptr;
        try {
            src = registry.resolve(name, QString());
        } catch (const db::Error &) {
        }
        if (!src || !src->isBound() || !src->isOpen()) {
            auto *none = new QTreeWidgetItem(top, {!src || !src->isBound() ? QStringLiteral("(sorguya bağlı değil)")
                                                                           : QStringLiteral("(sorgu kapalı)")});
            none->setFlags(Qt::NoItemFlags);
            continue;
        }
        for (const QString &field : src->fieldNames()) {
            auto *f = new QTreeWidgetItem(top, {field});
            f->setData(0, Qt::UserRole, name + QLatin1Char('.') + field);
            f->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
    }
}

QStringList FieldTree::mimeTypes() const
{
    return {QStringLiteral("text/plain")};
}

QMimeData *FieldTree::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    // Only field rows carry UserRole data, so dragging a header or a placeholder starts no drag.
    // The field is sent wrapped in brackets as an expression.
    if (items.isEmpty() || items.first()->data(0, Qt::UserRole).toString().isEmpty())
        return nullptr;
    auto *m = new QMimeData;
    m->setText(QLatin1Char('[') + items.first()->data(0, Qt::UserRole).toString() + QLatin1Char(']'));
    return m;
}

// ------------------------------------------------------------------ view

DesignerView::DesignerView(ReportDesigner *designer, QWidget *parent) : QGraphicsView(parent), m_designer(designer)
{
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // Dragging on empty space draws a rubber band that selects what it covers.
    setDragMode(QGraphicsView::RubberBandDrag);
    setRenderHint(QPainter::Antialiasing);
    setRenderHint(QPainter::TextAntialiasing);
    setBackgroundBrush(QColor(150, 150, 150));
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

void DesignerView::dragEnterEvent(QDragEnterEvent *e)
{
    // Any drag carrying text is accepted, not only drags from the field tree.
    if (e->mimeData()->hasText())
        e->acceptProposedAction();
}

void DesignerView::dragMoveEvent(QDragMoveEvent *e)
{
    if (e->mimeData()->hasText())
        e->acceptProposedAction();
}

void DesignerView::dropEvent(QDropEvent *e)
{
    if (!e->mimeData()->hasText())
        return;
    // The drop point is converted to scene millimetres before the deferred insert.
    const QPointF pos = mapToScene(e->position().toPoint());
    const QString text = e->mimeData()->text();
    e->acceptProposedAction();
    // Rebuilding the scene inside the drop is unsafe; do it right after.
    QTimer::singleShot(0, m_designer, [d = m_designer, text, pos] { d->insertField(text, pos); });
}

void DesignerView::mouseReleaseEvent(QMouseEvent *e)
{
    QGraphicsView::mouseReleaseEvent(e);
    // Every release (move, resize or rubber band) lets graphicsChanged read the graphics back; it
    // does nothing while the scene is being rebuilt or when nothing changed.
    m_designer->graphicsChanged();
}

void DesignerView::wheelEvent(QWheelEvent *e)
{
    if (e->modifiers() & Qt::ControlModifier) {
        // Ctrl+wheel zooms by 15% per event, in or out according to the wheel direction.
        const double f = e->angleDelta().y() > 0 ? 1.15 : 1 / 1.15;
        scale(f, f);
        return;
    }
    QGraphicsView::wheelEvent(e);
}

// ------------------------------------------------------------------ designer

ReportDesigner::ReportDesigner(const Report &design, const QString &fileName, const DataSetRegistry &registry,
                               const QString &window, const QString &title, ui::Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_design(design), m_fileName(fileName), m_registry(registry), m_window(window), m_title(title),
      m_prompter(prompter)
{
    setObjectName(QStringLiteral("tasarimci"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1200, 800);
    // The designer always works on at least one page.
    if (m_design.pages.isEmpty())
        m_design.pages.append(defaultPage());

    m_undo = new QUndoStack(this);
    m_scene = new QGraphicsScene(this);
    m_view = new DesignerView(this, this);
    m_view->setScene(m_scene);
    // One scene unit is drawn as one millimetre on screen; at 96 dpi that is about 3.78 pixels per
    // mm.
    const double px = logicalDpiX() / 25.4;
    m_view->scale(px, px);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildMenus(layout);

    auto *split = new QSplitter(this);
    split->addWidget(m_view);
    auto *side = new QSplitter(Qt::Vertical, split);
    m_props = new QTableWidget(0, 2, side);
    m_props->setObjectName(QStringLiteral("ozellikler"));
    m_props->setHorizontalHeaderLabels({QStringLiteral("Özellik"), QStringLiteral("Değer")});
    m_props->horizontalHeader()->setStretchLastSection(true);
    m_props->verticalHeader()->hide();
    connect(m_props, &QTableWidget::itemChanged, this, &ReportDesigner::propertyEdited);
    m_fields = new FieldTree(side);
    m_fields->setObjectName(QStringLiteral("alanlar"));
    m_fields->fill(m_registry);
    side->addWidget(m_props);
    side->addWidget(m_fields);
    split->addWidget(side);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    split->setSizes({850, 350});
    m_props->setColumnWidth(0, 150);
    layout->addWidget(split, 1);
    m_status = new QLabel(this);
    m_status->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(m_status);

    connect(m_scene, &QGraphicsScene::selectionChanged, this, [this] {
        // Clearing the scene in rebuildScene emits selectionChanged; the handler ignores it so the
        // stored keys survive the rebuild.
        if (m_rebuilding)
            return;
        QList<Key> keys;
        for (QGraphicsItem *g : m_scene->selectedItems()) {
            if (auto *ig = dynamic_cast<ItemGraphic *>(g))
                keys.append({ig->band(), ig->index()});
            else if (auto *bg = dynamic_cast<BandGraphic *>(g))
                keys.append({bg->index(), -1});
        }
        // Keys are kept sorted, so the first key is the lowest band and item.
        std::sort(keys.begin(), keys.end());
        m_selection = keys;
        refreshProperties();
    });
    // The title's unsaved marker follows the undo stack's clean state.
    connect(m_undo, &QUndoStack::cleanChanged, this, &ReportDesigner::refreshTitle);

    rebuildScene();
    refreshTitle();
}

ReportDesigner::~ReportDesigner()
{
    // The undo commands and the scene's signals point back at the designer,
    // whose members go before its child objects do.
    m_rebuilding = true;
    // Disconnecting first keeps the scene's teardown from calling refreshProperties; clearing the
    // stack deletes the commands, which point back at this dialog.
    disconnect(m_scene, nullptr, this, nullptr);
    m_undo->clear();
}

void ReportDesigner::buildMenus(QLayout *layout)
{
    auto *menu = new QMenuBar(this);
    layout->addWidget(menu);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(bar);

    // Creates a menu action with an object name, an optional shortcut, and fn connected to its
    // triggered signal.
    auto act = [this](QMenu *m, const QString &text, const QString &name, auto fn, const QKeySequence &key = {}) {
        QAction *a = m->addAction(text);
        a->setObjectName(name);
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, fn);
        return a;
    };

    QMenu *file = menu->addMenu(QStringLiteral("Dosya"));
    bar->addAction(act(
        file, QStringLiteral("Yeni"), QStringLiteral("yeni"), [this] { newDesign(); }, QKeySequence::New));
    bar->addAction(act(
        file, QStringLiteral("Aç..."), QStringLiteral("ac"),
        [this] {
            const QString name = m_prompter.openFileName(this, QStringLiteral("Tasarım aç"), QStringLiteral("."),
                                                         QStringLiteral("Rapor tasarımı (*.frf)"));
            if (!name.isEmpty())
                openFile(name);
        },
        QKeySequence::Open));
    bar->addAction(act(
        file, QStringLiteral("Kaydet"), QStringLiteral("kaydet"), [this] { save(); }, QKeySequence::Save));
    act(
        file, QStringLiteral("Farklı kaydet..."), QStringLiteral("farkliKaydet"), [this] { saveAs(); },
        QKeySequence::SaveAs);
    file->addSeparator();
    bar->addAction(act(
        file, QStringLiteral("Önizleme"), QStringLiteral("onizleme"), [this] { preview(); },
        QKeySequence(Qt::CTRL | Qt::Key_P)));
    file->addSeparator();
    act(file, QStringLiteral("Kapat"), QStringLiteral("kapat"), [this] { reject(); });
    bar->addSeparator();

    QMenu *edit = menu->addMenu(QStringLiteral("Düzen"));
    QAction *undo = m_undo->createUndoAction(this, QStringLiteral("Geri al"));
    undo->setShortcut(QKeySequence::Undo);
    undo->setObjectName(QStringLiteral("geriAl"));
    QAction *redo = m_undo->createRedoAction(this, QStringLiteral("Yinele"));
    redo->setShortcut(QKeySequence::Redo);
    redo->setObjectName(QStringLiteral("yinele"));
    edit->addAction(undo);
    edit->addAction(redo);
    bar->addAction(undo);
    bar->addAction(redo);
    edit->addSeparator();
    act(
        edit, QStringLiteral("Sil"), QStringLiteral("sil"), [this] { deleteSelection(); }, QKeySequence::Delete);
    bar->addSeparator();

    QMenu *insert = menu->addMenu(QStringLiteral("Ekle"));
    QMenu *bands = insert->addMenu(QStringLiteral("Bant"));
    // One action for each band type, in enum order.
    for (int t = 0; t < BandTypeCount; ++t)
        act(bands, bandTypeCaption(BandType(t)), QStringLiteral("bant_") + bandTypeKey(BandType(t)),
            [this, t] { addBand(BandType(t)); });
    insert->addSeparator();
    for (ItemKind k :
         {ItemKind::Text, ItemKind::Line, ItemKind::Rect, ItemKind::Image, ItemKind::Barcode, ItemKind::CheckBox}) {
        QAction *a = act(insert, itemKindCaption(k), QStringLiteral("nesne_") + itemKindKey(k), [this, k] {
            // For an image item, a file is asked for first. A cancelled choice or a failed insert
            // adds nothing; otherwise the chosen file is set as a property of the new item, which
            // is now selected.
            if (k != ItemKind::Image) {
                addItem(k);
                return;
            }
            const QString name = m_prompter.openFileName(this, QStringLiteral("Resim seç"), QStringLiteral("."),
                                                         QStringLiteral("Resimler (*.png *.jpg *.jpeg *.bmp)"));
            if (name.isEmpty() || !addItem(k))
                return;
            setPropertyValue(QStringLiteral("Resim dosyası"), name);
        });
        bar->addAction(a);
    }
    bar->addSeparator();

    QMenu *align = menu->addMenu(QStringLiteral("Hizala"));
    const struct {
        const char *text;
        const char *name;
        Align how;
    } aligns[] = {
        {"Sola hizala", "solaHizala", Align::Left},          {"Sağa hizala", "sagaHizala", Align::Right},
        {"Üste hizala", "usteHizala", Align::Top},           {"Alta hizala", "altaHizala", Align::Bottom},
        {"Aynı genişlik", "ayniGenislik", Align::SameWidth}, {"Aynı yükseklik", "ayniYukseklik", Align::SameHeight},
        {"Izgaraya oturt", "izgarayaOturt", Align::ToGrid}};
    for (const auto &a : aligns)
        act(align, QString::fromUtf8(a.text), QString::fromLatin1(a.name), [this, how = a.how] { this->align(how); });

    QMenu *pages = menu->addMenu(QStringLiteral("Sayfa"));
    act(pages, QStringLiteral("Sayfa ekle"), QStringLiteral("sayfaEkle"), [this] { addPage(); });
    act(pages, QStringLiteral("Sayfayı sil"), QStringLiteral("sayfaSil"), [this] {
        // The last remaining page cannot be deleted; the page index is moved back when the deleted
        // page was the last one.
        if (m_design.pages.size() < 2)
            return;
        Report r = m_design;
        r.pages.removeAt(m_page);
        m_page = qMin(m_page, int(r.pages.size()) - 1);
        m_selection.clear();
        commit(r, QStringLiteral("Sayfa sil"));
    });
    m_pageBox = new QComboBox(bar);
    m_pageBox->setObjectName(QStringLiteral("sayfalar"));
    m_pageBox->setToolTip(QStringLiteral("Tasarım sayfası"));
    bar->addWidget(m_pageBox);
    // Choosing a page in the combo box switches the scene to it.
    connect(m_pageBox, &QComboBox::activated, this, [this](int i) { setPageIndex(i); });

    QMenu *help = menu->addMenu(QStringLiteral("Yardım"));
    act(help, QStringLiteral("Tasarımcı hakkında"), QStringLiteral("yardim"), [this] {
        m_prompter.information(
            this,
            QStringLiteral("Bantlar basılacakları sırayla alt alta gösterilir. Ekle menüsünden bant ve nesne eklenir; "
                           "nesneler fare ile 1 mm'lik ızgarada taşınır, sağ alt köşesinden boyutlandırılır. "
                           "Bandın yüksekliği alt kenarından sürüklenerek değişir.\n\n"
                           "Sağdaki veri kümeleri listesinden bir alan banda sürüklenince alanı gösteren bir metin "
                           "eklenir. Metinler köşeli parantez içinde ifade taşır: [Pencere.VeriKümesi.ALAN], "
                           "[SUM(ALAN)], [PAGE] / [PAGES], [FORMAT(ALAN, '#,##0.00')].\n\n"
                           "Önizleme tasarımı pencerelerin sorgularındaki satırlarla hazırlar."),
            QStringLiteral("Yardım"));
    });
}

void ReportDesigner::refreshTitle()
{
    QString t = QStringLiteral("Rapor Tasarımcısı");
    if (!m_fileName.isEmpty())
        t += QStringLiteral(" - ") + QFileInfo(m_fileName).fileName();
    // An asterisk marks a design whose undo stack is not at its clean index.
    if (!m_undo->isClean())
        t += QLatin1Char('*');
    setWindowTitle(t);
}

void ReportDesigner::setPageIndex(int page)
{
    // Out-of-range indexes and the current page are ignored.
    if (page < 0 || page >= m_design.pages.size() || page == m_page)
        return;
    m_page = page;
    m_selection.clear();
    rebuildScene();
}

void ReportDesigner::rebuildScene()
{
    // m_rebuilding keeps the selection handler and graphicsChanged from reacting to the teardown
    // and the new graphics.
    m_rebuilding = true;
    m_scene->clear();
    m_bandTops.clear();
    {
        // The signal blocker keeps the combo box from emitting signals while it is refilled.
        const QSignalBlocker block(m_pageBox);
        m_pageBox->clear();
        for (int i = 0; i < m_design.pages.size(); ++i)
            m_pageBox->addItem(m_design.pages.at(i).name.isEmpty() ? QStringLiteral("Sayfa %1").arg(i + 1)
                                                                   : m_design.pages.at(i).name);
        m_pageBox->setCurrentIndex(m_page);
    }
    if (m_design.pages.isEmpty()) {
        m_rebuilding = false;
        refreshProperties();
        return;
    }
    const Page &p = page();
    // Bands are as wide as one label cell when labels are enabled; otherwise they take the
    // printable width.
    const double width = p.labels.enabled ? p.labels.cellWidth : p.printableWidth();
    double y = p.marginTop;
    QList<BandGraphic *> bandGraphics;
    for (int i = 0; i < p.bands.size(); ++i) {
        // Example: with a 10 mm top margin and a 12 mm first band, band 0 starts at 15 and band 1
        // at 32.
        y += kCaption;
        m_bandTops.append(y);
        auto *bg = new BandGraphic(p.bands.at(i), i, width);
        bg->setPos(p.marginLeft, y);
        bandGraphics.append(bg);
        y += p.bands.at(i).height;
    }
    // The sheet is at least the paper height, and grows when the bands run past it.
    const double total = qMax(p.paperHeight, y + p.marginBottom);
    auto *paper = new QGraphicsRectItem(0, 0, p.paperWidth, total);
    paper->setBrush(Qt::white);
    QPen none(Qt::NoPen);
    paper->setPen(none);
    paper->setZValue(-10);
    m_scene->addItem(paper);
    // The dotted margin frame is a child of the sheet.
    auto *margins = new QGraphicsRectItem(p.marginLeft, p.marginTop, p.printableWidth(),
                                          total - p.marginTop - p.marginBottom, paper);
    QPen dash(QColor(200, 200, 200));
    dash.setCosmetic(true);
    dash.setStyle(Qt::DotLine);
    margins->setPen(dash);
    for (BandGraphic *bg : bandGraphics) {
        m_scene->addItem(bg);
        const Band &band = p.bands.at(bg->index());
        for (int j = 0; j < band.items.size(); ++j) {
            auto *ig = new ItemGraphic(band.items.at(j), bg->index(), j);
            // Items are children of their band, so their positions are offsets inside the band.
            ig->setParentItem(bg);
        }
    }
    // The scene rect adds a 10 mm border around the sheet.
    m_scene->setSceneRect(QRectF(-10, -10, p.paperWidth + 20, total + 20));
    // The graphics are new, so the selection is set again from the stored keys.
    for (QGraphicsItem *g : m_scene->items()) {
        if (auto *ig = dynamic_cast<ItemGraphic *>(g))
            g->setSelected(m_selection.contains(Key(ig->band(), ig->index())));
        else if (auto *bg = dynamic_cast<BandGraphic *>(g))
            g->setSelected(m_selection.contains(Key(bg->index(), -1)));
    }
    m_rebuilding = false;
    refreshProperties();
}

QRectF ReportDesigner::bandSceneRect(int band) const
{
    // An empty rect is returned for an index outside the current bands.
    if (m_design.pages.isEmpty() || band < 0 || band >= m_bandTops.size())
        return {};
    const Page &p = page();
    const double width = p.labels.enabled ? p.labels.cellWidth : p.printableWidth();
    return QRectF(p.marginLeft, m_bandTops.at(band), width, p.bands.at(band).height);
}

QPointF ReportDesigner::itemScenePos(int band, int item) const
{
    const QRectF b = bandSceneRect(band);
    // The band's scene top-left plus the item's offset inside the band.
    return b.topLeft() + page().bands.at(band).items.at(item).rect.topLeft();
}

int ReportDesigner::bandAt(QPointF pos) const
{
    for (int i = 0; i < m_bandTops.size(); ++i) {
        // x is effectively ignored. A band owns its caption strip above it, and the first band
        // that matches wins; -1 means the point is above the first caption or below the last band.
        const QRectF r = bandSceneRect(i).adjusted(-1000, 0, 1000, 0);
        if (pos.y() >= r.top() - kCaption && pos.y() < r.bottom())
            return i;
    }
    return -1;
}

void ReportDesigner::commit(const Report &after, const QString &what)
{
    // An unchanged design gets no undo entry; the rebuild only puts dragged graphics back where
    // the model has them.
    if (after == m_design) {
        rebuildScene(); // put dragged objects back where the model has them
        return;
    }
    Report before = m_design;
    m_design = after;
    // The page index is clamped in case the new design has fewer pages.
    m_page = qBound(0, m_page, qMax(0, int(m_design.pages.size()) - 1));
    rebuildScene();
    // The command is pushed after the rebuild; its first redo is skipped.
    m_undo->push(new DesignCommand(this, std::move(before), after, what));
    m_status->setText(what);
}

void ReportDesigner::applyDesign(const Report &design)
{
    m_design = design;
    m_page = qBound(0, m_page, qMax(0, int(m_design.pages.size()) - 1));
    // Keys whose band or item no longer exists on the page are dropped; band keys (-1) pass the
    // item check.
    QList<Key> keep;
    for (const Key &k : std::as_const(m_selection)) {
        if (m_design.pages.isEmpty() || k.first >= page().bands.size())
            continue;
        if (k.second >= page().bands.at(k.first).items.size())
            continue;
        keep.append(k);
    }
    m_selection = keep;
    rebuildScene();
}

void ReportDesigner::graphicsChanged()
{
    if (m_rebuilding || m_design.pages.isEmpty())
        return;
    Report after = m_design;
    Page &p = page(after);
    struct Moved {
        int from;
        int index;
        int to;
        QRectF rect;
    };
    QList<Moved> moves;
    for (QGraphicsItem *g : m_scene->items()) {
        if (auto *bg = dynamic_cast<BandGraphic *>(g)) {
            // Band heights are copied from the graphics, which carry any resize.
            p.bands[bg->index()].height = bg->rect().height();
        } else if (auto *ig = dynamic_cast<ItemGraphic *>(g)) {
            const QPointF topLeft = ig->scenePos();
            // The item's top-left picks the target band; the 0.01 mm nudge stops a value just
            // above a boundary, from rounding, from landing in the band above.
            int to = bandAt(topLeft + QPointF(0, 0.01));
            if (to < 0)
                to = ig->band();
            const QPointF origin = bandSceneRect(to).topLeft();
            // The new rect is relative to the target band and snapped to the grid.
            moves.append({ig->band(), ig->index(), to,
                          QRectF(QPointF(snap(topLeft.x() - origin.x()), snap(topLeft.y() - origin.y())), ig->size())});
        }
    }
    QList<QList<Item>> newItems(p.bands.size());
    QList<Key> newSelection;
    // Sorting by original band and index keeps the items' order inside each target band, since
    // their new indexes follow the append order.
    std::sort(moves.begin(), moves.end(),
              [](const Moved &a, const Moved &b) { return a.from != b.from ? a.from < b.from : a.index < b.index; });
    for (const Moved &m : std::as_const(moves)) {
        Item it = p.bands.at(m.from).items.at(m.index);
        it.rect = m.rect;
        newItems[m.to].append(it);
        // Selected items get keys at their new positions; selected bands keep their keys.
        if (m_selection.contains(Key(m.from, m.index)))
            newSelection.append({m.to, int(newItems[m.to].size()) - 1});
    }
    for (const Key &k : std::as_const(m_selection))
        if (k.second < 0)
            newSelection.append(k);
    for (int i = 0; i < p.bands.size(); ++i)
        p.bands[i].items = newItems.at(i);
    // Nothing moved: the graphics already match the model, so no commit is made.
    if (after == m_design)
        return;
    // The selection is set before commit because commit rebuilds the scene from it.
    m_selection = newSelection;
    commit(after, QStringLiteral("Taşı"));
}

void ReportDesigner::select(const QList<Key> &keys)
{
    m_selection = keys;
    // The keys are sorted to keep the order the rest of the dialog expects.
    std::sort(m_selection.begin(), m_selection.end());
    rebuildScene();
}

QList<ReportDesigner::Key> ReportDesigner::selection() const
{
    return m_selection;
}

// ------------------------------------------------------------------ commands

void ReportDesigner::newDesign()
{
    Report r;
    r.pages.append(defaultPage());
    m_page = 0;
    m_selection.clear();
    // Forgetting the file name makes the next save ask for one; commit does not update the title,
    // so it is refreshed here.
    m_fileName.clear();
    commit(r, QStringLiteral("Yeni"));
    refreshTitle();
}

bool ReportDesigner::openFile(const QString &fileName)
{
    try {
        Report r = loadDesignFile(fileName);
        // A file with no pages gets a default page.
        if (r.pages.isEmpty())
            r.pages.append(defaultPage());
        m_page = 0;
        m_selection.clear();
        commit(r, QStringLiteral("Aç"));
        m_fileName = fileName;
        // The stack is marked clean after the commit, so opening can be undone but still counts as
        // saved.
        m_undo->setClean();
        refreshTitle();
        return true;
    } catch (const db::Error &e) {
        // A load error leaves the design as it was, because loading throws before commit is
        // reached.
        m_prompter.error(this, e.text());
        return false;
    }
}

bool ReportDesigner::saveTo(const QString &fileName)
{
    try {
        saveDesignFile(m_design, fileName);
        m_fileName = fileName;
        // The clean mark is set only after a successful write.
        m_undo->setClean();
        refreshTitle();
        m_status->setText(QStringLiteral("Kaydedildi: %1").arg(fileName));
        return true;
    } catch (const db::Error &e) {
        m_prompter.error(this, e.text());
        return false;
    }
}

bool ReportDesigner::save()
{
    // A design without a file name goes through Save As.
    return m_fileName.isEmpty() ? saveAs() : saveTo(m_fileName);
}

bool ReportDesigner::saveAs()
{
    QString name = m_prompter.saveFileName(this, QStringLiteral("Farklı kaydet"),
                                           m_fileName.isEmpty() ? QStringLiteral(".") : m_fileName,
                                           QStringLiteral("Rapor tasarımı (*.frf)"));
    if (name.isEmpty())
        return false;
    // "fatura" becomes "fatura.frf"; a name that already has any suffix is kept as it is.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".frf");
    return saveTo(name);
}

void ReportDesigner::addPage()
{
    Report r = m_design;
    // The new page is numbered by the new count (the third page is "Sayfa3") and becomes the
    // current page.
    r.pages.append(defaultPage(QStringLiteral("Sayfa%1").arg(r.pages.size() + 1)));
    m_page = int(r.pages.size()) - 1;
    m_selection.clear();
    commit(r, QStringLiteral("Sayfa ekle"));
}

void ReportDesigner::addBand(BandType type)
{
    if (m_design.pages.isEmpty())
        return;
    Report r = m_design;
    Page &p = page(r);
    // A page holds at most one band of each type; asking for a duplicate selects the existing band
    // and says so.
    for (int i = 0; i < p.bands.size(); ++i)
        if (p.bands.at(i).type == type) {
            m_status->setText(QStringLiteral("Sayfada bu bant zaten var."));
            select({{i, -1}});
            return;
        }
    Band b;
    b.type = type;
    // Data bands start 8 mm high, all other bands 12 mm.
    b.height = isDataBand(type) ? 8 : 12;
    p.bands.append(b);
    // sortBands may move the new band, so its index is found again by its type, which is unique on
    // the page.
    sortBands(p.bands);
    int index = 0;
    for (int i = 0; i < p.bands.size(); ++i)
        if (p.bands.at(i).type == type)
            index = i;
    m_selection = {{index, -1}};
    commit(r, QStringLiteral("Bant ekle"));
}

bool ReportDesigner::placeItem(ItemKind kind, QPointF scenePos, Report &r, Key *key)
{
    if (m_design.pages.isEmpty() || page().bands.isEmpty()) {
        m_status->setText(QStringLiteral("Önce bir bant eklenmeli."));
        return false;
    }
    // A negative x means no point was given. The target band is then the one under the point, or
    // else the first selected key's band, or else band 0.
    int band = scenePos.x() >= 0 ? bandAt(scenePos) : -1;
    if (band < 0 && !m_selection.isEmpty())
        band = m_selection.first().first;
    if (band < 0)
        band = 0;
    QPointF at(2, 1);
    // The point sets the position only when it lies inside the chosen band; otherwise the item
    // goes 2 mm right and 1 mm down from the band's corner.
    if (scenePos.x() >= 0 && bandAt(scenePos) == band)
        at = scenePos - bandSceneRect(band).topLeft();
    // The position is clamped to zero or more and snapped.
    at = QPointF(snap(qMax(0.0, at.x())), snap(qMax(0.0, at.y())));
    Item it;
    it.kind = kind;
    // The name is unique across every page of the design.
    it.name = uniqueName(m_design, kind);
    switch (kind) {
    case ItemKind::Text:
        it.rect = QRectF(at, QSizeF(40, 5));
        it.text = QStringLiteral("Metin");
        break;
    case ItemKind::Line:
        it.rect = QRectF(at, QSizeF(50, 0));
        it.frameWidth = 0.3;
        break;
    case ItemKind::Rect:
        it.rect = QRectF(at, QSizeF(30, 15));
        break;
    case ItemKind::Image:
        it.rect = QRectF(at, QSizeF(30, 20));
        break;
    case ItemKind::Barcode:
        it.rect = QRectF(at, QSizeF(45, 18));
        it.text = sampleBarcode(BarcodeType::Ean13);
        break;
    case ItemKind::CheckBox:
        it.rect = QRectF(at, QSizeF(4, 4));
        // A new check box holds a constant expression, so it can be evaluated as shown.
        it.text = QStringLiteral("[1 = 1]");
        break;
    }
    // r is filled from the current design only here, after every check has passed; the key is the
    // appended item's index.
    r = m_design;
    page(r).bands[band].items.append(it);
    *key = {band, int(page(r).bands.at(band).items.size()) - 1};
    return true;
}

bool ReportDesigner::addItem(ItemKind kind, QPointF scenePos)
{
    Report r;
    Key k;
    if (!placeItem(kind, scenePos, r, &k))
        return false;
    // The new item is selected before commit so the rebuild selects it.
    m_selection = {k};
    commit(r, QStringLiteral("%1 ekle").arg(itemKindCaption(kind)));
    return true;
}

bool ReportDesigner::insertField(const QString &text, QPointF scenePos)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // "A.B" becomes "[A.B]"; text that already starts with a bracket is kept as it is.
    if (!t.startsWith(QLatin1Char('[')))
        t = QLatin1Char('[') + t + QLatin1Char(']');
    Report r;
    Key k;
    if (!placeItem(ItemKind::Text, scenePos, r, &k))
        return false;
    Item &it = page(r).bands[k.first].items[k.second];
    it.text = t;
    // The width is the measured text width, snapped, plus 2 mm, and at least 30 mm.
    it.rect.setWidth(qMax(30.0, snap(textWidth(t, it.font)) + 2));
    m_selection = {k};
    commit(r, QStringLiteral("Alan ekle"));
    return true;
}

void ReportDesigner::deleteSelection()
{
    if (m_selection.isEmpty() || m_design.pages.isEmpty())
        return;
    Report r = m_design;
    Page &p = page(r);
    QList<Key> keys = m_selection;
    // Descending order removes higher indexes first, so the lower keys still point at the right
    // objects. Items in bands that are being removed are skipped, and those bands go last.
    std::sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) { return a > b; });
    QList<int> bandsGone;
    for (const Key &k : keys)
        if (k.second < 0)
            bandsGone.append(k.first);
    for (const Key &k : keys)
        if (k.second >= 0 && !bandsGone.contains(k.first))
            p.bands[k.first].items.removeAt(k.second);
    for (int b : bandsGone)
        p.bands.removeAt(b);
    m_selection.clear();
    commit(r, QStringLiteral("Sil"));
}

void ReportDesigner::align(Align how)
{
    QList<Key> items;
    for (const Key &k : std::as_const(m_selection))
        if (k.second >= 0)
            items.append(k);
    if (items.isEmpty())
        return;
    Report r = m_design;
    Page &p = page(r);
    // The first selected item in key order (lowest band, then lowest index) is the reference.
    // Rects are band-relative, so items in different bands get the same offset, not the same scene
    // position.
    const QRectF first = p.bands.at(items.first().first).items.at(items.first().second).rect;
    for (const Key &k : std::as_const(items)) {
        QRectF &rc = p.bands[k.first].items[k.second].rect;
        switch (how) {
        case Align::Left:
            rc.moveLeft(first.left());
            break;
        case Align::Right:
            rc.moveRight(first.right());
            break;
        case Align::Top:
            rc.moveTop(first.top());
            break;
        case Align::Bottom:
            rc.moveBottom(first.bottom());
            break;
        case Align::SameWidth:
            rc.setWidth(first.width());
            break;
        case Align::SameHeight:
            rc.setHeight(first.height());
            break;
        case Align::ToGrid:
            // Position and size are each rounded to the grid.
            rc = QRectF(snap(rc.x()), snap(rc.y()), snap(rc.width()), snap(rc.height()));
            break;
        }
    }
    commit(r, QStringLiteral("Hizala"));
}

void ReportDesigner::preview()
{
    try {
        // The wait cursor is restored right after preparation, and also in the error path.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        PrepareOptions opt;
        opt.window = m_window;
        opt.title = m_title;
        const PreparedReport pr = prepareReport(m_design, m_registry, opt);
        QApplication::restoreOverrideCursor();
        // The field tree is filled again after preparation so it shows the registry's present
        // state.
        m_fields->fill(m_registry);
        // A prepared report with no pages shows a status message instead of an empty preview.
        if (pr.pages.isEmpty()) {
            m_status->setText(QStringLiteral("Tasarımda sayfa yok."));
            return;
        }
        showPreview(this, pr, m_title, m_prompter);
    } catch (const db::Error &e) {
        QApplication::restoreOverrideCursor();
        m_prompter.error(this, e.text());
    }
}

void ReportDesigner::reject()
{
    // The dialog closes only when confirmDiscard agrees.
    if (!confirmDiscard())
        return;
    QDialog::reject();
}

bool ReportDesigner::confirmDiscard()
{
    // A clean design closes at once. Cancel keeps the dialog open; Yes closes only if the save
    // succeeds, so a cancelled save dialog keeps it open; No discards the changes.
    if (m_undo->isClean())
        return true;
    using Choice = ui::Prompter::Choice;
    const Choice answer = m_prompter.questionWithCancel(
        this, QStringLiteral("Tasarımda kaydedilmemiş değişiklikler var. Kaydedilsin mi?"),
        QStringLiteral("Rapor Tasarımcısı"));
    if (answer == Choice::Cancel)
        return false;
    if (answer == Choice::Yes)
        return save();
    return true;
}

// ------------------------------------------------------------------ properties

QList<PropertyDef> ReportDesigner::propertyDefs() const
{
    // Rows come from the shared model function, with the registry names offered for data sets.
    return reports::propertyDefs(m_design, m_page, m_selection, m_registry.qualifiedNames());
}

QStringList ReportDesigner::propertyNames() const
{
    QStringList names;
    for (const PropertyDef &d : propertyDefs())
        names << d.name;
    return names;
}

QVariant ReportDesigner::propertyValue(const QString &name) const
{
    // Linear search by row name; an unknown name gives an empty QVariant.
    for (const PropertyDef &d : propertyDefs())
        if (d.name == name)
            return d.value;
    return {};
}

bool ReportDesigner::setPropertyValue(const QString &name, const QVariant &value)
{
    // The value is applied to a copy; a refused or ineffective value returns nothing, and the
    // table is refilled with the model's value.
    const std::optional<Report> changed =
        applyProperty(m_design, m_page, m_selection, name, value, m_registry.qualifiedNames());
    if (!changed) {
        refreshProperties(); // show the value the model still has
        return false;
    }
    // The property name becomes the undo text.
    commit(*changed, name);
    return true;
}

void ReportDesigner::refreshProperties()
{
    // m_fillingProps keeps propertyEdited from treating the table's own filling as edits.
    m_fillingProps = true;
    // Cell widgets of the previous selection go with their rows.
    m_props->setRowCount(0);
    const QList<PropertyDef> defs = propertyDefs();
    m_props->setRowCount(int(defs.size()));
    for (int row = 0; row < defs.size(); ++row) {
        const PropertyDef &d = defs.at(row);
        auto *nameItem = new QTableWidgetItem(d.name);
        nameItem->setFlags(Qt::ItemIsEnabled);
        m_props->setItem(row, 0, nameItem);
        auto *valueItem = new QTableWidgetItem;
        valueItem->setData(Qt::UserRole, d.name);
        // Rows without an apply function are shown read-only.
        if (!d.apply) {
            valueItem->setText(d.value.toString());
            valueItem->setFlags(Qt::ItemIsEnabled);
            m_props->setItem(row, 1, valueItem);
            continue;
        }
        switch (d.type) {
        case PropertyDef::Bool:
            valueItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            valueItem->setCheckState(d.value.toBool() ? Qt::Checked : Qt::Unchecked);
            m_props->setItem(row, 1, valueItem);
            break;
        case PropertyDef::Number:
            valueItem->setText(
                QLocale(QLocale::Turkish).toString(d.value.toDouble(), 'g', 10).remove(QLatin1Char('.')));
            valueItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsSelectable);
            m_props->setItem(row, 1, valueItem);
            break;
        case PropertyDef::Text:
            valueItem->setText(d.value.toString());
            valueItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsSelectable);
            m_props->setItem(row, 1, valueItem);
            break;
        case PropertyDef::Choice: {
            m_props->setItem(row, 1, valueItem);
            auto *box = new QComboBox;
            box->addItems(d.choices);
            box->setEditable(d.editableChoice);
            box->setCurrentText(d.value.toString());
            const QString name = d.name;
            auto apply = [this, name](const QString &text) {
                // Applying rebuilds the table and deletes this combo box, so the change is
                // deferred to the event loop.
                QTimer::singleShot(0, this, [this, name, text] { setPropertyValue(name, text); });
            };
            if (d.editableChoice) {
                // An editable box applies both when an entry is picked and when editing of its
                // text ends.
                connect(box, &QComboBox::activated, this, [box, apply](int) { apply(box->currentText()); });
                connect(box->lineEdit(), &QLineEdit::editingFinished, this,
                        [box, apply] { apply(box->currentText()); });
            } else {
                connect(box, &QComboBox::activated, this, [box, apply](int) { apply(box->currentText()); });
            }
            m_props->setCellWidget(row, 1, box);
            break;
        }
        }
    }
    m_fillingProps = false;
}

void ReportDesigner::propertyEdited(QTableWidgetItem *item)
{
    // Changes during filling and edits in the name column are ignored.
    if (m_fillingProps || item->column() != 1)
        return;
    const QString name = item->data(Qt::UserRole).toString();
    // Checkable rows send a bool; all other rows send their text.
    const QVariant value = (item->flags() & Qt::ItemIsUserCheckable) ? QVariant(item->checkState() == Qt::Checked)
                                                                     : QVariant(item->text());
    // The table is rebuilt by the change; not from inside its own signal.
    QTimer::singleShot(0, this, [this, name, value] { setPropertyValue(name, value); });
}

} // namespace tarvel::reports
