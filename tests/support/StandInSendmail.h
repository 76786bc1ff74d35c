#pragma once

#include <string>

class TempHome;

// Puts the stand-in "sendmail" (tests/delivery/stand_in_sendmail.sh) first on
// PATH for the life of the object, for this process and the programs it
// starts, and reads back what the tool recorded. SW_SENDMAIL_STATUS (unset
// here) makes the tool exit with that status.
class StandInSendmail {
public:
    explicit StandInSendmail(const TempHome& home);
    ~StandInSendmail();
    StandInSendmail(const StandInSendmail&) = delete;
    StandInSendmail& operator=(const StandInSendmail&) = delete;

    std::string Arguments() const;  // one per line
    std::string Input() const;      // the message as written to the tool
    bool Finished() const;          // the tool read its input to the end
    // The decoded attachment named `fileName` of the recorded message; "" when there is none.
    std::string Attachment(const std::string& fileName) const;

private:
    std::string folder_;
    std::string oldPath_;
};
