#include "prefs/ui/Preferences.h"

#include "toolkit/HelpPages.h"
#include "prefs/ui/PreferencePages.h"

namespace {
// The sheet with a Help button that opens the active page's help topic.
class LPreferencesSheet : public LPropertySheet {
public:
    enum { kHelp = 9 };
    explicit LPreferencesSheet(LWindow* parent) : LPropertySheet(parent, "Stintwise Time Sheet Preferences") {
        AddButton(kHelp, "Help");
    }
    void OnCommand(int id) override {
        if (id == kHelp) OpenHelpTopic(GetActivePage() == 0 ? "general" : "other");
    }
};
}  // namespace

bool RunPreferences(LWindow* parent, const DataStore& store, const LDesktopInput& input) {
    LPreferencesSheet sheet(parent);
    LGeneralPage general(store, input);
    LRegionalPage other(store, input);
    sheet.AddPage(general);
    sheet.AddPage(other);
    return sheet.DoModal() == IDOK;
}
