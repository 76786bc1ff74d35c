/*
 * Keeps one single-shot QTimer per identifier, made on the first SetTimer and reused afterwards,
 * whose timeout calls OnTimer with that identifier.
 */
#include "toolkit/LTimerHandler.h"

#include <QTimer>

LTimerHandler::LTimerHandler() = default;

LTimerHandler::~LTimerHandler() = default;

void LTimerHandler::SetTimer(int id, int milliseconds) {
    // operator[] adds an empty entry for a new identifier, which the test below fills.
    std::unique_ptr<QTimer>& timer = timers_[id];
    if (!timer) {
        // Kept until the handler goes, so OnTimer may arm or kill its own timer.
        timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        QObject::connect(timer.get(), &QTimer::timeout, [this, id] { OnTimer(id); });
    }
    timer->start(milliseconds);
}

void LTimerHandler::KillTimer(int id) {
    auto found = timers_.find(id);
    // An unknown identifier does nothing; a stopped timer stays in the map for reuse.
    if (found != timers_.end()) found->second->stop();
}

bool LTimerHandler::IsTimerArmed(int id) const {
    auto found = timers_.find(id);
    return found != timers_.end() && found->second->isActive();
}
