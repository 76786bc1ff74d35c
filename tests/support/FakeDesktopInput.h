#pragma once

#include "system/DesktopInput.h"

#include <array>
#include <map>

// A desktop without a real X server, for tests of what the main window and the
// preferences do with activity and hot keys: tests read what is registered and
// simulate key presses, clicks and hot key presses.
class FakeDesktopInput : public DesktopInput {
public:
    bool available = true;
    std::map<unsigned, unsigned long> keySyms;  // key code -> unshifted key symbol
    ActivityMonitor* monitor = nullptr;
    std::array<HotKey, kHotKeySlots> registered{};  // empty: nothing registered
    std::array<HotKeyHandler*, kHotKeySlots> handlers{};

    bool IsAvailable() const override { return available; }
    std::string UnavailableReason() const override { return available ? "" : "unavailable (fake)"; }
    std::string IdleSourceName() const override { return available ? "fake input" : ""; }
    bool InstallActivityMonitor(ActivityMonitor& m) override {
        if (!available) return false;
        monitor = &m;
        return true;
    }
    void RemoveActivityMonitor() override { monitor = nullptr; }
    bool RegisterHotKey(int id, const HotKey& key, HotKeyHandler& handler) override {
        if (id < 0 || id >= kHotKeySlots || key.IsEmpty()) return false;
        UnregisterHotKey(id);
        if (!available) return false;
        registered[static_cast<size_t>(id)] = key;
        handlers[static_cast<size_t>(id)] = &handler;
        return true;
    }
    void UnregisterHotKey(int id) override {
        if (id < 0 || id >= kHotKeySlots) return;
        registered[static_cast<size_t>(id)] = HotKey{};
        handlers[static_cast<size_t>(id)] = nullptr;
    }
    unsigned long KeySymOf(unsigned keyCode) const override {
        auto found = keySyms.find(keyCode);
        return found == keySyms.end() ? 0 : found->second;
    }

    void PressKey() {
        if (monitor) monitor->OnKeyboardActivity();
    }
    void Click() {
        if (monitor) monitor->OnMouseActivity();
    }
    // Presses and releases the key registered under id, if any.
    void PressHotKey(int id) {
        HotKeyHandler* handler = handlers[static_cast<size_t>(id)];
        if (!handler) return;
        handler->OnHotKeyPressed(id);
        if (handlers[static_cast<size_t>(id)]) handlers[static_cast<size_t>(id)]->OnHotKeyReleased(id);
    }
};
