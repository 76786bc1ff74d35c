/*
 * Exercises the login-autostart helpers inside a temporary home. Installing writes a desktop entry
 * with mode 0644 under the config home's autostart folder, and removing deletes it. Hand-written
 * entries pin down which keys and groups decide whether IsRunAtLoginInstalled answers true. Other
 * tests check how RunAtLoginProgram picks the program from a menu entry and PATH, and how
 * ApplyRunAtLoginChoice reports unwritable folders. Each test creates its TempHome first so the
 * entry path resolves inside it, and the last test forks a child that drops root before asking for
 * the non-administrator message.
 */
#include "system/RunAtLogin.h"

#include "support/TmpfsMount.h"
#include "support/TempHome.h"

#include <filesystem>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The program path used as the install target in most tests; the entry written for it is compared
// byte for byte in the first test.
const char* const kProgram = "/opt/stintwise/bin/stintwise";

// Adds the group header and the Type and Name keys, so each case supplies only the lines under
// test; an empty argument gives an entry with no Exec key at all.
std::string EntryWith(const std::string& lines) { return "[Desktop Entry]\nType=Application\nName=x\n" + lines; }

TEST(RunAtLogin, InstallWritesTheAutostartEntryAndRemoveDeletesIt) {
    TempHome home;
    // The entry path comes from the config home and is checked before anything is written; with no
    // file yet, nothing counts as installed.
    EXPECT_EQ(RunAtLoginEntryPath(), home.ConfigHome() + "/autostart/com.orvanesoft.stintwise.desktop");
    EXPECT_FALSE(IsRunAtLoginInstalled(kProgram));

    ASSERT_TRUE(InstallRunAtLogin(kProgram));
    // Exec carries the program quoted while TryExec carries it bare; the exact bytes are pinned,
    // so a change in key order or quoting fails here.
    EXPECT_EQ(ReadFileBytes(RunAtLoginEntryPath()),
              "[Desktop Entry]\nType=Application\nName=Stintwise Time Sheet\n"
              "Exec=\"/opt/stintwise/bin/stintwise\"\nTryExec=/opt/stintwise/bin/stintwise\nTerminal=false\n");
    struct stat info {};
    ASSERT_EQ(stat(RunAtLoginEntryPath().c_str(), &info), 0);
    // Masking with 07777 drops the file-type bits, so only permission and special bits are
    // compared with 0644.
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    EXPECT_TRUE(IsRunAtLoginInstalled(kProgram));
    // Installed means the entry launches this exact path, not merely that an entry file exists.
    EXPECT_FALSE(IsRunAtLoginInstalled("/usr/bin/stintwise")) << "a moved program is not installed";

    ASSERT_TRUE(RemoveRunAtLogin(kProgram));
    EXPECT_FALSE(fs::exists(RunAtLoginEntryPath()));
}

TEST(RunAtLogin, XdgConfigHomeDecidesTheFolder) {
    TempHome home;
    setenv("XDG_CONFIG_HOME", (home.Path() + "/elsewhere").c_str(), 1);
    EXPECT_EQ(RunAtLoginEntryPath(), home.Path() + "/elsewhere/autostart/com.orvanesoft.stintwise.desktop");
    // A relative XDG_CONFIG_HOME is ignored, and the default .config under the home folder is used
    // instead.
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    EXPECT_EQ(RunAtLoginEntryPath(), home.Path() + "/.config/autostart/com.orvanesoft.stintwise.desktop");
}

TEST(RunAtLogin, WhatCountsAsInstalled) {
    TempHome home;
    struct Case {
        std::string text;
        bool installed;
    } cases[] = {
        {EntryWith("Exec=\"/opt/stintwise/bin/stintwise\"\n"), true},
        {EntryWith("Exec=/opt/stintwise/bin/stintwise --minimized\n"), true},
        {EntryWith("Exec = \"/opt/stintwise/bin/stintwise\"\r\nHidden=false\n"), true},
        {EntryWith("Exec=/opt/stintwise/bin/stintwise\nHidden=true\n"), false},
        {EntryWith("Exec=/opt/stintwise/bin/stintwise\nX-GNOME-Autostart-enabled=false\n"), false},
        {EntryWith("Exec=/opt/stintwise/bin/stintwise\nX-GNOME-Autostart-enabled=true\n"), true},
        {EntryWith("Exec=/usr/local/bin/stintwise\n"), false},
        {EntryWith("Exec=\"/opt/stintwise/bin/stintwise2\"\n"), false},
        {EntryWith(""), false},
        {"[Desktop Action Other]\nExec=/opt/stintwise/bin/stintwise\n", false},
        {EntryWith("Exec=/opt/stintwise/bin/stintwise\n[Desktop Action Other]\nHidden=true\n"), true},
    };
    // Every case overwrites the same file, so the cases are independent. Arguments after the path,
    // spaces around '=' and CRLF endings still match. Hidden=true or
    // X-GNOME-Autostart-enabled=false disables the entry. A different or longer path does not
    // match. Keys count only inside the Desktop Entry group, so a later group's Hidden has no
    // effect.
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFileBytes(RunAtLoginEntryPath(), c.text));
        EXPECT_EQ(IsRunAtLoginInstalled(kProgram), c.installed) << c.text;
    }
}

