/*
 * Connects report components to the modal preview and designer windows. showReport prepares the
 * report under a busy cursor and opens the preview only when pages came out. openDesigner runs the
 * designer on the component's design and stores the designer's design and file name back into the
 * component once it closes. The print and design commands load a design file into one of the
 * ReportSet's components and hand that component on, with LabelDesignDialog keeping the chosen
 * label file in the shared LabelDesignChoice.
 */
#include "reports/ui/reportsui.h"

#include "reports/ui/designer.h"
#include "reports/ui/preview.h"

#include "widgets/prompter.h"

#include <QFileInfo>

namespace tarvel::reports {

void showPreview(QWidget *parent, const PreparedReport &report, const QString &title, ui::Prompter &prompter)
{
    PreviewDialog dialog(report, title, prompter, parent);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.exec();
}

bool showReport(QWidget *parent, const ReportComponent &component, ui::Prompter &prompter)
{
    PreparedReport prepared;
    {
        const ui::BusyCursor busy(prompter);
        prepared = component.prepare();
    }
    if (prepared.pages.isEmpty())
        return false;
    showPreview(parent, prepared, component.title(), prompter);
    return true;
}

void openDesigner(QWidget *parent, ReportComponent &component, const DataSetRegistry &registry, ui::Prompter &prompter)
{
    component.ensurePage();
    ReportDesigner designer(component.design(), component.fileName(), registry, component.window(), component.title(),
                            prompter, parent);
    designer.setWindowModality(Qt::ApplicationModal);
    designer.exec();
    // The exec() result is ignored, so whatever design the designer holds is stored however the
    // window was closed.
    component.setDesign(designer.design());
    component.setFileName(designer.fileName());
}

void designReport(QWidget *parent, ReportComponent &component, ui::Prompter &prompter)
{
    // A component without a registry gets an empty one; it outlives the designer because
    // openDesigner only returns after the modal window has closed.
    const DataSetRegistry none;
    openDesigner(parent, component, component.registry() ? *component.registry() : none, prompter);
}

QString LabelDesignDialog::exec(QWidget *parent)
{
    // A file already chosen is offered again.
    QString chosen =
        m_prompter.openFileName(parent, LabelDesignChoice::title(),
                                m_state.fileName().isEmpty() ? LabelDesignChoice::startDirectory() : m_state.fileName(),
                                LabelDesignChoice::qtFilter());
    // A name typed without an extension gets the default suffix, so with the header's "frf",
    // "etiket" becomes "etiket.frf"; an empty name from a cancel is left empty.
    if (!chosen.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
        chosen += QLatin1Char('.') + LabelDesignChoice::defaultSuffix();
    // The state decides what is returned, so after a cancel the earlier file name comes back.
    return m_state.accept(chosen);
}

void printStockLabels(QWidget *parent, ReportSet &set, ui::Prompter &prompter)
{
    const QString file = LabelDesignDialog(set.OpenDialog1, prompter).exec(parent);
    set.stockReport.loadDesign(file);
    // The return value is ignored: a report that prepares no pages shows nothing.
    showReport(parent, set.stockReport, prompter);
}

void printInvoice(QWidget *parent, ReportSet &set, ui::Prompter &prompter)
{
    loadInvoicePrint(set);
    showReport(parent, set.invoiceReport, prompter);
}

void designStockLabel(QWidget *parent, ReportSet &set, ui::Prompter &prompter)
{
    const QString file = LabelDesignDialog(set.OpenDialog1, prompter).exec(parent);
    // The label design goes into menuReport, so stockReport keeps whatever design it last loaded.
    set.menuReport.loadDesign(file);
    designReport(parent, set.menuReport, prompter);
}

void designInvoice(QWidget *parent, ReportSet &set, ui::Prompter &prompter)
{
    set.menuReport.loadDesign(invoiceDesignName());
    designReport(parent, set.menuReport, prompter);
}

} // namespace tarvel::reports
