// The idle sources of GNOME and of Wayland compositors: the GNOME idle monitor
// served by a small mock on a private bus, and a real sway running headless
// (as an unprivileged user the test makes when it runs as root: sway refuses
// root), typed into with wtype.
#include "system/ui/MutterIdleInput.h"
#include "system/ui/SessionDesktopInput.h"
#include "system/ui/WaylandIdleInput.h"

#include "support/ui/EventLoop.h"
#include "support/ui/PrivateBus.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace {

struct ActivityCounter : LFHSActivityMonitor {
    int activity = 0;
    void OnKeyboardActivity() override { ++activity; }
    void OnMouseActivity() override { ++activity; }
};

const QString kMutter = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString kMutterPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");

TEST(IdleSources, GnomeIdleMonitorIsChosenFirstAndItsWatchesDriveActivity) {
    PrivateBus bus;
    if (!bus.Start()) GTEST_SKIP() << "no private D-Bus bus: " << bus.Error().toStdString();
    ASSERT_TRUE(bus.StartBareMock(kMutter, kMutterPath, kMutter,
                                  {{"AddIdleWatch", "t", "u", "ret = 7"},
                                   {"AddUserActiveWatch", "", "u", "ret = 8"},
                                   {"RemoveWatch", "u", "", ""},
                                   {"GetIdletime", "", "t", "ret = 0"}}));
    LSessionDesktopInput input(bus.Connection());
    EXPECT_EQ(input.IdleSourceName(), "GNOME idle monitor");
    ActivityCounter counter;
    ASSERT_TRUE(input.InstallActivityMonitor(counter));

    auto methods = [&] {
        QStringList names;
        for (auto& [method, arguments] : bus.MockCalls(kMutter, kMutterPath))
            names << method + "(" + (arguments.isEmpty() ? QString() : arguments[0].toString()) + ")";
        return names;
    };
    EXPECT_EQ(methods(), QStringList{"AddIdleWatch(10000)"});
    auto fire = [&](uint id) {
        return bus.EmitSignal(kMutter, kMutterPath, kMutter, QStringLiteral("WatchFired"), QStringLiteral("u"), {id});
    };
    ASSERT_TRUE(fire(7));
    ASSERT_TRUE(ProcessEventsUntil([&] { return methods().size() == 2; }, 5000));
    EXPECT_EQ(methods().last(), "AddUserActiveWatch()") << "idle: wait for the user";
    ASSERT_TRUE(fire(8));
    EXPECT_TRUE(ProcessEventsUntil([&] { return counter.activity == 1; }, 5000)) << "the user is back";

    input.RemoveActivityMonitor();
    EXPECT_TRUE(ProcessEventsUntil([&] { return methods().size() == 3; }, 5000));
    EXPECT_EQ(methods().last(), "RemoveWatch(7)");
}

// A headless sway of its own, run by an unprivileged user when the test runs
// as root.
class HeadlessSway {
public:
    ~HeadlessSway() {
        if (sway_.state() != QProcess::NotRunning) {
            sway_.terminate();
            if (!sway_.waitForFinished(3000)) sway_.kill();
        }
    }

    // Empty when sway runs; otherwise why it cannot.
    std::string Start() {
        if (QStandardPaths::findExecutable(QStringLiteral("sway")).isEmpty()) return "sway is not installed";
        if (!runtime_.isValid()) return "no temporary folder";
        QStringList prefix;
        if (geteuid() == 0) {
            if (!getpwnam(kUser) && QProcess::execute(QStringLiteral("useradd"),
                                                      {"--system", "--no-create-home", "--shell",
                                                       "/usr/sbin/nologin", kUser}) != 0)
                return "running as root and cannot create the user " + std::string(kUser) + " for sway";
            if (chown(runtime_.path().toLocal8Bit().constData(), getpwnam(kUser)->pw_uid, 0) != 0)
                return "cannot hand the runtime folder to " + std::string(kUser);
            prefix = {QStringLiteral("runuser"), QStringLiteral("-u"), QString::fromLatin1(kUser), QStringLiteral("--")};
        }
        QFile config(runtime_.filePath(QStringLiteral("config")));
        if (!config.open(QIODevice::WriteOnly)) return "cannot write the sway configuration";
        config.close();
        config.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);
        runAs_ = prefix;
        QStringList arguments = prefix;
        arguments << Environment() << QStringLiteral("timeout") << QStringLiteral("120") << QStringLiteral("sway")
                  << QStringLiteral("-c") << config.fileName();
        sway_.setProcessChannelMode(QProcess::MergedChannels);
        sway_.setWorkingDirectory(QDir::tempPath());
        sway_.start(arguments.takeFirst(), arguments);
        const QString socket = runtime_.filePath(QStringLiteral("wayland-1"));
        if (!ProcessEventsUntil([&] { return QFile::exists(socket) || sway_.state() == QProcess::NotRunning; }, 10000) ||
            !QFile::exists(socket))
            return "sway did not start: " + sway_.readAll().toStdString();
        socket_ = socket;
        return "";
    }
    const QString& Socket() const { return socket_; }

    // Types text into sway with wtype, as the user sway runs as.
    bool Type(const QString& text) {
        QStringList arguments = runAs_;
        arguments << Environment() << QStringLiteral("WAYLAND_DISPLAY=wayland-1") << QStringLiteral("wtype") << text;
        return QProcess::execute(arguments.takeFirst(), arguments) == 0;
    }

private:
    static constexpr const char* kUser = "stintwise-wl";

    QStringList Environment() const {
        return {QStringLiteral("env"), QStringLiteral("-i"), QStringLiteral("PATH=/usr/bin:/bin"),
                QStringLiteral("XDG_RUNTIME_DIR=") + runtime_.path(), QStringLiteral("WLR_BACKENDS=headless"),
                QStringLiteral("WLR_LIBINPUT_NO_DEVICES=1"), QStringLiteral("WLR_RENDERER=pixman")};
    }

    QTemporaryDir runtime_;
    QProcess sway_;
    QStringList runAs_;
    QString socket_;
};

// Sets an environment variable for the scope of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QString& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.toLocal8Bit().constData(), 1);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(IdleSources, SwayReportsIdlenessAndTheReturnOfTypedKeys) {
    HeadlessSway sway;
    const std::string why = sway.Start();
    if (!why.empty()) GTEST_SKIP() << why;
    ScopedEnv display("WAYLAND_DISPLAY", sway.Socket());
    ScopedEnv noGnome("DBUS_SESSION_BUS_ADDRESS", QStringLiteral("unix:path=/nonexistent"));

    LWaylandIdleInput input(500);
    ASSERT_TRUE(input.IsAvailable()) << input.UnavailableReason();
    // sway 1.7 offers only the KDE protocol; later ones also ext-idle-notify-v1.
    EXPECT_TRUE(input.IdleSourceName() == "Wayland org_kde_kwin_idle" ||
                input.IdleSourceName() == "Wayland ext-idle-notify-v1")
        << input.IdleSourceName();
    ActivityCounter counter;
    ASSERT_TRUE(input.InstallActivityMonitor(counter));
    ASSERT_TRUE(ProcessEventsUntil([&] { return input.UserIsIdle(); }, 10000)) << "no input for half a second";
    const int before = counter.activity;

    ASSERT_TRUE(sway.Type(QStringLiteral("x")));
    EXPECT_TRUE(ProcessEventsUntil([&] { return !input.UserIsIdle() && counter.activity > before; }, 10000))
        << "a typed key is the user's return";
}

}  // namespace
