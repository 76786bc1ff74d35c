#pragma once

#include "system/ui/IdleWatchInput.h"

#include <memory>
#include <string>

class QSocketNotifier;

// Idle reports from a Wayland compositor, on a Wayland connection of the
// program's own (so it works whatever Qt itself runs on, XWayland included):
// ext-idle-notify-v1 (KDE Plasma 5.27+, sway 1.8+, ...), else the older
// org_kde_kwin_idle (sway 1.7, older Plasma). Unavailable without
// $WAYLAND_DISPLAY or when the compositor offers neither protocol.
class WaylandIdleInput : public IdleWatchInput {
    Q_OBJECT
public:
    explicit WaylandIdleInput(int watchMilliseconds = kDefaultWatchMilliseconds);
    ~WaylandIdleInput() override;

    bool IsAvailable() const override;
    std::string UnavailableReason() const override { return unavailableReason_; }
    std::string IdleSourceName() const override;

    struct Wayland;  // the connection and its protocol objects

protected:
    bool StartWatching() override;
    void StopWatching() override;

private:
    void Dispatch();
    void Disconnect(const std::string& reason);

    std::unique_ptr<Wayland> wayland_;
    QSocketNotifier* notifier_ = nullptr;
    std::string unavailableReason_;
};
