#include "card/wire/ApduText.h"

#include <cstring>
#include <stdexcept>

#include "layers/HexText.h"
#include "crypto/SecureWipe.h"

namespace kova {
namespace {

template <std::size_t N>
void Put(char (&field)[N], std::string_view text) {
    if (text.size() >= N) throw std::length_error("command text too long");
    text.copy(field, text.size());
    field[text.size()] = '\0';
}

// The first `n` characters of a text (all of a shorter one); empty when absent.
std::string_view Head(const char* text, std::size_t n) {
    if (text == nullptr) return {};
    std::size_t length = 0;
    while (length < n && text[length] != '\0') ++length;
    return {text, length};
}

}  // namespace

ApduText::ApduText(std::string_view cla, std::string_view ins, std::string_view p1, std::string_view p2) : ApduText() {
    Put(h_.cla, cla);
    Put(h_.ins, ins);
    Put(h_.p1, p1);
    Put(h_.p2, p2);
}

ApduText::ApduText(const ApduText& other) : h_(other.h_) {
    std::memcpy(data_, other.data_, other.h_.dataDigits + 1);
}

ApduText& ApduText::operator=(const ApduText& other) {
    if (this == &other) return *this;
    Wipe();
    h_ = other.h_;
    std::memcpy(data_, other.data_, other.h_.dataDigits + 1);
    return *this;
}

ApduText::~ApduText() { Wipe(); }

ApduText& ApduText::WithData(std::string_view lc, std::string_view dataHex) {
    Put(h_.lc, lc);
    // The digits a longer text left go first.
    SecureWipe(data_, h_.dataDigits + 1);
    h_.dataDigits = 0;
    Put(data_, dataHex);
    h_.dataDigits = dataHex.size();
    h_.hasLc = true;
    return *this;
}

ApduText& ApduText::WithLe(std::string_view le) {
    Put(h_.le, le);
    h_.hasLe = true;
    return *this;
}

ApduText ApduText::FromTexts(const char* cla, const char* ins, const char* p1, const char* p2, const char* lc,
                             const char* data, const char* le) {
    ApduText command(Head(cla, 2), Head(ins, 2), Head(p1, 2), Head(p2, 2));
    if (lc != nullptr) command.WithData(Head(lc, 2), Head(data, kMaxDataDigits));
    if (le != nullptr) command.WithLe(Head(le, 2));
    return command;
}

void ApduText::Wipe() {
    SecureWipe(data_, h_.dataDigits + 1);
    SecureWipe(&h_, sizeof h_);
}

std::uint32_t BuildCommandApdu(const ApduText& c, std::span<std::uint8_t> out) {
    if (out.size() < kMaxCommandApdu) throw std::length_error("command buffer too small");
    const auto view = [](const char* text) { return text ? std::string_view(text) : std::string_view(); };
    std::uint32_t n = 0;
    for (const char* header : {c.Cla(), c.Ins(), c.P1(), c.P2()}) out[n++] = HexByteAt(view(header), 0);
    if (c.Lc() != nullptr) {
        const std::uint8_t count = HexByteAt(view(c.Lc()), 0);
        out[n++] = count;
        for (std::size_t i = 0; i < count; ++i) out[n++] = HexByteAt(view(c.Data()), i);
    }
    if (c.Le() != nullptr) out[n++] = HexByteAt(view(c.Le()), 0);
    return n;
}

}  // namespace kova
