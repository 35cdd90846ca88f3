/*
 * Gives the browse grid its fixed look: no editing triggers, whole-row selection, fitted columns
 * and no row header. Cursor moves and cell commits run through guarded(), so an error raised in
 * the DbGrid handling goes to the Prompter instead of unwinding through the view.
 */
#include "lookup/browse_grid.h"

#include "widgets/guard.h"

#include <QHeaderView>

namespace tarvel::ui {

BrowseGrid::BrowseGrid(db::Dataset *ds, Prompter &prompter, QWidget *parent) : DbGrid(ds, parent), m_prompter(prompter)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setFitColumns(true);
    verticalHeader()->hide();
}

void BrowseGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    guarded(m_prompter, this, [&] { DbGrid::currentChanged(current, previous); });
}

void BrowseGrid::commitData(QWidget *editor)
{
    guarded(m_prompter, this, [&] { DbGrid::commitData(editor); });
}

} // namespace tarvel::ui
