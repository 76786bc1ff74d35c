#pragma once

#include <cstring>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

#include "store/DataLocations.h"

// Counts the replacements of the real settings file: each one is a rename
// into the settings folder (which must exist when the count begins). The
// temporary file's creation is watched too: inotify merges identical events
// that follow each other unread, so two renames in a row would count as one.
class SettingsReplacements {
public:
    SettingsReplacements() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        inotify_add_watch(fd_, SettingsFolder().c_str(), IN_CREATE | IN_MOVED_TO);
    }
    ~SettingsReplacements() { close(fd_); }
    SettingsReplacements(const SettingsReplacements&) = delete;
    SettingsReplacements& operator=(const SettingsReplacements&) = delete;

    // The replacements since the last call (or the start of the count).
    int Take() {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t length; (length = read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const bool intoPlace = (event->mask & IN_MOVED_TO) && event->len > 0;
                if (intoPlace && std::strcmp(event->name, "preferences") == 0) ++count;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return count;
    }

private:
    int fd_;
};
