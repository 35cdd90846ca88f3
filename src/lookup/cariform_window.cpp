/*
 * Builds two browse windows. CariForm searches the session's shared qCarKart query by code or by
 * title on each edit of its two line edits, and it shows the cursor position in a status pane.
 * HareketForm lists a customer's movements through its own MovementLookup, which finds the
 * customer from qCarKart's current row. Every slot that can run a query is wrapped by guardedSlot,
 * so failures go to the Prompter. Choosing Hareketler in CariForm only emits movementsRequested,
 * leaving the showing of HareketForm to whoever receives it.
 */
#include "lookup/cariform_window.h"
#include "widgets/toolbuttons.h"

#include "widgets/guard.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace tarvel::ui {

namespace {

// A combo box that only shows a word beside the boxes; nothing reads it.
QComboBox *labelCombo(QToolBar *bar, const QString &name, const QString &text)
{
    // Editable, because setEditText has no effect on a non-editable combo box. The box has no
    // items, so the text is all it shows.
    auto *c = new QComboBox(bar);
    c->setObjectName(name);
    c->setEditable(true);
    c->setEditText(text);
    c->setMinimumContentsLength(9);
    bar->addWidget(c);
    return c;
}

} // namespace

HareketForm::HareketForm(Session &session, Prompter &prompter, QWidget *parent)
    : QMainWindow(parent), m_prompter(prompter), m_lookup(session)
{
    setObjectName(QStringLiteral("HareketForm1"));
    setWindowTitle(QStringLiteral("Hareketler"));
    resize(900, 480);

    auto *bar = addToolBar(QStringLiteral("RzToolbar1"));
    bar->setMovable(false);
    m_refresh = addTextToolButton(bar, QStringLiteral("RzToolButton1"), QStringLiteral("Yenile"));
    auto *close = addTextToolButton(bar, QStringLiteral("RzToolButton6"), QStringLiteral("Kapat"));
    // Refreshing runs a query, so its slot goes through guardedSlot. Closing only hides the window
    // and is connected directly.
    connect(m_refresh, &QToolButton::clicked, this, guardedSlot(m_prompter, this, [this] { RzToolButton1Click(); }));
    connect(close, &QToolButton::clicked, this, &QWidget::hide);

    // The grid reads the lookup's own movements dataset, not qCarKart.
    m_grid = new BrowseGrid(&m_lookup.movements(), m_prompter, this);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    // The last five columns have no caption, so they show their field names.
    m_grid->setColumns({
        gridColumn(QStringLiteral("CARHARTAR"), QStringLiteral("Tarih")),
        gridColumn(QStringLiteral("CARHARISTIPKOD"), QStringLiteral("Evrak Tipi")),
        gridColumn(QStringLiteral("CARHAREVRAKNO"), QStringLiteral("Evrak No")),
        gridColumn(QStringLiteral("CARHARACIKLAMA"), QStringLiteral("Açıklama")),
        gridColumn(QStringLiteral("CARHARTUTAR"), QStringLiteral("Tutar")),
        gridColumn(QStringLiteral("CARHARCSKENDI")),
        gridColumn(QStringLiteral("CARHARODENDI")),
        gridColumn(QStringLiteral("CARHARACIKLAMA1")),
        gridColumn(QStringLiteral("CARHARACIKLAMA2")),
        gridColumn(QStringLiteral("CARHARACIKLAMA3")),
    });
    setCentralWidget(m_grid);
    statusBar()->setObjectName(QStringLiteral("RzStatusBar1"));
}

void HareketForm::RzToolButton1Click()
{
    m_lookup.refresh();
}

void HareketForm::showList()
{
    show();
    raise();
    activateWindow();
}

void HareketForm::showMovements()
{
    // Reloads before showing, so the window lists the customer now under the list's cursor.
    RzToolButton1Click();
    showList();
}

