#pragma once
// StokSET1 "Bağlantılar": the stock-card mapping editor. Creates and fills
// the LOGO copy of VRN_STKGRUP, copies it into the ETA company database and
// edits the ETA copy; the LOGO and ETA code columns are drop-downs.

#include "mapping/edit_grid.h"
#include "mapping/lookup_list.h"
#include "mapping/stock_mapping.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace tarvel::ui {

class DialogButtonBar;

class StokSet : public QDialog {
    Q_OBJECT
public:
    StokSet(Session &session, Prompter &prompter, QWidget *parent = nullptr);

    // The main window's "Stok Grupları": loads the lists (a missing mapping
    // table is reported and the window opens anyway) and shows the window
    // modally. A failing ETA or LOGO list load throws; the window is not shown.
    int openFromMenu();
    // openFromMenu with the grid on the mapping row of that LOGO code (when
    // the ETA copy has one).
    int openAt(const QString &logoCode);
    // The loads of openFromMenu, without showing the window.
    void loadForOpening();

    void Button1Click(); // "Aktar"
    void Button2Click(); // "Drop"
    void Button3Click(); // "Yenile"

    EditGrid *grid() const { return m_grid; }
    DbNavigator *navigator() const { return m_nav; }
    QPushButton *button1() const { return m_aktar; }
    QPushButton *button2() const { return m_drop; }
    QPushButton *button3() const { return m_yenile; }
    DialogButtonBar *buttonBar() const { return m_bar; }
    mapping::LookupList *logoList() const { return m_logoList; }
    mapping::LookupList *etaList() const { return m_etaList; }
    mapping::StockMapping &commands() { return m_cmd; }

private:
    Session &m_s;
    Prompter &m_prompter;
    mapping::StockMapping m_cmd;
    mapping::LookupList *m_logoList;
    mapping::LookupList *m_etaList;
    EditGrid *m_grid;
    DbNavigator *m_nav;
    QPushButton *m_aktar;
    QPushButton *m_drop;
    QPushButton *m_yenile;
    DialogButtonBar *m_bar;
};

} // namespace tarvel::ui
