/*
 * Watches idleness through a Wayland connection of its own. The constructor connects, binds a seat
 * and an idle protocol from the registry, and hooks the connection's socket into Qt's event loop.
 * StartWatching asks for a notification after WatchMilliseconds without input, Dispatch reads the
 * compositor's events, and the protocol listeners reach OnIdled and OnResumed through
 * Wayland::owner. Any failure goes through Disconnect, which drops the whole connection and leaves
 * IsAvailable false.
 */
#include "system/ui/WaylandIdleInput.h"

#include <QSocketNotifier>
#include <cstdlib>
#include <cstring>
#include <wayland-client.h>

#include "ext-idle-notify-v1-client.h"
#include "idle-client.h"

struct WaylandIdleInput::Wayland {
    WaylandIdleInput* owner = nullptr;
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    ext_idle_notifier_v1* notifier = nullptr;
    ext_idle_notification_v1* notification = nullptr;
    org_kde_kwin_idle* kdeIdle = nullptr;
    org_kde_kwin_idle_timeout* kdeTimeout = nullptr;

    // Objects made on the connection are destroyed first and the display is disconnected last,
    // after all of them.
    ~Wayland() {
        DestroyWatch();
        if (notifier) ext_idle_notifier_v1_destroy(notifier);
        if (kdeIdle) org_kde_kwin_idle_destroy(kdeIdle);
        if (seat) wl_seat_destroy(seat);
        if (registry) wl_registry_destroy(registry);
        if (display) wl_display_disconnect(display);
    }
    // Nulls both pointers, so a second call, such as the destructor's after StopWatching, does
    // nothing.
    void DestroyWatch() {
        if (notification) ext_idle_notification_v1_destroy(notification);
        if (kdeTimeout) org_kde_kwin_idle_timeout_release(kdeTimeout);
        notification = nullptr;
        kdeTimeout = nullptr;
    }
};

namespace {

using Wayland = WaylandIdleInput::Wayland;

// Only the first seat is bound; each idle protocol is bound at version 1 when offered, and
// StartWatching chooses between them.
void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* wayland = static_cast<Wayland*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !wayland->seat)
        wayland->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0)
        wayland->notifier =
            static_cast<ext_idle_notifier_v1*>(wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
    else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0)
        wayland->kdeIdle =
            static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
}
// Removed globals are not followed, but the listener still needs this entry.
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

}  // namespace

namespace {
// The idle and resume events of both protocols meet here and go on to the owning WaylandIdleInput.
void Idled(void* data) { static_cast<Wayland*>(data)->owner->OnIdled(); }
void Resumed(void* data) { static_cast<Wayland*>(data)->owner->OnResumed(); }
void NotificationIdled(void* data, ext_idle_notification_v1*) { Idled(data); }
void NotificationResumed(void* data, ext_idle_notification_v1*) { Resumed(data); }
const ext_idle_notification_v1_listener kNotificationListener = {NotificationIdled, NotificationResumed};
void KdeIdle(void* data, org_kde_kwin_idle_timeout*) { Idled(data); }
void KdeResumed(void* data, org_kde_kwin_idle_timeout*) { Resumed(data); }
const org_kde_kwin_idle_timeout_listener kKdeTimeoutListener = {KdeIdle, KdeResumed};
}  // namespace

WaylandIdleInput::WaylandIdleInput(int watchMilliseconds) : IdleWatchInput(watchMilliseconds) {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) {
        unavailableReason_ = "not a Wayland session";
        return;
    }
    wayland_ = std::make_unique<Wayland>();
    wayland_->owner = this;
    // A null name makes libwayland use WAYLAND_DISPLAY, checked above.
    wayland_->display = wl_display_connect(nullptr);
    if (!wayland_->display) {
        Disconnect("cannot connect to the Wayland compositor");
        return;
    }
    wayland_->registry = wl_display_get_registry(wayland_->display);
    wl_registry_add_listener(wayland_->registry, &kRegistryListener, wayland_.get());
    // The roundtrip waits until the compositor has announced its globals, so OnGlobal has seen
    // each of them before the check below.
    if (wl_display_roundtrip(wayland_->display) < 0) {
        Disconnect("the Wayland compositor closed the connection");
        return;
    }
    if (!wayland_->seat || (!wayland_->notifier && !wayland_->kdeIdle)) {
        Disconnect("the Wayland compositor offers no idle notifications");
        return;
    }
    // The socket notifier calls Dispatch whenever the compositor sends something.
    notifier_ = new QSocketNotifier(wl_display_get_fd(wayland_->display), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &WaylandIdleInput::Dispatch);
}

// Runs while wayland_ still exists, since members are destroyed only after this body.
WaylandIdleInput::~WaylandIdleInput() { RemoveActivityMonitor(); }

bool WaylandIdleInput::IsAvailable() const { return wayland_ != nullptr; }

std::string WaylandIdleInput::IdleSourceName() const {
    if (!wayland_) return "";
    // Names the protocol StartWatching uses: ext-idle-notify-v1 whenever it was bound.
    return wayland_->notifier ? "Wayland ext-idle-notify-v1" : "Wayland org_kde_kwin_idle";
}

bool WaylandIdleInput::StartWatching() {
    // Expects a working connection; both protocols take the timeout in milliseconds.
    const auto timeout = static_cast<uint32_t>(WatchMilliseconds());
    if (wayland_->notifier) {
        wayland_->notification =
            ext_idle_notifier_v1_get_idle_notification(wayland_->notifier, timeout, wayland_->seat);
        ext_idle_notification_v1_add_listener(wayland_->notification, &kNotificationListener, wayland_.get());
    } else {
        wayland_->kdeTimeout = org_kde_kwin_idle_get_idle_timeout(wayland_->kdeIdle, wayland_->seat, timeout);
        org_kde_kwin_idle_timeout_add_listener(wayland_->kdeTimeout, &kKdeTimeoutListener, wayland_.get());
    }
    // The requests are only queued until flushed; a failed flush reports that watching did not
    // start.
    return wl_display_flush(wayland_->display) >= 0;
}

void WaylandIdleInput::StopWatching() {
    // Disconnect may have dropped the connection already.
    if (!wayland_) return;
    wayland_->DestroyWatch();
    wl_display_flush(wayland_->display);
}

void WaylandIdleInput::Dispatch() {
    // The socket is readable, so this reads without blocking.
    if (wl_display_dispatch(wayland_->display) < 0) {
        Disconnect("the connection to the Wayland compositor was lost");
        return;
    }
    // Sends any requests the listeners queued while handling the events.
    wl_display_flush(wayland_->display);
}

void WaylandIdleInput::Disconnect(const std::string& reason) {
    unavailableReason_ = reason;
    // The notifier goes before the connection, so it never watches a closed descriptor.
    delete notifier_;
    notifier_ = nullptr;
    wayland_.reset();
}
