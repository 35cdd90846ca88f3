#pragma once
// How a report reaches rows: a named data source walked first to last, and a
// registry that resolves the names a design uses. A bare name resolves among
// the data sets of the window that runs the report; "Window.Component"
// resolves in the named window wherever the report runs.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace tarvel::db {
class Dataset;
}

namespace tarvel::reports {

class ReportDataSource {
public:
    virtual ~ReportDataSource() = default;
    // False when the source is bound to no query at all.
    virtual bool isBound() const { return true; }
    virtual bool isOpen() const = 0;
    virtual QStringList fieldNames() const = 0;
    // Case-insensitive; -1 when there is no such field.
    virtual int fieldIndex(const QString &name) const;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // Value of the current row; an invalid QVariant is NULL.
    virtual QVariant value(int field) const = 0;
};

// Rows held in memory (tests, benchmarks, the designer's sample data).
class MemoryDataSource : public ReportDataSource {
public:
    MemoryDataSource() = default;
    MemoryDataSource(QStringList fields, QList<QVariantList> rows);
    void setRows(QStringList fields, QList<QVariantList> rows);
    void setOpen(bool open) { m_open = open; }
    bool isOpen() const override { return m_open; }
    QStringList fieldNames() const override { return m_fields; }
    void first() override;
    void next() override;
    bool eof() const override { return m_row >= m_rows.size(); }
    QVariant value(int field) const override;
    int row() const { return m_row; }
    // Called after every move (as a window's after-scroll handler would be).
    std::function<void()> afterScroll;

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
    int m_row = 0;
    bool m_open = true;
};

// A query of a window as a report data source. It never opens or closes the
// query and leaves the cursor where the walk ended.
class DatasetSource : public ReportDataSource {
public:
    explicit DatasetSource(db::Dataset *dataset = nullptr) : m_ds(dataset) {}
    void setDataset(db::Dataset *dataset) { m_ds = dataset; }
    db::Dataset *dataset() const { return m_ds; }
    bool isBound() const override { return m_ds != nullptr; }
    bool isOpen() const override;
    QStringList fieldNames() const override;
    int fieldIndex(const QString &name) const override;
    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(int field) const override;

private:
    db::Dataset *m_ds;
};

// The report data sets of all windows, by window and component name.
class DataSetRegistry {
public:
    // The registry does not own the source; it must outlive its registration.
    void add(const QString &window, const QString &component, ReportDataSource *source);
    void remove(const QString &window, const QString &component);
    void clear() { m_entries.clear(); }

    // Resolves a bare or window-qualified name as seen from `window`. Throws
    // db::Error for a name that resolves nowhere or to more than one source.
    ReportDataSource *resolve(const QString &name, const QString &window) const;
    // The window-qualified name ("Window.Component") of a resolvable name.
    QString qualifiedName(const QString &name, const QString &window) const;
    // The data sets of one window, as bare names.
    QStringList componentsOf(const QString &window) const;
    // Every data set as "Window.Component", sorted.
    QStringList qualifiedNames() const;

private:
    struct Entry {
        QString window;
        QString component;
        ReportDataSource *source;
    };
    QList<Entry> matches(const QString &name, const QString &window) const;
    QList<Entry> m_entries;
};

} // namespace tarvel::reports
