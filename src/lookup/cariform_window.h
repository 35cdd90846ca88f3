#pragma once
// CariForm1 "Cari Liste": customers of the ETA company database looked up by
// code or title on every change of the two search boxes, over the shared
// customer query qCarKart; and HareketForm1 "Hareketler": the 100 newest
// account movements of the customer under the list's cursor.

#include "lookup/browse_grid.h"
#include "lookup/customer_lookup.h"

#include <QMainWindow>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace tarvel::ui {

class HareketForm : public QMainWindow {
    Q_OBJECT
public:
    HareketForm(Session &session, Prompter &prompter, QWidget *parent = nullptr);

    // "Yenile": reloads the movements of qCarKart's current customer.
    void RzToolButton1Click();
    // Shows the window, or brings it to the front.
    void showList();
    // The movements of qCarKart's current customer, reloaded and shown.
    void showMovements();

    lookup::MovementLookup &lookup() { return m_lookup; }
    BrowseGrid *grid() const { return m_grid; }
    QToolButton *refreshButton() const { return m_refresh; }

private:
    Prompter &m_prompter;
    lookup::MovementLookup m_lookup;
    BrowseGrid *m_grid;
    QToolButton *m_refresh;
};

class CariForm : public QMainWindow {
    Q_OBJECT
public:
    CariForm(Session &session, Prompter &prompter, QWidget *parent = nullptr);

    // The main window's "Cari Bul": shows the list (or brings it to the front).
    void showList();
    // Shows the list searched by that customer code (the list as it is for an empty code).
    void showCustomer(const QString &code);

    void cxTextEdit1PropertiesChange(); // code search
    void cxTextEdit2PropertiesChange(); // title search
    void Hareketler1Click();            // movements of the current customer: announces movementsRequested()

    QLineEdit *codeBox() const { return m_code; }
    QLineEdit *titleBox() const { return m_title; }
    BrowseGrid *grid() const { return m_grid; }
    QLabel *statusPane() const { return m_status; }

signals:
    // "Hareketler" with a customer list open; the form set shows HareketForm1.
    void movementsRequested();

private:
    void showStatus();

    Session &m_s;
    Prompter &m_prompter;
    lookup::CustomerLookup m_lookup;
    QLineEdit *m_code;
    QLineEdit *m_title;
    BrowseGrid *m_grid;
    QLabel *m_status;
};

} // namespace tarvel::ui
