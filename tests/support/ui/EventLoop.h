#pragma once

// Running the event loop in widget tests without sleeping: timers, posted
// events and deferred work run while the test waits.
//
//     ProcessEventsFor(50);                                   // let 50 ms of events happen
//     ASSERT_TRUE(ProcessEventsUntil([&] { return fired; }, 2000));
#include <functional>

void ProcessEventsFor(int milliseconds);
// Runs events until done() holds (true) or the time runs out (false).
bool ProcessEventsUntil(const std::function<bool()>& done, int timeoutMilliseconds);
// Runs fn once the next modal window (QApplication::activeModalWidget) is up,
// for tests that drive the platform's own dialogs.
void WhenModalShows(const std::function<void(class QWidget& modal)>& fn);
