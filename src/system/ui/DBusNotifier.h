#pragma once

#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <string>
#include <vector>

// A button of a desktop notification: `key` comes back when it is clicked.
struct NotificationAction {
    std::string key;
    std::string label;
};

// The desktop's notifications: org.freedesktop.Notifications on the session
// bus. One notification of the program is on screen at a time: each replaces
// the previous one (its id is passed as replaces_id); ActionInvoked for the
// shown id calls its handler. Calls are asynchronous, so a slow or missing
// server never blocks the window.
class DBusNotifier : public QObject {
    Q_OBJECT
public:
    using ActionHandler = std::function<void(const std::string& key)>;

    explicit DBusNotifier(QDBusConnection bus = QDBusConnection::sessionBus());

    // False when the desktop shows no notifications (no server).
    bool IsAvailable() const;
    // Shows the notification in place of the previous one; a click on one of
    // its actions calls onAction with the action's key (at most once).
    void Notify(const std::string& summary, const std::string& body, const std::vector<NotificationAction>& actions,
                ActionHandler onAction);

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
