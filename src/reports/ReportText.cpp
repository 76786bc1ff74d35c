/*
 * Report text helpers: printf into a string that a first vsnprintf pass measures, and joining a
 * cell's CR/LF-separated pieces.
 */
#include "reports/ReportText.h"

#include <cstdarg>
#include <cstdio>

std::string FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring pass consumes args, so the writing pass needs this copy.
    va_copy(again, args);
    int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    if (size > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

std::string OneLineCellText(const std::string& text) {
    std::string line;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        // The end > start test drops empty pieces, such as the one between CR and LF, so "a\r\nb"
        // gives "a b".
        if (end > start) {
            if (!line.empty()) line += ' ';
            line.append(text, start, end - start);
        }
        start = end + 1;
    }
    return line;
}
