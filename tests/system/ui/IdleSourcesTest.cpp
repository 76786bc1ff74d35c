// The idle sources of GNOME and of Wayland compositors: the GNOME idle monitor
// served by a small mock and by a real headless mutter (typed into through its
// remote desktop service) on a private bus, and a real sway running headless
// (as an unprivileged user the test makes when it runs as root: sway refuses
// root), typed into with wtype.
#include "system/ui/MutterIdleInput.h"
#include "system/ui/SessionDesktopInput.h"
#include "system/ui/WaylandIdleInput.h"

#include "support/ui/EventLoop.h"
#include "support/ui/PrivateBus.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace {

struct ActivityCounter : ActivityMonitor {
    int activity = 0;
    void OnKeyboardActivity() override { ++activity; }
    void OnMouseActivity() override { ++activity; }
};

// The bus name of the GNOME idle monitor; the mock below also uses it as its interface name, and
// the real-mutter test waits for this name to appear on the bus.
const QString kMutter = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString kMutterPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");

// Each watch the code under test adds, fires or removes shows up as a recorded mock call, so the
// test can check the order idle watch, then user-active watch, then removal.
TEST(IdleSources, GnomeIdleMonitorIsChosenFirstAndItsWatchesDriveActivity) {
    PrivateBus bus;
    if (!bus.Start()) GTEST_SKIP() << "no private D-Bus bus: " << bus.Error().toStdString();
    // The mock answers AddIdleWatch with 7 and AddUserActiveWatch with 8, so the test knows which
    // watch id to fire in each phase.
    ASSERT_TRUE(bus.StartBareMock(kMutter, kMutterPath, kMutter,
                                  {{"AddIdleWatch", "t", "u", "ret = 7"},
                                   {"AddUserActiveWatch", "", "u", "ret = 8"},
                                   {"RemoveWatch", "u", "", ""},
                                   {"GetIdletime", "", "t", "ret = 0"}}));
    SessionDesktopInput input(bus.Connection());
    EXPECT_EQ(input.IdleSourceName(), "GNOME idle monitor");
    ActivityCounter counter;
    ASSERT_TRUE(input.InstallActivityMonitor(counter));

    // Renders each recorded call as its name and first argument, e.g. "AddIdleWatch(10000)", or
    // "AddUserActiveWatch()" when the call has no arguments.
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
    // Firing the idle watch (id 7) must make the input add a user-active watch; signals arrive
    // asynchronously, so the call count is polled until it reaches 2.
    ASSERT_TRUE(fire(7));
    ASSERT_TRUE(ProcessEventsUntil([&] { return methods().size() == 2; }, 5000));
    EXPECT_EQ(methods().last(), "AddUserActiveWatch()") << "idle: wait for the user";
    // Firing the user-active watch (id 8) is the user's return and must reach the monitor as
    // exactly one activity.
    ASSERT_TRUE(fire(8));
    EXPECT_TRUE(ProcessEventsUntil([&] { return counter.activity == 1; }, 5000)) << "the user is back";

    // Removal cancels the idle watch by the id it was given (7), as the third call.
    input.RemoveActivityMonitor();
    EXPECT_TRUE(ProcessEventsUntil([&] { return methods().size() == 3; }, 5000));
    EXPECT_EQ(methods().last(), "RemoveWatch(7)");
}

