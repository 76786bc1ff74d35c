// A sample dialog declared the way the program's dialogs are, driven through
// the scripted prompter on real widgets.
#include "support/TempHome.h"
#include "support/ui/EventLoop.h"
#include "support/ui/Screenshot.h"
#include "support/ui/ScriptedPrompter.h"
#include "toolkit/LDialog.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// The ids are not in layout order; for example kDate is 105 but sits below kTask at 104, while its
// label is 106. Tab order therefore cannot come out right just by sorting ids.
enum {
    kTaskLabel = 102,
    kTask = 104,
    kDateLabel = 106,
    kDate = 105,
    kPeriod = 108,
    kStartLabel = 110,
    kStart = 109,
    kEndLabel = 112,
    kEnd = 111,
    kDurationMode = 113,
    kDurationLabel = 115,
    kDuration = 114,
    kNotesLabel = 118,
    kNotes = 120,
    kBillable = 121
};

// Each control gives an id, a kind, its text, a grid row and column, and optionally spans. An &
// marks the mnemonic letter, which the later tests show moving focus to the labelled control or
// choosing a radio.
class SampleEntryDialog : public LDialog {
public:
    explicit SampleEntryDialog(LWindow* parent = nullptr) : LDialog(parent, "Time Sheet Entry") {
        AddControls({
            {kTaskLabel, LControlKind::Label, "&Task:", 0, 0},
            {kTask, LControlKind::DropDown, "", 0, 1, 1, 2},
            {kDateLabel, LControlKind::Label, "&Date:", 1, 0},
            {kDate, LControlKind::Date, "", 1, 1},
            {kPeriod, LControlKind::Radio, "Specify time &period", 2, 0, 1, 3},
            {kStartLabel, LControlKind::Label, "&Start time:", 3, 0},
            {kStart, LControlKind::Time, "", 3, 1},
            {kEndLabel, LControlKind::Label, "&End time:", 4, 0},
            {kEnd, LControlKind::Time, "", 4, 1},
            {kDurationMode, LControlKind::Radio, "Specify d&uration (exact time unspecified)", 5, 0, 1, 3},
            {kDurationLabel, LControlKind::Label, "Duration (h:&mm):", 6, 0},
            {kDuration, LControlKind::Edit, "", 6, 1},
            {kNotesLabel, LControlKind::Label, "&Notes:", 7, 0},
            {kNotes, LControlKind::MultiLineEdit, "", 7, 1, 1, 2},
            {kBillable, LControlKind::Check, "&Billable", 8, 1},
        });
        SetOKText("Add");
    }

    // Filling the controls here must not reach OnControlChanged. Drop-down items carry values 7, 9
    // and 12, and choosing 9 shows "Acme>Review". Times are seconds since midnight: 9 * 3600 is
    // 09:00 and 10 * 3600 + 30 * 60 = 37800 is 10:30. ShowMode runs at the end because CheckItem
    // raises no change notice.
    void OnInitDialog() override {
        AddDropDownItem(kTask, "Acme>Design", 7);
        AddDropDownItem(kTask, "Acme>Review", 9);
        AddDropDownItem(kTask, "Unallocated>Email", 12);
        SelectDropDownValue(kTask, 9);
        SetItemDate(kDate, {2024, 3, 15});
        SetItemTime(kStart, 9 * 3600);
        SetItemTime(kEnd, 10 * 3600 + 30 * 60);
        SetItemText(kDuration, "0:00");
        SetItemPlaceholder(kNotes, "Enter comments about what you did");
        CheckItem(kPeriod, true);
        ShowMode();
    }

    // Every change is logged, but only the two radios change which fields are enabled.
    void OnControlChanged(int id) override {
        changes.push_back(id);
        if (id == kPeriod || id == kDurationMode) ShowMode();
    }

    // Returning false keeps the dialog open, with a balloon at the offending field. The duration
    // is refused only when it holds no digit at all, so "" fails but "1:30" and "2" pass. The
    // notes limit counts bytes of the string: "short" with 5 passes and a 35-byte text fails.
    // Duration is checked first, so each press shows at most one balloon.
    bool OnOK() override {
        if (GetItemText(kDuration).find_first_of("0123456789") == std::string::npos) {
            ShowBalloon(kDuration, "Please enter a reasonable number of hours.");
            return false;
        }
        if (GetItemText(kNotes).size() > 20) {
            ShowBalloon(kNotes, "The size of the notes is more than 20 bytes.", "Size longer than allowed");
            return false;
        }
        return true;
    }

    std::vector<int> changes;

private:
    // The state depends on kPeriod alone. With it checked, start and end are enabled and duration
    // is disabled; otherwise it is the reverse.
    void ShowMode() {
        const bool period = IsItemChecked(kPeriod);
        for (int id : {kStartLabel, kStart, kEndLabel, kEnd}) EnableItem(id, period);
        for (int id : {kDurationLabel, kDuration}) EnableItem(id, !period);
    }
};

