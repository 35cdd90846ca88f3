/*
 * Shows one dataset in a table view and keeps the view's current row and the dataset's cursor in
 * step both ways. followDataset moves the view when the dataset scrolls or the model resets, and
 * currentChanged moves the dataset when the user picks a row. Both set m_syncing while they move
 * the other side, so the change that comes back is ignored instead of bouncing between them.
 * paintEvent draws the empty text over a grid with no rows.
 */
#include "dbgrid.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace tarvel::ui {
namespace {

// Draws a line at the right edge of each cell: vertical grid lines only.
class VerticalLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(p, opt, index);
        p->save();
        p->setPen(opt.palette.color(QPalette::Mid));
        p->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
        p->restore();
    }
};

} // namespace

QString DbGrid::emptyText()
{
    return QStringLiteral("<Vrn Yazılım>");
}

DbGrid::DbGrid(db::Dataset *ds, QWidget *parent) : QTableView(parent), m_model(new db::DatasetModel(ds, this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setAlternatingRowColors(true);
    // Rows are the font's height plus 6 pixels, so a 16-pixel font gives 22-pixel rows.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    connect(ds, &db::Dataset::afterScroll, this, &DbGrid::followDataset);
    // A reset can change the column set and drops the current index, so hidden columns are applied
    // again and the cursor row is selected again.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnVisibility();
        followDataset();
    });
}

void DbGrid::setColumns(const QList<db::DatasetModel::Column> &cols)
{
    m_model->setColumns(cols);
    applyColumnVisibility();
}

void DbGrid::applyColumnVisibility()
{
    const auto &cols = m_model->columns();
    for (int i = 0; i < cols.size(); ++i)
        setColumnHidden(i, !cols.at(i).visible);
}

void DbGrid::setVerticalLinesOnly(bool on)
{
    setShowGrid(!on);
    // The new delegate is parented to the grid, so it is destroyed along with the grid.
    setItemDelegate(on ? new VerticalLineDelegate(this) : new QStyledItemDelegate(this));
}

void DbGrid::setFitColumns(bool on)
{
    horizontalHeader()->setSectionResizeMode(on ? QHeaderView::Stretch : QHeaderView::Interactive);
}

void DbGrid::setEditOnTyping(bool on)
{
    auto t = editTriggers();
    t.setFlag(QAbstractItemView::AnyKeyPressed, on);
    setEditTriggers(t);
}

void DbGrid::followDataset()
{
    db::Dataset *ds = dataset();
    if (m_syncing || !ds->isOpen())
        return;
    const int row = ds->currentRow();
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_syncing = true;
    // Keeps the column the user was in, or uses column 0 when nothing is current.
    const int col = currentIndex().isValid() ? currentIndex().column() : 0;
    setCurrentIndex(m_model->index(row, qMax(0, col)));
    m_syncing = false;
}

void DbGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_syncing || !current.isValid())
        return;
    db::Dataset *ds = dataset();
    if (ds->isOpen() && current.row() != ds->currentRow()) {
        m_syncing = true;
        try {
            ds->moveTo(current.row());
        } catch (...) {
            // The flag is cleared before the error goes on, otherwise every later sync in either
            // direction would be ignored.
            m_syncing = false;
            throw;
        }
        m_syncing = false;
    }
}

void DbGrid::paintEvent(QPaintEvent *e)
{
    QTableView::paintEvent(e);
    if (m_model->rowCount() > 0)
        return;
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::PlaceholderText));
    p.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop, emptyText());
}

} // namespace tarvel::ui
