/*
 * Feeds IdleWatchInput from GNOME's Mutter idle monitor over D-Bus. StartWatching adds an idle
 * watch of the watch time. When it fires, idle is reported and a one-shot user-active watch is
 * added, whose firing reports resumed. A watch id of 0 means no watch, and StopWatching removes
 * both watches and zeroes them.
 */
#include "system/ui/MutterIdleInput.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <utility>

namespace {
const QString kService = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString kPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
const QString kInterface = QStringLiteral("org.gnome.Mutter.IdleMonitor");
constexpr int kCallTimeoutMilliseconds = 2000;
}  // namespace

MutterIdleInput::MutterIdleInput(QDBusConnection bus, int watchMilliseconds)
    : IdleWatchInput(watchMilliseconds), bus_(std::move(bus)) {
    // Checked once and synchronously; a service that appears on the bus later is not picked up.
    available_ = bus_.isConnected() && bus_.interface()->isServiceRegistered(kService).value();
    if (available_)
        bus_.connect(kService, kPath, kInterface, QStringLiteral("WatchFired"), this, SLOT(OnWatchFired(uint)));
}

// Removed here, while the object is still whole, so StopWatching can remove the watches on the
// bus.
MutterIdleInput::~MutterIdleInput() { RemoveActivityMonitor(); }

std::string MutterIdleInput::UnavailableReason() const {
    return available_ ? "" : "the GNOME idle monitor is not running";
}

bool MutterIdleInput::StartWatching() {
    idleWatch_ = AddWatch(true);
    return idleWatch_ != 0;
}

void MutterIdleInput::StopWatching() {
    RemoveWatch(idleWatch_);
    RemoveWatch(activeWatch_);
}

uint MutterIdleInput::AddWatch(bool idleWatch) {
    QDBusMessage add = QDBusMessage::createMethodCall(
        kService, kPath, kInterface, idleWatch ? QStringLiteral("AddIdleWatch") : QStringLiteral("AddUserActiveWatch"));
    if (idleWatch) add << static_cast<qulonglong>(WatchMilliseconds());
    // Blocks for at most the timeout; an error reply, a timeout or an empty answer yields 0.
    const QDBusMessage reply = bus_.call(add, QDBus::Block, kCallTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return 0;
    return reply.arguments().first().toUInt();
}

void MutterIdleInput::RemoveWatch(uint& id) {
    if (id == 0) return;
    QDBusMessage remove = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("RemoveWatch"));
    remove << id;
    bus_.asyncCall(remove);
    // Zeroing through the reference makes a second removal of the same watch a no-op.
    id = 0;
}

void MutterIdleInput::OnWatchFired(uint id) {
    // WatchFired reaches this object for any watch id, so only the two ids held here are acted on.
    if (id == 0) return;
    if (id == idleWatch_) {
        OnIdled();
        // A user-active watch fires once, at the next input.
        activeWatch_ = AddWatch(false);
    } else if (id == activeWatch_) {
        activeWatch_ = 0;
        OnResumed();
    }
}
