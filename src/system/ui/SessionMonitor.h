#pragma once

#include "system/IdleMonitor.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>

// Sleep and screen lock of the desktop session, over D-Bus, passed on to the
// idle monitor:
// - logind's PrepareForSleep on the system bus. While the program runs it
//   holds a "delay" sleep inhibitor, so the machine waits (up to logind's
//   limit) until the running period is recorded; the inhibitor is released
//   once OnSleep returned and taken again after the wake-up.
// - ActiveChanged of org.freedesktop.ScreenSaver and org.gnome.ScreenSaver on
//   the session bus (a desktop may send both: the events are idempotent).
// Without either service nothing is reported and nothing fails; the idle
// monitor's tick-gap rule then covers an unseen suspend.
class SessionMonitor : public QObject {
    Q_OBJECT
public:
    SessionMonitor(IdleMonitor& events, QDBusConnection systemBus = QDBusConnection::systemBus(),
                   QDBusConnection sessionBus = QDBusConnection::sessionBus());

    // A sleep inhibitor is held now.
    bool HoldsSleepDelay() const { return sleepDelay_.isValid(); }

private slots:
    void OnPrepareForSleep(bool sleeping);
    void OnScreenSaverActiveChanged(bool active);

private:
    void TakeSleepDelay();

    IdleMonitor& events_;
    QDBusConnection systemBus_;
    QDBusUnixFileDescriptor sleepDelay_;
    // Counts the sleeps: an inhibitor that arrives after the sleep it was taken for began is let go.
    unsigned sleeps_ = 0;
};
