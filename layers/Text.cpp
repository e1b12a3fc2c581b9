#include "layers/Text.h"

#include <algorithm>
#include <array>

#include "layers/AnsiCodec.h"

namespace kova {
namespace {

class Latin1Codec final : public AnsiCodec {
public:
    std::string ToAnsi(std::u16string_view wide) const override {
        std::string out;
        out.reserve(wide.size());
        for (char16_t c : wide) out.push_back(c < 0x100 ? static_cast<char>(c) : '?');
        return out;
    }
    std::size_t AnsiLength(std::u16string_view wide) const override { return wide.size(); }
    std::u16string FromAnsi(std::string_view ansi) const override {
        std::u16string out;
        out.reserve(ansi.size());
        for (char c : ansi) out.push_back(static_cast<unsigned char>(c));
        return out;
    }
    std::size_t FromAnsi(std::string_view ansi, std::span<char16_t> out) const override {
        if (ansi.size() > out.size()) return kDoesNotFit;
        std::transform(ansi.begin(), ansi.end(), out.begin(), [](char c) { return static_cast<unsigned char>(c); });
        return ansi.size();
    }
};

// The most units an 8-bit text is converted to without a heap copy (every
// card field is far shorter).
constexpr std::size_t kInPlaceUnits = 256;

const Latin1Codec kLatin1;
const AnsiCodec* g_codec = &kLatin1;

const std::u16string kEmptyWide;

}  // namespace

std::size_t AnsiCodec::FromAnsi(std::string_view ansi, std::span<char16_t> out) const {
    const std::u16string wide = FromAnsi(ansi);
    if (wide.size() > out.size()) return kDoesNotFit;
    std::copy(wide.begin(), wide.end(), out.begin());
    return wide.size();
}

const AnsiCodec& Ansi() { return *g_codec; }
void SetAnsiCodec(const AnsiCodec* codec) { g_codec = codec ? codec : &kLatin1; }

Text Text::Wide(std::u16string wide) {
    Text t;
    t.wide_ = std::move(wide);
    return t;
}

Text Text::FromAnsi(std::string_view ansi) { return Wide(kova::Ansi().FromAnsi(ansi)); }

Text Text::Ascii(std::string_view ascii) {
    std::u16string w(ascii.begin(), ascii.end());
    for (auto& c : w) c = static_cast<unsigned char>(c);
    return Wide(std::move(w));
}

Text Text::FromUtf8(std::string_view utf8) { return Wide(Utf8ToUtf16(utf8)); }

void Text::AssignWide(std::u16string_view wide) {
    if (wide_ && *wide_ == wide) return;
    if (!wide_) wide_.emplace();
    wide_->assign(wide);
    ansi_.reset();
}

void Text::AssignAscii(std::string_view ascii) {
    const auto unit = [](char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); };
    const auto same = [&](char16_t w, char a) { return w == unit(a); };
    if (wide_ && std::equal(wide_->begin(), wide_->end(), ascii.begin(), ascii.end(), same)) return;
    if (!wide_) wide_.emplace();
    wide_->resize(ascii.size());
    std::transform(ascii.begin(), ascii.end(), wide_->begin(), unit);
    ansi_.reset();
}

void Text::AssignAnsi(std::string_view ansi) {
    std::array<char16_t, kInPlaceUnits> units;
    const std::size_t n = kova::Ansi().FromAnsi(ansi, units);
    if (n == AnsiCodec::kDoesNotFit) {
        *this = FromAnsi(ansi);
        return;
    }
    AssignWide(std::u16string_view(units.data(), n));
}

const std::u16string& Text::WideText() const { return wide_ ? *wide_ : kEmptyWide; }

const std::string& Text::Ansi() const {
    if (!ansi_) {
        if (!wide_) {
            ansi_.emplace();
        } else {
            std::u16string_view w(*wide_);
            w = w.substr(0, w.find(u'\0'));
            ansi_ = kova::Ansi().ToAnsi(w);
        }
    }
    return *ansi_;
}

std::string Text::Utf8() const { return Utf16ToUtf8(WideText()); }

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    size_t i = 0;
    auto cont = [&](size_t k) { return k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
    while (i < s.size()) {
        unsigned char b = s[i];
        char32_t cp = 0xFFFD;
        size_t n = 1;
        if (b < 0x80) {
            cp = b;
        } else if (b >= 0xC2 && b < 0xE0 && cont(i + 1)) {
            cp = ((b & 0x1F) << 6) | (s[i + 1] & 0x3F);
            n = 2;
        } else if (b >= 0xE0 && b < 0xF0 && cont(i + 1) && cont(i + 2)) {
            cp = ((b & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
            n = 3;
            if (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000)) cp = 0xFFFD;
        } else if (b >= 0xF0 && b < 0xF5 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            cp = ((b & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
            n = 4;
            if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += n;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view w) {
    std::string out;
    for (size_t i = 0; i < w.size(); ++i) {
        char32_t cp = w[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (w[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace kova
