/*
 * Implements the row sources that reports read from and the registry that maps window-qualified
 * names to them. MemoryDataSource walks a list of rows it holds, and DatasetSource forwards to a
 * db::Dataset, treating a null or closed dataset as empty. DataSetRegistry stores source pointers
 * it does not own under a window and component name, matched case-insensitively. Both resolve and
 * qualifiedName go through matches, which reads a 'Window.Component' name directly and looks up a
 * bare name inside the given window.
 */
#include "reports/datasource.h"

#include "db/dataset.h"
#include "db/types.h"

#include <algorithm>

namespace tarvel::reports {

int ReportDataSource::fieldIndex(const QString &name) const
{
    // The first name that is equal ignoring case wins; -1 when none matches.
    const QStringList names = fieldNames();
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// --- MemoryDataSource ---

MemoryDataSource::MemoryDataSource(QStringList fields, QList<QVariantList> rows)
{
    setRows(std::move(fields), std::move(rows));
}

void MemoryDataSource::setRows(QStringList fields, QList<QVariantList> rows)
{
    m_fields = std::move(fields);
    m_rows = std::move(rows);
    // Setting rows always restarts at row 0.
    m_row = 0;
}

void MemoryDataSource::first()
{
    m_row = 0;
    // afterScroll fires only when there is a row to land on.
    if (afterScroll && !m_rows.isEmpty())
        afterScroll();
}

void MemoryDataSource::next()
{
    // m_row stops at rows.size(), one past the last row. There value returns an empty QVariant and
    // afterScroll is not called.
    if (m_row < m_rows.size())
        ++m_row;
    if (afterScroll && m_row < m_rows.size())
        afterScroll();
}

QVariant MemoryDataSource::value(int field) const
{
    if (m_row < 0 || m_row >= m_rows.size())
        return {};
    return m_rows.at(m_row).value(field);
}

// --- DatasetSource ---

bool DatasetSource::isOpen() const
{
    return m_ds && m_ds->isOpen();
}

QStringList DatasetSource::fieldNames() const
{
    return isOpen() ? m_ds->fieldNames() : QStringList();
}

int DatasetSource::fieldIndex(const QString &name) const
{
    return isOpen() ? m_ds->fieldIndex(name) : -1;
}

void DatasetSource::first()
{
    // With a null dataset, first and next do nothing, and eof stays true.
    if (m_ds)
        m_ds->first();
}

void DatasetSource::next()
{
    if (m_ds)
        m_ds->next();
}

bool DatasetSource::eof() const
{
    return !isOpen() || m_ds->eof();
}

QVariant DatasetSource::value(int field) const
{
    if (!isOpen())
        return {};
    // Reads the cell at the dataset's current row for the given field index.
    return m_ds->cell(m_ds->currentRow(), field);
}

// --- DataSetRegistry ---

void DataSetRegistry::add(const QString &window, const QString &component, ReportDataSource *source)
{
    // Removing first keeps one entry per window and component pair, ignoring case. Adding an
    // existing pair again replaces its pointer and moves the entry to the end.
    remove(window, component);
    m_entries.append({window, component, source});
}

void DataSetRegistry::remove(const QString &window, const QString &component)
{
    m_entries.removeIf([&](const Entry &e) {
        return e.window.compare(window, Qt::CaseInsensitive) == 0 &&
               e.component.compare(component, Qt::CaseInsensitive) == 0;
    });
}

QList<DataSetRegistry::Entry> DataSetRegistry::matches(const QString &name, const QString &window) const
{
    const QString n = name.trimmed();
    // Only the first dot splits the name, so 'A.B.C' looks for window 'A' and component 'B.C'.
    const int dot = n.indexOf(QLatin1Char('.'));
    QList<Entry> out;
    if (dot >= 0) {
        const QString w = n.left(dot).trimmed();
        const QString c = n.mid(dot + 1).trimmed();
        for (const Entry &e : m_entries)
            if (e.window.compare(w, Qt::CaseInsensitive) == 0 && e.component.compare(c, Qt::CaseInsensitive) == 0)
                out.append(e);
    } else {
        for (const Entry &e : m_entries)
            if (e.window.compare(window, Qt::CaseInsensitive) == 0 && e.component.compare(n, Qt::CaseInsensitive) == 0)
                out.append(e);
    }
    return out;
}

ReportDataSource *DataSetRegistry::resolve(const QString &name, const QString &window) const
{
    const QList<Entry> found = matches(name, window);
    if (found.isEmpty()) {
        if (name.contains(QLatin1Char('.')))
            throw db::Error(QStringLiteral("Veri kümesi bulunamadı: '%1'.").arg(name));
        throw db::Error(QStringLiteral("Veri kümesi bulunamadı: '%1' (%2 penceresinde böyle bir veri kümesi yok; "
                                       "başka bir pencerenin veri kümesi 'Pencere.VeriKümesi' biçiminde yazılır).")
                            .arg(name, window.isEmpty() ? QStringLiteral("?") : window));
    }
    // Several matches are refused rather than one being picked.
    if (found.size() > 1)
        throw db::Error(QStringLiteral("Veri kümesi adı belirsiz: '%1'.").arg(name));
    return found.first().source;
}

QString DataSetRegistry::qualifiedName(const QString &name, const QString &window) const
{
    const QList<Entry> found = matches(name, window);
    // For zero or several matches resolve throws, so found.first() is reached only when exactly
    // one entry matched.
    if (found.size() != 1)
        resolve(name, window); // throws with the message
    return found.first().window + QLatin1Char('.') + found.first().component;
}

QStringList DataSetRegistry::componentsOf(const QString &window) const
{
    QStringList out;
    for (const Entry &e : m_entries)
        if (e.window.compare(window, Qt::CaseInsensitive) == 0)
            out << e.component;
    return out;
}

QStringList DataSetRegistry::qualifiedNames() const
{
    QStringList out;
    for (const Entry &e : m_entries)
        out << e.window + QLatin1Char('.') + e.component;
    // QString's default ordering is case-sensitive, so names differing only in case sort apart.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace tarvel::reports
