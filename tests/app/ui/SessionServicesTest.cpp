// Sleep and screen lock reach the main window from real D-Bus services: logind
// and the GNOME screen saver served by python3-dbusmock on a private bus.
#include "MainWindowFixture.h"
#include "app/MainCommands.h"
#include "store/Clock.h"
#include "support/ui/EventLoop.h"
#include "support/ui/PrivateBus.h"
#include "system/ui/DBusNotifier.h"
#include "system/ui/SessionDesktopInput.h"
#include "system/ui/SessionMonitor.h"
#include "store/SettingsStore.h"
#include "system/HotKey.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QScopeGuard>

namespace {

// logind is reached under this name and object path both to start its mock in SetUp and, later, to
// list its inhibitors and to emit its PrepareForSleep signal.
const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kScreenSaver = QStringLiteral("org.gnome.ScreenSaver");

// Each test starts on a private bus with mock logind and GNOME screen saver services, a window
// holding the Acme account with its Design task, and a SessionMonitor wired to that window. Design
// is already running from 09:00:00, so every test opens on a live period.
class SessionServicesTest : public MainWindowTest {
protected:
    void SetUp() override {
        // A machine that cannot start a private bus skips the tests, while a missing dbusmock or a
        // mock that fails to start is a failure.
        if (!bus.Start()) GTEST_SKIP() << "no private D-Bus bus: " << bus.Error().toStdString();
        ASSERT_TRUE(bus.StartMock(QStringLiteral("logind"), kLogind)) << "python3-dbusmock is needed";
        ASSERT_TRUE(bus.StartMock(QStringLiteral("gnome_screensaver"), kScreenSaver));
        design = AddAcmeWithDesign();
        Open();
        // The monitor is built after Open because it takes the window's session events. The one
        // private connection is passed for both of its connection arguments, so every signal it
        // watches comes from the mocks.
        session = std::make_unique<SessionMonitor>(window->SessionEvents(), bus.Connection(), bus.Connection());
        SelectTask(design);
        Command(kCmdStartSelected);  // 09:00:00
        ASSERT_TRUE(window->Tracker().IsRunning());
    }
    void TearDown() override {
        // The monitor was built over the window's session events, so it is dropped before the
        // window.
        session.reset();
        window.reset();
    }

