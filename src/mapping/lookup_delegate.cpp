/*
 * Edits key cells through a LookupEditor: a line edit whose QCompleter shows the shared LookupList
 * in a two-column table popup. The completer does no filtering of its own, because the list
 * narrows itself on each typed character. LookupDelegate opens the editor with the list's filter
 * cleared and seeds it with the cell's key. It writes back the key from value only when that key
 * differs from the stored one. NumberDelegate does the same for doubles, accepting either decimal
 * mark and storing NULL for empty text.
 */
#include "mapping/lookup_delegate.h"

#include <QCompleter>
#include <QHeaderView>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QTableView>

namespace tarvel::ui {

LookupEditor::LookupEditor(mapping::LookupList *list, QWidget *parent)
    : QLineEdit(parent), m_list(list), m_completer(new QCompleter(this)), m_popup(new QTableView)
{
    m_popup->setObjectName(QStringLiteral("lookupPopup"));
    m_popup->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_popup->setSelectionMode(QAbstractItemView::SingleSelection);
    m_popup->verticalHeader()->hide();
    m_popup->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    m_popup->horizontalHeader()->setStretchLastSection(true);
    m_popup->setMinimumWidth(420);
    m_popup->setColumnWidth(mapping::LookupList::DisplayColumn, 260);
    // The list narrows itself; the completer only shows it and reports the choice.
    m_completer->setModel(list);
    m_completer->setPopup(m_popup); // the completer owns the popup from here
    // UnfilteredPopupCompletion shows every row the model offers, so the rows visible are decided
    // by LookupList::setFilter alone.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCompletionColumn(mapping::LookupList::KeyColumn);
    m_completer->setMaxVisibleItems(12);
    m_completer->setWidget(this);
    connect(m_completer, qOverload<const QModelIndex &>(&QCompleter::activated), this, &LookupEditor::chosen);
    connect(this, &QLineEdit::textEdited, this, &LookupEditor::textTyped);
}

void LookupEditor::setStartKey(const QString &key)
{
    m_start = key;
    // A new starting key forgets any earlier choice.
    m_chosen.clear();
    setText(key);
}

void LookupEditor::textTyped(const QString &text)
{
    // Typing drops the last choice, then narrows the list and shows it again.
    m_chosen.clear();
    m_list->setFilter(text);
    showList();
}

void LookupEditor::showList()
{
    // A list narrowed to nothing hides the popup instead of showing an empty box.
    if (m_list->visibleCount() == 0) {
        m_popup->hide();
        return;
    }
    // An empty prefix stops the completer from filtering on top of the list's own filter; the
    // first row is preselected so value can fall back to it.
    m_completer->setCompletionPrefix(QString());
    m_completer->complete();
    m_popup->setCurrentIndex(m_completer->completionModel()->index(0, 0));
}

void LookupEditor::chosen(const QModelIndex &index)
{
    // The index belongs to the completer's own view of the list.
    const QString key = index.sibling(index.row(), mapping::LookupList::KeyColumn).data().toString();
    m_chosen = key;
    setText(key);
}

QString LookupEditor::value() const
{
    const QString typed = text();
    if (typed.isEmpty())
        return {};
    // A choice counts only while the text still equals it.
    if (!m_chosen.isEmpty() && typed == m_chosen)
        return m_chosen;
    if (typed == m_start || m_list->containsKey(typed))
        return typed;
    // With the popup open, its highlighted row wins over resolve's first match, e.g. after the
    // arrow keys moved down to the third row.
    if (m_popup->isVisible() && m_popup->currentIndex().isValid()) {
        const QModelIndex cur = m_popup->currentIndex();
        return cur.sibling(cur.row(), mapping::LookupList::KeyColumn).data().toString();
    }
    const QString key = m_list->resolve(typed);
    // Text that narrows to nothing keeps the starting key, so a mistyped code does not change the
    // cell.
    return key.isEmpty() ? m_start : key;
}

LookupDelegate::LookupDelegate(mapping::LookupList *list, QObject *parent) : QStyledItemDelegate(parent), m_list(list)
{
}

QWidget *LookupDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    // Every editor shares this list, so a filter left by an earlier edit is cleared before a new
    // editor opens.
    m_list->setFilter(QString());
    auto *ed = new LookupEditor(m_list, parent);
    ed->setFrame(false);
    return ed;
}

void LookupDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *ed = static_cast<LookupEditor *>(editor);
    // Called again when the row changes under an open editor: keep what is typed.
    if (ed->isModified())
        return;
    ed->setStartKey(db::variantText(index.data(Qt::EditRole)));
}

void LookupDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *ed = static_cast<LookupEditor *>(editor);
    const QString key = ed->value();
    // An unchanged key makes no setData call, so leaving the cell as it was changes nothing in the
    // row.
    if (key == db::variantText(index.data(Qt::EditRole)))
        return;
    model->setData(index, key, Qt::EditRole);
}

QString LookupDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    const QString shown = m_list->displayFor(db::variantText(value));
    // Unlisted keys fall back to the base class's text for the raw value.
    return shown.isEmpty() ? QStyledItemDelegate::displayText(value, locale) : shown;
}

QWidget *NumberDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *ed = new QLineEdit(parent);
    ed->setFrame(false);
    ed->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^-?[0-9]*([.,][0-9]*)?$")), ed));
    return ed;
}

void NumberDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *ed = static_cast<QLineEdit *>(editor);
    const QVariant v = index.data(Qt::EditRole);
    // Shown in Turkish number format with up to 15 significant digits; e.g. 1.5 shows as "1,5".
    ed->setText(!v.isValid() || v.isNull() ? QString()
                                           : QLocale(QLocale::Turkish).toString(db::variantDouble(v), 'g', 15));
}

bool NumberDelegate::parse(const QString &text, double *out)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    *out = t.toDouble(&ok);
    return ok;
}

void NumberDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const QString text = static_cast<QLineEdit *>(editor)->text().trimmed();
    if (text.isEmpty()) {
        model->setData(index, QVariant(), Qt::EditRole);
        return;
    }
    double d = 0;
    // Text the validator lets through but that is no number, such as a lone "-", leaves the cell
    // unchanged.
    if (!parse(text, &d))
        return;
    const QVariant old = index.data(Qt::EditRole);
    // An equal value is not written again; a NULL old value always takes the new number.
    if (old.isValid() && !old.isNull() && db::variantDouble(old) == d)
        return;
    model->setData(index, d, Qt::EditRole);
}

} // namespace tarvel::ui
