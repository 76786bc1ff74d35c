// Times typed the way people write them into a Time control.
#include "support/TempHome.h"
#include "support/ui/ScriptedPrompter.h"
#include "toolkit/LDialog.h"
#include "toolkit/LTimeField.h"

#include <QTimeEdit>
#include <gtest/gtest.h>

namespace {

// The result is seconds since midnight. Up to two digits give hours, three or four give H:MM or
// HH:MM ("905" is 9:05), and six give HH:MM:SS. Five digits, an hour of 24, a minute of 60, a
// missing hour, four parts, three-digit minutes and empty text are all rejected.
TEST(ParseTypedTime, NaturalFormsAndWhatIsNoTime) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"10:45", 10 * 3600 + 45 * 60},
        {"1045", 10 * 3600 + 45 * 60},
        {"10.45", 10 * 3600 + 45 * 60},
        {"9:5", 9 * 3600 + 5 * 60},
        {"905", 9 * 3600 + 5 * 60},
        {"9", 9 * 3600},
        {"10:", 10 * 3600},
        {"23:59:59", 86399},
        {"104530", 10 * 3600 + 45 * 60 + 30},
        {"0", 0},
        {"24:00", std::nullopt},
        {"10:60", std::nullopt},
        {"12345", std::nullopt},
        {":30", std::nullopt},
        {"1:2:3:4", std::nullopt},
        {"10:456", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [typed, seconds] : cases) EXPECT_EQ(ParseTypedTime(typed), seconds) << '"' << typed << '"';
}

// These are the dialog's two Time control ids.
constexpr int kStart = 109, kEnd = 111;

class TimesDialog : public LDialog {
public:
    TimesDialog() : LDialog(nullptr, "Times") {
        AddControls({{kStart, LControlKind::Time, "", 0, 0}, {kEnd, LControlKind::Time, "", 1, 0}});
    }
    // The start field opens at 8:30:15, which the typed keys must replace.
    void OnInitDialog() override { SetItemTime(kStart, 8 * 3600 + 30 * 60 + 15); }
    // Each id recorded here shows the dialog was told that the control's value changed.
    void OnControlChanged(int id) override { changes.push_back(id); }
    std::vector<int> changes;
};

// Each key shows the time typed so far, so the window hears of every step.
TEST(TimeField, TypingWithTheHourSelectedReplacesTheTime) {
    TempHome home;
    ScriptedPrompter prompter;
    struct Case {
        const char* keys;
        int seconds;
    };
    const Case cases[] = {
        {"10:45", 10 * 3600 + 45 * 60},
        {"1045", 10 * 3600 + 45 * 60},
        {"10.45", 10 * 3600 + 45 * 60},
        {"9:5", 9 * 3600 + 5 * 60},
        {"7", 7 * 3600},
        {"1099", 1 * 3600 + 9 * 60},  // "1099" makes no time: the field keeps what "109" gave
    };
    for (const Case& c : cases) {
        // A fresh dialog for each case, so no earlier typing carries over.
        TimesDialog dialog;
        prompter.OnNextModal([&](WindowDriver& d) {
            dialog.SetFocusItem(kStart);
            // The hour section is selected so the typed text replaces the whole time rather than a
            // single section.
            static_cast<QTimeEdit*>(dialog.GetItem(kStart))->setSelectedSection(QDateTimeEdit::HourSection);
            d.TypeKeys(c.keys);
            EXPECT_EQ(dialog.GetItemTime(kStart), c.seconds) << c.keys;
            EXPECT_FALSE(dialog.changes.empty()) << "the window hears of typed times";
            d.PressCancel();
        });
        dialog.DoModal();
    }
}

TEST(TimeField, BackspaceTakesBackAKeyAndOtherSectionsTypeAsBefore) {
    TempHome home;
    ScriptedPrompter prompter;
    TimesDialog dialog;
    prompter.OnNextModal([&](WindowDriver& d) {
        auto* field = static_cast<QTimeEdit*>(dialog.GetItem(kStart));
        dialog.SetFocusItem(kStart);
        field->setSelectedSection(QDateTimeEdit::HourSection);
        d.TypeKeys("1045");
        // Backspace drops the last key, leaving "104", which reads as 1:04.
        d.PressKey(Qt::Key_Backspace);
        EXPECT_EQ(dialog.GetItemTime(kStart), 1 * 3600 + 4 * 60) << "back to what \"104\" gives";

        // In the minute section the field's own typing applies: only the minutes change.
        dialog.SetItemTime(kStart, 8 * 3600);
        // Typing into the minute section uses QTimeEdit's own editing, so only the minutes change.
        field->setSelectedSection(QDateTimeEdit::MinuteSection);
        d.TypeKeys("20");
        EXPECT_EQ(dialog.GetItemTime(kStart), 8 * 3600 + 20 * 60);
        d.PressCancel();
    });
    dialog.DoModal();
}

}  // namespace