    // The who of every inhibitor logind holds now.
    QStringList Inhibitors() {
        // ListInhibitors is called synchronously. The first reply argument is an array of (what,
        // who, why, mode, uid, pid) structures, and each one is reduced to "what/who/mode", for
        // example "sleep/Stintwise Time Sheet/delay".
        QDBusMessage reply = bus.Connection().call(QDBusMessage::createMethodCall(
            kLogind, kLogindPath, QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors")));
        QStringList who;
        const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString what, name, why, mode;
            uint uid = 0, pid = 0;
            list.beginStructure();
            // The fields have to be read in the structure's order. uid and pid are read only to
            // move past them.
            list >> what >> name >> why >> mode >> uid >> pid;
            list.endStructure();
            who << what + "/" + name + "/" + mode;
        }
        list.endArray();
        return who;
    }
    // Sends the mock's PrepareForSleep with one boolean, true as the machine goes down and false
    // after it wakes. It returns whether the signal was sent.
    bool PrepareForSleep(bool sleeping) {
        return bus.EmitSignal(kLogind, kLogindPath, QStringLiteral("org.freedesktop.login1.Manager"),
                              QStringLiteral("PrepareForSleep"), QStringLiteral("b"), {sleeping});
    }
    // The reply is not checked; callers wait for the window's reaction instead.
    void SetScreenSaverActive(bool active) {
        bus.Connection().call(QDBusMessage::createMethodCall(kScreenSaver, QStringLiteral("/org/gnome/ScreenSaver"),
                                                             kScreenSaver, QStringLiteral("SetActive"))
                              << active);
    }

    PrivateBus bus;
    // Built in SetUp, after the window it listens for.
    std::unique_ptr<SessionMonitor> session;
    // The id of the Design task, used to check the recorded entries.
    std::string design;
};

// While a task runs the app holds a sleep delay inhibitor. Sleeping 45 minutes after the 09:00:00
// start records 45 × 60 = 2700 s and releases the inhibitor. Waking takes the inhibitor again, but
// the task stays stopped until the next key press.
TEST_F(SessionServicesTest, ARunningTaskIsRecordedBeforeTheMachineSleepsAndResumesAfterIt) {
    const QStringList held{QStringLiteral("sleep/Stintwise Time Sheet/delay")};
    // The running task takes the inhibitor asynchronously, so events are processed until logind
    // lists exactly this one, with a limit of 5000.
    ASSERT_TRUE(ProcessEventsUntil([&] { return Inhibitors() == held; }, 5000)) << "a delay inhibitor is held";

    Clock::AdvanceForTesting(45 * 60);
    ASSERT_TRUE(PrepareForSleep(true));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !window->Tracker().IsRunning(); }, 5000));
    EXPECT_EQ(DayEntries("2024-03-14"),
              (std::vector<TimeSheetEntry>{{"2024-03-14", "tester", design, "09:00:00", 2700, ""}}));
    EXPECT_TRUE(ProcessEventsUntil([&] { return Inhibitors().isEmpty(); }, 5000))
        << "the inhibitor is released once the period is recorded";

    Clock::AdvanceForTesting(8 * 3600);  // the night
    ASSERT_TRUE(PrepareForSleep(false));
    // The eight hours advanced for the night add no second entry to the day.
    EXPECT_TRUE(ProcessEventsUntil([&] { return Inhibitors() == held; }, 5000)) << "taken again after the wake-up";
    EXPECT_FALSE(window->Tracker().IsRunning());
    desktop.PressKey();
    EXPECT_TRUE(window->Tracker().IsRunning()) << "the sleep stopped it, so activity resumes it";
    EXPECT_EQ(DayEntries("2024-03-14").size(), 1u) << "the night is not recorded";
}

// The click at 09:05 is the last activity and the lock comes at 09:07. The idle check at 09:37:01
// ends the period at the lock rather than at the click: 09:00:00 to 09:07:00 is 7 × 60 = 420 s.
TEST_F(SessionServicesTest, ALockPastTheIdleTimeEndsThePeriodAtTheLockTime) {
    Clock::AdvanceForTesting(5 * 60);
    desktop.Click();
    Clock::AdvanceForTesting(2 * 60);
    SetScreenSaverActive(true);  // 09:07:00
    // The lock has to have reached the idle rules before the key press, or the press would count
    // as activity.
    ASSERT_TRUE(ProcessEventsUntil([&] { return window->IdleRules().ScreenLocked(); }, 5000));
    Clock::AdvanceForTesting(20 * 60);
    desktop.PressKey();  // typed into the lock screen: not activity
    Clock::AdvanceForTesting(10 * 60 + 1);
    // The idle check is called directly rather than waiting for its timer.
    window->OnTimer(2);  // the idle check
    EXPECT_EQ(DayEntries("2024-03-14"),
              (std::vector<TimeSheetEntry>{{"2024-03-14", "tester", design, "09:00:00", 7 * 60, ""}}));

    // Unlocking is expected to start the task again, so no key press follows.
    SetScreenSaverActive(false);
    ASSERT_TRUE(ProcessEventsUntil([&] { return window->Tracker().IsRunning(); }, 5000))
        << "unlocking is the return of activity";
}

}  // namespace

