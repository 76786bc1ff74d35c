#pragma once

#include <string>

// printf into a std::string, for the fixed report and export formats.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
