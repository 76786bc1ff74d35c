// The global hot key through the desktop portal's GlobalShortcuts, served by a
// small python3-dbusmock template (tests/support/ui/global_shortcuts_portal.py)
// on a private bus: chosen when X11 has no hot keys, bound with the stored key
// as the preferred trigger, and its Activated and Deactivated signals as the
// hot key's presses and releases.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <cstdlib>
#include <optional>

#include "support/ui/EventLoop.h"
#include "support/ui/PrivateBus.h"
#include "system/ui/PortalHotKeys.h"
#include "system/ui/SessionDesktopInput.h"

namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kTemplate = QStringLiteral(SW_SOURCE_DIR "/tests/support/ui/global_shortcuts_portal.py");
const HotKey kControlAltK{45, kHotKeyControl | kHotKeyOption, 'K'};

struct HotKeyCounter : HotKeyHandler {
    int pressed = 0, released = 0;
    void OnHotKeyPressed(int identifier) override { pressed += identifier == 0; }
    void OnHotKeyReleased(int identifier) override { released += identifier == 0; }
};

// No X display for the scope of the object, so X11 offers no hot keys.
class NoXDisplay {
public:
    NoXDisplay() {
        if (const char* display = std::getenv("DISPLAY")) old_ = display;
        unsetenv("DISPLAY");
    }
    ~NoXDisplay() {
        if (old_) setenv("DISPLAY", old_->c_str(), 1);
    }

private:
    std::optional<std::string> old_;
};

class PortalHotKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bus.Start()) GTEST_SKIP() << "no private D-Bus bus: " << bus.Error().toStdString();
    }
    bool StartPortal(const QString& parameters = {}) { return bus.StartMock(kTemplate, kPortal, parameters); }

    // The BindShortcuts calls so far: (session, "id description trigger" of each shortcut).
    std::vector<std::pair<QString, QStringList>> Bindings() {
        std::vector<std::pair<QString, QStringList>> bindings;
        for (auto& [method, arguments] : bus.MockCalls(kPortal, kPortalPath)) {
            if (method != "BindShortcuts") continue;
            QStringList shortcuts;
            const QDBusArgument list = arguments.value(1).value<QDBusArgument>();
            list.beginArray();
            while (!list.atEnd()) {
                QString id;
                QVariantMap properties;
                list.beginStructure();
                list >> id >> properties;
                list.endStructure();
                shortcuts << id + " " + properties.value("description").toString() + " " +
                                 properties.value("preferred_trigger").toString();
            }
            list.endArray();
            bindings.emplace_back(arguments.value(0).value<QDBusObjectPath>().path(), shortcuts);
        }
        return bindings;
    }
    int SessionsCreated() {
        int created = 0;
        for (auto& call : bus.MockCalls(kPortal, kPortalPath)) created += call.first == "CreateSession";
        return created;
    }
    bool Emit(const QString& signal, const QString& session, const QString& shortcut = PortalHotKeys::kShortcutId) {
        return bus.EmitSignal(kPortal, kPortalPath, kShortcuts, signal, QStringLiteral("osta{sv}"),
                              {QVariant::fromValue(QDBusObjectPath(session)), shortcut, qulonglong(1), QVariantMap()});
    }

    PrivateBus bus;
    NoXDisplay noX;
    HotKeyCounter counter;
};

// Where the bus can start the desktop's own portal, that one answers here:
// Debian 12's has no GlobalShortcuts (GNOME's backend lacks it).
TEST_F(PortalHotKeysTest, APortalWithoutGlobalShortcutsGivesNoHotKeys) {
    EXPECT_FALSE(SessionDesktopInput(bus.Connection()).HasGlobalHotKeys());
}

TEST_F(PortalHotKeysTest, WithoutX11ThePortalBindsTheHotKeyAndItsActivationsArePresses) {
    ASSERT_TRUE(StartPortal()) << "python3-dbusmock is needed";
    SessionDesktopInput input(bus.Connection());
    ASSERT_TRUE(input.HasGlobalHotKeys());

    ASSERT_TRUE(input.RegisterHotKey(0, kControlAltK, counter));
    ASSERT_TRUE(ProcessEventsUntil([&] { return Bindings().size() == 1; }, 5000));
    const auto [session, shortcuts] = Bindings()[0];
    EXPECT_EQ(shortcuts, QStringList{"toggle-current-task Start or stop the current task CTRL+ALT+k"});

    ASSERT_TRUE(Emit(QStringLiteral("Activated"), session));
    ASSERT_TRUE(Emit(QStringLiteral("Deactivated"), session));
    ASSERT_TRUE(ProcessEventsUntil([&] { return counter.released == 1; }, 5000));
    EXPECT_EQ(counter.pressed, 1);

    // Another shortcut, another session, or the key unregistered: not ours to report.
    ASSERT_TRUE(Emit(QStringLiteral("Activated"), session, QStringLiteral("other")));
    ASSERT_TRUE(Emit(QStringLiteral("Activated"), kPortalPath + QStringLiteral("/session/x/y")));
    input.UnregisterHotKey(0);
    ASSERT_TRUE(Emit(QStringLiteral("Activated"), session));
    ProcessEventsUntil([] { return false; }, 300);
    EXPECT_EQ(counter.pressed, 1);

    // The same key again keeps the session; another key gets a new one.
    ASSERT_TRUE(input.RegisterHotKey(0, kControlAltK, counter));
    ASSERT_TRUE(Emit(QStringLiteral("Activated"), session));
    ASSERT_TRUE(ProcessEventsUntil([&] { return counter.pressed == 2; }, 5000));
    EXPECT_EQ(SessionsCreated(), 1);
    ASSERT_TRUE(input.RegisterHotKey(0, HotKey{67, kHotKeyCommand, 0}, counter));
    ASSERT_TRUE(ProcessEventsUntil([&] { return Bindings().size() == 2; }, 5000));
    EXPECT_NE(Bindings()[1].first, session);
    EXPECT_EQ(Bindings()[1].second, QStringList{"toggle-current-task Start or stop the current task "})
        << "a key without a character: the desktop asks the user";
    EXPECT_EQ(bus.MockCalls(kPortal, session).size(), 1u) << "the old session is closed";
}

TEST_F(PortalHotKeysTest, ABindingTheUserCancelsIsAskedForAgainAtTheNextRegistration) {
    ASSERT_TRUE(StartPortal(QStringLiteral(R"({"response": 1})"))) << "python3-dbusmock is needed";
    PortalHotKeys portal(bus.Connection());
    ASSERT_TRUE(portal.RegisterHotKey(0, kControlAltK, counter));
    ASSERT_TRUE(ProcessEventsUntil([&] { return Bindings().size() == 1; }, 5000));
    ProcessEventsUntil([] { return false; }, 200);
    EXPECT_FALSE(portal.IsBound());
    EXPECT_FALSE(portal.RegisterHotKey(1, kControlAltK, counter)) << "only the one hot key";

    ASSERT_TRUE(portal.RegisterHotKey(0, kControlAltK, counter));
    EXPECT_TRUE(ProcessEventsUntil([&] { return SessionsCreated() == 2; }, 5000));
}

}  // namespace
