#include "reports/ui/reportsui.h"

#include "reports/ui/designer.h"
#include "reports/ui/preview.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace tarvel::reports {

namespace {

ErrorReporter &reporter()
{
    static ErrorReporter r;
    return r;
}

LabelDesignDialog::Chooser &chooser()
{
    static LabelDesignDialog::Chooser c;
    return c;
}

} // namespace

void setErrorReporter(ErrorReporter r)
{
    reporter() = std::move(r);
}

void reportError(QWidget *parent, const QString &text)
{
    if (reporter()) {
        reporter()(parent, text);
        return;
    }
    QMessageBox::critical(parent, QStringLiteral("Hata"), text);
}

void showPreview(QWidget *parent, const PreparedReport &report, const QString &title)
{
    PreviewDialog dialog(report, title, parent);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.exec();
}

bool showReport(QWidget *parent, const ReportComponent &component)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PreparedReport prepared;
    try {
        prepared = component.prepare();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    if (prepared.pages.isEmpty())
        return false;
    showPreview(parent, prepared, component.title());
    return true;
}

void openDesigner(QWidget *parent, ReportComponent &component, const DataSetRegistry &registry)
{
    component.ensurePage();
    ReportDesigner designer(component.design(), component.fileName(), registry, component.window(), component.title(),
                            parent);
    designer.setWindowModality(Qt::ApplicationModal);
    designer.exec();
    component.setDesign(designer.design());
    component.setFileName(designer.fileName());
}

void designReport(QWidget *parent, ReportComponent &component)
{
    static const DataSetRegistry none;
    openDesigner(parent, component, component.registry() ? *component.registry() : none);
}

void LabelDesignDialog::setChooser(Chooser c)
{
    chooser() = std::move(c);
}

QString LabelDesignDialog::exec(QWidget *parent)
{
    QString chosen;
    if (chooser()) {
        chosen = chooser()(parent);
    } else {
        QFileDialog dialog(parent, LabelDesignChoice::title(), LabelDesignChoice::startDirectory(),
                           LabelDesignChoice::qtFilter());
        dialog.setObjectName(QStringLiteral("OpenDialog1"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setDefaultSuffix(LabelDesignChoice::defaultSuffix());
        if (!m_state.fileName().isEmpty())
            dialog.selectFile(m_state.fileName());
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().first();
    }
    return m_state.accept(chosen);
}

void printStockLabels(QWidget *parent, ReportSet &set)
{
    const QString file = LabelDesignDialog(set.OpenDialog1).exec(parent);
    set.stockReport.loadDesign(file);
    showReport(parent, set.stockReport);
}

void printInvoice(QWidget *parent, ReportSet &set)
{
    loadInvoicePrint(set);
    showReport(parent, set.invoiceReport);
}

void designStockLabel(QWidget *parent, ReportSet &set)
{
    const QString file = LabelDesignDialog(set.OpenDialog1).exec(parent);
    set.menuReport.loadDesign(file);
    designReport(parent, set.menuReport);
}

void designInvoice(QWidget *parent, ReportSet &set)
{
    set.menuReport.loadDesign(invoiceDesignName());
    designReport(parent, set.menuReport);
}

} // namespace tarvel::reports
