#pragma once
// The grid of the browser windows: read-only unless a column says otherwise,
// whole rows selected, columns fitted to the width, no row header. Errors
// raised while the cursor moves (the queries that follow it) or while a cell
// is written are shown instead of unwinding through the view.

#include "widgets/dbgrid.h"

namespace tarvel::ui {

class Prompter;

// A grid column: field, header (empty = the field name), shown, editable, currency.
inline db::DatasetModel::Column gridColumn(const QString &field, const QString &caption = {}, bool visible = true,
                                           bool editable = false, bool currency = false)
{
    db::DatasetModel::Column c;
    c.field = field;
    c.caption = caption;
    c.visible = visible;
    c.editable = editable;
    c.currency = currency;
    return c;
}

class BrowseGrid : public DbGrid {
    Q_OBJECT
public:
    BrowseGrid(db::Dataset *ds, Prompter &prompter, QWidget *parent = nullptr);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void commitData(QWidget *editor) override;

private:
    Prompter &m_prompter;
};

} // namespace tarvel::ui
