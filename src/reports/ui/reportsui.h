#pragma once
// The report windows and the commands the other windows run: the modal
// preview, the modal designer, the label-design dialog, and the print and
// design commands of the stock list, the invoice list and the main menu.

#include "reports/component.h"
#include "reports/prepared.h"
#include "reports/reportset.h"

#include <QString>
#include <functional>

class QWidget;

namespace tarvel::reports {

// Where the preview and the designer send the errors of their own commands
// (a file that cannot be read or written, a design whose preparation fails).
// The application points this at its general error report; by default an
// error box is shown.
using ErrorReporter = std::function<void(QWidget *parent, const QString &text)>;
void setErrorReporter(ErrorReporter reporter);
void reportError(QWidget *parent, const QString &text);

// "Ön izleme" (+ " - " + title), modal.
void showPreview(QWidget *parent, const PreparedReport &report, const QString &title);

// Prepares (db::Error propagates to the caller) and opens the modal preview
// when there is at least one page. Returns whether the preview opened.
bool showReport(QWidget *parent, const ReportComponent &component);

// The modal designer on the component's design; a design without pages
// gets one empty page first. The component holds the design afterwards.
void openDesigner(QWidget *parent, ReportComponent &component, const DataSetRegistry &registry);
void designReport(QWidget *parent, ReportComponent &component);

// OpenDialog1: title "Etiket Dosyası Seç", filter "Frf|*.frf", default
// extension "frf", starting in ".". Returns the file name the dialog holds
// afterwards (the chosen file, or after a cancel the one chosen before).
class LabelDesignDialog {
public:
    explicit LabelDesignDialog(LabelDesignChoice &state) : m_state(state) {}
    QString exec(QWidget *parent);

    // Replaces the file dialog (tests): returns the chosen file or empty for a cancel.
    using Chooser = std::function<QString(QWidget *parent)>;
    static void setChooser(Chooser chooser);

private:
    LabelDesignChoice &m_state;
};

// StokList1 "  Yazdır  ": the label dialog, load the chosen design into the
// stock list's component, prepare over frStokDB1 and preview.
void printStockLabels(QWidget *parent, ReportSet &set);
// FatList1 "  Yazdır  ": load "Fatura.frf", title from the current header, preview.
void printInvoice(QWidget *parent, ReportSet &set);
// Menuler1 "Ayarlar" > "Dizaynlar" > "Stok Etiketi" and "Fatura".
void designStockLabel(QWidget *parent, ReportSet &set);
void designInvoice(QWidget *parent, ReportSet &set);

} // namespace tarvel::reports
