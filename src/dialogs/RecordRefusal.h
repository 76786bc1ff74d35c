#pragma once

// Shows a refusal of the account and task rules (store/RecordRules.h) as a
// balloon at the control the refused value came from.
#include "tracking/RecordRules.h"
#include "toolkit/LWindow.h"

#include <map>

using RecordFieldControls = std::map<RecordField, int>;

inline void ShowRefusal(LWindow& window, const Refusal& refusal, const RecordFieldControls& controls) {
    window.ShowBalloon(controls.at(refusal.field), refusal.message, refusal.title);
}
