#pragma once
// The report windows and the commands the other windows run: the modal
// preview, the modal designer, the label-design dialog, and the print and
// design commands of the stock list, the invoice list and the main menu.

#include "reports/component.h"
#include "reports/prepared.h"
#include "reports/reportset.h"

#include <QString>

class QWidget;

namespace tarvel::ui {
class Prompter;
}

namespace tarvel::reports {

// Every function here asks the operator (errors, file pickers) through the
// prompter it is given.

// "Ön izleme" (+ " - " + title), modal.
void showPreview(QWidget *parent, const PreparedReport &report, const QString &title, ui::Prompter &prompter);

// Prepares (db::Error propagates to the caller) and opens the modal preview
// when there is at least one page. Returns whether the preview opened.
bool showReport(QWidget *parent, const ReportComponent &component, ui::Prompter &prompter);

// The modal designer on the component's design; a design without pages
// gets one empty page first. The component holds the design afterwards.
void openDesigner(QWidget *parent, ReportComponent &component, const DataSetRegistry &registry, ui::Prompter &prompter);
void designReport(QWidget *parent, ReportComponent &component, ui::Prompter &prompter);

// OpenDialog1: title "Etiket Dosyası Seç", filter "Frf|*.frf", default
// extension "frf", starting in ".". Returns the file name the dialog holds
// afterwards (the chosen file, or after a cancel the one chosen before).
class LabelDesignDialog {
public:
    LabelDesignDialog(LabelDesignChoice &state, ui::Prompter &prompter) : m_state(state), m_prompter(prompter) {}
    QString exec(QWidget *parent);

private:
    LabelDesignChoice &m_state;
    ui::Prompter &m_prompter;
};

// StokList1 "  Yazdır  ": the label dialog, load the chosen design into the
// stock list's component, prepare over frStokDB1 and preview.
void printStockLabels(QWidget *parent, ReportSet &set, ui::Prompter &prompter);
// FatList1 "  Yazdır  ": load "Fatura.frf", title from the current header, preview.
void printInvoice(QWidget *parent, ReportSet &set, ui::Prompter &prompter);
// Menuler1 "Ayarlar" > "Dizaynlar" > "Stok Etiketi" and "Fatura".
void designStockLabel(QWidget *parent, ReportSet &set, ui::Prompter &prompter);
void designInvoice(QWidget *parent, ReportSet &set, ui::Prompter &prompter);

} // namespace tarvel::reports
