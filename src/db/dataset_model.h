#pragma once
// Shows a Dataset in a view. The view's current row and the dataset's cursor
// are kept in step by the view (see DbGrid); the model only maps cells.

#include "dataset.h"

#include <QAbstractTableModel>

namespace tarvel::db {

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;   // dataset column
        QString caption; // header; empty = field name
        bool visible = true;
        bool editable = false;
        bool currency = false;            // shown with two decimals and grouping
        ParamType type = ParamType::Text; // how an edit is written back
    };

    explicit DatasetModel(Dataset *ds, QObject *parent = nullptr);

    // Without columns the model shows every field of the result, captioned with its name.
    void setColumns(const QList<Column> &cols);
    const QList<Column> &columns() const { return m_cols; }
    Dataset *dataset() const { return m_ds; }
    int fieldColumn(int modelColumn) const; // dataset column index, -1 if absent

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Edits go through the dataset: moveTo(row), setValue, and post of an
    // existing row at once (see setPostEachEdit). A row being inserted is
    // shown after the last row and posted when the cursor leaves it.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // Off: a changed row stays in edit until it is posted or the cursor leaves it.
    void setPostEachEdit(bool on) { m_postEachEdit = on; }

    // Rows read on demand (Dataset::setFetchOnDemand).
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    void reset();
    int datasetRows() const;
    Dataset *m_ds;
    QList<Column> m_cols;
    bool m_autoColumns = true;
    bool m_postEachEdit = true;
    int m_rows = 0; // rows the view knows of
};

// Display text of a value: NULL is empty, dates as dd.MM.yyyy (with time when
// it has one), numbers in the Turkish locale.
QString displayText(const QVariant &v, bool currency = false);

} // namespace tarvel::db
