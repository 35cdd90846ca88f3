#pragma once
// The rows of a drop-down list (LOGO codes with their names, ETA codes with
// theirs) as a two-column model: display text, then key. Typing narrows it:
// a row stays when its display text or key contains the typed text, compared
// under Turkish upper-casing. Each row's folded text is built once per load,
// and a filter that extends the previous one only re-checks the rows still
// shown, so narrowing thousands of codes stays within a keystroke.

#include "db/dataset.h"

#include <QAbstractTableModel>
#include <QHash>

namespace tarvel::mapping {

class LookupList : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { DisplayColumn = 0, KeyColumn = 1 };

    LookupList(QString keyField, QString displayField, QObject *parent = nullptr);

    // Takes every row of an open dataset (without moving its cursor); a
    // closed dataset gives an empty list.
    void load(const db::Dataset &ds);
    // Keeps a dataset's rows: reloads whenever it is opened or closed.
    void follow(db::Dataset *ds);
    void setRows(const QList<QPair<QString, QString>> &keyAndDisplay);

    void setFilter(const QString &text);
    const QString &filter() const { return m_filter; }

    int size() const { return int(m_keys.size()); }            // all rows
    int visibleCount() const { return int(m_visible.size()); } // rows passing the filter
    QString keyAt(int visibleRow) const;
    QString displayAt(int visibleRow) const;
    bool containsKey(const QString &key) const { return m_index.contains(key); }
    // The display text of a key; the empty text when the key is not listed.
    QString displayFor(const QString &key) const;
    // The key the typed text stands for: the text itself when it is a key,
    // otherwise the first row the text narrows the list to; empty when none.
    QString resolve(const QString &typed) const;

    static QString fold(const QString &s);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

private:
    void rebuildIndex();

    QString m_keyField;
    QString m_displayField;
    QStringList m_keys;
    QStringList m_displays;
    QStringList m_folded;        // fold(display + '\t' + key) per row
    QHash<QString, int> m_index; // key -> first row
    QList<int> m_visible;
    QString m_filter;
    QString m_foldedFilter;
};

} // namespace tarvel::mapping