// A headless sway of its own, run by an unprivileged user when the test runs
// as root.
class HeadlessSway {
public:
    // Stops sway first, so the runtime folder, a member destroyed after this body runs, is removed
    // only once sway no longer uses it.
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
        // As root: make the system user if it is missing, give it the runtime folder (group 0),
        // and run every command through runuser as that user.
        if (geteuid() == 0) {
            if (!getpwnam(kUser) &&
                QProcess::execute(QStringLiteral("useradd"),
                                  {"--system", "--no-create-home", "--shell", "/usr/sbin/nologin", kUser}) != 0)
                return "running as root and cannot create the user " + std::string(kUser) + " for sway";
            if (chown(runtime_.path().toLocal8Bit().constData(), getpwnam(kUser)->pw_uid, 0) != 0)
                return "cannot hand the runtime folder to " + std::string(kUser);
            prefix = {QStringLiteral("runuser"), QStringLiteral("-u"), QString::fromLatin1(kUser),
                      QStringLiteral("--")};
        }
        // An empty configuration; it is readable by group and others, so the unprivileged user can
        // read it even though the file was created by root.
        QFile config(runtime_.filePath(QStringLiteral("config")));
        if (!config.open(QIODevice::WriteOnly)) return "cannot write the sway configuration";
        config.close();
        config.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);
        // Kept so Type runs wtype as the same user as sway.
        runAs_ = prefix;
        QStringList arguments = prefix;
        // The command is [runuser -u user --] env -i ... timeout 120 sway -c config; timeout ends
        // sway after 120 seconds even if this object is never destroyed, and takeFirst splits off
        // the program to start.
        arguments << Environment() << QStringLiteral("timeout") << QStringLiteral("120") << QStringLiteral("sway")
                  << QStringLiteral("-c") << config.fileName();
        sway_.setProcessChannelMode(QProcess::MergedChannels);
        sway_.setWorkingDirectory(QDir::tempPath());
        sway_.start(arguments.takeFirst(), arguments);
        // Up to 10 seconds for the wayland-1 socket, stopping early if sway exits; the second
        // exists check tells those two outcomes apart, and the merged output explains a failure.
        const QString socket = runtime_.filePath(QStringLiteral("wayland-1"));
        if (!ProcessEventsUntil([&] { return QFile::exists(socket) || sway_.state() == QProcess::NotRunning; },
                                10000) ||
            !QFile::exists(socket))
            return "sway did not start: " + sway_.readAll().toStdString();
        socket_ = socket;
        return "";
    }
    const QString& Socket() const { return socket_; }

    // Types text into sway with wtype, as the user sway runs as.
    bool Type(const QString& text) {
        QStringList arguments = runAs_;
        // wtype gets only the stripped environment plus the display name that Start waited for.
        arguments << Environment() << QStringLiteral("WAYLAND_DISPLAY=wayland-1") << QStringLiteral("wtype") << text;
        return QProcess::execute(arguments.takeFirst(), arguments) == 0;
    }

private:
    static constexpr const char* kUser = "stintwise-wl";

    // env -i drops the test's own environment; the WLR_ variables choose the headless backend, no
    // input devices and the pixman renderer.
    QStringList Environment() const {
        return {QStringLiteral("env"),
                QStringLiteral("-i"),
                QStringLiteral("PATH=/usr/bin:/bin"),
                QStringLiteral("XDG_RUNTIME_DIR=") + runtime_.path(),
                QStringLiteral("WLR_BACKENDS=headless"),
                QStringLiteral("WLR_LIBINPUT_NO_DEVICES=1"),
                QStringLiteral("WLR_RENDERER=pixman")};
    }

    QTemporaryDir runtime_;
    QProcess sway_;
    QStringList runAs_;
    QString socket_;
};

// Sets an environment variable for the scope of the object.
class ScopedEnv {
public:
    // name must outlive the object, because only the pointer is kept; the tests pass string
    // literals.
    ScopedEnv(const char* name, const QString& value) : name_(name) {
        // Copies the old value before setenv, which may overwrite the memory getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.toLocal8Bit().constData(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(IdleSources, SwayReportsIdlenessAndTheReturnOfTypedKeys) {
    HeadlessSway sway;
    const std::string why = sway.Start();
    if (!why.empty()) GTEST_SKIP() << why;
    // The full socket path, so the Wayland client finds sway's socket regardless of its own
    // XDG_RUNTIME_DIR.
    ScopedEnv display("WAYLAND_DISPLAY", sway.Socket());
    // An unreachable session bus, so no GNOME idle monitor can be used in place of sway.
    ScopedEnv noGnome("DBUS_SESSION_BUS_ADDRESS", QStringLiteral("unix:path=/nonexistent"));

    // A 500 ms idle timeout, matching the half second the assertion below waits for.
    WaylandIdleInput input(500);
    ASSERT_TRUE(input.IsAvailable()) << input.UnavailableReason();
    // sway 1.7 offers only the KDE protocol; later ones also ext-idle-notify-v1.
    EXPECT_TRUE(input.IdleSourceName() == "Wayland org_kde_kwin_idle" ||
                input.IdleSourceName() == "Wayland ext-idle-notify-v1")
        << input.IdleSourceName();
    ActivityCounter counter;
    ASSERT_TRUE(input.InstallActivityMonitor(counter));
    // Idleness must come first, and the count is taken only after it, so only activity caused by
    // the typed key passes the check.
    ASSERT_TRUE(ProcessEventsUntil([&] { return input.UserIsIdle(); }, 10000)) << "no input for half a second";
    const int before = counter.activity;

    ASSERT_TRUE(sway.Type(QStringLiteral("x")));
    EXPECT_TRUE(ProcessEventsUntil([&] { return !input.UserIsIdle() && counter.activity > before; }, 10000))
        << "a typed key is the user's return";
}

}  // namespace

