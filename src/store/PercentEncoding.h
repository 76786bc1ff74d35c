#pragma once

#include <string>
#include <string_view>

// The percent encoding of record files, record file names and the settings
// file: "a"-"z", "A"-"Z", "0"-"9" and "-_.!~" stand for themselves, every
// other byte becomes "%" and two upper-case hexadecimal digits.
std::string PercentEncode(std::string_view bytes);

// Lenient decoding from text[position] until the first unescaped byte that is
// in stopBytes (or the end); position is left on that stop byte. "+" is a
// space; hexadecimal digits may be either case; a character that is not a hex
// digit counts as 0 inside an escape; an escape giving the byte 0 is dropped;
// an escape cut off by the end of the text ends the result.
std::string PercentDecode(std::string_view text, size_t& position, std::string_view stopBytes = {});
std::string PercentDecode(std::string_view text);
// The same appended to out (whose storage readers of many files reuse).
void PercentDecodeAppend(std::string_view text, size_t& position, std::string_view stopBytes, std::string& out);

// Cuts encoded text to at most maxBytes without splitting an escape, so that
// decoding the result and encoding it again gives the same text.
std::string_view CutEncoded(std::string_view encoded, size_t maxBytes);
