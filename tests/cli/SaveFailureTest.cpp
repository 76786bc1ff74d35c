// Commands that save on a read-only folder or a full disk fail with the cause
// and change nothing. The faults are real: the folder is mounted read-only, or
// replaced by a tiny file system filled to the last byte, inside a private
// mount namespace (unshare), so nothing outside the test sees them.
#include <filesystem>
#include <gtest/gtest.h>

#include "StintRun.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace {
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

enum class Fault { ReadOnly, NoSpace };

struct Outcome {
    int status = -1;
    std::string out, err;
    std::string accounts, tasks, mail;  // listings taken afterwards, on the same faulty folder
};

class SaveFailure : public ::testing::Test {
protected:
    void SetUp() override {
        if (RunCommand("unshare -rm true 2>/dev/null") != 0) GTEST_SKIP() << "no private mount namespaces here";
        ASSERT_EQ(RunStint(home, {"account", "add", "Acme", "--rate", "40"}).status, 0);
        ASSERT_EQ(RunStint(home, {"task", "add", "Design", "--account", "Acme"}).status, 0);
        ASSERT_EQ(RunStint(home, {"mail", "settings", "--reply-to", "old@example.com"}).status, 0);
    }

    // Runs stint with the arguments while `folder` has the fault, then lists
    // the accounts, tasks and mail settings under the same fault.
    Outcome RunWithFault(Fault fault, const std::string& folder, const std::vector<std::string>& arguments) {
        const std::string f = Quoted(folder), copy = Quoted(home.Path() + "/copy");
        std::string prepare;
        if (fault == Fault::ReadOnly)
            prepare = "mount --bind " + f + " " + f + " && mount -o remount,bind,ro " + f;
        else
            prepare = "cp -a " + f + " " + copy + " && mount -t tmpfs -o size=256k tmpfs " + f + " && cp -a " + copy +
                      "/. " + f + " && { dd if=/dev/zero of=" + f + "/.fill bs=1k 2>/dev/null; true; }";
        const std::string stint = "LC_ALL=C.UTF-8 " + std::string(SW_BINARY_DIR) + "/stint";
        std::string command;
        for (const std::string& argument : arguments) command += " " + Quoted(argument);
        const std::string at = home.Path() + "/";
        const std::string script = prepare + " || exit 99; " + stint + command + " >" + at + "out 2>" + at +
                                   "err; echo $? >" + at + "status; " + stint + " accounts >" + at + "accounts; " +
                                   stint + " tasks >" + at + "tasks; " + stint + " mail settings >" + at + "mail";
        EXPECT_EQ(RunCommand("unshare -rm sh -c " + Quoted(script)), 0) << "the fault could not be set up";
        Outcome outcome;
        outcome.status = std::atoi(ReadFileBytes(at + "status").c_str());
        outcome.out = ReadFileBytes(at + "out");
        outcome.err = ReadFileBytes(at + "err");
        outcome.accounts = ReadFileBytes(at + "accounts");
        outcome.tasks = ReadFileBytes(at + "tasks");
        outcome.mail = ReadFileBytes(at + "mail");
        fs::remove_all(home.Path() + "/copy");
        return outcome;
    }

    TempHome home;
};
}  // namespace

TEST_F(SaveFailure, EverySaveFailsWithItsCauseAndChangesNothing) {
    struct Case {
        std::vector<std::string> arguments;
        std::string what;
        bool settings;  // saved in the settings folder rather than the data folder
    };
    const Case cases[] = {
        {{"account", "add", "Initech"}, "account", false},
        {{"account", "rename", "Acme", "Zeta"}, "account", false},
        {{"task", "add", "Review", "--account", "Acme"}, "task", false},
        {{"task", "rename", "1", "Renamed"}, "task", false},
        {{"mail", "settings", "--reply-to", "new@example.com"}, "email settings", true},
    };
    const std::pair<Fault, std::string> faults[] = {{Fault::ReadOnly, "the folder is not writable"},
                                                    {Fault::NoSpace, "no space is left on the disk"}};
    const Outcome before = RunWithFault(Fault::ReadOnly, home.DataFolder(), {"accounts"});
    ASSERT_EQ(before.status, 0) << before.err;
    ASSERT_NE(before.tasks.find("Design"), std::string::npos);
    for (const auto& [fault, cause] : faults) {
        for (const Case& c : cases) {
            const std::string folder = c.settings ? home.ConfigHome() : home.DataFolder();
            const Outcome outcome = RunWithFault(fault, folder, c.arguments);
            SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1] + ": " + cause);
            EXPECT_EQ(outcome.status, 1);
            EXPECT_EQ(outcome.out, "") << "nothing, such as a task number, is claimed";
            EXPECT_EQ(outcome.err, "The " + c.what + " could not be saved: " + cause + ".\n");
            EXPECT_EQ(outcome.accounts, before.accounts);
            EXPECT_EQ(outcome.tasks, before.tasks);
            EXPECT_EQ(outcome.mail, before.mail);
        }
    }
}
