/*
 * Adapts a Dataset to Qt's table model. Rows are the dataset's record count, plus one while a row
 * is being inserted. Columns come from a configured list or, when that list is empty, from the
 * dataset's field names. The dataset's signals drive resets, appended rows and row refreshes, and
 * m_rows holds the count the view was last told, so that an append can be announced before the
 * count changes. Cells are read through fieldColumn, which maps a model column to a dataset field
 * index, and edits go back through moveTo and setValue.
 */
#include "dataset_model.h"

#include "base/format.h"

#include <QLocale>

namespace tarvel::db {

QString displayText(const QVariant &v, bool currency)
{
    if (!v.isValid() || v.isNull())
        return {};
    // Built once and shared by every call. Currency uses two fixed decimals; other doubles use up
    // to 15 significant digits, so 0.1 shows as 0,1.
    static const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    if (currency)
        return tr.toString(variantDouble(v), 'f', 2);
    switch (v.typeId()) {
    case QMetaType::Double: {
        const double d = v.toDouble();
        return tr.toString(d, 'g', 15);
    }
    case QMetaType::QDateTime:
        return formatDateTime(v.toDateTime());
    default:
        return v.toString();
    }
}

DatasetModel::DatasetModel(Dataset *ds, QObject *parent) : QAbstractTableModel(parent), m_ds(ds)
{
    m_rows = datasetRows();
    connect(ds, &Dataset::rowsReset, this, &DatasetModel::reset);
    connect(ds, &Dataset::rowsFetched, this, [this](int first, int last) {
        // Only a range that starts exactly at the known row count can be announced as an append.
        // With m_rows 50, rows 50..99 are inserted, while 60..99 or an empty range reset the
        // model.
        if (last < first || first != m_rows)
            return reset();
        beginInsertRows({}, first, last);
        m_rows = datasetRows();
        endInsertRows();
    });
    connect(ds, &Dataset::rowChanged, this, [this](int row) {
        // During an insert the new row is shown last, since datasetRows adds one, so whichever row
        // the dataset reports, the model's last row is refreshed.
        if (m_ds->state() == Dataset::State::Insert)
            row = m_rows - 1;
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

void DatasetModel::setColumns(const QList<Column> &cols)
{
    beginResetModel();
    m_rows = datasetRows();
    m_cols = cols;
    // An empty list turns on automatic columns, which are filled from the field names at the next
    // reset.
    m_autoColumns = cols.isEmpty();
    endResetModel();
}

void DatasetModel::reset()
{
    beginResetModel();
    m_rows = datasetRows();
    // Automatic columns are rebuilt at each reset, with the field name as caption; a closed
    // dataset leaves none.
    if (m_autoColumns) {
        m_cols.clear();
        if (m_ds->isOpen())
            for (const QString &f : m_ds->fieldNames())
                m_cols.append(Column{f, f});
    }
    endResetModel();
}

int DatasetModel::fieldColumn(int modelColumn) const
{
    if (modelColumn < 0 || modelColumn >= m_cols.size() || !m_ds->isOpen())
        return -1;
    return m_ds->fieldIndex(m_cols.at(modelColumn).field);
}

int DatasetModel::datasetRows() const
{
    if (!m_ds->isOpen())
        return 0;
    return m_ds->recordCount() + (m_ds->state() == Dataset::State::Insert ? 1 : 0);
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

bool DatasetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_ds->isOpen() && m_ds->canFetchMore();
}

void DatasetModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid())
        m_ds->fetchMore();
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cols.size());
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int fc = fieldColumn(index.column());
    if (fc < 0)
        return {};
    const QVariant v = m_ds->cell(index.row(), fc);
    switch (role) {
    case Qt::DisplayRole:
        return displayText(v, m_cols.at(index.column()).currency);
    case Qt::EditRole:
        return v;
    case Qt::TextAlignmentRole:
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (o == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_cols.size())
        return {};
    const Column &c = m_cols.at(section);
    return c.caption.isEmpty() ? c.field : c.caption;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() < m_cols.size() && m_cols.at(index.column()).editable)
        f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    m_ds->moveTo(index.row());
    const Column &c = m_cols.at(index.column());
    QVariant v = value;
    // Clearing a cell of a non-text column stores NULL rather than an empty text; text columns
    // keep the empty text.
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty() && c.type != ParamType::Text)
        v = QVariant();
    m_ds->setValue(c.field, c.type, v);
    // A row in insert state is not posted here.
    if (m_postEachEdit && m_ds->state() == Dataset::State::Edit)
        m_ds->post();
    return true;
}

} // namespace tarvel::db
