/*
 * Runs the preferences sheet modally with the General and Other pages and a Help button, and
 * reports whether it was confirmed.
 */
#include "prefs/ui/Preferences.h"

#include "toolkit/HelpPages.h"
#include "prefs/ui/PreferencePages.h"

namespace {
// The sheet with a Help button that opens the active page's help topic.
class PreferencesSheet : public LPropertySheet {
public:
    enum { kHelp = 9 };
    explicit PreferencesSheet(LWindow* parent) : LPropertySheet(parent, "Stintwise Time Sheet Preferences") {
        AddButton(kHelp, "Help");
    }
    void OnCommand(int id) override {
        // General is added first in RunPreferences, so index 0 is General and any other index
        // opens the "other" topic.
        if (id == kHelp) OpenHelpTopic(GetActivePage() == 0 ? "general" : "other");
    }
};
}  // namespace

bool RunPreferences(LWindow* parent, const DataStore& store, const DesktopInput& input) {
    PreferencesSheet sheet(parent);
    GeneralPage general(store, input);
    RegionalPage other(store, input);
    sheet.AddPage(general);
    sheet.AddPage(other);
    return sheet.DoModal() == IDOK;
}
