/*
 * Tests LTimerHandler's one-shot timers, which are identified by id and delivered to OnTimer from
 * the event loop. Arming an armed id replaces its pending firing, OnTimer may rearm the same id,
 * and KillTimer cancels a firing. A handler destroyed before its timer fires never gets the call.
 */
#include "support/ui/EventLoop.h"
#include "toolkit/LTimerHandler.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

class Recorder : public LTimerHandler {
public:
    void OnTimer(int id) override {
        fired.push_back(id);
        // Rearming inside the callback makes kTick fire exactly three times: it stops once ticks
        // reaches 3.
        if (id == kTick && ++ticks < 3) SetTimer(kTick, 5);
    }
    static constexpr int kTick = 3;
    std::vector<int> fired;
    int ticks = 0;
};

TEST(Timers, ArmingAnArmedTimerMovesItsFiring) {
    Recorder handler;
    QElapsedTimer clock;
    clock.start();
    handler.SetTimer(1, 10);
    // The 150 ms arming replaces the 10 ms one, so nothing fires within the first 60 ms.
    handler.SetTimer(1, 150);
    ProcessEventsFor(60);
    EXPECT_TRUE(handler.fired.empty()) << "the first arming no longer counts";
    EXPECT_TRUE(handler.IsTimerArmed(1));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !handler.fired.empty(); }, 3000));
    // The 100 ms floor leaves room for a 150 ms timer firing up to 5% early.
    EXPECT_GE(clock.elapsed(), 100) << "long after the first arming (timers may run 5% early)";
    ProcessEventsFor(30);
    EXPECT_EQ(handler.fired, std::vector<int>{1}) << "one-shot: fires once";
    EXPECT_FALSE(handler.IsTimerArmed(1));
}

TEST(Timers, PeriodicTicksRearmInTheCallbackAndKilledTimersStayQuiet) {
    Recorder handler;
    handler.SetTimer(Recorder::kTick, 0);
    handler.SetTimer(7, 5);
    handler.KillTimer(7);
    ASSERT_TRUE(ProcessEventsUntil([&] { return handler.ticks == 3; }, 3000));
    ProcessEventsFor(20);
    // Only kTick fires. Id 7 was killed before its 5 ms had passed.
    EXPECT_EQ(handler.fired, (std::vector<int>{3, 3, 3}));
}

TEST(Timers, ADestroyedHandlerNeverFires) {
    bool fired = false;
    struct Flagger : LTimerHandler {
        bool* flag;
        void OnTimer(int) override { *flag = true; }
    };
    {
        Flagger handler;
        handler.flag = &fired;
        // The timer is still pending when the scope ends and destroys the handler.
        handler.SetTimer(1, 0);
    }
    ProcessEventsFor(20);
    EXPECT_FALSE(fired);
}

}  // namespace
