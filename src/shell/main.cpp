// Tarvel: the login dialog first; "Bağlan" opens the main window modally.
// No command-line options; the settings file is the executable's path with
// the extension ".INI". The process always ends with code 0.

#include "connect/login_form.h"
#include "settings/inifile.h"
#include "settings/secretstore.h"
#include "shell/application.h"
#include "shell/form_set.h"
#include "widgets/guard.h"
#include "widgets/prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char **argv)
{
    QString hint;
    if (!tarvel::app::canShowWindows(&hint)) {
        const QString self = QDir::toNativeSeparators(QString::fromLocal8Bit(argv[0]));
        std::fputs(qPrintable(hint.arg(self)), stderr);
        return 0;
    }

    tarvel::ui::QtPrompter prompter; // errors outside the windows
    tarvel::app::Application app(argc, argv, prompter);
    try {
        tarvel::app::FormSet forms(tarvel::settingsFilePath(QCoreApplication::applicationFilePath()),
                                   tarvel::makeDefaultSecretStore(), std::make_unique<tarvel::ui::QtPrompter>());
        QObject::connect(&forms, &tarvel::app::FormSet::endRequested, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        forms.LoginForm1->show();
        app.exec();
    } catch (...) {
        tarvel::ui::showError(prompter, nullptr, std::current_exception());
    }
    return 0;
}
