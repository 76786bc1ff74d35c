#pragma once

#include <string>
#include <string_view>

// Base64 with the standard alphabet and "=" padding.
// lineLength > 0 breaks the encoded text into lines of that many characters
// separated by CR LF (no break after the last line); 0 gives one line.
std::string EncodeBase64(std::string_view bytes, size_t lineLength = 0);

// Decodes leniently: every character outside the alphabet (CR, LF, "=",
// spaces ...) is skipped; a trailing group of a single character is dropped.
std::string DecodeBase64(std::string_view text);
