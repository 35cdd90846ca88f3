#pragma once
// A Prompter for window tests: records every box instead of showing it,
// answers questions from a queue, counts the busy cursor, and runs a test's
// own code where a window would be shown modally (then hides it again, as
// closing it would).

#include "app/widgets/prompter.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace tarvel::test {

class RecordingPrompter : public ui::Prompter {
public:
    struct Box {
        QString kind; // "information", "error", "question"
        QString text;
        QString title;
    };

    RecordingPrompter() { ui::Prompter::install(this); }
    ~RecordingPrompter() override { ui::Prompter::install(nullptr); }

    QList<Box> boxes;
    QList<bool> answers;         // next answers to questions; No when empty
    QList<Choice> choices;       // next answers to Yes/No/Cancel questions; Cancel when empty
    int busyDepth = 0;           // busy cursor shown now (nesting)
    int busyShown = 0;           // how often it was shown
    QList<QWidget *> modalShown; // windows shown modally, in order
    // Runs while the window is "modal"; the window is visible meanwhile.
    std::function<void(QWidget *)> whileModal;
    // Show modally for real (a local event loop): whileModal runs inside the
    // loop, then the window is closed as by its close box.
    bool realModal = false;
    std::function<void(const Box &)> onBox;

    void information(QWidget *, const QString &text, const QString &title) override { add("information", text, title); }
    void error(QWidget *, const QString &text, const QString &title) override { add("error", text, title); }
    bool question(QWidget *, const QString &text, const QString &title) override
    {
        add("question", text, title);
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    Choice questionWithCancel(QWidget *, const QString &text, const QString &title) override
    {
        add("question", text, title);
        return choices.isEmpty() ? Choice::Cancel : choices.takeFirst();
    }
    void setBusy(bool busy) override
    {
        busyDepth += busy ? 1 : -1;
        if (busy)
            ++busyShown;
    }
    void showModal(QWidget *w) override
    {
        modalShown.append(w);
        if (realModal) {
            QTimer::singleShot(0, w, [this, w] {
                if (whileModal)
                    whileModal(w);
                w->close();
            });
            ui::Prompter::showModal(w);
            return;
        }
        w->show();
        if (whileModal)
            whileModal(w);
        w->hide();
    }

    QStringList texts(const QString &kind) const
    {
        QStringList out;
        for (const Box &b : boxes)
            if (b.kind == kind)
                out << b.text;
        return out;
    }
    QStringList errors() const { return texts(QStringLiteral("error")); }
    QStringList informations() const { return texts(QStringLiteral("information")); }

private:
    void add(const char *kind, const QString &text, const QString &title)
    {
        boxes.append(Box{QString::fromLatin1(kind), text, title});
        if (onBox)
            onBox(boxes.last());
    }
};

} // namespace tarvel::test
