#pragma once
// Start-up steps the window program and tarvel-transfer share: a console that
// shows Turkish letters, and Qt's own texts (standard buttons, file and print
// dialogs, the command line's help) in Turkish.

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace tarvel::app {

// Sets the console's code pages to UTF-8, the encoding of everything the
// program prints: cmd.exe starts in the OEM code page (857 for Turkish), in
// which UTF-8 letters come out garbled. Nothing to do elsewhere, where
// terminals take UTF-8. False when there is no console to set (output to a
// file or a pipe stays UTF-8 all the same).
bool useUtf8Console();

// Where Qt's Turkish translations are looked for, in order: "translations"
// beside the program (where windeployqt puts them on Windows), then Qt's own
// translations folder (Debian: qt6-translations-l10n).
QStringList qtTranslationFolders();

// Loads Qt's Turkish translations from the first folder that has them and
// installs them into app. Returns the file loaded, empty when none was found
// (Qt's texts then stay English).
QString installQtTranslations(QCoreApplication &app);

} // namespace tarvel::app
