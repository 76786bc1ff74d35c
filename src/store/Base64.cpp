/*
 * Encodes bytes as base64 and decodes it back. Encoding packs three bytes into 24 bits, splits
 * them into four 6-bit indexes into kAlphabet and pads a short last group with "="; decoding
 * gathers 6 bits per known character and emits a byte whenever 8 are available.
 */
#include "store/Base64.h"

#include <cstdint>

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Returns -1 for every character outside the alphabet, which DecodeBase64 skips.
int ValueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::string EncodeBase64(std::string_view bytes, size_t lineLength) {
    std::string plain;
    plain.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Only the last group can hold one or two bytes.
        size_t count = bytes.size() - i < 3 ? bytes.size() - i : 3;
        uint32_t group = 0;
        for (size_t j = 0; j < 3; ++j)
            group = (group << 8) | (j < count ? static_cast<unsigned char>(bytes[i + j]) : 0);
        // count bytes yield count+1 characters; e.g. one byte 0x4D fills the group as 0x4D0000 and
        // gives "TQ==".
        for (size_t j = 0; j < 4; ++j) plain += j <= count ? kAlphabet[(group >> (18 - 6 * j)) & 0x3F] : '=';
    }
    if (lineLength == 0) return plain;

    std::string lines;
    // Adds room for one CR LF per line.
    lines.reserve(plain.size() + plain.size() / lineLength * 2);
    for (size_t i = 0; i < plain.size(); i += lineLength) {
        if (i > 0) lines += "\r\n";
        lines.append(plain, i, lineLength);
    }
    return lines;
}

std::string DecodeBase64(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    uint32_t group = 0;
    int bits = 0;
    for (char c : text) {
        int value = ValueOf(c);
        if (value < 0) continue;
        group = (group << 6) | static_cast<uint32_t>(value);
        bits += 6;
        // Four characters give 24 bits, that is three bytes; fewer than 8 bits left at the end
        // yield nothing.
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((group >> bits) & 0xFF);
        }
    }
    return bytes;
}
