#pragma once

#include <ctime>
#include <optional>
#include <string>

// How a period that a window left running is told from one still running.
//
// Every open main window holds a shared lock on "windows.lock" in the cache
// folder for its whole life; the kernel lets go of it when the process ends,
// however it ends (a crash, kill -9, a power cut). While a period runs, the
// window notes at most once a minute that it is alive in the heartbeat file
// "running-heartbeat" beside it. A period that no open window holds and that
// `stint start` did not begin was left by a window that ended without
// stopping it; it ran until the last heartbeat.

// The running period as the window last saw it alive.
struct Heartbeat {
    std::string taskId;
    std::time_t start = 0;  // "TaskStart" of the period
    std::time_t alive = 0;  // when the window last noted it alive
    bool operator==(const Heartbeat&) const = default;
};

// Notes are written at most this often while a period runs.
inline constexpr std::time_t kHeartbeatSeconds = 60;

// Replaces the heartbeat file (written whole and renamed into place). True when it was written.
bool WriteHeartbeat(const Heartbeat& beat);
// The heartbeat file's note; nothing when it is missing or unreadable.
std::optional<Heartbeat> ReadHeartbeat();
void RemoveHeartbeat();

// The lock of one open window, held from construction to destruction.
class WindowPresence {
public:
    WindowPresence();
    ~WindowPresence();
    WindowPresence(const WindowPresence&) = delete;
    WindowPresence& operator=(const WindowPresence&) = delete;
    // Another window held the lock when this one took it.
    bool OthersOpen() const { return othersOpen_; }

private:
    int fd_ = -1;
    bool othersOpen_ = false;
};

// Whether some process holds a window's lock now.
bool AnyWindowOpen();
