#pragma once

#include "system/DesktopNotifier.h"

#include <QDBusConnection>
#include <QObject>

// Notifications through org.freedesktop.Notifications on the session bus.
// Each notification replaces the previous one (its id is passed as
// replaces_id); ActionInvoked for the shown id calls its handler. Calls are
// asynchronous, so a slow or missing server never blocks the window.
class DBusNotifier : public QObject, public DesktopNotifier {
    Q_OBJECT
public:
    explicit DBusNotifier(QDBusConnection bus = QDBusConnection::sessionBus());

    bool IsAvailable() const override;
    void Notify(const std::string& summary, const std::string& body, const std::vector<NotificationAction>& actions,
                ActionHandler onAction) override;

    // The server's id of the notification on screen; 0 before the first.
    uint ShownId() const { return shownId_; }

private slots:
    void OnActionInvoked(uint id, const QString& key);
    void OnNotificationClosed(uint id, uint reason);

private:
    QDBusConnection bus_;
    uint shownId_ = 0;
    // Bumped by every Notify, so a late reply to an older one is ignored.
    quint64 generation_ = 0;
    ActionHandler onAction_;
};