class DialogTest : public ::testing::Test {
protected:
    TempHome home;
    ScriptedPrompter prompter;
};

TEST_F(DialogTest, ControlsKeepWhatTheProgramPutsInThem) {
    SampleEntryDialog dialog;
    prompter.OnNextModal([](WindowDriver& d) {
        auto& w = d.Window();
        int64_t value = 0;
        ASSERT_TRUE(w.GetDropDownValue(kTask, &value));
        EXPECT_EQ(value, 9);
        EXPECT_EQ(w.GetItemText(kTask), "Acme>Review");
        EXPECT_EQ(w.GetDropDownCount(kTask), 3);
        // Choosing a value that no item carries fails and leaves the drop-down with no choice,
        // which the next line checks.
        EXPECT_FALSE(w.SelectDropDownValue(kTask, 99));
        EXPECT_FALSE(w.GetDropDownValue(kTask, &value)) << "an unknown value leaves nothing chosen";
        EXPECT_TRUE(w.SelectDropDownText(kTask, "Unallocated>Email"));
        ASSERT_TRUE(w.GetDropDownValue(kTask, &value));
        EXPECT_EQ(value, 12);

        EXPECT_EQ(w.GetItemDate(kDate), (Date{2024, 3, 15}));
        EXPECT_EQ(w.GetItemTime(kEnd), 10 * 3600 + 30 * 60);
        // 86399 is 24 * 3600 - 1, the last second of a day.
        w.SetItemTime(kEnd, 86399);
        EXPECT_EQ(w.GetItemTime(kEnd), 86399);

        EXPECT_TRUE(w.IsItemChecked(kPeriod));
        EXPECT_FALSE(w.IsItemChecked(kDurationMode)) << "radios in one grid exclude each other";
        EXPECT_TRUE(w.IsItemEnabled(kStart));
        EXPECT_FALSE(w.IsItemEnabled(kDuration));
        EXPECT_EQ(w.GetItemText(kNotes), "") << "the placeholder is not text";
        // A CRLF pair comes back as a single newline, and non-ASCII text survives the round trip.
        w.SetItemText(kNotes, "line one\r\nline two");
        EXPECT_EQ(w.GetItemText(kNotes), "line one\nline two");
        w.SetItemText(kDuration, "1:05 ü");
        EXPECT_EQ(w.GetItemText(kDuration), "1:05 ü");
        w.ShowItem(kBillable, false);
        EXPECT_FALSE(w.IsItemShown(kBillable));
        d.PressCancel();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// Unlike OnInitDialog, each action through the driver produces exactly one notice, in the order
// done.
TEST_F(DialogTest, OnlyTheUsersChangesReachOnControlChanged) {
    SampleEntryDialog dialog;
    prompter.OnNextModal([&dialog](WindowDriver& d) {
        EXPECT_TRUE(dialog.changes.empty()) << "filling the dialog in OnInitDialog notifies nothing";
        d.Click(kDurationMode);
        EXPECT_EQ(dialog.changes, std::vector<int>{kDurationMode});
        EXPECT_TRUE(dialog.IsItemEnabled(kDuration));
        EXPECT_FALSE(dialog.IsItemEnabled(kStart));
        d.Type(kDuration, "2:30");
        d.Choose(kTask, 7);
        d.SetDate(kDate, {2024, 2, 29});
        EXPECT_EQ(dialog.changes, (std::vector<int>{kDurationMode, kDuration, kTask, kDate}));
        d.PressCancel();
    });
    dialog.DoModal();
}

// Two refusals in a row: first the empty duration, then the 35-byte notes. Each one moves focus to
// its field, and the third press is accepted. The dialog's controls can still be read after
// DoModal returns.
TEST_F(DialogTest, RefusedOKShowsABalloonAtTheFieldAndStaysOpen) {
    SampleEntryDialog dialog;
    prompter.OnNextModal([&](WindowDriver& d) {
        d.Click(kDurationMode);
        d.Type(kDuration, "");
        EXPECT_FALSE(d.PressOK());
        const PromptRecord balloon = prompter.LastBalloon();
        EXPECT_EQ(balloon.controlId, kDuration);
        EXPECT_EQ(balloon.text, "Please enter a reasonable number of hours.");
        EXPECT_EQ(dialog.GetFocusItem(), kDuration) << "the field with the balloon has the focus";

        d.Type(kDuration, "1:30");
        d.Type(kNotes, "far more than twenty bytes of notes");
        EXPECT_FALSE(d.PressOK());
        EXPECT_EQ(prompter.LastBalloon().title, "Size longer than allowed");
        EXPECT_EQ(dialog.GetFocusItem(), kNotes);

        d.Type(kNotes, "short");
        EXPECT_TRUE(d.PressOK());
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(prompter.Balloons().size(), 2u);
    EXPECT_EQ(dialog.GetItemText(kDuration), "1:30") << "controls stay readable after the run";
}

TEST_F(DialogTest, KeyboardAloneWorksTheDialog) {
    SampleEntryDialog dialog;
    prompter.OnNextModal([&](WindowDriver& d) {
        EXPECT_EQ(dialog.GetFocusItem(), kTask) << "the first control takes the focus";
        std::vector<int> order;
        // Nine stops. The unchosen duration radio and the disabled duration field are skipped, and
        // labels take no focus.
        for (int i = 0; i < 9; ++i) {
            order.push_back(dialog.GetFocusItem());
            d.PressKey(Qt::Key_Tab);
        }
        EXPECT_EQ(order, (std::vector<int>{kTask, kDate, kPeriod, kStart, kEnd, kNotes, kBillable, IDOK, IDCANCEL}))
            << "Tab follows the layout, skipping disabled controls and unchosen radios";

        auto* notesLabel = qobject_cast<QLabel*>(dialog.GetItem(kNotesLabel));
        EXPECT_EQ(notesLabel->buddy(), dialog.GetItem(kNotes)) << "a label's mnemonic focuses the next control";

        d.Click(kDurationMode);
        d.Type(kDuration, "");
        // Focus is put in the duration edit so that Return is pressed from inside a field.
        dialog.SetFocusItem(kDuration);
        d.PressKey(Qt::Key_Return);
        EXPECT_TRUE(d.IsOpen()) << "Enter runs OnOK, which refuses";
        EXPECT_EQ(prompter.Balloons().size(), 1u);
        d.Type(kDuration, "2");
        d.PressKey(Qt::Key_Return);
        EXPECT_FALSE(d.IsOpen());
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);

    // The same dialog object runs a second time.
    prompter.OnNextModal([](WindowDriver& d) { d.PressKey(Qt::Key_Escape); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL) << "Escape cancels; the dialog can run again";
}

// Controls declared out of their places on screen: Tab still goes row by row,
// left to right, into a group where the group stands.
TEST_F(DialogTest, TabFollowsTheLayoutNotTheDeclarations) {
    // The 8th field puts kInGroup at row 0, column 0 inside kGroup. Since the group sits on row 1,
    // its child comes after both row-0 edits and before kBottom on row 2.
    enum { kGroup = 10, kInGroup = 11, kBottom = 12, kTopRight = 13, kTopLeft = 14 };
    LDialog dialog(nullptr, "Order");
    dialog.AddControls({
        {kBottom, LControlKind::Edit, "", 2, 0, 1, 2},
        {kGroup, LControlKind::Group, "Group", 1, 0, 1, 2},
        {kInGroup, LControlKind::Edit, "", 0, 0, 1, 1, kGroup},
        {kTopRight, LControlKind::Edit, "", 0, 1},
        {kTopLeft, LControlKind::Edit, "", 0, 0},
    });
    prompter.OnNextModal([&](WindowDriver& d) {
        std::vector<int> order;
        for (int i = 0; i < 6; ++i) {
            order.push_back(dialog.GetFocusItem());
            d.PressKey(Qt::Key_Tab);
        }
        EXPECT_EQ(order, (std::vector<int>{kTopLeft, kTopRight, kInGroup, kBottom, IDOK, IDCANCEL}));
        d.PressCancel();
    });
    dialog.DoModal();
}

TEST_F(DialogTest, ScreenshotOfTheSampleDialog) {
    SampleEntryDialog dialog;
    prompter.OnNextModal([](WindowDriver& d) {
        d.Type(kNotes, "Sketches for the new logo");
        ASSERT_TRUE(SaveScreenshot(d.Window(), std::string(SW_BINARY_DIR) + "/screenshots/toolkit-sample-dialog.png"));
        d.PressCancel();
    });
    dialog.DoModal();
    // Checks that the dialog was not shown narrower than its own minimum size hint.
    EXPECT_GE(dialog.Widget()->width(), dialog.Widget()->minimumSizeHint().width());
}

}  // namespace

namespace {

TEST_F(DialogTest, AltAndTheMnemonicLetterFocusesTheLabelledControl) {
    SampleEntryDialog dialog;
    prompter.OnNextModal([&](WindowDriver& d) {
        // Alt+N matches the & in the notes label.
        d.PressKey(Qt::Key_N, Qt::AltModifier);
        EXPECT_EQ(dialog.GetFocusItem(), kNotes) << "the label \"&Notes:\" leads to the notes";
        // Alt+U matches the & in the duration radio's text.
        d.PressKey(Qt::Key_U, Qt::AltModifier);
        EXPECT_TRUE(ProcessEventsUntil([&] { return dialog.IsItemChecked(kDurationMode); }, 2000))
            << "a radio's mnemonic chooses it (after the button's short click animation)";
        EXPECT_TRUE(dialog.IsItemEnabled(kDuration)) << "and notifies the dialog";
        d.PressCancel();
    });
    dialog.DoModal();
}

}  // namespace