namespace {

// Bus name and object path of the notification server. The test below starts a mock under them and
// reads back the Notify calls made to it.
const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");

// The notification after an idle stop, through a real notification server:
// posted, replaced by the next one, and its "keep" action answered.
TEST_F(SessionServicesTest, TheReturnFromIdleIsNotifiedWithItsChoices) {
    // The notification server is needed only by this test, so it is started here on the fixture's
    // bus.
    ASSERT_TRUE(bus.StartMock(QStringLiteral("notification_daemon"), kNotifications));
    DBusNotifier notifier(bus.Connection());
    window->SetNotifier(&notifier);
    // Collects, in call order, the argument lists of the Notify calls the mock recorded. By the
    // freedesktop notification spec these are app name, replaces id, icon, summary, body, actions,
    // hints and timeout.
    auto notifyCalls = [&] {
        std::vector<QVariantList> calls;
        for (auto& [method, arguments] : bus.MockCalls(kNotifications, kNotificationsPath))
            if (method == "Notify") calls.push_back(arguments);
        return calls;
    };

    // The click at 09:10 is the last activity and the idle check at 09:50 stops the task. The key
    // press then resumes it, which posts the notification.
    Clock::AdvanceForTesting(10 * 60);
    desktop.Click();  // 09:10:00
    Clock::AdvanceForTesting(40 * 60);
    window->OnTimer(2);
    desktop.PressKey();  // 09:50:00: resumed
    // ShownId stays 0 until the server has answered Notify with an id.
    ASSERT_TRUE(ProcessEventsUntil([&] { return notifier.ShownId() != 0; }, 5000));
    std::vector<QVariantList> calls = notifyCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0][1].toUInt(), 0u) << "a new notification";
    EXPECT_EQ(calls[0][3].toString(), "Stintwise Active:");
    EXPECT_EQ(calls[0][4].toString(), "Design");
    // The actions alternate between key and label, giving two choices here: keep and drop.
    EXPECT_EQ(qdbus_cast<QStringList>(calls[0][5]), (QStringList{"keep", "Keep Idle Time", "drop", "Drop Idle Time"}));
    EXPECT_TRUE(window->IsItemShown(kIdleReturnGroup)) << "the window offers the same";

    // Behaves as the server does when the user clicks the "keep" button: the signal carries the
    // notification id (u) and the action key (s).
    ASSERT_TRUE(bus.EmitSignal(kNotifications, kNotificationsPath, kNotifications, QStringLiteral("ActionInvoked"),
                               QStringLiteral("us"), {notifier.ShownId(), QStringLiteral("keep")}));
    // Keeping the idle time moves the running period's start back from 09:50 to 09:10, the end of
    // the period that the idle stop recorded.
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return window->Tracker().RunningStart() == LocalTime(2024, 3, 14, 9, 10); }, 5000))
        << "the resumed period now starts where the idle stop ended the last one";
    EXPECT_FALSE(window->IsItemShown(kIdleReturnGroup)) << "answered in the notification";

    // The next idle spell's notification replaces the first. Kept after the
    // user stopped the resumed period, the spell becomes an entry of its own.
    const uint firstId = notifier.ShownId();
    // The idle check at 10:30 records 09:10 to 09:50, and the key press at 10:35 resumes the task
    // and posts a second notification.
    Clock::AdvanceForTesting(40 * 60);
    window->OnTimer(2);  // recorded 09:10 to 09:50 (the last activity)
    Clock::AdvanceForTesting(5 * 60);
    desktop.PressKey();  // 10:35:00
    ASSERT_TRUE(ProcessEventsUntil([&] { return notifyCalls().size() == 2; }, 5000));
    EXPECT_EQ(notifyCalls()[1][1].toUInt(), firstId) << "replaces the first";
    // Stopping at 10:36 records the 60 s run from 10:35. "Keep" is answered only after that, so
    // the 09:50 to 10:35 spell (2700 s) is added as a fourth entry rather than extending a running
    // period.
    Clock::AdvanceForTesting(60);
    Command(kCmdStopTask);
    ASSERT_TRUE(bus.EmitSignal(kNotifications, kNotificationsPath, kNotifications, QStringLiteral("ActionInvoked"),
                               QStringLiteral("us"), {firstId, QStringLiteral("keep")}));
    // The entries come in the order they were recorded, not in time order: 09:00 to 09:10 (600 s),
    // 09:10 to 09:50 (2400 s), 10:35 to 10:36 (60 s), and then the kept spell.
    ASSERT_TRUE(ProcessEventsUntil([&] { return DayEntries("2024-03-14").size() == 4; }, 5000));
    EXPECT_EQ(DayEntries("2024-03-14"),
              (std::vector<TimeSheetEntry>{{"2024-03-14", "tester", design, "09:00:00", 600, ""},
                                           {"2024-03-14", "tester", design, "09:10:00", 2400, ""},
                                           {"2024-03-14", "tester", design, "10:35:00", 60, ""},
                                           {"2024-03-14", "tester", design, "09:50:00", 2700, ""}}));
}

}  // namespace

