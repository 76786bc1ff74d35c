/*
 * Runs a nested Qt event loop for a set time, polls a condition every 5 ms against a deadline, and
 * polls every 5 ms for a visible modal widget to pass once to a callback.
 */
#include "support/ui/EventLoop.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

void ProcessEventsFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

bool ProcessEventsUntil(const std::function<bool()>& done, int timeoutMilliseconds) {
    QDeadlineTimer deadline(timeoutMilliseconds);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        ProcessEventsFor(5);
    }
    return true;
}

void WhenModalShows(const std::function<void(QWidget& modal)>& fn) {
    // The timer has no parent; it is deleted with deleteLater once a modal is found, and until
    // then it keeps polling.
    auto* poll = new QTimer();
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, fn] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        fn(*modal);
    });
    poll->start();
}
