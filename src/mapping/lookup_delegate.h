#pragma once
// Cell editors of the mapping grid: a drop-down over a LookupList that
// narrows as the operator types (the cell keeps the key, the list shows
// display text and key), and a number editor that reads both decimal marks.

#include "mapping/lookup_list.h"

#include <QLineEdit>
#include <QStyledItemDelegate>

class QCompleter;
class QTableView;

namespace tarvel::ui {

class LookupEditor : public QLineEdit {
    Q_OBJECT
public:
    LookupEditor(mapping::LookupList *list, QWidget *parent = nullptr);

    // The key to store: the chosen row's key, the typed text when it is a key,
    // the first row the typed text narrows to, or the starting key when the
    // typed text matches nothing. The empty text clears the cell.
    QString value() const;
    void setStartKey(const QString &key);
    QTableView *popupView() const { return m_popup; }
    // Shows the list narrowed by the present text.
    void showList();

private:
    void textTyped(const QString &text);
    void chosen(const QModelIndex &index);

    mapping::LookupList *m_list;
    QCompleter *m_completer;
    QTableView *m_popup;
    QString m_start;
    QString m_chosen;
};

class LookupDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    LookupDelegate(mapping::LookupList *list, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // The cell shows the listed name of its key (the key itself when unlisted).
    QString displayText(const QVariant &value, const QLocale &locale) const override;

private:
    mapping::LookupList *m_list;
};

// Floating-point cells: "1,5" and "1.5" both read as one and a half; the
// empty text is NULL.
class NumberDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    // Parses the text; false for text that is no number.
    static bool parse(const QString &text, double *out);
};

} // namespace tarvel::ui
