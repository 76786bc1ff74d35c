// Renders each dialog with typical content to docs/screenshots/, to look at
// in review: layout, sizes, nothing clipped.
#include "dialogs/AccountDialog.h"
#include "dialogs/AccountListWindow.h"
#include "dialogs/EntryDialog.h"
#include "dialogs/TaskDialog.h"

#include "DialogFixture.h"
#include "support/ui/Screenshot.h"

namespace {

std::string ScreenshotPath(const std::string& name) { return ScreenshotFile(name); }

// Accounts with rates from zero to seven digits, and a base task with a subtask, give the dialogs
// text of typical widths.
class Screenshots : public DialogTest {
protected:
    Screenshots() {
        data.AddAccount("Unallocated", 0);
        data.AddAccount("Acme Corporation", 12500);
        data.AddAccount("Globex", 9000);
        data.AddAccount("Initech", 1234567);
        base = data.AddTask("Website redesign", "Acme Corporation");
        data.AddTask("Wireframes", "Acme Corporation", base);
        data.AddTask("Quarterly audit", "Globex");
    }
    std::string base;
};

}  // namespace

TEST_F(Screenshots, AccountDialog) {
    // Built without running it, so no prompter script is queued; SaveScreenshot reports whether
    // the image was written.
    AccountDialog dialog(nullptr, store, "Acme Corporation");
    EXPECT_TRUE(SaveScreenshot(dialog, ScreenshotPath("dialog-account.png")));
}

TEST_F(Screenshots, AccountListWindow) {
    AccountListWindow window(nullptr, store, false);
    EXPECT_TRUE(SaveScreenshot(window, ScreenshotPath("dialog-account-list.png")));
}

TEST_F(Screenshots, TaskDialog) {
    TaskDialog dialog(nullptr, store, base, "");
    EXPECT_TRUE(SaveScreenshot(dialog, ScreenshotPath("dialog-task.png")));
}

TEST_F(Screenshots, EntryDialog) {
    TimeSheetEntry entry{"2024-03-11", "tester", base, "09:00:00", 5400, "Reviewed the sketches with the client"};
    // Opened as a new entry, so the picture shows the Add button, with a 1 h 30 min period and
    // notes.
    EntryDialog dialog(nullptr, store, tracker, entry, true);
    EXPECT_TRUE(SaveScreenshot(dialog, ScreenshotPath("dialog-entry.png")));
}
