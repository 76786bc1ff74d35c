#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QVariantMap>
#include <functional>
#include <map>

#include "system/DesktopInput.h"

class QDBusMessage;

// The global hot key through the desktop portal's
// org.freedesktop.portal.GlobalShortcuts (Wayland desktops that offer it):
// a session of the program's own, the shortcut bound in it with the stored
// key as the preferred trigger (the desktop may let the user choose another),
// and its Activated and Deactivated signals as the presses and releases.
// Only identifier 0 exists here: the hot key that starts and stops the
// current task. Everything is asynchronous; nothing blocks on the portal
// after the availability check.
class PortalHotKeys : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kShortcutId = "toggle-current-task";

    explicit PortalHotKeys(QDBusConnection bus = QDBusConnection::sessionBus());
    ~PortalHotKeys() override;

    // The portal is on the bus and has the GlobalShortcuts interface.
    bool IsAvailable() const { return available_; }
    // Asks the portal for the key (a new session when the key changed) and
    // reports its presses to handler; false when unavailable, for another
    // identifier or an empty key.
    bool RegisterHotKey(int identifier, const HotKey& key, HotKeyHandler& handler);
    // Stops reporting presses; the session stays for the next registration.
    void UnregisterHotKey(int identifier);
    // The desktop bound the shortcut (its answer to BindShortcuts came).
    bool IsBound() const { return bound_; }

    // The key in the portal's trigger notation ("CTRL+SHIFT+k"); empty when
    // the key has no key symbol to name (the desktop then asks the user).
    static std::string PreferredTrigger(const HotKey& key);

private slots:
    void OnResponse(uint response, const QVariantMap& results, const QDBusMessage& message);
    void OnActivated(const QDBusObjectPath& session, const QString& shortcut, qulonglong timestamp,
                     const QVariantMap& options);
    void OnDeactivated(const QDBusObjectPath& session, const QString& shortcut, qulonglong timestamp,
                       const QVariantMap& options);

private:
    using ResponseHandler = std::function<void(const QVariantMap& results)>;
    // Calls a portal method whose answer comes as a Request's Response
    // signal; options gets the handle token the request path is made of.
    void Request(const QString& method, QVariantList arguments, QVariantMap options, ResponseHandler onSuccess);
    void CreateSession();
    void BindShortcut(unsigned generation);
    // Forgets the session (and any request still on its way for it).
    void CloseSession();
    void CloseSessionAt(const QString& session);
    // A token for a request or session path, new each time.
    static QString NextToken();
    // The sender part of request and session paths: our unique name without
    // ':' and with '_' for '.'.
    QString SenderPathElement() const;

    QDBusConnection bus_;
    bool available_ = false;
    HotKeyHandler* handler_ = nullptr;
    HotKey key_;
    bool requested_ = false;   // a session for key_ exists or is on its way
    unsigned generation_ = 0;  // counts sessions asked for; older answers are dropped
    QString session_;          // empty until CreateSession answered
    bool bound_ = false;
    std::map<QString, ResponseHandler> pending_;  // request path -> what its success does
};
