#pragma once
// A Prompter for window tests: records every box instead of showing it,
// answers questions and file pickers from queues, counts the busy cursor, and
// runs a test's own code where a window would be shown modally (then hides it
// again, as closing it would).
//
// It also watches for a real message box or file dialog: a window that asks
// the operator past its prompter would block a test forever. Such a dialog is
// closed as soon as it shows, recorded as "bypassed", and fails the running
// test when the prompter goes out of scope.

#include "widgets/prompter.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTest>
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

    // Watching starts here when the application object exists already.
    RecordingPrompter()
    {
        if (qApp)
            qApp->installEventFilter(&m_watch);
    }
    ~RecordingPrompter() override
    {
        if (qApp)
            qApp->removeEventFilter(&m_watch);
        verifyNoneBypassed();
    }
    RecordingPrompter(const RecordingPrompter &) = delete;
    RecordingPrompter &operator=(const RecordingPrompter &) = delete;

    QList<Box> boxes;
    QList<bool> answers;         // next answers to questions; No when empty
    QList<Choice> choices;       // next answers to Yes/No/Cancel questions; Cancel when empty
    QStringList files;           // next files picked (open or save); a cancel when empty or ""
    QStringList fileTitles;      // the titles of the file pickers asked, in order
    QStringList fileFolders;     // where each picker started
    int busyDepth = 0;           // busy cursor shown now (nesting)
    int busyShown = 0;           // how often it was shown
    QList<QWidget *> modalShown; // windows shown modally, in order
    // Runs while the window is "modal"; the window is visible meanwhile.
    std::function<void(QWidget *)> whileModal;
    // Show modally for real (a local event loop): whileModal runs inside the
    // loop, then the window is closed as by its close box.
    bool realModal = false;
    std::function<void(const Box &)> onBox;

    // Message boxes and file dialogs that showed without this prompter
    // (class name and title).
    const QStringList &bypassed() const { return m_watch.bypassed; }
    // Forgets them (a test that plants such a window on purpose).
    void clearBypassed() { m_watch.bypassed.clear(); }
    // Fails the running test when a dialog showed past the prompter since the
    // last check (a test object's own prompter checks in cleanup()).
    void verifyNoneBypassed()
    {
        if (m_watch.bypassed.isEmpty())
            return;
        QTest::qFail(qPrintable(QStringLiteral("a window showed a dialog past its prompter: ") +
                                m_watch.bypassed.join(QStringLiteral(", "))),
                     __FILE__, __LINE__);
        m_watch.bypassed.clear();
    }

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
            ui::execModal(w);
            return;
        }
        w->show();
        if (whileModal)
            whileModal(w);
        w->hide();
    }
    QString openFileName(QWidget *, const QString &title, const QString &folder, const QString &) override
    {
        return pick(title, folder);
    }
    QString saveFileName(QWidget *, const QString &title, const QString &folder, const QString &filter,
                         QString *selectedFilter) override
    {
        if (selectedFilter)
            *selectedFilter = filter.section(QStringLiteral(";;"), 0, 0);
        return pick(title, folder);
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
    QString pick(const QString &title, const QString &folder)
    {
        fileTitles.append(title);
        fileFolders.append(folder);
        return files.isEmpty() ? QString() : files.takeFirst();
    }

    // Closes a message box or file dialog as soon as it shows, and notes it.
    class Watch : public QObject {
    public:
        QStringList bypassed;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Show && (qobject_cast<QMessageBox *>(o) || qobject_cast<QFileDialog *>(o))) {
                auto *dlg = static_cast<QDialog *>(o);
                bypassed.append(QString::fromLatin1(o->metaObject()->className()) + QStringLiteral(" \"") +
                                dlg->windowTitle() + QLatin1Char('"'));
                QTimer::singleShot(0, dlg, [d = QPointer<QDialog>(dlg)] {
                    if (d)
                        d->reject();
                });
            }
            return false;
        }
    };
    Watch m_watch;
};

} // namespace tarvel::test
