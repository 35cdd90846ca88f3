/*
 * Start-up helpers. One switches a Windows console to UTF-8. The others look through the
 * translation folders in order and install Qt's Turkish catalogue from the first one that loads.
 */
#include "startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace tarvel {

bool useUtf8Console()
{
#ifdef Q_OS_WIN
    // A process without a console window changes nothing and reports false.
    if (!GetConsoleWindow())
        return false;
    const bool out = SetConsoleOutputCP(CP_UTF8) != 0;
    const bool in = SetConsoleCP(CP_UTF8) != 0;
    // Both code pages are set before the result is judged; it is true only if both calls
    // succeeded.
    return out && in;
#else
    // Other systems have nothing to set, so this reports true.
    return true;
#endif
}

QStringList qtTranslationFolders()
{
    return {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

QString installQtTranslations(QCoreApplication &app)
{
    // The program speaks Turkish whatever the system's language is.
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    for (const QString &folder : qtTranslationFolders()) {
        // The translator is a child of app, so one that is installed lives as long as the
        // application. One that fails is deleted at once.
        auto *translator = new QTranslator(&app);
        // qt_tr is the catalogue that pulls in qtbase_tr beside it.
        if (translator->load(turkish, QStringLiteral("qt"), QStringLiteral("_"), folder) &&
            app.installTranslator(translator))
            return translator->filePath();
        delete translator;
    }
    return {};
}

} // namespace tarvel
