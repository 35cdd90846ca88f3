#pragma once
// Message boxes, questions and the busy cursor go through this one interface
// so that window tests can answer and record them instead of blocking.

#include <QString>

class QWidget;

namespace tarvel::ui {

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual void information(QWidget *parent, const QString &text, const QString &title = {});
    virtual void error(QWidget *parent, const QString &text, const QString &title = {});
    // Yes/No question; true only for Yes.
    virtual bool question(QWidget *parent, const QString &text, const QString &title);
    // Yes/No/Cancel question (Yes is the default button), as before closing
    // with unsaved changes: save, discard, or stay.
    enum class Choice { Yes, No, Cancel };
    virtual Choice questionWithCancel(QWidget *parent, const QString &text, const QString &title);
    virtual void setBusy(bool busy);
    // Shows a window modally and returns once it is hidden again (a dialog
    // through its own exec(); another window in a local event loop).
    virtual void showModal(QWidget *window);

    // The process-wide prompter (the default shows real message boxes).
    static Prompter &instance();
    // Tests install their own; nullptr restores the default. Not owned.
    static void install(Prompter *p);
};

// Shows the busy cursor for the life of the object, also when an error leaves the scope.
class BusyCursor {
public:
    BusyCursor() { Prompter::instance().setBusy(true); }
    ~BusyCursor() { Prompter::instance().setBusy(false); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace tarvel::ui
