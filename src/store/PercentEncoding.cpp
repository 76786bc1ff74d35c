#include "store/PercentEncoding.h"

namespace {
bool StandsForItself(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '!' || c == '~';
}

int HexValueOrZero(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}
}  // namespace

std::string PercentEncode(std::string_view bytes) {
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
    while (position < text.size()) {
        char c = text[position];
        if (stopBytes.find(c) != std::string_view::npos) break;
        if (c == '%') {
            if (position + 2 >= text.size()) {  // cut off by the end
                position = text.size();
                break;
            }
            int byte = HexValueOrZero(text[position + 1]) * 16 + HexValueOrZero(text[position + 2]);
            if (byte != 0) decoded += static_cast<char>(byte);
            position += 3;
        } else {
            decoded += c == '+' ? ' ' : c;
            ++position;
        }
    }
    return decoded;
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
