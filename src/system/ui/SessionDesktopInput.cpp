/*
 * Picks, once at construction, which backend serves idle activity and which serves hot keys, then
 * forwards each DesktopInput call to the one chosen. The X11 backend is always built, even when it
 * cannot connect, because it also answers UnavailableReason and KeySymOf. idleSource_ and portal_
 * stay null when nothing fits, and the calls that use them then report failure or do nothing.
 */
#include "system/ui/SessionDesktopInput.h"

#include "system/ui/MutterIdleInput.h"
#include "system/ui/PortalHotKeys.h"
#include "system/ui/WaylandIdleInput.h"
#include "system/ui/X11DesktopInput.h"

SessionDesktopInput::SessionDesktopInput(const QDBusConnection& sessionBus)
    : x11_(std::make_unique<X11DesktopInput>()) {
    // MutterIdleInput is tried first, and the Wayland backend is only built when it is
    // unavailable; a backend not kept is destroyed at the end of its scope.
    auto gnome = std::make_unique<MutterIdleInput>(sessionBus);
    if (gnome->IsAvailable()) {
        waylandOrGnome_ = std::move(gnome);
    } else if (auto wayland = std::make_unique<WaylandIdleInput>(); wayland->IsAvailable()) {
        waylandOrGnome_ = std::move(wayland);
    }
    // idleSource_ only ever points into waylandOrGnome_ or x11_, both owned here, so it lives as
    // long as this object.
    if (waylandOrGnome_)
        idleSource_ = waylandOrGnome_.get();
    else if (x11_->IsAvailable())
        idleSource_ = x11_.get();
    // The portal is only asked when X11 cannot grab keys; RegisterHotKey, UnregisterHotKey and
    // HasGlobalHotKeys then go through portal_.
    if (!x11_->IsAvailable()) {
        auto portal = std::make_unique<PortalHotKeys>(sessionBus);
        if (portal->IsAvailable()) portal_ = std::move(portal);
    }
}

SessionDesktopInput::~SessionDesktopInput() = default;

bool SessionDesktopInput::IsAvailable() const { return idleSource_ || HasGlobalHotKeys(); }

std::string SessionDesktopInput::UnavailableReason() const { return x11_->UnavailableReason(); }

std::string SessionDesktopInput::IdleSourceName() const { return idleSource_ ? idleSource_->IdleSourceName() : ""; }

bool SessionDesktopInput::HasGlobalHotKeys() const { return x11_->IsAvailable() || portal_; }

bool SessionDesktopInput::InstallActivityMonitor(ActivityMonitor& monitor) {
    return idleSource_ && idleSource_->InstallActivityMonitor(monitor);
}

void SessionDesktopInput::RemoveActivityMonitor() {
    if (idleSource_) idleSource_->RemoveActivityMonitor();
}

bool SessionDesktopInput::RegisterHotKey(int identifier, const HotKey& key, HotKeyHandler& handler) {
    if (portal_) return portal_->RegisterHotKey(identifier, key, handler);
    return x11_->RegisterHotKey(identifier, key, handler);
}

void SessionDesktopInput::UnregisterHotKey(int identifier) {
    if (portal_)
        portal_->UnregisterHotKey(identifier);
    else
        x11_->UnregisterHotKey(identifier);
}

unsigned long SessionDesktopInput::KeySymOf(unsigned keyCode) const { return x11_->KeySymOf(keyCode); }
