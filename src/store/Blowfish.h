#pragma once

#include <cstdint>
#include <string_view>

// Blowfish block cipher (64-bit blocks, keys of 1 to 56 bytes). Used in
// electronic-code-book mode to hide the SMTP password in the settings.
class Blowfish {
public:
    explicit Blowfish(std::string_view key);

    // Each block is 8 bytes, read and written big-endian.
    void EncipherBlock(unsigned char block[8]) const;
    void DecipherBlock(unsigned char block[8]) const;

private:
    uint32_t Round(uint32_t x) const;
    void Encipher(uint32_t& left, uint32_t& right) const;
    void Decipher(uint32_t& left, uint32_t& right) const;

    uint32_t p_[18];
    uint32_t s_[4][256];
};
