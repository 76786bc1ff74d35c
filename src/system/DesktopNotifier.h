#pragma once

#include <functional>
#include <string>
#include <vector>

// A button of a desktop notification: `key` comes back when it is clicked.
struct NotificationAction {
    std::string key;
    std::string label;
};

// The desktop's notifications (on Linux org.freedesktop.Notifications over
// D-Bus: src/system/ui/DBusNotifier.h; tests use a fake). One notification of
// the program is on screen at a time: a new one replaces the last.
class DesktopNotifier {
public:
    using ActionHandler = std::function<void(const std::string& key)>;

    virtual ~DesktopNotifier() = default;
    // False when the desktop shows no notifications (no server).
    virtual bool IsAvailable() const = 0;
    // Shows the notification in place of the previous one; a click on one of
    // its actions calls onAction with the action's key (at most once).
    virtual void Notify(const std::string& summary, const std::string& body,
                        const std::vector<NotificationAction>& actions, ActionHandler onAction) = 0;
};