TEST(RunAtLogin, AnInstalledProgramIsStartedAsItsMenuEntryStartsIt) {
    TempHome home;
    const std::string prefix = home.Path() + "/prefix";
    const std::string executable = prefix + "/bin/stintwise";
    const std::string menuEntry = prefix + "/share/applications/com.orvanesoft.stintwise.desktop";
    ASSERT_TRUE(WriteFileBytes(executable, "#!/bin/sh\n"));
    ASSERT_EQ(chmod(executable.c_str(), 0755), 0);
    // Puts PATH back on scope exit, even when an ASSERT returns early, because the cases below
    // overwrite it.
    struct RestorePath {
        std::string saved = getenv("PATH");
        ~RestorePath() { setenv("PATH", saved.c_str(), 1); }
    } restorePath;
    struct Case {
        std::string menuExec, path, started;
    } cases[] = {
        {"stintwise", prefix + "/bin:/usr/bin", "stintwise"},
        {"stintwise", "/usr/bin", executable},  // another stintwise (or none) on PATH
        {executable + " %U", "/usr/bin", executable},
        {"\"" + prefix + "/bin/../bin/stintwise\"", "", prefix + "/bin/../bin/stintwise"},
        {"", prefix + "/bin", executable},  // no menu entry: a build folder
    };
    // A bare menu name is kept only when PATH finds this executable under it; otherwise the
    // executable path is used. A trailing %U is dropped. A quoted path is kept exactly as written,
    // with no resolving. With no menu entry, the executable itself is used.
    for (const Case& c : cases) {
        // Removed first so that a case with no menu entry does not see the file left by the
        // previous case.
        fs::remove(menuEntry);
        if (!c.menuExec.empty()) {
            // The action group's own Exec line must be ignored; only the main group's Exec is
            // read.
            ASSERT_TRUE(WriteFileBytes(menuEntry, EntryWith("Exec=" + c.menuExec +
                                                            "\n[Desktop Action toggle]\n"
                                                            "Exec=stint toggle\n")));
        }
        setenv("PATH", c.path.c_str(), 1);
        EXPECT_EQ(RunAtLoginProgram(executable), c.started) << c.menuExec << " with PATH " << c.path;
    }
    setenv("PATH", (prefix + "/bin").c_str(), 1);
    ASSERT_TRUE(WriteFileBytes(menuEntry, EntryWith("Exec=stintwise\n")));
    ASSERT_TRUE(InstallRunAtLogin(RunAtLoginProgram(executable)));
    // A bare name taken from the menu entry goes unchanged into both Exec and TryExec, so the
    // lookup is left to PATH at login.
    EXPECT_NE(ReadFileBytes(RunAtLoginEntryPath()).find("Exec=\"stintwise\"\nTryExec=stintwise\n"), std::string::npos);
}

TEST(RunAtLogin, AwkwardProgramPathsAreQuotedAndReadBack) {
    TempHome home;
    // The paths include a space, shell-special characters, a backslash, a percent sign and a tab.
    const std::string paths[] = {"/home/ann/My Programs/stintwise", "/opt/a\"b`c$d\\e/stint 100%",
                                 "/opt/tab\there/stintwise"};
    for (const std::string& path : paths) {
        ASSERT_TRUE(InstallRunAtLogin(path)) << path;
        EXPECT_TRUE(IsRunAtLoginInstalled(path)) << path;
        // Each install replaces the single entry, so neither the previous path nor kProgram counts
        // as installed.
        EXPECT_FALSE(IsRunAtLoginInstalled(kProgram));
    }
    // A tab appears as the two characters backslash and t, in both Exec and TryExec.
    EXPECT_NE(ReadFileBytes(RunAtLoginEntryPath()).find("Exec=\"/opt/tab\\there/stintwise\"\nTryExec=/opt/tab\\there/"),
              std::string::npos);
    // Installed again so the file read back holds the escaping of this path.
    InstallRunAtLogin(paths[1]);
    // Inside the quoted Exec value, a double quote, backtick or dollar each gains two backslashes,
    // a backslash becomes four, and % is doubled.
    EXPECT_NE(ReadFileBytes(RunAtLoginEntryPath()).find("Exec=\"/opt/a\\\\\"b\\\\`c\\\\$d\\\\\\\\e/stint 100%%\""),
              std::string::npos)
        << ReadFileBytes(RunAtLoginEntryPath());
}

