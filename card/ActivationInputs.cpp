#include "card/ActivationInputs.h"

#include <span>
#include <string_view>

#include "crypto/SecureWipe.h"
#include "layers/HexText.h"

namespace kova::card {
namespace {

// The upper-case hex digit of `c`, or 0 when it is none.
char UpperHexDigit(char16_t c) {
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')) return static_cast<char>(c);
    if (c >= u'a' && c <= u'f') return static_cast<char>(c - u'a' + u'A');
    return 0;
}

}  // namespace

SecretHex8::SecretHex8(const Text& text) {
    const std::u16string_view wide = text.WideText();
    if (wide.size() < kDigits) return;
    for (std::size_t i = 0; i < kDigits; ++i) {
        const char digit = UpperHexDigit(wide[i]);
        if (digit == 0) {
            SecureWipe(hex_.data(), hex_.size());
            return;
        }
        hex_[i] = digit;
    }
    valid_ = true;
}

SecretHex8::~SecretHex8() { SecureWipe(hex_.data(), hex_.size()); }

std::string RecordHex(const Text& text, std::size_t bytes) {
    const std::string& ansi = text.Ansi();
    if (ansi.size() < bytes) return {};
    return ToHexText(std::span(reinterpret_cast<const std::uint8_t*>(ansi.data()), bytes));
}

bool MakeCardDataRecords(const std::array<Text, kAccountSlots>& accounts,
                         const std::array<Text, kAuthInSlots>& inAccounts, CardDataRecords& out) {
    for (std::size_t k = 0; k < accounts.size(); ++k) {
        out.accounts[k] = RecordHex(accounts[k], kAccountRecordBytes);
        if (out.accounts[k].empty()) return false;
    }
    for (std::size_t k = 0; k < inAccounts.size(); ++k) {
        out.inAccounts[k] = RecordHex(inAccounts[k], kAuthInRecordBytes);
        if (out.inAccounts[k].empty()) return false;
    }
    return true;
}

}  // namespace kova::card
