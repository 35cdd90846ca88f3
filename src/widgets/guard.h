#pragma once
// The one way a command's error reaches the operator: an error box with the
// error's own text. Slots run their work through guarded() so that an error
// never unwinds through the toolkit's own frames (its widgets are built
// without exception support); the application object catches whatever still
// escapes an event handler and shows it the same way.

#include <QString>
#include <exception>
#include <utility>

class QWidget;

namespace tarvel::ui {

class Prompter;

// The text of an exception: db::Error's own text, what() of any other
// standard exception, the empty text for an unknown one.
QString errorText(std::exception_ptr e);

// Shows the exception in an error box through the prompter.
void showError(Prompter &prompter, QWidget *parent, std::exception_ptr e);

// Runs fn; an error it raises is shown and swallowed. True when fn finished.
template <class F> bool guarded(Prompter &prompter, QWidget *parent, F &&fn)
{
    try {
        std::forward<F>(fn)();
        return true;
    } catch (...) {
        showError(prompter, parent, std::current_exception());
        return false;
    }
}

// A slot body for connect(): [w](auto...) { ... } wrapped in guarded().
template <class F> auto guardedSlot(Prompter &prompter, QWidget *parent, F fn)
{
    return [&prompter, parent, fn = std::move(fn)]() mutable { guarded(prompter, parent, fn); };
}

} // namespace tarvel::ui
