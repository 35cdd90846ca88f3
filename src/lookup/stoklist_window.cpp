/*
 * Builds the stock list window and routes its actions into StockLookup. The two value boxes, the
 * two field boxes and the join box feed search(). The three price-number boxes are pushed into the
 * lookup on every change and take effect at the next stock cursor move. Below the toolbars a
 * vertical splitter holds the stock grid over a row of three price grids, each bound to one of the
 * lookup's datasets. The Sorgu menu item runs the barcode renumbering after a confirmation, and
 * Yazdır prints labels through print_support.
 */
#include "lookup/stoklist_window.h"
#include "widgets/toolbuttons.h"

#include "lookup/print_support.h"
#include "widgets/guard.h"
#include "widgets/prompter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvel::ui {

namespace {

// Editable boxes show the given text even if it is no item; a non-editable box selects the
// matching item, so "2" selects item "2", and a text that matches no item leaves its selection
// unchanged.
QComboBox *comboBox(QWidget *parent, const QString &name, const QStringList &items, const QString &text, bool editable)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(editable);
    c->addItems(items);
    if (editable)
        c->setEditText(text);
    else
        c->setCurrentText(text);
    return c;
}

} // namespace

StokList::StokList(Session &session, Prompter &prompter, QWidget *parent)
    : QMainWindow(parent), m_s(session), m_prompter(prompter), m_lookup(session)
{
    setObjectName(QStringLiteral("StokList1"));
    setWindowTitle(QStringLiteral("Stok List"));
    resize(1100, 640);

    QMenuBar *menu = menuBar();
    // These three entries get no handler; only Sorgu acts.
    for (const char *text : {"Görünüm", "Sahalar", "Hareketler"})
        menu->addAction(QString::fromUtf8(text));
    QAction *sorgu = menu->addAction(QStringLiteral("Sorgu"));
    sorgu->setObjectName(QStringLiteral("Sorgu1"));
    connect(sorgu, &QAction::triggered, this, guardedSlot(m_prompter, this, [this] { Sorgu1Click(); }));

    auto *bar1 = addToolBar(QStringLiteral("RzToolbar1"));
    bar1->setMovable(false);
    auto *hide = textToolButton(bar1, QStringLiteral("RzToolButton1"), QStringLiteral("x"));
    m_print = textToolButton(bar1, QStringLiteral("RzToolButton3"), QStringLiteral("  Yazdır  "));
    bar1->addWidget(hide);
    bar1->addWidget(m_print);
    connect(hide, &QToolButton::clicked, this, &QWidget::hide);
    connect(m_print, &QToolButton::clicked, this, guardedSlot(m_prompter, this, [this] { RzToolButton3Click(); }));
    addToolBarBreak();

    auto *bar2 = addToolBar(QStringLiteral("RzToolbar2"));
    bar2->setMovable(false);
    m_value1 = new QLineEdit(bar2);
    m_value1->setObjectName(QStringLiteral("cxTextEdit1"));
    // The field boxes are editable; a typed name that is not in the item list is refused by
    // searchQuery when the search runs.
    m_field1 = comboBox(bar2, QStringLiteral("cxComboBox1"), lookup::StockLookup::field1Items(),
                        QStringLiteral("STKCINSI"), true);
    // The join defaults to "Veya" here, so a new stock window joins its two conditions with OR.
    m_join =
        comboBox(bar2, QStringLiteral("cxComboBox2"), lookup::StockLookup::joinItems(), QStringLiteral("Veya"), true);
    m_value2 = new QLineEdit(bar2);
    m_value2->setObjectName(QStringLiteral("cxTextEdit2"));
    m_field2 = comboBox(bar2, QStringLiteral("cxComboBox3"), lookup::StockLookup::field2Items(),
                        QStringLiteral("STKOZKOD1"), true);
    auto *go = textToolButton(bar2, QStringLiteral("RzToolButton2"), QStringLiteral(">"));
    for (QWidget *w : std::initializer_list<QWidget *>{m_value1, m_field1, m_join, m_value2, m_field2, go})
        bar2->addWidget(w);
    bar2->addSeparator();
    const char *priceCaptions[3] = {"Fiyat1", "Fiyat2", "Fiyat3"};
    for (int i = 0; i < 3; ++i) {
        bar2->addWidget(
            textToolButton(bar2, QStringLiteral("RzToolButton%1").arg(4 + i), QString::fromLatin1(priceCaptions[i])));
        // The starting numbers 1, 2 and 3 equal the lookup's own defaults, so the first cursor
        // move loads lists 1 to 3 without any change event.
        m_priceNo[i] = comboBox(bar2, QStringLiteral("cxComboBox%1").arg(4 + i),
                                lookup::StockLookup::priceNumberItems(), QString::number(i + 1), false);
        bar2->addWidget(m_priceNo[i]);
        // Any change pushes all three numbers, not only the one that changed.
        connect(m_priceNo[i], &QComboBox::currentTextChanged, this, &StokList::priceNumbersChanged);
    }
    connect(go, &QToolButton::clicked, this, guardedSlot(m_prompter, this, [this] { RzToolButton2Click(); }));
    connect(m_value1, &QLineEdit::returnPressed, this, guardedSlot(m_prompter, this, [this] { RzToolButton2Click(); }));
    connect(m_value2, &QLineEdit::returnPressed, this, guardedSlot(m_prompter, this, [this] { RzToolButton2Click(); }));

    m_stockGrid = new BrowseGrid(&m_lookup.stock(), m_prompter, this);
    m_stockGrid->setObjectName(QStringLiteral("cxGrid1"));
    m_stockGrid->setColumns({
        gridColumn(QStringLiteral("STKKOD")),
        gridColumn(QStringLiteral("STKCINSI")),
        gridColumn(QStringLiteral("STKBIRIM")),
        gridColumn(QStringLiteral("STKKARTTIP1")),
        gridColumn(QStringLiteral("STKBAKIYE")),
        // Written back to its stock card as soon as the cell is confirmed.
        gridColumn(QStringLiteral("STKACIK5"), QString(), true, true),
    });
    // AnyKeyPressed lets typing in a cell start editing, alongside double click and the edit key.
    m_stockGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);

    auto *prices = new QWidget(this);
    auto *pricesLayout = new QHBoxLayout(prices);
    pricesLayout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        // Grid i shows price(i), the list chosen by price-number box i.
        m_priceGrid[i] = new BrowseGrid(&m_lookup.price(i), m_prompter, prices);
        m_priceGrid[i]->setObjectName(QStringLiteral("cxGrid%1").arg(2 + i));
        m_priceGrid[i]->setColumns({
            gridColumn(QStringLiteral("Fiyat No")),
            gridColumn(QStringLiteral("Fiyat Adı")),
            gridColumn(QStringLiteral("Depo Kodu"), QString(), false),
            gridColumn(QStringLiteral("Fiyat")),
            gridColumn(QStringLiteral("Döviz Kodu")),
            gridColumn(QStringLiteral("Döviz Türü")),
            gridColumn(QStringLiteral("STKFIYISKYUZ1"), QString(), false),
            gridColumn(QStringLiteral("STKFIYISKYUZ2"), QString(), false),
            gridColumn(QStringLiteral("STKFIYISKYUZ3"), QString(), false),
        });
        pricesLayout->addWidget(m_priceGrid[i]);
    }

    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_stockGrid);
    split->addWidget(prices);
    // The stock grid gets three parts of the extra height for each one part given to the price
    // grids.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    setCentralWidget(split);

    // priceError comes from inside a stock cursor move; it is shown here without undoing the move.
    connect(&m_lookup, &lookup::StockLookup::priceError, this,
            [this](const QString &msg) { m_prompter.error(this, msg); });
}

