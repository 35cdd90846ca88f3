#pragma once
// MuhGrup1 "Muhasebe Grup Tanımları": the accounting-group mapping editor.
// Creates the LOGO copy of VRN_MUHGRUP with its starting row, copies it into
// the ETA company database and edits the ETA copy, which the transfer reads.

#include "mapping/accounting_mapping.h"
#include "mapping/edit_grid.h"

#include <QDialog>

class QPushButton;

namespace tarvel::ui {

class DialogButtonBar;

class MuhGrup : public QDialog {
    Q_OBJECT
public:
    MuhGrup(Session &session, Prompter &prompter, QWidget *parent = nullptr);

    // The main window's "Muh. Grupları": loads the rows (a missing table is
    // reported and the window opens anyway) and shows the window modally.
    int openFromMenu();
    void loadForOpening();

    void Button1Click(); // "Aktar"
    void Button2Click(); // "Drop"

    EditGrid *grid() const { return m_grid; }
    DbNavigator *navigator() const { return m_nav; }
    QPushButton *button1() const { return m_aktar; }
    QPushButton *button2() const { return m_drop; }
    DialogButtonBar *buttonBar() const { return m_bar; }
    mapping::AccountingMapping &commands() { return m_cmd; }

private:
    Session &m_s;
    Prompter &m_prompter;
    mapping::AccountingMapping m_cmd;
    EditGrid *m_grid;
    DbNavigator *m_nav;
    QPushButton *m_aktar;
    QPushButton *m_drop;
    DialogButtonBar *m_bar;
};

} // namespace tarvel::ui
