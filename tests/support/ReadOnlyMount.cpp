/*
 * Mounts a tmpfs over the folder on construction and later remounts it read-only in place; the
 * tmpfs hides what the folder held, and the lazy detach on destruction drops it.
 */
#include "ReadOnlyMount.h"

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

ReadOnlyMount::ReadOnlyMount(const std::string& folder) : folder_(folder) {
    mounted_ = mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0777") == 0;
    if (!mounted_) problem_ = "cannot mount a tmpfs to make a read-only folder: " + std::string(strerror(errno));
}

ReadOnlyMount::~ReadOnlyMount() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
}

bool ReadOnlyMount::MakeReadOnly() {
    return mounted_ && mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                             nullptr) == 0;
}
