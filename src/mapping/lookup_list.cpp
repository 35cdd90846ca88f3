/*
 * Keeps key and display texts in parallel lists, together with a folded search text per row and a
 * hash from each key to its first row. m_visible maps model rows to stored rows, and every model
 * call goes through it, so views see only the rows that pass the filter. Loading rebuilds the
 * lists and the hash and resets the filter, so every stored row is visible again. Lookups of a
 * known key use the hash, while resolve scans the rows in stored order.
 */
#include "mapping/lookup_list.h"

#include "base/text.h"

namespace tarvel::mapping {

LookupList::LookupList(QString keyField, QString displayField, QObject *parent)
    : QAbstractTableModel(parent), m_keyField(std::move(keyField)), m_displayField(std::move(displayField))
{
}

QString LookupList::fold(const QString &s)
{
    return tarvel::turkishUpper(s);
}

void LookupList::load(const db::Dataset &ds)
{
    QList<QPair<QString, QString>> rows;
    if (ds.isOpen()) {
        // A field missing from the dataset gives empty texts in that column instead of failing.
        const int k = ds.fieldIndex(m_keyField);
        const int d = ds.fieldIndex(m_displayField);
        const int n = ds.recordCount();
        rows.reserve(n);
        for (int r = 0; r < n; ++r)
            rows.append({k < 0 ? QString() : db::variantText(ds.cell(r, k)),
                         d < 0 ? QString() : db::variantText(ds.cell(r, d))});
    }
    setRows(rows);
}

void LookupList::follow(db::Dataset *ds)
{
    load(*ds);
    // Rows added by a post do not concern a read-only list; open and close do.
    connect(ds, &db::Dataset::afterOpen, this, [this, ds] { load(*ds); });
    connect(ds, &db::Dataset::afterClose, this, [this, ds] { load(*ds); });
}

void LookupList::setRows(const QList<QPair<QString, QString>> &keyAndDisplay)
{
    beginResetModel();
    m_keys.clear();
    m_displays.clear();
    m_keys.reserve(keyAndDisplay.size());
    m_displays.reserve(keyAndDisplay.size());
    for (const auto &row : keyAndDisplay) {
        m_keys.append(row.first);
        m_displays.append(row.second);
    }
    rebuildIndex();
    m_filter.clear();
    m_foldedFilter.clear();
    m_visible.resize(m_keys.size());
    for (int i = 0; i < m_keys.size(); ++i)
        m_visible[i] = i;
    endResetModel();
}

void LookupList::rebuildIndex()
{
    m_index.clear();
    m_index.reserve(m_keys.size());
    m_folded.clear();
    m_folded.reserve(m_keys.size());
    for (int i = 0; i < m_keys.size(); ++i) {
        // With duplicate keys only the first row is found by key; e.g. keys A, B, A map A to row
        // 0.
        if (!m_index.contains(m_keys.at(i)))
            m_index.insert(m_keys.at(i), i);
        // The tab separates display and key, so a typed text spanning the end of the display and
        // the start of the key does not match.
        m_folded.append(fold(m_displays.at(i) + QLatin1Char('\t') + m_keys.at(i)));
    }
}

void LookupList::setFilter(const QString &text)
{
    const QString folded = fold(text);
    // Both the raw and the folded text are compared, so a change of letter case alone still resets
    // the model and stores the new text.
    if (folded == m_foldedFilter && text == m_filter)
        return;
    beginResetModel();
    // A longer text can only keep fewer rows: check the ones shown now.
    const bool narrowing = !m_foldedFilter.isEmpty() && folded.contains(m_foldedFilter);
    QList<int> next;
    // The empty filter shows every row in stored order.
    if (folded.isEmpty()) {
        next.resize(m_keys.size());
        for (int i = 0; i < m_keys.size(); ++i)
            next[i] = i;
    } else {
        const QStringMatcher matcher(folded);
        auto keep = [&](int row) { return matcher.indexIn(m_folded.at(row)) >= 0; };
        // E.g. going from "AB" to "ABC", or to "XAB", only re-checks the rows kept for "AB", since
        // any text containing "ABC" or "XAB" also contains "AB".
        if (narrowing) {
            next.reserve(m_visible.size());
            for (int row : std::as_const(m_visible))
                if (keep(row))
                    next.append(row);
        } else {
            // Otherwise, e.g. after a character is deleted, every row is checked again.
            for (int row = 0; row < m_keys.size(); ++row)
                if (keep(row))
                    next.append(row);
        }
    }
    m_visible = std::move(next);
    m_filter = text;
    m_foldedFilter = folded;
    endResetModel();
}

QString LookupList::keyAt(int visibleRow) const
{
    // Out-of-range rows give empty text instead of failing.
    return visibleRow >= 0 && visibleRow < m_visible.size() ? m_keys.at(m_visible.at(visibleRow)) : QString();
}

QString LookupList::displayAt(int visibleRow) const
{
    return visibleRow >= 0 && visibleRow < m_visible.size() ? m_displays.at(m_visible.at(visibleRow)) : QString();
}

QString LookupList::displayFor(const QString &key) const
{
    const auto it = m_index.constFind(key);
    // Unknown keys give empty text, which LookupDelegate::displayText turns into the key itself.
    return it == m_index.constEnd() ? QString() : m_displays.at(*it);
}

QString LookupList::resolve(const QString &typed) const
{
    // Empty text resolves to no key.
    if (typed.isEmpty())
        return {};
    if (m_index.contains(typed))
        return typed;
    const QString folded = fold(typed);
    // A key typed in other letter case.
    for (int i = 0; i < m_keys.size(); ++i)
        if (fold(m_keys.at(i)) == folded)
            return m_keys.at(i);
    // Last comes the first row, in stored order, whose folded text contains the typed text: the
    // test setFilter uses, but ignoring the current filter.
    const QStringMatcher matcher(folded);
    for (int i = 0; i < m_keys.size(); ++i)
        if (matcher.indexIn(m_folded.at(i)) >= 0)
            return m_keys.at(i);
    return {};
}

int LookupList::rowCount(const QModelIndex &parent) const
{
    // The table is flat, so no index has child rows.
    return parent.isValid() ? 0 : int(m_visible.size());
}

int LookupList::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant LookupList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // Any column other than KeyColumn reads as display text.
    return index.column() == KeyColumn ? keyAt(index.row()) : displayAt(index.row());
}

QVariant LookupList::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole || o != Qt::Horizontal)
        return {};
    // Headers are the field names given at construction.
    return section == KeyColumn ? m_keyField : m_displayField;
}

} // namespace tarvel::mapping
