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

// The text of an exception: db::Error's own text, what() of any other
// standard exception, the empty text for an unknown one.
QString errorText(std::exception_ptr e);

// Shows the exception in an error box (through the Prompter).
void showError(QWidget *parent, std::exception_ptr e);

// Runs fn; an error it raises is shown and swallowed. True when fn finished.
template <class F> bool guarded(QWidget *parent, F &&fn)
{
    try {
        std::forward<F>(fn)();
        return true;
    } catch (...) {
        showError(parent, std::current_exception());
        return false;
    }
}

// A slot body for connect(): [w](auto...) { ... } wrapped in guarded().
template <class F> auto guardedSlot(QWidget *parent, F fn)
{
    return [parent, fn = std::move(fn)]() mutable { guarded(parent, fn); };
}

} // namespace tarvel::ui
