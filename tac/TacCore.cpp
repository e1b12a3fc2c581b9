#include "tac/TacCore.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "card/wire/RecordFields.h"
#include "engine/CardEngine.h"
#include "engine/EngineCipher.h"
#include "engine/ResultCodes.h"
#include "kova_settings.h"
#include "layers/HexText.h"
#include "pcsc/Transmit.h"

namespace kova {
namespace {

constexpr std::size_t kTokenDigits = 32;
constexpr std::size_t kTokenBytes = kTokenDigits / 2;
constexpr std::size_t kBankCodeBytes = 4;
constexpr std::size_t kSessionKeyBytes = 16;
// The issuer whose cards accept any account.
constexpr std::string_view kAnyAccountIssuer = "95100000";
constexpr const char* kEmptyAccountSlot = "0000000000000000";

constexpr std::size_t kSequenceAt = 1;
constexpr std::size_t kSequenceBytes = 8;
constexpr std::size_t kTacAt = 11;

bool IsUpperHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'); }

std::uint8_t DigitValue(char16_t c) { return static_cast<std::uint8_t>(c <= u'9' ? c - u'0' : c - u'A' + 10); }

// The answer's bytes [at, at + N), zero where the answer ends before.
template <std::size_t N>
std::array<std::uint8_t, N> BytesAt(std::span<const std::uint8_t> data, std::size_t at) {
    std::array<std::uint8_t, N> out{};
    for (std::size_t i = 0; i < N && at + i < data.size(); ++i) out[i] = data[at + i];
    return out;
}

}  // namespace

std::int32_t CheckServerToken(CardEngine& engine) {
    ProcessState& process = engine.Process();
    KeyCipherWithText(engine.Cipher, engine.CipherKeyText, engine.ChainText);

    const Text& token = process.SessionKey;
    const std::u16string& digits = token.WideText();
    if (token.IsNull() || digits.size() != kTokenDigits || !std::all_of(digits.begin(), digits.end(), IsUpperHexDigit))
        return code::kSessionKeyInvalid;

    std::array<std::uint8_t, kTokenBytes> enciphered{};
    for (std::size_t i = 0; i < kTokenBytes; ++i)
        enciphered[i] = static_cast<std::uint8_t>(DigitValue(digits[2 * i]) << 4 | DigitValue(digits[2 * i + 1]));
    std::array<std::uint8_t, kTokenBytes + 1> plain{};  // and a closing zero byte
    engine.Cipher.Decrypt(enciphered.data(), plain.data(), kTokenBytes, CRijndael::ECB);

    if (std::memcmp(plain.data(), settings::kBankCode, kBankCodeBytes) != 0) return code::kNotBanksServer;

    const auto* chars = reinterpret_cast<const char*>(plain.data());
    const std::size_t length = std::strlen(chars);
    process.PlainSessionKey = Text::FromAnsi(std::string_view(chars, length));
    if (length != kSessionKeyBytes) return code::kSessionKeyInvalid;

    KeyCipherWithText(engine.Cipher, process.PlainSessionKey, engine.ChainText);
    return 0;
}

bool IsCardAccount(const CardEngine& engine, const Text& account) {
    if (engine.IssuerBankNo.Ansi() == kAnyAccountIssuer) return true;
    const std::string& wanted = account.Ansi();
    if (wanted == kEmptyAccountSlot) return false;  // what an empty slot holds
    return std::any_of(engine.AccountNoSlot.begin(), engine.AccountNoSlot.end(),
                       [&](const Text& slot) { return slot.Ansi() == wanted; });
}

TacAnswer ReadTacAnswer(const CardEngine& engine) {
    const std::optional<CardResponse> response = card::LastResponse(engine);
    const std::span<const std::uint8_t> data = response ? response->data : std::span<const std::uint8_t>();
    const auto sequence = BytesAt<kSequenceBytes>(data, kSequenceAt);
    return TacAnswer{card::CharactersOf(sequence), BytesAt<8>(data, kTacAt)};
}

std::int32_t StoreTacOutputs(CardEngine& engine, const TailOutputs& outputs) {
    const TacAnswer answer = ReadTacAnswer(engine);
    Text enciphered, sessionTac;
    if (outputs.enciphered) {
        enciphered = engine.EncryptTextToHex(engine.*(outputs.enciphered->from));
        if (enciphered.IsNull()) return engine.MapResult(kCipherFailed);
    }
    if (outputs.sessionTac) {
        sessionTac = engine.EncryptTextToHex(engine.Process().PlainSessionKey);
        if (sessionTac.IsNull()) return engine.MapResult(kCipherFailed);
    }

    engine.IccSeqNo = answer.iccSeqNo;
    engine.TAC = Text::Ascii(ToHexText(answer.tac));
    if (outputs.enciphered) engine.*(outputs.enciphered->to) = enciphered;
    if (outputs.sessionTac) engine.SessionTAC = sessionTac;
    return engine.MapResult(0);
}

}  // namespace kova
