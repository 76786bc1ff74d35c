#include "tracking/Heartbeat.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "store/AtomicFile.h"
#include "store/DataLocations.h"

namespace {
std::string HeartbeatPath() { return JoinPath(CacheFolder(), "running-heartbeat"); }
std::string PresencePath() { return JoinPath(CacheFolder(), "windows.lock"); }

bool ParseTime(const std::string& text, std::time_t& value) {
    long long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    value = static_cast<std::time_t>(number);
    return error == std::errc() && end == text.data() + text.size();
}
}  // namespace

// Three lines: task ID, start, alive. Written once a minute at most, the
// rename's fsync is no burden and keeps the note true across a power cut.
bool WriteHeartbeat(const Heartbeat& beat) {
    const std::string content =
        beat.taskId + "\n" + std::to_string(beat.start) + "\n" + std::to_string(beat.alive) + "\n";
    return ReplaceFileAtomically(HeartbeatPath(), content, 0600);
}

std::optional<Heartbeat> ReadHeartbeat() {
    std::string content;
    if (!ReadWholeFile(HeartbeatPath(), content, 4096)) return std::nullopt;
    std::string lines[3];
    std::size_t position = 0;
    for (std::string& line : lines) {
        const std::size_t end = content.find('\n', position);
        if (end == std::string::npos) return std::nullopt;
        line = content.substr(position, end - position);
        position = end + 1;
    }
    Heartbeat beat;
    beat.taskId = lines[0];
    if (beat.taskId.empty() || !ParseTime(lines[1], beat.start) || !ParseTime(lines[2], beat.alive))
        return std::nullopt;
    return beat;
}

void RemoveHeartbeat() { unlink(HeartbeatPath().c_str()); }

WindowPresence::WindowPresence() {
    fd_ = open(PresencePath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    // Alone when the lock can be had exclusively; then it is turned into the
    // shared lock that every open window holds. A `stint` that looks at the
    // lock holds it exclusively for a moment, so a refusal is tried again.
    othersOpen_ = true;
    for (int attempt = 0; attempt < 3 && othersOpen_; ++attempt) {
        othersOpen_ = flock(fd_, LOCK_EX | LOCK_NB) != 0;
        if (othersOpen_) usleep(10000);
    }
    while (flock(fd_, LOCK_SH) != 0 && errno == EINTR) {
    }
}

WindowPresence::~WindowPresence() {
    if (fd_ >= 0) close(fd_);
}

bool AnyWindowOpen() {
    const int fd = open(PresencePath().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}
