/*
 * Builds the modal stock-mapping dialog. It has a grid editing qStokSet1, drop-down delegates over
 * two LookupLists bound to qBXSTOK and qETASTK, and buttons that call into a StockMapping command
 * object. loadForOpening fills qETASTK, qStokSet1 and qBXSTOK in that order under a busy cursor.
 * openFromMenu and openAt run it and then show the dialog modally; openAt first moves qStokSet1 to
 * the row whose B_KOD matches the given code. The grid and the lists use the Session's shared
 * datasets, the same ones the command object reloads.
 */
#include "mapping/stokset_window.h"

#include "mapping/button_bar.h"
#include "mapping/lookup_delegate.h"
#include "widgets/guard.h"
#include "widgets/prompter.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvel::ui {

using Column = db::DatasetModel::Column;

StokSet::StokSet(Session &session, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_s(session), m_prompter(prompter), m_cmd(session),
      m_logoList(new mapping::LookupList(QStringLiteral("CODE"), QStringLiteral("NAME"), this)),
      m_etaList(new mapping::LookupList(QStringLiteral("STKKOD"), QStringLiteral("STKCINSI"), this))
{
    setObjectName(QStringLiteral("StokSET1"));
    setWindowTitle(QStringLiteral("Bağlantılar"));
    setModal(true);
    resize(820, 560);

    m_logoList->follow(&m_s.qBXSTOK);
    m_etaList->follow(&m_s.qETASTK);

    auto *heading = new QLabel(QStringLiteral("Stok Kart Bağlantısı"), this);
    heading->setObjectName(QStringLiteral("StaticText1"));
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    heading->setFont(f);

    m_aktar = new QPushButton(QStringLiteral("Aktar"), this);
    m_aktar->setObjectName(QStringLiteral("Button1"));
    m_yenile = new QPushButton(QStringLiteral("Yenile"), this);
    m_yenile->setObjectName(QStringLiteral("Button3"));
    m_drop = new QPushButton(QStringLiteral("Drop"), this);
    m_drop->setObjectName(QStringLiteral("Button2"));
    for (QPushButton *b : {m_aktar, m_yenile, m_drop})
        b->setAutoDefault(false);

    // Uses the Typing start mode, unlike the accounting-group dialog's NavigatorOnly.
    m_grid = new EditGrid(&m_s.qStokSet1, EditGrid::EditStart::Typing, m_prompter, this);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    // CARP is typed Double and gets the NumberDelegate at index 2. Id and ACIKLAMA are listed
    // last, with both flags false.
    m_grid->setColumns({
        Column{QStringLiteral("B_KOD"), QStringLiteral("LOGO STOK"), true, true},
        Column{QStringLiteral("E_KOD"), QStringLiteral("ETA STOK"), true, true},
        Column{QStringLiteral("CARP"), QStringLiteral("Çarpan"), true, true, false, db::ParamType::Double},
        Column{QStringLiteral("TIP"), QStringLiteral("TIP"), true, true},
        Column{QStringLiteral("Id"), QStringLiteral("Id"), false, false},
        Column{QStringLiteral("ACIKLAMA"), QStringLiteral("ACIKLAMA"), false, false},
    });
    // The column 0 drop-down reads CODE and NAME, and the column 1 drop-down reads STKKOD and
    // STKCINSI. These are the field names that the logo and eta list queries return.
    m_grid->setItemDelegateForColumn(0, new LookupDelegate(m_logoList, m_grid));
    m_grid->setItemDelegateForColumn(1, new LookupDelegate(m_etaList, m_grid));
    m_grid->setItemDelegateForColumn(2, new NumberDelegate(m_grid));
    // The last section stretches to fill the grid, and the first three columns get fixed widths.
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(0, 260);
    m_grid->setColumnWidth(1, 260);
    m_grid->setColumnWidth(2, 80);
    m_nav = new DbNavigator(m_grid, this);

    m_bar = new DialogButtonBar(this);

    auto *top = new QHBoxLayout;
    top->addWidget(heading);
    top->addStretch(1);
    top->addWidget(m_aktar);
    top->addWidget(m_yenile);
    top->addWidget(m_drop);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(m_nav);
    lay->addWidget(m_grid, 1);
    lay->addWidget(m_bar);

    connect(m_aktar, &QPushButton::clicked, this, guardedSlot(m_prompter, this, [this] { Button1Click(); }));
    connect(m_drop, &QPushButton::clicked, this, guardedSlot(m_prompter, this, [this] { Button2Click(); }));
    connect(m_yenile, &QPushButton::clicked, this, guardedSlot(m_prompter, this, [this] { Button3Click(); }));
}

void StokSet::loadForOpening()
{
    BusyCursor busy(m_prompter);
    m_cmd.loadEtaList();
    // The log line is written only after the qETASTK load returns. A throw from that load skips
    // the log and every later step.
    m_s.appendLog(mapping::StockMapping::etaListLogLine());
    // A failed mapping-row load is only reported, so qBXSTOK still loads and the dialog still
    // opens.
    if (!m_cmd.loadMappingRows())
        m_prompter.information(this, mapping::StockMapping::missingTableMessage());
    m_cmd.loadLogoList();
}

int StokSet::openFromMenu()
{
    loadForOpening();
    // The wait cursor ends with the loads, not over the open window.
    m_prompter.showModal(this);
    return result();
}

int StokSet::openAt(const QString &logoCode)
{
    loadForOpening();
    db::Dataset &rows = m_s.qStokSet1;
    // Without an open qStokSet1 the search is skipped and the dialog opens wherever the dataset
    // stands.
    if (rows.isOpen()) {
        const int column = rows.fieldIndex(QStringLiteral("B_KOD"));
        // A linear scan in which the first match wins and both sides go through the same
        // trimControls step. A missing B_KOD field (column -1) ends the loop before the first row,
        // and no match leaves the current row unchanged.
        for (int r = 0; column >= 0 && r < rows.recordCount(); ++r)
            if (db::trimControls(db::variantText(rows.cell(r, column))) == db::trimControls(logoCode)) {
                rows.moveTo(r);
                break;
            }
    }
    m_prompter.showModal(this);
    return result();
}

void StokSet::Button1Click()
{
    BusyCursor busy(m_prompter);
    m_cmd.createAndFill();
}

void StokSet::Button2Click()
{
    if (!m_prompter.question(this, QStringLiteral("Tablo Transfer edilecek Emin misiniz?"), QStringLiteral("Dikkat")))
        return;
    BusyCursor busy(m_prompter);
    m_cmd.copyToTarget();
}

void StokSet::Button3Click()
{
    {
        // The inner scope ends the busy cursor before the message box appears. The message is
        // shown only when refresh returns without throwing.
        BusyCursor busy(m_prompter);
        m_cmd.refresh();
    }
    m_prompter.information(this, mapping::StockMapping::refreshDoneMessage());
}

} // namespace tarvel::ui
