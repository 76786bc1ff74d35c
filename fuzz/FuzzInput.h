#pragma once

// Shared by the fuzz targets: the input as text, and a check that stops the
// run (a crash libFuzzer reports) when a property of a parser does not hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

inline std::string_view AsText(const uint8_t* data, size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

inline void Require(bool property) {
    if (!property) std::abort();
}

// A private folder for targets that read files: a temporary HOME with the XDG
// variables pointing into it, made once per run.
std::string FuzzHome();