CariForm::CariForm(Session &session, Prompter &prompter, QWidget *parent)
    : QMainWindow(parent), m_s(session), m_prompter(prompter), m_lookup(session)
{
    setObjectName(QStringLiteral("CariForm1"));
    setWindowTitle(QStringLiteral("Cari Liste"));
    resize(1000, 560);

    QMenuBar *menu = menuBar();
    // These three entries get no handler.
    for (const char *text : {"Görünüm", "Sahalar", "Sorgu"})
        menu->addAction(QString::fromUtf8(text));
    QAction *movements = menu->addAction(QStringLiteral("Hareketler"));
    movements->setObjectName(QStringLiteral("Hareketler1"));
    connect(movements, &QAction::triggered, this, guardedSlot(m_prompter, this, [this] { Hareketler1Click(); }));

    auto *bar1 = addToolBar(QStringLiteral("RzToolbar1"));
    bar1->setMovable(false);
    auto *hide = addTextToolButton(bar1, QStringLiteral("RzToolButton1"), QStringLiteral("x"));
    // This button has no text and nothing connected to it.
    addTextToolButton(bar1, QStringLiteral("RzToolButton3"), QString());
    connect(hide, &QToolButton::clicked, this, &QWidget::hide);
    addToolBarBreak();

    auto *bar2 = addToolBar(QStringLiteral("RzToolbar2"));
    bar2->setMovable(false);
    m_code = new QLineEdit(bar2);
    m_code->setObjectName(QStringLiteral("cxTextEdit1"));
    bar2->addWidget(m_code);
    labelCombo(bar2, QStringLiteral("cxComboBox1"), QStringLiteral("CARKOD"));
    labelCombo(bar2, QStringLiteral("cxComboBox2"), QStringLiteral("Veya"));
    m_title = new QLineEdit(bar2);
    m_title->setObjectName(QStringLiteral("cxTextEdit2"));
    bar2->addWidget(m_title);
    labelCombo(bar2, QStringLiteral("cxComboBox3"), QStringLiteral("CARUNVAN"));
    // Nothing is connected to this button.
    addTextToolButton(bar2, QStringLiteral("RzToolButton2"), QStringLiteral(">"));

    // Built on the session's qCarKart, the same dataset the two searches close and reopen, so each
    // search result appears here.
    m_grid = new BrowseGrid(&m_s.qCarKart, m_prompter, this);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    // Borç, Alacak and Bakiye are hidden (visible false) and marked as currency.
    m_grid->setColumns({
        gridColumn(QStringLiteral("CARKOD"), QStringLiteral("Kod")),
        gridColumn(QStringLiteral("CARUNVAN"), QStringLiteral("Ünvan")),
        gridColumn(QStringLiteral("CARVERDAIRE"), QStringLiteral("V.Dairesi")),
        gridColumn(QStringLiteral("CARVERHESNO"), QStringLiteral("V.No")),
        gridColumn(QStringLiteral("ADRTEL1"), QStringLiteral("Telefon")),
        gridColumn(QStringLiteral("ADRTEL2"), QStringLiteral("Telefon 2")),
        gridColumn(QStringLiteral("CARBORCTOP"), QStringLiteral("Borç"), false, false, true),
        gridColumn(QStringLiteral("CARALACAKTOP"), QStringLiteral("Alacak"), false, false, true),
        gridColumn(QStringLiteral("CARBAKIYE"), QStringLiteral("Bakiye"), false, false, true),
        gridColumn(QStringLiteral("ADRADRES1"), QStringLiteral("Adres 1")),
        gridColumn(QStringLiteral("ADRADRES2"), QStringLiteral("Adres 2")),
        gridColumn(QStringLiteral("ADRIL"), QStringLiteral("Şehir")),
        gridColumn(QStringLiteral("ADRILCE"), QStringLiteral("İlçe")),
    });
    setCentralWidget(m_grid);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("RzStatusPane1"));
    m_status->setMinimumWidth(140);
    statusBar()->addWidget(m_status);

    // Every edit of either box starts a search. CustomerLookup ignores texts shorter than its
    // minimum length and leaves qCarKart as it was.
    connect(m_code, &QLineEdit::textChanged, this,
            guardedSlot(m_prompter, this, [this] { cxTextEdit1PropertiesChange(); }));
    connect(m_title, &QLineEdit::textChanged, this,
            guardedSlot(m_prompter, this, [this] { cxTextEdit2PropertiesChange(); }));
    // Every move of the customer cursor, the transfer's lookups included.
    connect(&m_s.qCarKart, &db::Dataset::afterScroll, this, &CariForm::showStatus);
}

void CariForm::showStatus()
{
    // An empty text, from a closed query or a missing current row, leaves the previous status
    // shown.
    const QString text = m_lookup.currentStatusText();
    if (!text.isEmpty())
        m_status->setText(text);
}

void CariForm::showList()
{
    show();
    raise();
    activateWindow();
    m_title->setFocus();
}

void CariForm::showCustomer(const QString &code)
{
    // Clearing the title emits textChanged, so a title search with an empty text runs before the
    // code search.
    m_title->clear();
    m_code->setText(code); // the code search runs on the change
    showList();
}

void CariForm::cxTextEdit1PropertiesChange()
{
    m_lookup.codeSearch(m_code->text());
}

void CariForm::cxTextEdit2PropertiesChange()
{
    m_lookup.titleSearch(m_title->text());
}

void CariForm::Hareketler1Click()
{
    // Without an open customer list there is no current customer, so nothing is announced.
    if (!m_s.qCarKart.isOpen())
        return;
    emit movementsRequested();
}

} // namespace tarvel::ui
