/*
 * ReportComponent keeps one design, its file name and its title, and prepares the design against a
 * registry it does not own, under the window's name.
 */
#include "reports/component.h"

#include "reports/designfile.h"

#include "db/types.h"

#include <QFileInfo>

namespace tarvel::reports {

ReportComponent::ReportComponent(QString window, QString title, const DataSetRegistry *registry)
    : m_window(std::move(window)), m_title(std::move(title)), m_registry(registry)
{
}

bool ReportComponent::loadDesign(const QString &fileName)
{
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return false;
    // The design and file name are assigned only after loadDesignFile returns, so a throw leaves
    // the previous ones in place.
    Report loaded = loadDesignFile(fileName);
    m_design = std::move(loaded);
    m_fileName = fileName;
    return true;
}

void ReportComponent::saveDesign(const QString &fileName)
{
    saveDesignFile(m_design, fileName);
    m_fileName = fileName;
}

void ReportComponent::ensurePage()
{
    if (m_design.pages.isEmpty())
        m_design.pages.append(defaultPage());
}

PreparedReport ReportComponent::prepare() const
{
    // When no registry was given, preparation uses an empty static registry, so every data set
    // name fails to resolve.
    static const DataSetRegistry none;
    PrepareOptions options;
    options.window = m_window;
    options.title = m_title;
    return prepareReport(m_design, m_registry ? *m_registry : none, options);
}

} // namespace tarvel::reports
