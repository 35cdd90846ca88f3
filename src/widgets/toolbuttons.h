#pragma once
// The text-only tool buttons of the windows' tool bars.

#include <QString>

class QToolBar;
class QToolButton;
class QWidget;

namespace tarvel::ui {

// A tool button showing only its text, named for tests and settings.
QToolButton *textToolButton(QWidget *parent, const QString &name, const QString &text);
// The same, appended to the bar.
QToolButton *addTextToolButton(QToolBar *bar, const QString &name, const QString &text);

} // namespace tarvel::ui
