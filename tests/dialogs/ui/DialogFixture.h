#pragma once

// What every dialog test needs: a data store in a temporary home (login name
// "tester"), the scripted prompter, a fixed clock in a fixed time zone, and
// the running-task state over the same store.
#include "tracking/RunningTask.h"
#include "store/Clock.h"
#include "tracking/StoredTracking.h"
#include "support/TestDataStore.h"
#include "support/ui/ScriptedPrompter.h"
#include "tracking/TimeZone.h"

#include <gtest/gtest.h>

inline constexpr std::time_t kMarch11At13 = 1710162000;  // 2024-03-11 13:00:00 UTC, a Monday
inline constexpr int kHour = 3600;

// Questions the running-task state asks (none in these tests).
struct NoQuestions : Questioner {
    std::size_t Ask(const std::string& title, const std::string&, const std::vector<std::string>&) override {
        ADD_FAILURE() << "unexpected question " << title;
        return 0;
    }
};

class DialogTest : public ::testing::Test {
protected:
    explicit DialogTest(const char* zone = "UTC", std::time_t now = kMarch11At13) : zone_(zone) {
        Clock::SetForTesting(now);
    }
    ~DialogTest() override { Clock::UseSystemClock(); }

    // Starts a period on the task now (the clock's time).
    void StartTask(const std::string& taskId) {
        ASSERT_TRUE(tracker.MakeCurrentTask(taskId));
        ASSERT_EQ(tracker.StartCurrentTask(), StartOutcome::Started);
    }
    void SetTaskField(const std::string& id, const std::string& field, const std::string& value) {
        Record task;
        ASSERT_TRUE(task.Open(data.store.tasks, id));
        task.SetText(field, value);
        task.Commit();
    }
    std::string FieldOf(const std::string& list, const std::string& record, const std::string& field) {
        Record loaded;
        const RecordList& folder = list == "Tasks" ? data.store.tasks : data.store.accounts;
        if (!loaded.Open(folder, record)) return "<missing>";
        return loaded.GetTextAll(field, "<absent>");
    }

    ScopedTimeZone zone_;
    TestDataStore data;
    const DataStore& store = data.store;
    ScriptedPrompter prompter;
    StoredTracking tracking{data.store};
    NoQuestions noQuestions;
    RunningTask tracker{tracking, noQuestions, "tester"};
};