namespace {

// A real GNOME compositor, headless, with the private bus as its session bus.
class HeadlessMutter {
public:
    // Waits longer than for sway (5 s) before killing.
    ~HeadlessMutter() {
        if (mutter_.state() == QProcess::NotRunning) return;
        mutter_.terminate();
        if (!mutter_.waitForFinished(5000)) mutter_.kill();
    }

    // Empty when mutter serves its idle monitor on the bus; otherwise why not.
    std::string Start(PrivateBus& bus) {
        if (QStandardPaths::findExecutable(QStringLiteral("mutter")).isEmpty()) return "mutter is not installed";
        if (!runtime_.isValid()) return "no temporary folder";
        // The private bus becomes mutter's session bus, with its own runtime folder; the display
        // variables are removed, so mutter starts from its headless options alone.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.Address());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("DISPLAY"));
        mutter_.setProcessEnvironment(environment);
        mutter_.setProcessChannelMode(QProcess::MergedChannels);
        mutter_.start(QStringLiteral("mutter"),
                      {QStringLiteral("--headless"), QStringLiteral("--wayland"), QStringLiteral("--no-x11"),
                       QStringLiteral("--virtual-monitor"), QStringLiteral("640x480")});
        // Ready means the idle monitor's name is on the private bus, waited for up to 20 seconds.
        if (!bus.WaitForService(kMutter, 20000)) return "mutter did not start: " + mutter_.readAll().toStdString();
        return "";
    }

    // Presses and releases a key on a virtual keyboard of mutter's remote
    // desktop service (the session lives as long as the bus connection).
    bool TypeKey(QDBusConnection connection, uint keysym) {
        const QString service = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
        // The first call creates and starts a remote desktop session and keeps its object path;
        // later calls reuse it. If the reply has no path, session_ stays empty and the calls on it
        // fail.
        if (session_.isEmpty()) {
            const QDBusMessage created = connection.call(QDBusMessage::createMethodCall(
                service, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), service, QStringLiteral("CreateSession")));
            if (created.type() != QDBusMessage::ReplyMessage) return false;
            session_ = created.arguments().value(0).value<QDBusObjectPath>().path();
            if (!Call(connection, QStringLiteral("Start"), {})) return false;
        }
        // A press followed by a release; the release is not sent when the press fails.
        return Call(connection, QStringLiteral("NotifyKeyboardKeysym"), {keysym, true}) &&
               Call(connection, QStringLiteral("NotifyKeyboardKeysym"), {keysym, false});
    }

private:
    // Calls a method on the remote desktop session object that TypeKey created, on its Session
    // interface.
    bool Call(QDBusConnection connection, const QString& method, const QVariantList& arguments) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Mutter.RemoteDesktop"), session_,
                                           QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"), method);
        call.setArguments(arguments);
        return connection.call(call).type() == QDBusMessage::ReplyMessage;
    }

    QTemporaryDir runtime_;
    QProcess mutter_;
    QString session_;
};

TEST(IdleSources, RealMutterServesTheGnomeIdleMonitorThatIsChosen) {
    PrivateBus bus;
    if (!bus.Start()) GTEST_SKIP() << "no private D-Bus bus: " << bus.Error().toStdString();
    HeadlessMutter mutter;
    const std::string why = mutter.Start(bus);
    // Only a missing mutter skips; any other reason fails the test and shows mutter's output.
    if (why == "mutter is not installed") GTEST_SKIP() << why;
    ASSERT_EQ(why, "");

    EXPECT_EQ(SessionDesktopInput(bus.Connection()).IdleSourceName(), "GNOME idle monitor");

    // A 500 ms idle timeout on the real idle monitor, driven directly instead of through
    // SessionDesktopInput.
    MutterIdleInput input(bus.Connection(), 500);
    ActivityCounter counter;
    ASSERT_TRUE(input.InstallActivityMonitor(counter));
    ASSERT_TRUE(ProcessEventsUntil([&] { return input.UserIsIdle(); }, 10000)) << "no input for half a second";
    const int before = counter.activity;
    constexpr uint kKeySymX = 0x78;
    // Types through mutter's virtual keyboard, so the activity comes from the compositor itself
    // rather than from a signal the test emits.
    ASSERT_TRUE(mutter.TypeKey(bus.Connection(), kKeySymX));
    EXPECT_TRUE(ProcessEventsUntil([&] { return !input.UserIsIdle() && counter.activity > before; }, 10000))
        << "a key on mutter's virtual keyboard is the user's return";
}

}  // namespace
