#include "support/StandInSendmail.h"

#include "store/Base64.h"
#include "support/TempHome.h"

#include <cstdlib>
#include <filesystem>

StandInSendmail::StandInSendmail(const TempHome& home) : folder_(home.Path() + "/sendmail-log") {
    std::filesystem::create_directories(home.Path() + "/bin");
    std::filesystem::create_directories(folder_);
    std::filesystem::create_symlink(std::string(SW_SOURCE_DIR) + "/tests/delivery/stand_in_sendmail.sh",
                                    home.Path() + "/bin/sendmail");
    oldPath_ = std::getenv("PATH");
    setenv("PATH", (home.Path() + "/bin:" + oldPath_).c_str(), 1);
    setenv("SW_SENDMAIL_LOG", folder_.c_str(), 1);
    unsetenv("SW_SENDMAIL_STATUS");
}

StandInSendmail::~StandInSendmail() {
    setenv("PATH", oldPath_.c_str(), 1);
    unsetenv("SW_SENDMAIL_LOG");
    unsetenv("SW_SENDMAIL_STATUS");
}

std::string StandInSendmail::Arguments() const { return ReadFileBytes(folder_ + "/arguments"); }

std::string StandInSendmail::Input() const { return ReadFileBytes(folder_ + "/input"); }

bool StandInSendmail::Finished() const { return std::filesystem::exists(folder_ + "/finished"); }

std::string StandInSendmail::Attachment(const std::string& fileName) const {
    const std::string input = Input();
    const std::size_t header = input.find("filename=\"" + fileName + "\"\n\n");
    if (header == std::string::npos) return "";
    // The encoded body starts after the blank line that ends the header and stops before the next
    // MIME boundary line.
    const std::size_t start = input.find("\n\n", header) + 2;
    return DecodeBase64(input.substr(start, input.find("\n--", start) - start));
}
