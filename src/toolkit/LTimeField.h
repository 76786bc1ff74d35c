#pragma once

// LTimeField: the Time control. Besides the arrows, a time can be typed the
// way people write it: with the hour selected, "10:45", "1045", "10.45" and
// "9:5" give 10:45:00 and 09:05:00. Each key shows the time typed so far
// ("1" 01:00, "10" 10:00, "104" 01:04, "1045" 10:45), so the field always
// holds a valid time and its change reaches the window at once. Backspace
// takes back the last typed character; any other key, or a change of the
// time or section made another way, ends the typing.
#include <QTimeEdit>
#include <optional>
#include <string>

// Seconds since midnight of a typed time: "H", "HH", "HMM", "HHMM", "HHMMSS",
// or hours, minutes and seconds separated by ":" or "." (a part may be one
// digit, an empty minute or second is 0). nullopt when it is no time of day.
std::optional<int> ParseTypedTime(const std::string& typed);

class LTimeField : public QTimeEdit {
public:
    explicit LTimeField(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Tab leaves the field, as in every other control, instead of walking its
    // sections (the arrow keys do that).
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): passing over QDateTimeEdit is the point
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }

private:
    // Shows the typed text as a time; false (nothing changed) when it is none.
    bool ShowTyped(const std::string& typed);

    std::string typed_;  // typed since the hour was selected; empty when not typing
    QTime typedTime_;    // the time the typing shows
};
