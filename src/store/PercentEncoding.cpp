/*
 * Percent-encodes bytes, decodes leniently up to chosen stop bytes, and cuts encoded text without
 * splitting an escape. Decoding finds runs free of special bytes with a 256-bit set and appends
 * each run at once.
 */
#include "store/PercentEncoding.h"

#include <cstdint>

namespace {
bool StandsForItself(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '!' || c == '~';
}

// A set of byte values, each tested in one step.
class ByteSet {
public:
    explicit ByteSet(std::string_view bytes) {
        for (char c : bytes) Add(c);
    }
    void Add(char c) {
        auto byte = static_cast<unsigned char>(c);
        // byte >> 6 picks one of the four 64-bit words and byte & 63 the bit in it; byte 65 sets
        // bit 1 of word 1.
        bits_[byte >> 6] |= uint64_t{1} << (byte & 63);
    }
    bool Has(char c) const {
        auto byte = static_cast<unsigned char>(c);
        return (bits_[byte >> 6] >> (byte & 63)) & 1;
    }

private:
    uint64_t bits_[4] = {};
};

int HexValueOrZero(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}
}  // namespace

std::string PercentEncode(std::string_view bytes) {
    // Each escaped byte is written as its high then low nibble: a space, 0x20, becomes "%20".
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(bytes.size());
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        if (StandsForItself(byte)) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

std::string PercentDecode(std::string_view text, size_t& position, std::string_view stopBytes) {
    std::string decoded;
    PercentDecodeAppend(text, position, stopBytes, decoded);
    return decoded;
}

void PercentDecodeAppend(std::string_view text, size_t& position, std::string_view stopBytes, std::string& decoded) {
    // Record files are read by the thousand for every report: plain runs are
    // copied whole rather than byte by byte.
    const ByteSet stops(stopBytes);
    // Stop bytes are tested first, so a "%" or "+" listed as a stop ends decoding instead of being
    // decoded.
    ByteSet special(stopBytes);
    special.Add('%');
    special.Add('+');
    while (position < text.size()) {
        size_t run = position;
        while (run < text.size() && !special.Has(text[run])) ++run;
        decoded.append(text, position, run - position);
        position = run;
        if (position == text.size()) break;
        char c = text[position];
        if (stops.Has(c)) break;
        if (c == '+') {
            decoded += ' ';
            ++position;
        } else {
            // An escape needs the bytes at position + 1 and + 2; when either is past the end, the
            // rest is dropped and position moves to the end.
            if (position + 2 >= text.size()) {  // cut off by the end
                position = text.size();
                break;
            }
            int byte = HexValueOrZero(text[position + 1]) * 16 + HexValueOrZero(text[position + 2]);
            // Invalid digits count as 0: "%zz" gives 0 and is dropped, while "%4z" gives 0x40.
            if (byte != 0) decoded += static_cast<char>(byte);
            position += 3;
        }
    }
}

std::string PercentDecode(std::string_view text) {
    size_t position = 0;
    return PercentDecode(text, position);
}

std::string_view CutEncoded(std::string_view encoded, size_t maxBytes) {
    if (encoded.size() <= maxBytes) return encoded;
    size_t cut = maxBytes;
    // An escape is "%" and two digits: back up when one of the last two bytes starts one.
    for (size_t back = 1; back <= 2 && back <= cut; ++back) {
        if (encoded[cut - back] == '%') {
            cut -= back;
            break;
        }
    }
    return encoded.substr(0, cut);
}
