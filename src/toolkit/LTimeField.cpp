/*
 * Turns a time typed as text into seconds since midnight, and lets an LTimeField take keystrokes
 * through that parser. ParseTypedTime splits the text at ':' or '.', limits the number and length
 * of the parts, cuts a lone run of digits into hour, minute and second by its length, then checks
 * the ranges. keyPressEvent adds each accepted character to typed_ and calls ShowTyped, which sets
 * the field's time and keeps the hour section selected. typedTime_ holds the time that typing last
 * showed, so a time or section changed another way ends the typing at the next key.
 */
#include "toolkit/LTimeField.h"

#include <QKeyEvent>
#include <vector>

namespace {

bool AllDigits(const std::string& text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// An empty part reads as 0, so "10:" gives 10:00:00. Parts reaching stoi are checked digit strings
// of at most six characters, so they fit in an int.
int Number(const std::string& digits) { return digits.empty() ? 0 : std::stoi(digits); }

// The parts of "10:45:30" or "10.45"; one part when there is no separator.
std::vector<std::string> Parts(const std::string& typed) {
    // Starts with one empty part, so a leading separator leaves the hour empty (rejected later)
    // and "10::" gives three parts: "10", "" and "".
    std::vector<std::string> parts(1);
    for (char c : typed) {
        if (c == ':' || c == '.')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

}  // namespace

std::optional<int> ParseTypedTime(const std::string& typed) {
    std::vector<std::string> parts = Parts(typed);
    if (parts.size() > 3) return std::nullopt;
    for (const std::string& part : parts)
        if (!AllDigits(part) || part.size() > 2 + (parts.size() == 1 ? 4 : 0)) return std::nullopt;
    if (parts.size() == 1) {
        // Digits alone: the last two are minutes once there are more than two.
        const std::string digits = parts[0];
        // Cut by length: "9" is 09:00, "104" is 1 and 04 (01:04:00), "1045" is 10 and 45, "123456"
        // is 12:34:56. Empty input and five digits ("10453") have no cut and give nullopt.
        switch (digits.size()) {
            case 1:
            case 2: parts = {digits}; break;
            case 3: parts = {digits.substr(0, 1), digits.substr(1)}; break;
            case 4: parts = {digits.substr(0, 2), digits.substr(2)}; break;
            case 6: parts = {digits.substr(0, 2), digits.substr(2, 2), digits.substr(4)}; break;
            default: return std::nullopt;
        }
    }
    // Only the hour must be present; ":30" fails here, while "10:" passes with minute 0.
    if (parts[0].empty()) return std::nullopt;
    const int hour = Number(parts[0]);
    const int minute = parts.size() > 1 ? Number(parts[1]) : 0;
    const int second = parts.size() > 2 ? Number(parts[2]) : 0;
    // Digits are never negative, so only the upper bounds need checking: "2460" splits into 24 and
    // 60 and fails.
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    // For "10:45": 10*3600 + 45*60 = 38700 seconds.
    return hour * 3600 + minute * 60 + second;
}

// The format shows seconds so a six-digit entry such as "123456" is visible in full.
LTimeField::LTimeField(QWidget* parent) : QTimeEdit(parent) { setDisplayFormat(QStringLiteral("HH:mm:ss")); }

bool LTimeField::ShowTyped(const std::string& typed) {
    const std::optional<int> seconds = ParseTypedTime(typed);
    if (!seconds) return false;
    // Stored so the next key press can tell whether the shown time still comes from typing.
    typedTime_ = QTime(0, 0).addSecs(*seconds);
    setTime(typedTime_);
    // Keeping the hour section selected lets the next key continue the typing (the test in
    // keyPressEvent needs the hour section).
    setSelectedSection(QDateTimeEdit::HourSection);
    return true;
}

void LTimeField::keyPressEvent(QKeyEvent* event) {
    // Typing ends when the time or the section was changed another way meanwhile.
    if (!typed_.empty() && (time() != typedTime_ || currentSection() != QDateTimeEdit::HourSection)) typed_.clear();
    const QString text = event->text();
    const bool typable =
        text.size() == 1 && (text[0].isDigit() || text[0] == QLatin1Char(':') || text[0] == QLatin1Char('.'));
    // Typing starts only with the hour section selected; once started it continues wherever the
    // section is until it ends.
    if (typable && (!typed_.empty() || currentSection() == QDateTimeEdit::HourSection)) {
        // A character that makes no time is ignored; the field keeps the time typed so far.
        const std::string longer = typed_ + text.toStdString();
        // A character that gives no valid time is not added but still accepted, so QTimeEdit never
        // sees it: after "1045", a "6" would make "10456" (five digits) and the field stays 10:45.
        if (ShowTyped(longer)) typed_ = longer;
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Backspace && !typed_.empty()) {
        typed_.pop_back();
        // After removing a character the rest is shown again; when that fails or nothing is left,
        // typing ends and the field keeps the last shown time. For example "123456" minus "6" is
        // "12345", which has no cut, so the field stays at 12:34:56.
        if (typed_.empty() || !ShowTyped(typed_)) typed_.clear();
        event->accept();
        return;
    }
    // Any other key ends typing and gets QTimeEdit's own handling.
    typed_.clear();
    QTimeEdit::keyPressEvent(event);
}

// Clearing on focus loss means typing after refocusing starts over instead of appending.
void LTimeField::focusOutEvent(QFocusEvent* event) {
    typed_.clear();
    QTimeEdit::focusOutEvent(event);
}
