#include "hosts/kova-host/DukText.h"

#include "layers/Text.h"

namespace kova::host {
namespace {

bool Continuation(std::string_view s, size_t k) {
    return k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80;
}

// One sequence at s[i]: its code point and length, or nothing. Surrogates
// are taken when `surrogates` is set (CESU-8), refused otherwise (UTF-8).
std::optional<std::pair<char32_t, size_t>> Sequence(std::string_view s, size_t i, bool surrogates) {
    const unsigned char b = s[i];
    if (b < 0x80) return std::pair<char32_t, size_t>{b, 1};
    if (b >= 0xC2 && b < 0xE0 && Continuation(s, i + 1))
        return std::pair<char32_t, size_t>{((b & 0x1Fu) << 6) | (s[i + 1] & 0x3F), 2};
    if (b >= 0xE0 && b < 0xF0 && Continuation(s, i + 1) && Continuation(s, i + 2)) {
        const char32_t cp = ((b & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3F);
        if (cp < 0x800 || (!surrogates && cp >= 0xD800 && cp < 0xE000)) return std::nullopt;
        return std::pair<char32_t, size_t>{cp, 3};
    }
    if (b >= 0xF0 && b < 0xF5 && Continuation(s, i + 1) && Continuation(s, i + 2) && Continuation(s, i + 3)) {
        const char32_t cp = ((b & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) |
                            (s[i + 3] & 0x3F);
        if (cp < 0x10000 || cp > 0x10FFFF) return std::nullopt;
        return std::pair<char32_t, size_t>{cp, 4};
    }
    return std::nullopt;
}

}  // namespace

std::string ToEngineText(std::u16string_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (const char16_t c : wide) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::u16string FromEngineText(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto seq = Sequence(s, i, true);
        if (!seq) {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        char32_t cp = seq->first;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += seq->second;
    }
    return out;
}

bool IsValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto seq = Sequence(s, i, false);
        if (!seq) return false;
        i += seq->second;
    }
    return true;
}

std::u16string ScriptFileText(std::string_view bytes) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::u16string out;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            out.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                (static_cast<unsigned char>(bytes[i + 1]) << 8)));
        return out;
    }
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    if (IsValidUtf8(bytes)) return Utf8ToUtf16(bytes);
    return Text::FromAnsi(bytes).WideText();
}

}  // namespace kova::host
