/*
 * Provides one global hot key through the desktop portal's GlobalShortcuts interface. Registering
 * a key closes any earlier session and starts a chain of portal requests: CreateSession yields a
 * session handle, then BindShortcuts binds the single shortcut with a preferred trigger built from
 * the key. Each request's result arrives as a Response signal on a request object path, so Request
 * records a handler per path in pending_, and OnResponse runs it on success. generation_ is bumped
 * by every new or closed session, so results for superseded sessions are dropped. The Activated
 * and Deactivated signals for the current session reach the handler as identifier 0.
 */
#include "system/ui/PortalHotKeys.h"

#include <xkbcommon/xkbcommon.h>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <cctype>
#include <utility>

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kSessionInterface = QStringLiteral("org.freedesktop.portal.Session");
// Bounds the blocking version check in the constructor.
constexpr int kCheckTimeoutMilliseconds = 2000;

// One entry of BindShortcuts' a(sa{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

// Writes an entry as the (sa{sv}) structure. The matching reader below is what lets the type be
// registered for D-Bus.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

// The portal gives the session handle as a string ("s"), some versions as an object path.
QString PathOf(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>()) return value.value<QDBusObjectPath>().path();
    return value.toString();
}
}  // namespace

// Declared so that qDBusRegisterMetaType can register PortalShortcut and its list.
Q_DECLARE_METATYPE(PortalShortcut)

