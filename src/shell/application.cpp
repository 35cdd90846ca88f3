/*
 * Sets up the Qt application object: its names and version, Qt translations and the report fonts,
 * installed before any window exists. notify wraps every event delivery, so an exception that
 * escapes a handler is shown through the prompter over the active window instead of ending the
 * message loop. canShowWindows decides from environment variables whether a display can be
 * reached.
 */
#include "application.h"
#include "base/version.h"

#include "base/startup.h"
#include "reports/fonts.h"
#include "widgets/guard.h"

namespace tarvel::app {

Application::Application(int &argc, char **argv, ui::Prompter &prompter)
    : QApplication(argc, argv), m_prompter(prompter)
{
    setApplicationName(QStringLiteral("Tarvel"));
    setApplicationDisplayName(QStringLiteral("Tarvel"));
    setApplicationVersion(QLatin1String(tarvel::version()));
    // Qt's own buttons and dialogs in Turkish; the report fonts before any
    // window lays text out.
    installQtTranslations(*this);
    reports::registerReportFonts();
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ui::showError(m_prompter, activeWindow(), std::current_exception());
        // The event counts as not handled, and the loop continues.
        return false;
    }
}

bool canShowWindows(QString *hint)
{
    // Any one of these variables being non-empty is enough; whether the display really opens is
    // not checked.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    Q_UNUSED(hint);
    return true;
#else
    // The %1 placeholders stay in the text; main fills them with the program's path.
    if (hint)
        *hint = QStringLiteral(
            "tarvel: no display to open its windows on.\n"
            "Start it on a desktop, with DISPLAY (X11) or WAYLAND_DISPLAY set, or on a virtual display:\n"
            "  xvfb-run -a %1\n"
            "or without any display:\n"
            "  QT_QPA_PLATFORM=offscreen %1\n");
    return false;
#endif
}

} // namespace tarvel::app
