#pragma once
// The form set: every window of the program, created once and hidden, in a
// fixed order (the login dialog first, because it is the application's main
// window and reads the settings file), alive until the process ends and
// reachable by name. It also owns what the windows share: the session with
// both connections, the settings values and the settings file, and the
// prompter every window and report command asks the operator through.

#include "connect/session.h"
#include "reports/reportset.h"
#include "settings/appsettings.h"

#include <QObject>
#include <memory>

class QWidget;

namespace tarvel {
class SecretStore;
}
namespace tarvel::browser {
class Menuler;
class OnKontrol;
} // namespace tarvel::browser
namespace tarvel::connect {
class LoginForm;
}
namespace tarvel::ui {
class CariForm;
class Prompter;
class FatList;
class HareketForm;
class MuhGrup;
class StokList;
class StokSet;
} // namespace tarvel::ui

namespace tarvel::app {

class FormSet : public QObject {
    Q_OBJECT
public:
    // settingsFile: the settings file path (beside the executable in the
    // program); secrets: where its passwords are kept; prompter: how the
    // windows ask the operator.
    FormSet(const QString &settingsFile, std::unique_ptr<SecretStore> secrets, std::unique_ptr<ui::Prompter> prompter,
            QObject *parent = nullptr);
    ~FormSet() override;

    Session &session() { return m_session; }
    AppSettings &settings() { return m_settings; }
    IniFile &settingsFile() { return m_file; }
    // The report components and data sets of the windows.
    reports::ReportSet &reports() { return m_reports; }
    ui::Prompter &prompter() { return *m_prompter; }

    // The windows in their order of creation.
    connect::LoginForm *LoginForm1 = nullptr;
    ui::CariForm *CariForm1 = nullptr;
    ui::HareketForm *HareketForm1 = nullptr;
    browser::Menuler *Menuler1 = nullptr;
    ui::StokSet *StokSET1 = nullptr;
    ui::StokList *StokList1 = nullptr;
    ui::FatList *FatList1 = nullptr;
    ui::MuhGrup *MuhGrup1 = nullptr;
    browser::OnKontrol *OnKontrol1 = nullptr;

    const QList<QWidget *> &forms() const { return m_forms; }
    // The window of that name ("Menuler1"), nullptr when there is none.
    QWidget *form(const QString &name) const;

    // After a connect: the main window gets the saved toolbar values and is
    // shown modally over the login dialog.
    static void showMainWindow(browser::Menuler &main, const AppSettings &settings, ui::Prompter &prompter);

signals:
    // "İptal" or the close box of the login dialog, "Çıkış", "  Kapat  ".
    void endRequested();

private:
    template <class W> W *add(W *w);
    void wireMenus();

    IniFile m_file;
    std::unique_ptr<SecretStore> m_secrets;
    std::unique_ptr<ui::Prompter> m_prompter;
    AppSettings m_settings;
    Session m_session;
    reports::ReportSet m_reports;
    QList<QWidget *> m_forms;
};

} // namespace tarvel::app
