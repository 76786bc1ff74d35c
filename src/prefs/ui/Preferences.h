#pragma once

// The preferences: a modal sheet titled "Stintwise Time Sheet Preferences"
// with the pages "General" and "Other" (PreferencePages.h). Confirming it
// stores the pages' values in the "Options" record of the store and in the
// settings; some things are stored before or without a confirmation: the hot
// key set with "Set Hotkey", the email and fax settings confirmed in their
// own dialogs, and the account and task rates rescaled by a confirmed change
// of currency digits.
#include "store/DataStore.h"
#include "system/DesktopInput.h"

class LWindow;

// Runs the sheet; true when it was confirmed. input tells whether idle stop
// and the hot key can work on this desktop (if not, their controls are
// disabled with the reason shown) and names keys for the hot key display.
//
// Afterwards, WHATEVER THE RESULT (a cancelled sheet may still have changed
// the hot key, the email and fax settings and the stored amounts), the caller:
//   1. reads the regional settings again: LoadRegionalSettings(store.regional);
//   2. reads the idle options again ("StopIfIdle", "ResumeIfActive",
//      "IdleMins") into its idle monitor (IdleMonitor::SetOptions);
//   3. refreshes its lists (accounts, tasks, the day's entries), whose amounts
//      may now be shown with other digits and symbols;
//   4. registers the hot key again: unregisters identifier 0, then registers
//      "CurrentTaskHotKey" when "CurrentTaskHotKeyInUse" is set and the key is
//      not 0.
bool RunPreferences(LWindow* parent, const DataStore& store, const DesktopInput& input);
