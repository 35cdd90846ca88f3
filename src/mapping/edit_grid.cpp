/*
 * Adds editing around DbGrid. RowIndicator paints a row header from the dataset's state and
 * cursor. EditGrid decides when cell editors may open, and routes cursor moves and cell commits
 * through guarded so the Prompter reports their errors. DbNavigator maps ten buttons onto dataset
 * calls. All three listen to the dataset's scroll, row-change and reset signals to keep themselves
 * current. Before moving, posting or cancelling, the navigator first commits or discards an open
 * cell editor, so typed text reaches the row or is dropped as the action needs; it then refreshes
 * the grid's edit triggers and its own button states.
 */
#include "mapping/edit_grid.h"

#include "widgets/guard.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>

namespace tarvel::ui {

RowIndicator::RowIndicator(DbGrid *grid) : QHeaderView(Qt::Vertical, grid), m_grid(grid)
{
    setSectionResizeMode(QHeaderView::Fixed);
    setDefaultSectionSize(grid->verticalHeader()->defaultSectionSize());
    // Wide enough for two arrow marks plus a margin; sections keep the grid's own row height so
    // the marks line up with the rows.
    setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("▶▶")) + 6);
    db::Dataset *ds = grid->dataset();
    // The marks come from the dataset, not the model, so the header must repaint itself on every
    // cursor, row and reset signal.
    auto repaint = [this] { viewport()->update(); };
    connect(ds, &db::Dataset::afterScroll, this, repaint);
    connect(ds, &db::Dataset::rowChanged, this, repaint);
    connect(ds, &db::Dataset::rowsReset, this, repaint);
}

void RowIndicator::paintSection(QPainter *p, const QRect &rect, int logicalIndex) const
{
    p->save();
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, p, this);
    p->restore();
    // The styled empty section is drawn first, and the mark is painted over it.
    const db::Dataset *ds = m_grid->dataset();
    if (!ds->isOpen())
        return;
    QString mark;
    // While inserting, the star goes on section recordCount, one past the last counted record;
    // e.g. with 5 records the new row is section 5, and no other row gets a mark.
    if (ds->state() == db::Dataset::State::Insert) {
        if (logicalIndex == ds->recordCount())
            mark = QStringLiteral("*");
    } else if (logicalIndex == ds->currentRow()) {
        // Edit marks the current row with I; any other state marks it with the arrow.
        mark = ds->state() == db::Dataset::State::Edit ? QStringLiteral("I") : QStringLiteral("▶");
    }
    if (!mark.isEmpty())
        p->drawText(rect, Qt::AlignCenter, mark);
}

EditGrid::EditGrid(db::Dataset *ds, EditStart start, Prompter &prompter, QWidget *parent)
    : DbGrid(ds, parent), m_start(start), m_prompter(prompter)
{
    setVerticalHeader(new RowIndicator(this));
    verticalHeader()->setVisible(true);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // A changed cell stays in its row until the row is left or posted: a new
    // row needs all its required cells before it can be written.
    datasetModel()->setPostEachEdit(start == EditStart::Typing);
    connect(ds, &db::Dataset::rowChanged, this, &EditGrid::updateEditTriggers);
    connect(ds, &db::Dataset::rowsReset, this, &EditGrid::updateEditTriggers);
    connect(ds, &db::Dataset::afterScroll, this, &EditGrid::updateEditTriggers);
    updateEditTriggers();
}

void EditGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    guarded(m_prompter, this, [&] { DbGrid::currentChanged(current, previous); });
}

void EditGrid::commitData(QWidget *editor)
{
    guarded(m_prompter, this, [&] { DbGrid::commitData(editor); });
}

void EditGrid::updateEditTriggers()
{
    QAbstractItemView::EditTriggers open =
        QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed;
    // Typing mode can always open editors; navigator-only mode opens them only while the dataset
    // is in edit or insert, so a key press while browsing does nothing.
    if (m_start == EditStart::Typing || dataset()->state() != db::Dataset::State::Browse)
        setEditTriggers(open);
    else
        setEditTriggers(QAbstractItemView::NoEditTriggers);
}

int EditGrid::firstVisibleColumn() const
{
    for (int c = 0; c < datasetModel()->columnCount(); ++c)
        if (!isColumnHidden(c))
            return c;
    // Falls back to column 0 when every column is hidden or there are no columns.
    return 0;
}

