/*
 * Tests LPropertySheet with two pages whose hooks append to a shared journal. The sheet loads
 * every page in order when it opens. OK applies the pages in order, and a page that refuses keeps
 * the sheet open and becomes active. Cancel reaches the pages that override OnCancel, and opening
 * the sheet again reloads them. The fixture constructs the sheet before its pages, and SetUp
 * clears the journal and adds both pages.
 */
#include "support/TempHome.h"
#include "support/ui/Screenshot.h"
#include "support/ui/ScriptedPrompter.h"
#include "toolkit/LPropertySheet.h"

#include <gtest/gtest.h>

namespace {

// This is shared by both pages and all tests, so SetUp clears it before each one.
std::vector<std::string> journal;

class FirstPage : public LPropertyPage {
public:
    FirstPage() : LPropertyPage("General") {
        // Entries that end in 10 or 20 carry the id of a Group control declared above them.
        AddControls({
            {10, LControlKind::Group, "Automatic Idle Start and Stop", 0, 0},
            {11, LControlKind::Check, "Stop active task if idle", 0, 0, 1, 2, 10},
            {12, LControlKind::Label, "Idle time (mins):", 1, 0, 1, 1, 10},
            {13, LControlKind::Number, "", 1, 1, 1, 1, 10, kControlNoStretch},
            {20, LControlKind::Group, "Default Options", 1, 0},
            {21, LControlKind::Label, "Default hourly rate for new accounts:", 0, 0, 1, 1, 20},
            {22, LControlKind::Edit, "", 0, 1, 1, 1, 20},
        });
    }
    void OnInitDialog() override {
        // The range 10..120 is set before the value 30, so 30 lies inside it.
        SetItemRange(13, 10, 120);
        SetItemInt(13, 30);
        CheckItem(11, true);
        SetItemText(22, "$0.00");
        journal.push_back("load General");
    }
    void OnControlChanged(int id) override {
        // Unchecking 11 disables the idle time field 13. Checking it enables the field again.
        if (id == 11) EnableItem(13, IsItemChecked(11));
    }
    bool OnApply() override {
        // A rate with no digit at all is refused, with a balloon on field 22.
        if (GetItemText(22).find_first_of("0123456789") == std::string::npos) {
            ShowBalloon(22, "Enter a proper hourly rate.");
            return false;
        }
        journal.push_back("save General");
        return true;
    }
};

class OtherPage : public LPropertyPage {
public:
    OtherPage() : LPropertyPage("Other") { AddControls({{30, LControlKind::Edit, "", 0, 0}}); }
    void OnInitDialog() override { journal.push_back("load Other"); }
    bool OnApply() override {
        journal.push_back("save Other");
        return true;
    }
    void OnCancel() override { journal.push_back("cancel Other"); }
};

class PropertySheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        sheet.AddPage(general);
        sheet.AddPage(other);
    }
    TempHome home;
    ScriptedPrompter prompter;
    LPropertySheet sheet{nullptr, "Stintwise Time Sheet Preferences"};
    FirstPage general;
    OtherPage other;
};

TEST_F(PropertySheetTest, ARefusingPageKeepsTheSheetOpenOnIt) {
    prompter.OnNextModal([this](WindowDriver& d) {
        EXPECT_EQ(journal, (std::vector<std::string>{"load General", "load Other"}));
        // Page 1 is made active first, so the sheet must switch back to page 0 when General
        // refuses.
        sheet.SetActivePage(1);
        WindowDriver page(general);
        page.Type(22, "abc");
        // Box 11 starts checked, so this click unchecks it and disables field 13.
        page.Click(11);
        EXPECT_FALSE(general.IsItemEnabled(13)) << "pages react to their own controls";
        // OK fails, and no "save" entry is written because General refused.
        EXPECT_FALSE(d.PressOK());
        EXPECT_EQ(sheet.GetActivePage(), 0);
        EXPECT_EQ(prompter.LastBalloon().controlId, 22);
        page.Type(22, "$12.00");
        EXPECT_TRUE(d.PressOK());
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    // After the second OK, both pages are saved in page order, after both loads.
    EXPECT_EQ(journal, (std::vector<std::string>{"load General", "load Other", "save General", "save Other"}));
}

TEST_F(PropertySheetTest, CancelTellsEveryPageAndTheSheetOpensAgain) {
    prompter.OnNextModal([](WindowDriver& d) { d.PressCancel(); });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    // Only Other overrides OnCancel, so its entry is the last one written.
    EXPECT_EQ(journal.back(), "cancel Other");
    prompter.OnNextModal([this](WindowDriver& d) {
        // The second DoModal runs OnInitDialog again, which sets field 13 back to 30.
        EXPECT_EQ(general.GetItemInt(13), 30) << "pages load again";
        ASSERT_TRUE(SaveScreenshot(d.Window(), std::string(SW_BINARY_DIR) + "/screenshots/toolkit-sample-sheet.png"));
        d.PressCancel();
    });
    sheet.DoModal();
}

}  // namespace