void StokList::setReports(reports::ReportSet *set)
{
    m_reports = set;
    // A null set is stored too; the label binding is then skipped.
    bindStockReport(set, &m_lookup.stock());
}

void StokList::showList()
{
    show();
    raise();
    activateWindow();
}

void StokList::priceNumbersChanged()
{
    // Read at the next move of the stock cursor; nothing runs now.
    m_lookup.setPriceNumbers(m_priceNo[0]->currentText(), m_priceNo[1]->currentText(), m_priceNo[2]->currentText());
}

void StokList::RzToolButton2Click()
{
    // The field and join boxes pass their text as typed; a refused field name throws db::Error out
    // through the guardedSlot wrapper.
    m_lookup.search(m_value1->text(), m_field1->currentText(), m_join->currentText(), m_value2->text(),
                    m_field2->currentText());
}

void StokList::RzToolButton3Click()
{
    printLabels(this, m_reports, m_prompter);
}

void StokList::Sorgu1Click()
{
    // Declining the question leaves every barcode untouched.
    if (!m_prompter.question(this, lookup::StockLookup::renumberQuestion(), QStringLiteral("Dikkat")))
        return;
    // As a local, the busy cursor is released on return and also when renumberBarcodes throws.
    BusyCursor busy(m_prompter);
    // The returned count is not used, and the stock grid is not re-run; its rows keep the barcodes
    // read at the last search.
    m_lookup.renumberBarcodes();
}

} // namespace tarvel::ui
