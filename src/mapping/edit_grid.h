#pragma once
// The editable grid of the mapping windows: a DbGrid with a navigator bar
// (first, prior, next, last, insert, delete, edit, post, cancel, refresh), a
// row indicator, deletion without a question, and one of two ways into
// editing: typing into a cell, or only the navigator's edit and insert.

#include "widgets/dbgrid.h"

#include <QHeaderView>
#include <QToolButton>
#include <QWidget>

namespace tarvel::ui {

class Prompter;

// Row header that marks the current row, a row in edit and a row being inserted.
class RowIndicator : public QHeaderView {
    Q_OBJECT
public:
    explicit RowIndicator(DbGrid *grid);

protected:
    void paintSection(QPainter *p, const QRect &rect, int logicalIndex) const override;

private:
    DbGrid *m_grid;
};

class EditGrid : public DbGrid {
    Q_OBJECT
public:
    enum class EditStart { Typing, NavigatorOnly };
    EditGrid(db::Dataset *ds, EditStart start, Prompter &prompter, QWidget *parent = nullptr);

    EditStart editStart() const { return m_start; }
    Prompter &prompter() const { return m_prompter; }
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    // Writes an open cell editor's text into the row (before a post).
    void commitOpenEditor();
    // Closes an open cell editor without keeping its text.
    void discardOpenEditor();
    // Puts the view on the row being inserted and opens its first visible cell.
    void showInsertRow();
    void updateEditTriggers();

protected:
    // Moving the cursor or writing a cell may post a row; a failing post is
    // shown here instead of unwinding through the view.
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void commitData(QWidget *editor) override;

private:
    int firstVisibleColumn() const;
    EditStart m_start;
    Prompter &m_prompter;
};

class DbNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
    explicit DbNavigator(EditGrid *grid, QWidget *parent = nullptr);

    QToolButton *button(Button b) const { return m_buttons.value(int(b)); }
    // The button's action, as a click runs it (errors are thrown, not shown).
    void run(Button b);

private:
    void updateButtons();
    EditGrid *m_grid;
    QList<QToolButton *> m_buttons;
};

} // namespace tarvel::ui