void EditGrid::commitOpenEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget *editor = indexWidget(currentIndex())) {
        // The editor's text is committed before closing so it reaches the model; NoHint leaves the
        // cursor where it is.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void EditGrid::discardOpenEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget *editor = indexWidget(currentIndex()))
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void EditGrid::showInsertRow()
{
    // The inserted row is taken to be the model's last one; an empty model leaves nothing to show.
    const int row = datasetModel()->rowCount() - 1;
    if (row < 0)
        return;
    const QModelIndex idx = datasetModel()->index(row, firstVisibleColumn());
    setCurrentIndex(idx);
    scrollTo(idx);
    setFocus();
    edit(idx);
}

DbNavigator::DbNavigator(EditGrid *grid, QWidget *parent) : QWidget(parent), m_grid(grid)
{
    struct Def {
        Button b;
        const char *name;
        const char *text;
        const char *tip;
    };
    // The order must match the Button enum, because m_buttons is indexed by enum value; e.g.
    // button(Insert) is the fifth entry.
    static const Def defs[] = {
        {First, "navFirst", "|◀", "İlk kayıt"},  {Prior, "navPrior", "◀", "Önceki kayıt"},
        {Next, "navNext", "▶", "Sonraki kayıt"}, {Last, "navLast", "▶|", "Son kayıt"},
        {Insert, "navInsert", "+", "Ekle"},      {Delete, "navDelete", "−", "Sil"},
        {Edit, "navEdit", "✎", "Düzelt"},        {Post, "navPost", "✔", "Kaydet"},
        {Cancel, "navCancel", "✖", "Vazgeç"},    {Refresh, "navRefresh", "↻", "Yenile"},
    };
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(1);
    for (const Def &d : defs) {
        auto *btn = new QToolButton(this);
        btn->setObjectName(QLatin1String(d.name));
        btn->setText(QString::fromUtf8(d.text));
        btn->setToolTip(QString::fromUtf8(d.tip));
        btn->setAutoRaise(true);
        const Button which = d.b;
        // guardedSlot makes the prompter show an error thrown by run instead of letting it reach
        // the event loop.
        connect(btn, &QToolButton::clicked, this, guardedSlot(m_grid->prompter(), this, [this, which] { run(which); }));
        lay->addWidget(btn);
        m_buttons.append(btn);
    }
    lay->addStretch(1);
    db::Dataset *ds = grid->dataset();
    connect(ds, &db::Dataset::afterOpen, this, &DbNavigator::updateButtons);
    connect(ds, &db::Dataset::afterClose, this, &DbNavigator::updateButtons);
    connect(ds, &db::Dataset::rowsReset, this, &DbNavigator::updateButtons);
    connect(ds, &db::Dataset::rowChanged, this, &DbNavigator::updateButtons);
    connect(ds, &db::Dataset::afterScroll, this, &DbNavigator::updateButtons);
    updateButtons();
}

void DbNavigator::run(Button b)
{
    db::Dataset *ds = m_grid->dataset();
    // A closed dataset allows only Refresh, which can reopen it.
    if (!ds->isOpen() && b != Refresh)
        return;
    switch (b) {
    case First:
        m_grid->commitOpenEditor();
        // The pending cell text is written into the row first, so a move carries it along instead
        // of losing it.
        ds->first();
        break;
    case Prior:
        m_grid->commitOpenEditor();
        ds->prior();
        break;
    case Next:
        m_grid->commitOpenEditor();
        ds->next();
        break;
    case Last:
        m_grid->commitOpenEditor();
        ds->last();
        break;
    case Insert:
        m_grid->commitOpenEditor();
        // append puts the dataset into insert; the triggers follow the new state before the new
        // row's first cell is opened.
        ds->append();
        m_grid->updateEditTriggers();
        m_grid->showInsertRow();
        break;
    case Delete:
        // Deleted without a question, as the grid does.
        m_grid->discardOpenEditor();
        ds->deleteCurrent();
        break;
    case Edit:
        // Edit needs a current row; without one it returns before the final refresh.
        if (ds->currentRow() < 0)
            return;
        ds->edit();
        m_grid->updateEditTriggers();
        m_grid->setFocus();
        m_grid->edit(m_grid->currentIndex());
        break;
    case Post:
        m_grid->commitOpenEditor();
        ds->post();
        break;
    case Cancel:
        m_grid->discardOpenEditor();
        ds->cancel();
        break;
    case Refresh:
        m_grid->discardOpenEditor();
        // The editor is discarded first since its row is replaced by the reload; a dataset without
        // SQL is left as it is.
        if (!ds->sql().isEmpty())
            ds->open();
        break;
    }
    // Every action that gets here leaves the triggers and the buttons in step with the dataset's
    // new state.
    m_grid->updateEditTriggers();
    updateButtons();
}

void DbNavigator::updateButtons()
{
    const db::Dataset *ds = m_grid->dataset();
    const bool open = ds->isOpen();
    // A closed dataset counts as browsing, which keeps Post and Cancel disabled.
    const bool browsing = !open || ds->state() == db::Dataset::State::Browse;
    const bool hasRow = open && ds->currentRow() >= 0;
    for (Button b : {First, Prior, Next, Last})
        m_buttons.at(b)->setEnabled(open);
    m_buttons.at(Insert)->setEnabled(open);
    // Delete works on a current row or during an unposted insert or edit, e.g. to drop an appended
    // row before it is posted.
    m_buttons.at(Delete)->setEnabled(hasRow || (open && !browsing));
    m_buttons.at(Edit)->setEnabled(hasRow && browsing);
    m_buttons.at(Post)->setEnabled(!browsing);
    m_buttons.at(Cancel)->setEnabled(!browsing);
    // Refresh depends only on having SQL, so it stays usable while the dataset is closed.
    m_buttons.at(Refresh)->setEnabled(!ds->sql().isEmpty());
}

} // namespace tarvel::ui
