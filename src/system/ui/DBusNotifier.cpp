/*
 * Shows desktop notifications through the freedesktop Notifications D-Bus service. Each Notify
 * replaces the previous notification by passing the last id the server returned. That id arrives
 * asynchronously and is stored only if no later Notify has started since. The ActionInvoked and
 * NotificationClosed signals are matched against the stored id to run the stored handler once or
 * to forget the id.
 */
#include "system/ui/DBusNotifier.h"

#include "toolkit/LQtText.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <utility>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
}  // namespace

DBusNotifier::DBusNotifier(QDBusConnection bus) : bus_(std::move(bus)) {
    // These signals are broadcast for every client's notifications, so the slots filter by id.
    bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(OnActionInvoked(uint, QString)));
    bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                 SLOT(OnNotificationClosed(uint, uint)));
}

bool DBusNotifier::IsAvailable() const {
    if (!bus_.isConnected()) return false;
    QDBusConnectionInterface* names = bus_.interface();
    // An activatable service counts as available because the bus starts it on the first call.
    return names->isServiceRegistered(kService).value() || names->activatableServiceNames().value().contains(kService);
}

void DBusNotifier::Notify(const std::string& summary, const std::string& body,
                          const std::vector<NotificationAction>& actions, ActionHandler onAction) {
    QStringList actionList;
    for (const NotificationAction& action : actions) actionList << ToQt(action.key) << ToQt(action.label);
    QDBusMessage notify = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // Arguments follow Notify's order: application name, replaces_id, icon name, summary, body,
    // actions as alternating key and label, empty hints, and -1 for the server's default expiry.
    notify << QStringLiteral("Stintwise Time Sheet") << shownId_ << QStringLiteral("com.orvanesoft.stintwise")
           << ToQt(summary) << ToQt(body) << actionList << QVariantMap() << -1;
    onAction_ = std::move(onAction);
    const quint64 generation = ++generation_;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(notify), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* call) {
        QDBusPendingReply<uint> reply = *call;
        if (reply.isValid() && generation == generation_) shownId_ = reply.value();
        call->deleteLater();
    });
}

void DBusNotifier::OnActionInvoked(uint id, const QString& key) {
    if (id == 0 || id != shownId_ || !onAction_) return;
    // The handler is cleared before it runs, so it fires at most once, and a Notify made from
    // inside it keeps its new handler.
    ActionHandler handler = std::move(onAction_);
    onAction_ = nullptr;
    handler(key.toStdString());
}

void DBusNotifier::OnNotificationClosed(uint id, uint) {
    // A closed notification cannot be replaced: the next one is new.
    if (id == shownId_) shownId_ = 0;
}