TEST(RunAtLogin, ApplyingTheChoiceInstallsOrRemovesAndWritesAHiddenEntryAnew) {
    TempHome home;
    std::string message;
    // An entry for the same program with Hidden=true does not count as installed, so applying true
    // has to write the entry anew.
    ASSERT_TRUE(WriteFileBytes(RunAtLoginEntryPath(), EntryWith(std::string("Exec=") + kProgram + "\nHidden=true\n")));
    EXPECT_TRUE(ApplyRunAtLoginChoice(true, kProgram, &message));
    EXPECT_TRUE(IsRunAtLoginInstalled(kProgram));
    // Applying the state that is already in place still succeeds, and success leaves the message
    // empty.
    EXPECT_TRUE(ApplyRunAtLoginChoice(true, kProgram, &message)) << "already installed";
    EXPECT_TRUE(ApplyRunAtLoginChoice(false, kProgram, &message));
    EXPECT_FALSE(fs::exists(RunAtLoginEntryPath()));
    EXPECT_TRUE(ApplyRunAtLoginChoice(false, kProgram, &message)) << "already removed";
    EXPECT_EQ(message, "");
}

TEST(RunAtLogin, AFolderThatCannotBeWrittenGivesTheFailureMessage) {
    TempHome home;
    std::string message;
    // A file where the autostart folder should be: nothing can be installed.
    ASSERT_TRUE(WriteFileBytes(home.ConfigHome() + "/autostart", "not a folder"));
    // Failure both returns false and fills in the message.
    EXPECT_FALSE(ApplyRunAtLoginChoice(true, kProgram, &message));
    EXPECT_EQ(message, "This software could not be installed to auto run. Auto run will now be disabled");
    EXPECT_FALSE(IsRunAtLoginInstalled(kProgram));
}

TEST(RunAtLogin, AnEntryOnAReadOnlyFolderCannotBeRemoved) {
    TempHome home;
    std::string folder = home.ConfigHome() + "/autostart";
    fs::create_directories(folder);
    // A tmpfs is mounted over the folder so it can be made read-only after the install; the test
    // skips where mounting is not allowed.
    TmpfsMount readOnly(folder);
    if (!readOnly.Mounted()) GTEST_SKIP() << readOnly.Problem();
    ASSERT_TRUE(InstallRunAtLogin(kProgram));
    ASSERT_TRUE(readOnly.MakeReadOnly());

    std::string message;
    // The entry cannot be unlinked from a read-only folder, so removal fails with the same message
    // that install failures give, and the entry stays in place.
    EXPECT_FALSE(ApplyRunAtLoginChoice(false, kProgram, &message));
    EXPECT_EQ(message, "This software could not be installed to auto run. Auto run will now be disabled");
    EXPECT_TRUE(IsRunAtLoginInstalled(kProgram));
}

// The message for a user without administrator rights, from a child process
// that gives up root (tests run as root).
TEST(RunAtLogin, OtherUsersAreToldAdministratorAccessIsRequired) {
    const passwd* nobody = getpwnam("nobody");
    if (getuid() != 0 || !nobody) GTEST_SKIP() << "needs root and the user nobody to change users";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Changing users cannot be undone, so it happens in a forked child that reports through the
    // pipe while the parent stays root.
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        // Groups are dropped before the user, because setgid is refused once the uid is no longer
        // root; any failure exits with status 1, which fails the parent's status check.
        if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(1);
        setenv("USER", "nobody", 1);
        // An empty string is sent if the child still counts as administrator, and that makes the
        // text comparison below fail.
        std::string text = IsAdministrator() ? "" : RunAtLoginFailureMessage();
        _exit(write(fds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    close(fds[1]);
    std::string text;
    char buffer[512];
    // Reads until end of file, which only comes once the child exits; closing the parent's write
    // end above is what allows it.
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(got));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(text,
              "To fully install or deactivate this software as a service Administrator Access is required. "
              "Please log in or run as Administrator and try again.");
}

}  // namespace
