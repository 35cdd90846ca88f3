/*
 * Implements the prompter with real message boxes, file dialogs and the override cursor, and shows
 * windows that are not dialogs modally. execModal runs a local event loop that a HideWatcher ends
 * when the window is hidden or destroyed.
 */
#include "prompter.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>

namespace tarvel::ui {
namespace {
// Ends a local event loop when the watched window is hidden or destroyed.
class HideWatcher : public QObject {
public:
    HideWatcher(QWidget *w, QEventLoop *loop) : m_loop(loop)
    {
        w->installEventFilter(this);
        connect(w, &QObject::destroyed, loop, &QEventLoop::quit);
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Hide && !static_cast<QWidget *>(o)->isVisible())
            m_loop->quit();
        // Returning false lets the watched widget still handle its own hide event.
        return false;
    }

private:
    QEventLoop *m_loop;
};
} // namespace

void QtPrompter::information(QWidget *parent, const QString &text, const QString &title)
{
    QMessageBox::information(parent, title.isEmpty() ? QGuiApplication::applicationDisplayName() : title, text);
}

void QtPrompter::error(QWidget *parent, const QString &text, const QString &title)
{
    QMessageBox::critical(parent, title.isEmpty() ? QStringLiteral("Hata") : title, text);
}

bool QtPrompter::question(QWidget *parent, const QString &text, const QString &title)
{
    // No is the default button, so pressing Enter without choosing answers false.
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

Prompter::Choice QtPrompter::questionWithCancel(QWidget *parent, const QString &text, const QString &title)
{
    switch (QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                  QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return Choice::Yes;
    case QMessageBox::No:
        return Choice::No;
    default:
        return Choice::Cancel; // Cancel, Escape or the close box
    }
}

void QtPrompter::setBusy(bool busy)
{
    // Each true pushes one wait cursor; false pops one only while an override cursor is set, so an
    // extra false does nothing.
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else if (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void QtPrompter::showModal(QWidget *window)
{
    execModal(window);
}

void execModal(QWidget *window)
{
    if (auto *dlg = qobject_cast<QDialog *>(window)) {
        dlg->exec();
        return;
    }
    // A window that already has a modality keeps it; a non-modal one becomes application-modal so
    // other windows are blocked while the loop runs.
    if (window->windowModality() == Qt::NonModal)
        window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    // The window may be deleted while the loop runs; the guard then becomes null, and the filter
    // is removed only from a window that still exists.
    QPointer<QWidget> guard(window);
    HideWatcher watcher(window, &loop);
    window->show();
    loop.exec(QEventLoop::DialogExec);
    if (guard)
        guard->removeEventFilter(&watcher);
}

QString QtPrompter::openFileName(QWidget *parent, const QString &title, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

QString QtPrompter::saveFileName(QWidget *parent, const QString &title, const QString &folder, const QString &filter,
                                 QString *selectedFilter)
{
    return QFileDialog::getSaveFileName(parent, title, folder, filter, selectedFilter);
}

} // namespace tarvel::ui
