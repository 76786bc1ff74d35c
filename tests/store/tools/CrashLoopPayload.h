#pragma once

#include <string>

// The payload that the crash loop writes for round and field: a few hundred
// bytes, different in every round, so a torn write cannot pass for a whole one.
inline std::string CrashLoopPayload(int round, int field) {
    std::string unit = std::to_string(round) + ":" + std::to_string(field) + "&=%;";
    std::string payload;
    while (payload.size() < 300) payload += unit;
    return payload;
}
