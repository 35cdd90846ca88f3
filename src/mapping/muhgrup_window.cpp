/*
 * Builds the modal accounting-group mapping dialog over the session's qMuhGrup dataset and routes
 * its two buttons to an AccountingMapping command object. openFromMenu first loads the rows under
 * a busy cursor, reports a failed load and opens anyway, then shows the dialog through the
 * prompter and returns its result. Each button click is wrapped by guardedSlot with the prompter
 * and this dialog.
 */
#include "mapping/muhgrup_window.h"

#include "mapping/button_bar.h"
#include "widgets/guard.h"
#include "widgets/prompter.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvel::ui {

using Column = db::DatasetModel::Column;

MuhGrup::MuhGrup(Session &session, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_s(session), m_prompter(prompter), m_cmd(session)
{
    setObjectName(QStringLiteral("MuhGrup1"));
    setWindowTitle(QStringLiteral("Muhasebe Grup Tanımları"));
    setModal(true);
    resize(560, 460);

    auto *heading = new QLabel(QStringLiteral("Muhasebe Grupları"), this);
    heading->setObjectName(QStringLiteral("StaticText1"));
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    heading->setFont(f);

    m_aktar = new QPushButton(QStringLiteral("Aktar"), this);
    m_aktar->setObjectName(QStringLiteral("Button1"));
    m_drop = new QPushButton(QStringLiteral("Drop"), this);
    m_drop->setObjectName(QStringLiteral("Button2"));
    // Auto-default is off so that Enter pressed inside the dialog does not trigger either action
    // button.
    for (QPushButton *b : {m_aktar, m_drop})
        b->setAutoDefault(false);

    // The Id column gets false for both of the flags that the two code columns set to true.
    m_grid = new EditGrid(&m_s.qMuhGrup, EditGrid::EditStart::NavigatorOnly, m_prompter, this);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->setColumns({
        Column{QStringLiteral("LOGO_KOD"), {}, true, true},
        Column{QStringLiteral("MUH_KOD"), {}, true, true},
        Column{QStringLiteral("Id"), {}, false, false},
    });
    m_grid->setFitColumns(true);
    m_nav = new DbNavigator(m_grid, this);
    m_bar = new DialogButtonBar(this);

    auto *top = new QHBoxLayout;
    top->addWidget(heading);
    top->addStretch(1);
    top->addWidget(m_aktar);
    top->addWidget(m_drop);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(m_nav);
    lay->addWidget(m_grid, 1);
    lay->addWidget(m_bar);

    connect(m_aktar, &QPushButton::clicked, this, guardedSlot(m_prompter, this, [this] { Button1Click(); }));
    connect(m_drop, &QPushButton::clicked, this, guardedSlot(m_prompter, this, [this] { Button2Click(); }));
}

void MuhGrup::loadForOpening()
{
    // The busy cursor lasts until loadForOpening returns, so it also covers the information box
    // when the load fails.
    BusyCursor busy(m_prompter);
    if (!m_cmd.loadRows())
        m_prompter.information(this, mapping::AccountingMapping::missingTableMessage());
}

int MuhGrup::openFromMenu()
{
    loadForOpening();
    // The wait cursor ends with the loads, not over the open window.
    m_prompter.showModal(this);
    return result();
}

void MuhGrup::Button1Click()
{
    BusyCursor busy(m_prompter);
    m_cmd.createWithStartRow();
}

void MuhGrup::Button2Click()
{
    // If the answer is no, the method returns before the busy cursor starts and before any copy
    // runs.
    if (!m_prompter.question(this, QStringLiteral("Tablo Transfer edilecek Emin misiniz?"), QStringLiteral("Dikkat")))
        return;
    BusyCursor busy(m_prompter);
    m_cmd.copyToTarget();
}

} // namespace tarvel::ui
