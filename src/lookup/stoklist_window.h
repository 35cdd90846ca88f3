#pragma once
// StokList1 "Stok List": stock cards of the ETA company database searched by
// two chosen fields, three price lists following the stock cursor, STKACIK5
// edited in place, label printing and the barcode renumbering.

#include "lookup/browse_grid.h"
#include "lookup/stock_lookup.h"

#include <QMainWindow>

class QComboBox;
class QLineEdit;
class QToolButton;

namespace tarvel::reports {
struct ReportSet;
}

namespace tarvel::ui {

class StokList : public QMainWindow {
    Q_OBJECT
public:
    StokList(Session &session, Prompter &prompter, QWidget *parent = nullptr);

    // The report objects of the program: binds the label data set to qStok1.
    void setReports(reports::ReportSet *set);

    // The main window's "Stok Bul": shows the window (or brings it to the front).
    void showList();

    void RzToolButton2Click(); // ">" and Enter in either box: the search
    void RzToolButton3Click(); // "  Yazdır  ": label printing
    void Sorgu1Click();        // menu "Sorgu": barcode renumbering, after a question

    lookup::StockLookup &lookup() { return m_lookup; }
    QLineEdit *value1Box() const { return m_value1; }
    QLineEdit *value2Box() const { return m_value2; }
    QComboBox *field1Box() const { return m_field1; }
    QComboBox *joinBox() const { return m_join; }
    QComboBox *field2Box() const { return m_field2; }
    QComboBox *priceNumberBox(int i) const { return m_priceNo[i]; }
    BrowseGrid *stockGrid() const { return m_stockGrid; }
    BrowseGrid *priceGrid(int i) const { return m_priceGrid[i]; }
    QToolButton *printButton() const { return m_print; }

private:
    void priceNumbersChanged();

    Session &m_s;
    Prompter &m_prompter;
    lookup::StockLookup m_lookup;
    reports::ReportSet *m_reports = nullptr;
    QLineEdit *m_value1;
    QLineEdit *m_value2;
    QComboBox *m_field1;
    QComboBox *m_join;
    QComboBox *m_field2;
    QComboBox *m_priceNo[3];
    BrowseGrid *m_stockGrid;
    BrowseGrid *m_priceGrid[3];
    QToolButton *m_print;
};

} // namespace tarvel::ui
