#pragma once
// The application object. Commands show their own errors (guarded slots); an
// error that still escapes an event handler ends here and is shown in the
// same error box, so the message loop, and any modal loop inside it, keeps
// running.

#include <QApplication>

namespace tarvel::ui {
class Prompter;
}

namespace tarvel::app {

class Application : public QApplication {
    Q_OBJECT
public:
    // prompter: where escaped errors are shown; not owned.
    Application(int &argc, char **argv, ui::Prompter &prompter);
    bool notify(QObject *receiver, QEvent *event) override;

private:
    ui::Prompter &m_prompter;
};

// True when a window can be opened: a display is named, or a platform plugin
// is chosen explicitly. Otherwise *hint receives how to start the program.
bool canShowWindows(QString *hint);

} // namespace tarvel::app
