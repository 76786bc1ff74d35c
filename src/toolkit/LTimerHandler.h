#pragma once

// LTimerHandler: one-shot timers identified by a number per handler, on the
// user-interface thread's event loop. Arming an identifier that is already
// armed only moves its next firing; a periodic tick re-arms in OnTimer.
//
//     class MainWindow : public LMainWindow, public LTimerHandler {
//         void Start() { SetTimer(3, 100); }                  // first tick after 100 ms
//         void OnTimer(int id) override {
//             if (id == 3) { UpdateRunningDisplay(); SetTimer(3, 1000); }
//         }
//     };
//
// Timers stop when the handler is destroyed.
#include <map>
#include <memory>

class QTimer;

class LTimerHandler {
public:
    LTimerHandler();
    virtual ~LTimerHandler();
    LTimerHandler(const LTimerHandler&) = delete;
    LTimerHandler& operator=(const LTimerHandler&) = delete;

    virtual void OnTimer(int id) = 0;

    void SetTimer(int id, int milliseconds);
    void KillTimer(int id);
    bool IsTimerArmed(int id) const;

private:
    std::map<int, std::unique_ptr<QTimer>> timers_;
};
