// Base64 and the hidden settings (the mail password): any stored text is
// deciphered without a crash, and every text without a zero byte survives
// being hidden and read back. The settings file itself is fuzzed as well.
#include <fcntl.h>
#include <unistd.h>

#include "FuzzInput.h"
#include "store/AtomicFile.h"
#include "store/Base64.h"
#include "store/DataLocations.h"
#include "store/PercentEncoding.h"
#include "store/SettingsStore.h"

namespace {
void WriteSettingsFile(std::string_view content) {
    static const std::string path = [] {
        FuzzHome();
        MakeFolders(SettingsFolder(), 0700);
        return SettingsFolder() + "/preferences";
    }();
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    WriteAll(fd, content);
    close(fd);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = AsText(data, size);
    const std::string decoded = DecodeBase64(text);
    if (size <= 4096) Require(DecodeBase64(EncodeBase64(text, 76)) == text);

    WriteSettingsFile(text);
    GetSetting("Email", "SMTPHost", "");
    GetHiddenSetting("Email", "SMTPPassword", "");
    WriteSettingsFile("Email/__SMTPPassword=" + PercentEncode(text) + "\n");
    GetHiddenSetting("Email", "SMTPPassword", "");
    if (size <= 512 && text.find('\0') == std::string_view::npos) {
        SetHiddenSetting("Email", "SMTPPassword", std::string(text));
        Require(GetHiddenSetting("Email", "SMTPPassword", "") == text);
    }
    return 0;
}
