#include "system/ui/SessionDesktopInput.h"

#include "system/ui/MutterIdleInput.h"
#include "system/ui/PortalHotKeys.h"
#include "system/ui/WaylandIdleInput.h"
#include "system/ui/X11DesktopInput.h"

LSessionDesktopInput::LSessionDesktopInput(QDBusConnection sessionBus)
    : x11_(std::make_unique<LX11DesktopInput>()) {
    auto gnome = std::make_unique<LMutterIdleInput>(sessionBus);
    if (gnome->IsAvailable()) {
        waylandOrGnome_ = std::move(gnome);
    } else if (auto wayland = std::make_unique<LWaylandIdleInput>(); wayland->IsAvailable()) {
        waylandOrGnome_ = std::move(wayland);
    }
    if (waylandOrGnome_) idleSource_ = waylandOrGnome_.get();
    else if (x11_->IsAvailable()) idleSource_ = x11_.get();
    if (!x11_->IsAvailable()) {
        auto portal = std::make_unique<LPortalHotKeys>(sessionBus);
        if (portal->IsAvailable()) portal_ = std::move(portal);
    }
}

LSessionDesktopInput::~LSessionDesktopInput() = default;

bool LSessionDesktopInput::IsAvailable() const { return idleSource_ || HasGlobalHotKeys(); }

std::string LSessionDesktopInput::UnavailableReason() const { return x11_->UnavailableReason(); }

std::string LSessionDesktopInput::IdleSourceName() const { return idleSource_ ? idleSource_->IdleSourceName() : ""; }

bool LSessionDesktopInput::HasGlobalHotKeys() const { return x11_->IsAvailable() || portal_; }

bool LSessionDesktopInput::InstallActivityMonitor(LFHSActivityMonitor& monitor) {
    return idleSource_ && idleSource_->InstallActivityMonitor(monitor);
}

void LSessionDesktopInput::RemoveActivityMonitor() {
    if (idleSource_) idleSource_->RemoveActivityMonitor();
}

bool LSessionDesktopInput::RegisterHotKey(int identifier, const LHotKey& key, LHotKeyHandler& handler) {
    if (portal_) return portal_->RegisterHotKey(identifier, key, handler);
    return x11_->RegisterHotKey(identifier, key, handler);
}

void LSessionDesktopInput::UnregisterHotKey(int identifier) {
    if (portal_) portal_->UnregisterHotKey(identifier);
    else x11_->UnregisterHotKey(identifier);
}

unsigned long LSessionDesktopInput::KeySymOf(unsigned keyCode) const { return x11_->KeySymOf(keyCode); }
