#pragma once
// FatList1 "Fatura Listesi": invoice headers of the ETA company database (the
// 100 newest, or a search by customer code and title), the lines of the
// current header kept for printing, and invoice printing.

#include "lookup/browse_grid.h"
#include "lookup/invoice_lookup.h"

#include <QMainWindow>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace tarvel::reports {
struct ReportSet;
}

namespace tarvel::ui {

class FatList : public QMainWindow {
    Q_OBJECT
public:
    FatList(Session &session, Prompter &prompter, QWidget *parent = nullptr);

    // The report objects of the program: binds the invoice data sets.
    void setReports(reports::ReportSet *set);

    // The main window's "Fatura Bul": re-runs the header query with its
    // present text, then shows the window. A failing query throws and the
    // window is not shown.
    void faturaBul();

    void RzToolButton2Click(); // ">" and Enter in either box: the search
    void RzToolButton3Click(); // "  Yazdır  ": invoice printing

    lookup::InvoiceLookup &lookup() { return m_lookup; }
    QLineEdit *codeBox() const { return m_code; }
    QLineEdit *titleBox() const { return m_title; }
    QComboBox *joinBox() const { return m_join; }
    BrowseGrid *grid() const { return m_grid; }
    QToolButton *printButton() const { return m_print; }

private:
    Prompter &m_prompter;
    lookup::InvoiceLookup m_lookup;
    reports::ReportSet *m_reports = nullptr;
    QLineEdit *m_code;
    QLineEdit *m_title;
    QComboBox *m_join;
    BrowseGrid *m_grid;
    QToolButton *m_print;
};

} // namespace tarvel::ui
