#pragma once

#include <string>

// printf into a std::string, for the fixed report and export formats.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A cell as a one-line list or terminal shows it: the pieces between CR and
// LF characters joined by one space.
std::string OneLineCellText(const std::string& text);
