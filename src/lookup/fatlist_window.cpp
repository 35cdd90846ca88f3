/*
 * Builds the invoice list window: a toolbar with hide and print, a search bar of code box, join
 * box and title box, a grid over InvoiceLookup's header dataset, and a status pane. The search,
 * the printing and the reporting of line-load failures all go through m_lookup. Its header dataset
 * is shared by the grid and, through setReports, by the invoice report. Every button and Enter
 * handler is wrapped by guardedSlot with the window's Prompter.
 */
#include "lookup/fatlist_window.h"
#include "widgets/toolbuttons.h"

#include "lookup/print_support.h"
#include "widgets/guard.h"
#include "widgets/prompter.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace tarvel::ui {

FatList::FatList(Session &session, Prompter &prompter, QWidget *parent)
    : QMainWindow(parent), m_prompter(prompter), m_lookup(session)
{
    setObjectName(QStringLiteral("FatList1"));
    setWindowTitle(QStringLiteral("Fatura Listesi"));
    resize(1100, 600);

    QMenuBar *menu = menuBar();
    // These four entries are plain actions; no handler is connected to any of them.
    for (const char *text : {"Görünüm", "Sahalar", "Sorgu", "Hareketler"})
        menu->addAction(QString::fromUtf8(text));

    auto *bar1 = addToolBar(QStringLiteral("RzToolbar1"));
    bar1->setMovable(false);
    auto *hide = textToolButton(bar1, QStringLiteral("RzToolButton1"), QStringLiteral("x"));
    m_print = textToolButton(bar1, QStringLiteral("RzToolButton3"), QStringLiteral("  Yazdır  "));
    bar1->addWidget(hide);
    bar1->addWidget(m_print);
    // "x" only hides the window; the lookup and its datasets stay as they are, so faturaBul shows
    // it again over the same queries.
    connect(hide, &QToolButton::clicked, this, &QWidget::hide);
    connect(m_print, &QToolButton::clicked, this, guardedSlot(m_prompter, this, [this] { RzToolButton3Click(); }));
    addToolBarBreak();

    auto *bar2 = addToolBar(QStringLiteral("RzToolbar2"));
    bar2->setMovable(false);
    m_code = new QLineEdit(bar2);
    m_code->setObjectName(QStringLiteral("cxTextEdit1"));
    m_join = new QComboBox(bar2);
    m_join->setObjectName(QStringLiteral("cxComboBox2"));
    // The box is editable, so any text may be typed; searchQuery turns only an exact "Veya" into
    // OR, so "veya" or "Ve" both give AND.
    m_join->setEditable(true);
    m_join->addItems({QStringLiteral("Ve"), QStringLiteral("Veya")});
    m_join->setEditText(QStringLiteral("Ve"));
    m_title = new QLineEdit(bar2);
    m_title->setObjectName(QStringLiteral("cxTextEdit2"));
    auto *go = textToolButton(bar2, QStringLiteral("RzToolButton2"), QStringLiteral(">"));
    for (QWidget *w : std::initializer_list<QWidget *>{m_code, m_join, m_title, go})
        bar2->addWidget(w);
    connect(go, &QToolButton::clicked, this, guardedSlot(m_prompter, this, [this] { RzToolButton2Click(); }));
    connect(m_code, &QLineEdit::returnPressed, this, guardedSlot(m_prompter, this, [this] { RzToolButton2Click(); }));
    connect(m_title, &QLineEdit::returnPressed, this, guardedSlot(m_prompter, this, [this] { RzToolButton2Click(); }));

    // The grid gets the same header dataset that bindInvoiceReport hands to the report, so
    // printing sees the grid's current row.
    m_grid = new BrowseGrid(&m_lookup.headers(), m_prompter, this);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    QList<db::DatasetModel::Column> cols;
    for (const char *f : {"FATFISTAR", "FATFISEVRAKNO1", "FATFISTIPI", "FATFISCARKOD", "FATFISCARUNVAN"})
        cols.append(gridColumn(QString::fromLatin1(f)));
    // The money columns in one format: two decimals with Turkish grouping.
    for (const char *f : {"FATFISKDVMATRAHI", "FATFISKDVTUTARI", "FATFISARATOPLAM", "FATFISGENTOPLAM"})
        cols.append(gridColumn(QString::fromLatin1(f), {}, true, false, true));
    m_grid->setColumns(cols);
    setCentralWidget(m_grid);

    auto *pane = new QLabel(this);
    pane->setObjectName(QStringLiteral("RzStatusPane1"));
    statusBar()->addWidget(pane);

    // Lines are reloaded inside a header cursor move, where an exception must not escape; they
    // arrive as linesError and are shown here as an error.
    connect(&m_lookup, &lookup::InvoiceLookup::linesError, this,
            [this](const QString &msg) { m_prompter.error(this, msg); });
}

void FatList::setReports(reports::ReportSet *set)
{
    m_reports = set;
    // A null set is stored as well; binding is then skipped and the print button shows the
    // unavailable message.
    bindInvoiceReport(set, &m_lookup.headers(), &m_lookup.lines());
}

void FatList::faturaBul()
{
    m_lookup.list();
    show();
    // raise and activateWindow bring the window forward even when it is already shown behind
    // others.
    raise();
    activateWindow();
}

void FatList::RzToolButton2Click()
{
    // All three boxes are read at click time; the join box passes its text as typed.
    m_lookup.search(m_code->text(), m_join->currentText(), m_title->text());
}

void FatList::RzToolButton3Click()
{
    printInvoice(this, m_reports, m_prompter);
}

} // namespace tarvel::ui
