#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

// Builds one JSON document. Strings are written as UTF-8; bytes that are not
// valid UTF-8 become U+FFFD so that the document always parses.
class JsonWriter {
public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    JsonWriter& Key(std::string_view key);
    JsonWriter& String(std::string_view value);
    JsonWriter& Int(int64_t value);
    JsonWriter& Bool(bool value);

    template <typename T>
    JsonWriter& Field(std::string_view key, const T& value) {
        Key(key);
        if constexpr (std::is_same_v<T, bool>)
            return Bool(value);
        else if constexpr (std::is_integral_v<T>)
            return Int(value);
        else
            return String(value);
    }

    const std::string& Text() const { return text_; }

private:
    void Separate();
    std::string text_;
    bool needComma_ = false;
};

std::string JsonQuoted(std::string_view text);
