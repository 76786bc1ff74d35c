#pragma once

#include <string>

// Appends the UTF-8 form of one code point (at most U+10FFFF) to out.
void AppendUtf8(std::string& out, char32_t c);
