/*
 * Turns logind's sleep signal and the screen savers' ActiveChanged signals into IdleMonitor calls.
 * Around each sleep it keeps a delay inhibitor: taken at construction and after every wake-up,
 * released right after OnSleep. sleeps_ tells a late inhibitor answer apart from a current one.
 */
#include "system/ui/SessionMonitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <utility>

namespace {

const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");

struct ScreenSaver {
    const char* service;
    const char* path;
};
// Each entry is subscribed to without first checking that its service runs.
constexpr ScreenSaver kScreenSavers[] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"},
};

}  // namespace

SessionMonitor::SessionMonitor(IdleMonitor& events, QDBusConnection systemBus, QDBusConnection sessionBus)
    : events_(events), systemBus_(std::move(systemBus)) {
    // Without a system bus no inhibitor is held and sleep goes unreported.
    if (systemBus_.isConnected()) {
        systemBus_.connect(kLogindService, kLogindPath, kLogindManager, QStringLiteral("PrepareForSleep"), this,
                           SLOT(OnPrepareForSleep(bool)));
        TakeSleepDelay();
    }
    if (sessionBus.isConnected()) {
        for (const ScreenSaver& saver : kScreenSavers)
            sessionBus.connect(QString::fromLatin1(saver.service), QString::fromLatin1(saver.path),
                               QString::fromLatin1(saver.service), QStringLiteral("ActiveChanged"), this,
                               SLOT(OnScreenSaverActiveChanged(bool)));
    }
}

void SessionMonitor::TakeSleepDelay() {
    QDBusMessage inhibit =
        QDBusMessage::createMethodCall(kLogindService, kLogindPath, kLogindManager, QStringLiteral("Inhibit"));
    inhibit << QStringLiteral("sleep") << QStringLiteral("Stintwise Time Sheet")
            << QStringLiteral("Records the running period before the machine sleeps") << QStringLiteral("delay");
    // Asked without waiting: a slow or missing logind never holds up the window.
    auto* watcher = new QDBusPendingCallWatcher(systemBus_.asyncCall(inhibit), this);
    // sleeps is copied now: if PrepareForSleep(true) came between the call and its answer (sleeps
    // 3 at the call, sleeps_ 4 at the answer), the descriptor belongs to a sleep already under way
    // and is not stored.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, sleeps = sleeps_](QDBusPendingCallWatcher* call) {
        QDBusPendingReply<QDBusUnixFileDescriptor> reply = *call;
        if (reply.isValid() && sleeps == sleeps_) sleepDelay_ = reply.value();
        call->deleteLater();
    });
}

void SessionMonitor::OnPrepareForSleep(bool sleeping) {
    // Waking up (false) takes a new inhibitor for the next sleep.
    if (!sleeping) {
        TakeSleepDelay();
        return;
    }
    // The counter rises before anything else, so an inhibitor answer still on its way is dropped;
    // the descriptor is released only after OnSleep returned, so the machine waits for that work.
    ++sleeps_;
    events_.OnSleep();
    // Closing our copy of the descriptor lets the machine sleep.
    sleepDelay_ = QDBusUnixFileDescriptor();
}

void SessionMonitor::OnScreenSaverActiveChanged(bool active) {
    if (active)
        events_.OnScreenLocked();
    else
        events_.OnScreenUnlocked();
}
