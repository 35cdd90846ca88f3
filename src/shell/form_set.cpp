#include "form_set.h"

#include "browser/menuler.h"
#include "browser/onkontrol_window.h"
#include "connect/login_form.h"
#include "lookup/cariform_window.h"
#include "lookup/fatlist_window.h"
#include "lookup/stoklist_window.h"
#include "mapping/muhgrup_window.h"
#include "mapping/stokset_window.h"
#include "reports/ui/reportsui.h"
#include "settings/secretstore.h"
#include "widgets/guard.h"
#include "widgets/prompter.h"

#include <QAction>
#include <QWidget>

namespace tarvel::app {

FormSet::FormSet(const QString &settingsFile, std::unique_ptr<SecretStore> secrets,
                 std::unique_ptr<ui::Prompter> prompter, QObject *parent)
    : QObject(parent), m_file(settingsFile),
      m_secrets(secrets ? std::move(secrets) : std::make_unique<NoSecretStore>()), m_prompter(std::move(prompter))
{
    // Creating the login dialog reads the settings file. The main window is
    // modal over it; the mapping editors are modal over the main window; the
    // browsers stand on their own so that they stay usable beside it.
    ui::Prompter &p = *m_prompter;
    LoginForm1 = add(new connect::LoginForm(m_session, m_settings, m_file, *m_secrets, p));
    CariForm1 = add(new ui::CariForm(m_session, p));
    HareketForm1 = add(new ui::HareketForm(m_session, p));
    Menuler1 = add(new browser::Menuler(m_session, m_file, p, LoginForm1));
    StokSET1 = add(new ui::StokSet(m_session, p, Menuler1));
    StokList1 = add(new ui::StokList(m_session, p));
    FatList1 = add(new ui::FatList(m_session, p));
    MuhGrup1 = add(new ui::MuhGrup(m_session, p, Menuler1));
    OnKontrol1 = add(new browser::OnKontrol(m_session, Menuler1->invoiceList(), p, Menuler1));

    connect(LoginForm1, &connect::LoginForm::connected, this,
            [this] { showMainWindow(*Menuler1, m_settings, *m_prompter); });
    connect(CariForm1, &ui::CariForm::movementsRequested, HareketForm1, &ui::HareketForm::showMovements);
    StokList1->setReports(&m_reports);
    FatList1->setReports(&m_reports);
    wireMenus();

    connect(LoginForm1, &QDialog::finished, this, &FormSet::endRequested);
    connect(Menuler1, &browser::Menuler::quitRequested, this, &FormSet::endRequested);
}

void FormSet::showMainWindow(browser::Menuler &main, const AppSettings &settings, ui::Prompter &prompter)
{
    main.setSavedValues(settings.SavedSeries, settings.SavedOperator, settings.SavedMonth);
    prompter.showModal(&main);
}

FormSet::~FormSet()
{
    // Later windows may be children of earlier ones: the reverse order
    // deletes each window once.
    while (!m_forms.isEmpty())
        delete m_forms.takeLast();
}

template <class W> W *FormSet::add(W *w)
{
    w->hide();
    m_forms.append(w);
    return w;
}

QWidget *FormSet::form(const QString &name) const
{
    for (QWidget *w : m_forms)
        if (w->objectName() == name)
            return w;
    return nullptr;
}

void FormSet::wireMenus()
{
    browser::Menuler *m = Menuler1;
    ui::Prompter &p = *m_prompter;
    auto on = [m, &p](QAction *a, auto fn) {
        connect(a, &QAction::triggered, m, ui::guardedSlot(p, m, std::move(fn)));
    };
    on(m->CariBul1, [this] { CariForm1->showList(); });
    on(m->StokBul1, [this] { StokList1->showList(); });
    on(m->FaturaBul1, [this] { FatList1->faturaBul(); });
    on(m->StokGruplari1, [this] { StokSET1->openFromMenu(); });
    on(m->MuhGruplari1, [this] { MuhGrup1->openFromMenu(); });
    // While a transfer runs its worker uses the session's connections: the
    // browsers, open or not, and the report designers wait for the end.
    connect(m, &browser::Menuler::runningChanged, m, [this, m](bool running) {
        for (QWidget *w : std::initializer_list<QWidget *>{CariForm1, HareketForm1, StokList1, FatList1})
            w->setEnabled(!running);
        m->StokEtiketi1->setEnabled(!running);
        m->Fatura1->setEnabled(!running);
    });
    on(m->OnKontrol1, [this] { OnKontrol1->runCheck(); });
    // What a double-click in the check window asks for.
    browser::OnKontrol *k = OnKontrol1;
    connect(k, &browser::OnKontrol::mappingRequested, k,
            [this, k](const QString &logoCode) { ui::guarded(*m_prompter, k, [&] { StokSET1->openAt(logoCode); }); });
    connect(k, &browser::OnKontrol::customerRequested, k,
            [this, k](const QString &code) { ui::guarded(*m_prompter, k, [&] { CariForm1->showCustomer(code); }); });
    on(m->StokEtiketi1, [this] { reports::designStockLabel(Menuler1, m_reports, *m_prompter); });
    on(m->Fatura1, [this] { reports::designInvoice(Menuler1, m_reports, *m_prompter); });
}

} // namespace tarvel::app
