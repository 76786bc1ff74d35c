/*
 * Mounts a tmpfs of the given size with mode 0777 on the folder, keeps strerror's text when
 * mounting fails, detaches it on destruction, and can remount it read-only.
 */
#include "TmpfsMount.h"

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

TmpfsMount::TmpfsMount(const std::string& folder, const std::string& size) : folder_(folder) {
    std::string options = "size=" + size + ",mode=0777";
    mounted_ = mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    if (!mounted_) problem_ = "cannot mount a tmpfs here: " + std::string(strerror(errno));
}

TmpfsMount::~TmpfsMount() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
}

bool TmpfsMount::MakeReadOnly() {
    // Returns false without remounting when the first mount failed.
    return mounted_ &&
           mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}
