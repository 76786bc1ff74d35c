/*
 * Checks the Blowfish block cipher against known key, plaintext and ciphertext triples by
 * enciphering each 8-byte block in place and deciphering it back. It also checks Base64 encoding
 * and decoding both ways, line breaking, and decoding that skips foreign characters. Two local
 * helpers turn hex text into raw bytes and back, so the vectors can be written in hex.
 */
#include <gtest/gtest.h>

#include "store/Base64.h"
#include "store/Blowfish.h"

namespace {
// Reads two hex digits per byte, so "4EF9" gives the bytes 0x4E and 0xF9; a trailing odd digit is
// dropped, and std::stoi throws on a non-hex pair.
std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// Writes the high nibble first in upper case, so byte 0x4E gives "4E", matching the upper-case
// expected strings.
std::string ToHex(const unsigned char* bytes, size_t size) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (size_t i = 0; i < size; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex;
}
}  // namespace

// Eric Young's published test vectors, plus Schneier's variable-length key vector.
TEST(Blowfish, PublishedVectorsEncipherAndDecipher) {
    // The key holds raw bytes, or plain text in the last case, while plain and cipher are hex
    // text.
    struct Case {
        std::string key, plain, cipher;
    } cases[] = {
        {FromHex("0000000000000000"), "0000000000000000", "4EF997456198DD78"},
        {FromHex("FFFFFFFFFFFFFFFF"), "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {FromHex("3000000000000000"), "1000000000000001", "7D856F9A613063F2"},
        {FromHex("1111111111111111"), "1111111111111111", "2466DD878B963C9D"},
        {FromHex("0123456789ABCDEF"), "1111111111111111", "61F9C3802281B096"},
        {FromHex("FEDCBA9876543210"), "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"abcdefghijklmnopqrstuvwxyz", "424C4F5746495348", "324ED0FEF413A203"},
    };
    for (const Case& c : cases) {
        Blowfish cipher(c.key);
        std::string block = FromHex(c.plain);
        auto* bytes = reinterpret_cast<unsigned char*>(block.data());
        // Works on the 8 bytes in place, so the same buffer is then deciphered and must return to
        // the plaintext.
        cipher.EncipherBlock(bytes);
        EXPECT_EQ(ToHex(bytes, 8), c.cipher) << "plain " << c.plain;
        cipher.DecipherBlock(bytes);
        EXPECT_EQ(ToHex(bytes, 8), c.plain);
    }
}

TEST(Base64, StandardVectorsBothWays) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\0\xff\xfe", 3), "AP/+"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(EncodeBase64(plain), encoded);
        EXPECT_EQ(DecodeBase64(encoded), plain);
    }
}

TEST(Base64, BreaksLinesWithCrLfAndDecodingSkipsForeignCharacters) {
    std::string data(100, 'x');  // 136 encoded characters: one full line of 76 and 60 more
    std::string encoded = EncodeBase64(data, 76);
    // 100 bytes make ceil(100/3) = 34 groups of 4, or 136 characters, and one CRLF after the first
    // 76 adds 2.
    ASSERT_EQ(encoded.size(), 136u + 2u);
    EXPECT_EQ(encoded.substr(76, 2), "\r\n");
    // No line break follows the last line.
    EXPECT_NE(encoded.substr(encoded.size() - 2), "\r\n");
    EXPECT_EQ(EncodeBase64(std::string(57, 'x'), 76).find('\r'), std::string::npos);  // exactly one line

    EXPECT_EQ(DecodeBase64(encoded), data);
    // Spaces, tabs, CR, LF and the extra '=' are all skipped.
    EXPECT_EQ(DecodeBase64(" Zm9v\r\nYm\tFy=== "), "foobar");
    EXPECT_EQ(DecodeBase64("Z"), "");  // a lone sextet makes no byte
}
