#pragma once
// The report component of a window (frReport1): one design at a time, the
// design's file name, the report title, and preparation over the data sets.

#include "reports/datasource.h"
#include "reports/engine.h"
#include "reports/model.h"
#include "reports/prepared.h"

#include <QString>

namespace tarvel::reports {

class ReportComponent {
public:
    // `window` is the owning window's name (bare data set names resolve there).
    ReportComponent(QString window, QString title, const DataSetRegistry *registry);

    const QString &window() const { return m_window; }
    const DataSetRegistry *registry() const { return m_registry; }

    const Report &design() const { return m_design; }
    void setDesign(const Report &design) { m_design = design; }
    const QString &fileName() const { return m_fileName; }
    void setFileName(const QString &name) { m_fileName = name; }

    const QString &title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }

    // When a file of that name exists, reads it, makes it the design and
    // remembers the name; returns true. When none exists, leaves everything as
    // it is and returns false. A file that is not a design of ours (another
    // product's, damaged, newer) is refused with db::Error; the design stays.
    bool loadDesign(const QString &fileName);
    void saveDesign(const QString &fileName);

    // A design without pages gets one empty page (as the designer opens it).
    void ensurePage();

    // Throws db::Error (names that do not resolve, closed queries, faulty expressions).
    PreparedReport prepare() const;

private:
    QString m_window;
    QString m_title;
    const DataSetRegistry *m_registry;
    Report m_design;
    QString m_fileName;
};

// The label-design dialog's state (OpenDialog1): one object shared by the
// stock list's label printing and the designer command "Stok Etiketi", so
// each starts from the file the other left behind.
class LabelDesignChoice {
public:
    static QString title() { return QStringLiteral("Etiket Dosyası Seç"); }
    static QString filter() { return QStringLiteral("Frf|*.frf"); }     // as the operator reads it
    static QString qtFilter() { return QStringLiteral("Frf (*.frf)"); } // the same for Qt's dialog
    static QString defaultSuffix() { return QStringLiteral("frf"); }
    static QString startDirectory() { return QStringLiteral("."); }

    const QString &fileName() const { return m_fileName; }
    // The dialog's outcome: a chosen file replaces the remembered one; a
    // cancel (empty choice) keeps it. Returns the name held afterwards.
    const QString &accept(const QString &chosen)
    {
        if (!chosen.isEmpty())
            m_fileName = chosen;
        return m_fileName;
    }

private:
    QString m_fileName;
};

} // namespace tarvel::reports
