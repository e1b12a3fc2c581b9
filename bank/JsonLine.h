// One line of JSON, written field by field: what kova-bank prints.
#pragma once

#include <string>
#include <string_view>

namespace kova::bank {

// `text` as a JSON string, quotes included. Bytes are taken one by one:
// control bytes and bytes from 0x7F up are written \u00XX.
std::string JsonString(std::string_view text);

class JsonObject {
public:
    JsonObject& Text(std::string_view name, std::string_view value);
    // `json` is already JSON (an object, an array, true, false).
    JsonObject& Raw(std::string_view name, std::string_view json);
    // The fields of `other` after these.
    JsonObject& Append(const JsonObject& other);
    std::string Str() const { return "{" + body_ + "}"; }

private:
    std::string body_;
};

}  // namespace kova::bank
