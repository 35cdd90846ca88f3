#pragma once
// Message boxes, questions, file pickers and the busy cursor go through this
// one interface. Whoever creates a window hands it the prompter to use: the
// program the one showing real dialogs, window tests one that answers and
// records them instead of blocking.

#include <QString>

class QWidget;

namespace tarvel::ui {

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual void information(QWidget *parent, const QString &text, const QString &title = {}) = 0;
    virtual void error(QWidget *parent, const QString &text, const QString &title = {}) = 0;
    // Yes/No question; true only for Yes.
    virtual bool question(QWidget *parent, const QString &text, const QString &title) = 0;
    // Yes/No/Cancel question (Yes is the default button), as before closing
    // with unsaved changes: save, discard, or stay.
    enum class Choice { Yes, No, Cancel };
    virtual Choice questionWithCancel(QWidget *parent, const QString &text, const QString &title) = 0;
    virtual void setBusy(bool busy) = 0;
    // Shows a window modally and returns once it is hidden again (a dialog
    // through its own exec(); another window in a local event loop).
    virtual void showModal(QWidget *window) = 0;

    // File pickers: `folder` is where the dialog starts (or a file in it,
    // then chosen), `filter` the file types ("Name (*.ext)", several joined
    // by ";;"). The empty text when the operator cancels.
    virtual QString openFileName(QWidget *parent, const QString &title, const QString &folder,
                                 const QString &filter) = 0;
    // `selectedFilter` (optional) receives the file type chosen, one of `filter`'s.
    virtual QString saveFileName(QWidget *parent, const QString &title, const QString &folder, const QString &filter,
                                 QString *selectedFilter = nullptr) = 0;
};

// The operator's prompter: real message boxes and file dialogs, the wait cursor.
class QtPrompter : public Prompter {
public:
    void information(QWidget *parent, const QString &text, const QString &title = {}) override;
    void error(QWidget *parent, const QString &text, const QString &title = {}) override;
    bool question(QWidget *parent, const QString &text, const QString &title) override;
    Choice questionWithCancel(QWidget *parent, const QString &text, const QString &title) override;
    void setBusy(bool busy) override;
    void showModal(QWidget *window) override;
    QString openFileName(QWidget *parent, const QString &title, const QString &folder, const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &title, const QString &folder, const QString &filter,
                         QString *selectedFilter = nullptr) override;
};

// Shows a window modally for real and returns once it is hidden again (what
// QtPrompter::showModal does).
void execModal(QWidget *window);

// Shows the busy cursor for the life of the object, also when an error leaves the scope.
class BusyCursor {
public:
    explicit BusyCursor(Prompter &prompter) : m_prompter(prompter) { m_prompter.setBusy(true); }
    ~BusyCursor() { m_prompter.setBusy(false); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    Prompter &m_prompter;
};

} // namespace tarvel::ui
