#pragma once
// Handles the next modal window a command opens: waits for it, lets the test
// look at it, then closes it.

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace fixtures {

inline void onNextModal(std::function<void(QWidget *)> inspect)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, inspect] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        timer->stop();
        timer->deleteLater();
        inspect(w);
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
            d->done(QDialog::Rejected);
    });
    timer->start();
}

} // namespace fixtures
