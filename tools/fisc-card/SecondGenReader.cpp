#include "tools/fisc-card/SecondGenReader.h"

#include <algorithm>

#include "tools/fisc-card/FiscCrypto.h"

namespace kova::fisc {

namespace {

enum class Prompt { PinEntry, PinChange, Tac };

Bytes PinCommand(std::uint8_t ins, std::uint8_t p1, std::uint8_t p2, const std::string& pin) {
    const Block8 block = PinBlock(pin);
    Bytes apdu(5 + block.size());
    const std::uint8_t header[5] = {0x00, ins, p1, p2, 0x08};
    std::copy(std::begin(header), std::end(header), apdu.begin());
    std::copy(block.begin(), block.end(), apdu.begin() + 5);
    return apdu;
}
Bytes VerifyCommand(const std::string& pin) { return PinCommand(0x20, 0x00, 0x10, pin); }
Bytes WritePinCommand(const std::string& pin) { return PinCommand(0xD2, 0x01, 0x04, pin); }

bool IsPinCommandWith(std::span<const std::uint8_t> apdu, std::uint8_t filler) {
    static constexpr std::uint8_t kHead[] = {0x00, 0x20, 0x00, 0x10, 0x08};
    return apdu.size() == 13 && std::equal(std::begin(kHead), std::end(kHead), apdu.begin()) &&
           std::all_of(apdu.begin() + 5, apdu.end(), [&](std::uint8_t b) { return b == filler; });
}

std::optional<Prompt> PromptFor(std::span<const std::uint8_t> apdu) {
    static constexpr std::uint8_t kShortPinEntry[] = {0x80, 0x20, 0x00, 0x10};
    if (IsPinCommandWith(apdu, 0xFF)) return Prompt::PinEntry;
    if (std::equal(apdu.begin(), apdu.end(), std::begin(kShortPinEntry), std::end(kShortPinEntry)))
        return Prompt::PinEntry;
    if (IsPinCommandWith(apdu, 0xF0)) return Prompt::PinChange;
    if (apdu.size() >= 4 && apdu[0] == 0x00 && apdu[1] == 0xE2) return Prompt::Tac;
    return std::nullopt;
}

}  // namespace

void SecondGenReader::ClearActions() {
    queue_.clear();
    default_ = ReaderAction{};
}

ReaderAction SecondGenReader::Next() {
    if (queue_.empty()) return default_;
    ReaderAction a = std::move(queue_.front());
    queue_.pop_front();
    return a;
}

std::optional<Bytes> SecondGenReader::Handle(std::span<const std::uint8_t> apdu, const CardPort& card) {
    const auto prompt = PromptFor(apdu);
    if (!prompt) return std::nullopt;
    ++prompts_;
    const ReaderAction a = Next();
    if (a.kind == ReaderAction::Kind::Timeout || a.thinkMs >= kLimitMs) {
        clockMs_ += kLimitMs;
        return Respond(sw::kReaderCancel);
    }
    clockMs_ += a.thinkMs;
    if (a.kind == ReaderAction::Kind::Cancel) return Respond(sw::kReaderCancel);

    switch (*prompt) {
    case Prompt::PinEntry:
        return card(VerifyCommand(a.pin));
    case Prompt::PinChange: {
        Bytes answer = card(VerifyCommand(a.pin));
        if (StatusOf(answer) != sw::kOk) return answer;
        return card(WritePinCommand(a.newPin));
    }
    case Prompt::Tac:
        if (!a.pin.empty()) {
            Bytes answer = card(VerifyCommand(a.pin));
            if (StatusOf(answer) != sw::kOk) return answer;
        }
        return card(Bytes(apdu.begin(), apdu.end()));
    }
    return std::nullopt;
}

}  // namespace kova::fisc