PortalHotKeys::PortalHotKeys(QDBusConnection bus) : bus_(std::move(bus)) {
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    if (!bus_.isConnected()) return;
    // Asking for the interface's version also starts a portal that is only activatable.
    QDBusMessage version = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    version << kInterface << QStringLiteral("version");
    // Only a proper reply marks the portal available; an error or a timeout leaves it off, with no
    // signals connected.
    available_ = bus_.call(version, QDBus::Block, kCheckTimeoutMilliseconds).type() == QDBusMessage::ReplyMessage;
    if (!available_) return;
    // An empty path receives Response from every request object of the portal. OnResponse picks
    // its own by the message path, which Qt passes in as the trailing QDBusMessage argument.
    bus_.connect(kService, QString(), kRequestInterface, QStringLiteral("Response"), this,
                 SLOT(OnResponse(uint, QVariantMap, QDBusMessage)));
    bus_.connect(kService, kPath, kInterface, QStringLiteral("Activated"), this,
                 SLOT(OnActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    bus_.connect(kService, kPath, kInterface, QStringLiteral("Deactivated"), this,
                 SLOT(OnDeactivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
}

PortalHotKeys::~PortalHotKeys() { CloseSession(); }

bool PortalHotKeys::RegisterHotKey(int identifier, const HotKey& key, HotKeyHandler& handler) {
    if (!available_ || identifier != 0 || key.IsEmpty()) return false;
    handler_ = &handler;
    // Registering the same key again after it was requested only swaps the handler. requested_ is
    // cleared whenever a request fails, so a failed key is tried again.
    if (requested_ && key == key_) return true;
    // A changed key needs a new session: a session binds its shortcuts once.
    CloseSession();
    key_ = key;
    requested_ = true;
    CreateSession();
    return true;
}

void PortalHotKeys::UnregisterHotKey(int identifier) {
    // Only the handler is dropped; the session stays, so registering the same key again reuses it.
    if (identifier == 0) handler_ = nullptr;
}

std::string PortalHotKeys::PreferredTrigger(const HotKey& key) {
    if (key.character == 0) return "";
    // The stored character is upper-cased; the key's own symbol is the unshifted one.
    char name[64] = {};
    const auto keysym = static_cast<xkb_keysym_t>(std::tolower(static_cast<int>(key.character)));
    if (xkb_keysym_get_name(keysym, name, sizeof name) <= 0) return "";
    // Example: character 'A' with Control and Shift gives the keysym for 'a', named a, and the
    // trigger CTRL+SHIFT+a. A character with no keysym name gives an empty trigger, and
    // BindShortcut then sends no preferred_trigger.
    std::string trigger;
    if (key.modifiers & kHotKeyControl) trigger += "CTRL+";
    if (key.modifiers & kHotKeyOption) trigger += "ALT+";
    if (key.modifiers & kHotKeyShift) trigger += "SHIFT+";
    if (key.modifiers & kHotKeyCommand) trigger += "LOGO+";
    return trigger + name;
}

void PortalHotKeys::CreateSession() {
    // The generation captured here tells the callback whether a newer registration or a
    // CloseSession came in between.
    const unsigned generation = ++generation_;
    Request(QStringLiteral("CreateSession"), {}, {{QStringLiteral("session_handle_token"), NextToken()}},
            [this, generation](const QVariantMap& results) {
                const QString session = PathOf(results.value(QStringLiteral("session_handle")));
                if (generation != generation_) {
                    // The key changed meanwhile: this session is not wanted.
                    CloseSessionAt(session);
                    return;
                }
                session_ = session;
                // Binding waits for the session handle because BindShortcuts needs it as its first
                // argument.
                BindShortcut(generation);
            });
}

void PortalHotKeys::BindShortcut(unsigned generation) {
    QVariantMap properties{{QStringLiteral("description"), QStringLiteral("Start or stop the current task")}};
    const std::string trigger = PreferredTrigger(key_);
    if (!trigger.empty()) properties.insert(QStringLiteral("preferred_trigger"), QString::fromStdString(trigger));
    const QList<PortalShortcut> shortcuts{{QString::fromLatin1(kShortcutId), properties}};
    // The arguments are the session handle, the shortcut list and an empty parent window; Request
    // appends the options. bound_ becomes true only if this is still the current generation.
    Request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(shortcuts), QString()}, {},
            [this, generation](const QVariantMap&) { bound_ = generation == generation_; });
}

void PortalHotKeys::CloseSession() {
    // Bumping the generation makes pending CreateSession and BindShortcuts callbacks treat their
    // results as stale.
    ++generation_;
    requested_ = false;
    bound_ = false;
    if (!session_.isEmpty()) CloseSessionAt(session_);
    session_.clear();
}

void PortalHotKeys::CloseSessionAt(const QString& session) {
    if (session.isEmpty()) return;
    bus_.asyncCall(QDBusMessage::createMethodCall(kService, session, kSessionInterface, QStringLiteral("Close")));
}

QString PortalHotKeys::NextToken() {
    // The static count is shared by every instance, so each token is unique within the process.
    static unsigned count = 0;
    return QStringLiteral("stintwise%1").arg(++count);
}

QString PortalHotKeys::SenderPathElement() const {
    // The bus's unique name without its leading colon and with dots turned into underscores, so
    // :1.42 becomes 1_42, matching how the request path is built below.
    return bus_.baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
}

void PortalHotKeys::Request(const QString& method, QVariantList arguments, QVariantMap options,
                            ResponseHandler onSuccess) {
    const QString token = NextToken();
    options.insert(QStringLiteral("handle_token"), token);
    // Known before the call, so an answer that comes before the reply is not missed.
    const QString path = kPath + QStringLiteral("/request/") + SenderPathElement() + QLatin1Char('/') + token;
    pending_[path] = std::move(onSuccess);
    arguments << options;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, path](QDBusPendingCallWatcher* reply) {
        reply->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> handle = *reply;
        auto found = pending_.find(path);
        if (found == pending_.end()) return;  // answered already
        // On an error the handler is dropped so pending_ does not keep it, and the key counts as
        // not requested.
        if (handle.isError()) {
            pending_.erase(found);
            requested_ = false;  // the next registration tries again
            return;
        }
        // Older portals make the request path their own way.
        if (handle.value().path() != path) {
            // The handler is moved to the path the portal returned, so its Response is still
            // matched.
            pending_[handle.value().path()] = std::move(found->second);
            pending_.erase(path);
        }
    });
}

void PortalHotKeys::OnResponse(uint response, const QVariantMap& results, const QDBusMessage& message) {
    auto found = pending_.find(message.path());
    // Responses for other paths, including already answered requests, are ignored.
    if (found == pending_.end()) return;
    // Each request answers once, so its entry is removed before the handler runs.
    ResponseHandler onSuccess = std::move(found->second);
    pending_.erase(found);
    // 1: the user cancelled, 2: it failed otherwise. Either way no hot key until the next registration.
    if (response != 0)
        requested_ = false;
    else
        onSuccess(results);
}

void PortalHotKeys::OnActivated(const QDBusObjectPath& session, const QString& shortcut, qulonglong,
                                const QVariantMap&) {
    // Only the current session and this object's shortcut id count, so signals from a superseded
    // session are ignored.
    if (handler_ && session.path() == session_ && shortcut == QLatin1String(kShortcutId)) handler_->OnHotKeyPressed(0);
}

void PortalHotKeys::OnDeactivated(const QDBusObjectPath& session, const QString& shortcut, qulonglong,
                                  const QVariantMap&) {
    if (handler_ && session.path() == session_ && shortcut == QLatin1String(kShortcutId)) handler_->OnHotKeyReleased(0);
}
