#pragma once
// The data grid every window uses: a table view over one Dataset whose current
// row follows the dataset's cursor and moves it, read-only unless columns say
// otherwise, with the text "<Vrn Yazılım>" painted when it has no rows.

#include "db/dataset_model.h"

#include <QTableView>

namespace tarvel::ui {

class DbGrid : public QTableView {
    Q_OBJECT
public:
    explicit DbGrid(db::Dataset *ds, QWidget *parent = nullptr);

    db::Dataset *dataset() const { return m_model->dataset(); }
    db::DatasetModel *datasetModel() const { return m_model; }
    void setColumns(const QList<db::DatasetModel::Column> &cols);

    // Grid lines: only the vertical ones (between columns).
    void setVerticalLinesOnly(bool on);
    // Columns share the window width instead of keeping their own.
    void setFitColumns(bool on);
    // Typing into a cell starts editing (otherwise only an explicit edit does).
    void setEditOnTyping(bool on);

    static QString emptyText();

protected:
    void paintEvent(QPaintEvent *e) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void followDataset();
    void applyColumnVisibility();

    db::DatasetModel *m_model;
    bool m_syncing = false;
};

} // namespace tarvel::ui
