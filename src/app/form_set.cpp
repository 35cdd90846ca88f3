#include "form_set.h"

#include "app/secretstore.h"
#include "app/widgets/guard.h"
#include "browser/menuler.h"
#include "connect/login_form.h"
#include "mapping/muhgrup_window.h"
#include "mapping/stokset_window.h"

#include <QAction>
#include <QWidget>

namespace tarvel::app {

namespace {

// A browser window whose contents live in their own library and are not
// linked into this program: the window exists, with its name and caption,
// so that everything that shows it by name keeps working.
QWidget *emptyWindow(const QString &name, const QString &caption)
{
    auto *w = new QWidget(nullptr, Qt::Window);
    w->setObjectName(name);
    w->setWindowTitle(caption);
    w->resize(640, 420);
    return w;
}

void showBrowser(QWidget *w)
{
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace

FormSet::FormSet(const QString &settingsFile, std::unique_ptr<SecretStore> secrets, QObject *parent)
    : QObject(parent)
    , m_file(settingsFile)
    , m_secrets(secrets ? std::move(secrets) : std::make_unique<NoSecretStore>())
{
    // Creating the login dialog reads the settings file.
    LoginForm1 = static_cast<connect::LoginForm *>(
        add(new connect::LoginForm(m_session, m_settings, m_file, *m_secrets)));
    CariForm1 = add(emptyWindow(QStringLiteral("CariForm1"), QStringLiteral("Cari Liste")));
    HareketForm1 = add(emptyWindow(QStringLiteral("HareketForm1"), QStringLiteral("Hareketler")));
    Menuler1 = static_cast<browser::Menuler *>(add(new browser::Menuler(m_session, m_file, LoginForm1)));
    StokSET1 = static_cast<ui::StokSet *>(add(new ui::StokSet(m_session, Menuler1)));
    StokList1 = add(emptyWindow(QStringLiteral("StokList1"), QStringLiteral("Stok List")));
    FatList1 = add(emptyWindow(QStringLiteral("FatList1"), QStringLiteral("Fatura Listesi")));
    MuhGrup1 = static_cast<ui::MuhGrup *>(add(new ui::MuhGrup(m_session, Menuler1)));

    LoginForm1->setMainWindow(Menuler1);
    wireMenus();

    connect(LoginForm1, &QDialog::finished, this, &FormSet::endRequested);
    connect(Menuler1, &browser::Menuler::quitRequested, this, &FormSet::endRequested);
}

FormSet::~FormSet()
{
    // Later windows may be children of earlier ones: the reverse order
    // deletes each window once.
    while (!m_forms.isEmpty())
        delete m_forms.takeLast();
}

QWidget *FormSet::add(QWidget *w)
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
    connect(m->CariBul1, &QAction::triggered, m, ui::guardedSlot(m, [this] { showBrowser(CariForm1); }));
    connect(m->StokBul1, &QAction::triggered, m, ui::guardedSlot(m, [this] { showBrowser(StokList1); }));
    connect(m->FaturaBul1, &QAction::triggered, m, ui::guardedSlot(m, [this] { showBrowser(FatList1); }));
    connect(m->StokGruplari1, &QAction::triggered, m, ui::guardedSlot(m, [this] { StokSET1->openFromMenu(); }));
    connect(m->MuhGruplari1, &QAction::triggered, m, ui::guardedSlot(m, [this] { MuhGrup1->openFromMenu(); }));
}

} // namespace tarvel::app