namespace {

// In a session without X11 the main window's hot key comes from the desktop
// portal (a dbusmock one): its activation starts and stops the current task
// as the X11 hot key does.
TEST_F(MainWindowTest, ThePortalsShortcutTogglesTheCurrentTask) {
    // This test uses MainWindowTest's fixture, so it makes its own bus. The fixture's logind and
    // screen saver mocks are not running here.
    PrivateBus bus;
    if (!bus.Start()) GTEST_SKIP() << "no private D-Bus bus: " << bus.Error().toStdString();
    const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
    // The portal mock is a script from the source tree, served under the desktop portal's bus
    // name.
    ASSERT_TRUE(bus.StartMock(QStringLiteral(SW_SOURCE_DIR "/tests/support/ui/global_shortcuts_portal.py"), portal));
    // With DISPLAY unset the session counts as having no X11. The guard puts DISPLAY back only if
    // it was set before.
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    const auto restoreDisplay = qScopeGuard([&] {
        if (!display.isEmpty()) qputenv("DISPLAY", display);
    });
    // The scope guard is declared after the input, so it runs first: the window is reset while the
    // input it was opened with still exists.
    SessionDesktopInput input(bus.Connection());
    const auto closeWindow = qScopeGuard([&] { window.reset(); });  // before the input it uses

    const std::string design = AddAcmeWithDesign();
    // The hot key is stored in its packed numeric form as a string, and the in-use flag makes the
    // window register it when it opens.
    SetSetting("Settings", "CurrentTaskHotKey", std::to_string(PackHotKey(HotKey{45, kHotKeyControl, 'K'})));
    SetFlagSetting("Settings", "CurrentTaskHotKeyInUse", true);
    Open(false, &input);
    SelectTask(design);
    QString session;
    // The window binds its shortcut through BindShortcuts. The session handle in that call's first
    // argument is what Activated has to carry, so events are processed until the call appears.
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            for (auto& [method, arguments] : bus.MockCalls(portal, path))
                if (method == "BindShortcuts") session = arguments.value(0).value<QDBusObjectPath>().path();
            return !session.isEmpty();
        },
        5000));
    // The signature "osta{sv}" is the session handle, the shortcut id, a timestamp and an empty
    // options map.
    auto activate = [&] {
        return bus.EmitSignal(portal, path, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
                              QStringLiteral("Activated"), QStringLiteral("osta{sv}"),
                              {QVariant::fromValue(QDBusObjectPath(session)), QStringLiteral("toggle-current-task"),
                               qulonglong(1), QVariantMap()});
    };
    ASSERT_TRUE(activate());
    ASSERT_TRUE(ProcessEventsUntil([&] { return window->Tracker().IsRunning(); }, 5000));
    // A second activation 90 s later stops the task, so one 90 s entry from 09:00:00 is expected.
    Clock::AdvanceForTesting(90);
    ASSERT_TRUE(activate());
    ASSERT_TRUE(ProcessEventsUntil([&] { return !window->Tracker().IsRunning(); }, 5000));
    EXPECT_EQ(DayEntries("2024-03-14"),
              (std::vector<TimeSheetEntry>{{"2024-03-14", "tester", design, "09:00:00", 90, ""}}));
}

}  // namespace
