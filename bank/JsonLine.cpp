/*
 * Collects fields as comma-joined text without braces, which Str adds on output; that lets Append
 * splice the fields of one object into another.
 */
#include "bank/JsonLine.h"

namespace kova::bank {

std::string JsonString(std::string_view text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, a byte from 0x80 up would be negative and index kDigits before its
        // start.
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (b < 0x20 || b >= 0x7F) {
            out += "\\u00";
            out.push_back(kDigits[b >> 4]);
            out.push_back(kDigits[b & 0x0F]);
        } else {
            out.push_back(c);
        }
    }
    return out + "\"";
}

JsonObject& JsonObject::Text(std::string_view name, std::string_view value) { return Raw(name, JsonString(value)); }

JsonObject& JsonObject::Raw(std::string_view name, std::string_view json) {
    if (!body_.empty()) body_ += ",";
    body_ += JsonString(name) + ":" + std::string(json);
    return *this;
}

JsonObject& JsonObject::Append(const JsonObject& other) {
    // With either side empty, a comma would stand beside nothing and break the JSON.
    if (!body_.empty() && !other.body_.empty()) body_ += ",";
    body_ += other.body_;
    return *this;
}

}  // namespace kova::bank
