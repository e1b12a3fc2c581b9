// A second-generation reader in front of a MiniFiscCard, with its user: the
// reader answers its keypad commands itself (the user types a PIN, or
// cancels, and the reader sends VERIFY with that PIN's block to the card),
// asks the user to confirm a TAC command, and passes everything else on.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "card/wire/CardCommands.h"
#include "tests/unit/MiniFiscCard.h"

namespace kova::test {

class SecondGenReader : public SimCard {
public:
    explicit SecondGenReader(std::shared_ptr<MiniFiscCard> card) : card_(std::move(card)) {}

    // What the user does at each prompt of the reader, in order: a PIN typed
    // and confirmed, or nothing for Cancel (the reader answers 69 F0).
    std::deque<std::optional<std::string>> user;
    bool userConfirmsTac = true;
    std::vector<Bytes> fromHost;  // every command the reader received

    void Reset() override { card_->Reset(); }

    std::vector<std::uint8_t> Exchange(std::span<const std::uint8_t> apdu) override {
        const Bytes cmd(apdu.begin(), apdu.end());
        fromHost.push_back(cmd);
        const std::string hex = ToHexText(cmd);
        if (hex == "80200010" || hex == "0020001008FFFFFFFFFFFFFFFF") {
            auto pin = Next();
            if (!pin) return {0x69, 0xF0};
            return ToCard(card::Verify(BlockOf(*pin)));
        }
        if (hex == "0020001008F0F0F0F0F0F0F0F0") {
            auto oldPin = Next();
            auto newPin = oldPin ? Next() : std::nullopt;
            if (!oldPin || !newPin) return {0x69, 0xF0};
            Bytes r = ToCard(card::Verify(BlockOf(*oldPin)));
            if (r != Bytes{0x90, 0x00}) return r;
            return ToCard(card::WritePin(BlockOf(*newPin)));
        }
        if (cmd.size() >= 2 && cmd[1] == 0xE2 && !userConfirmsTac) return {0x69, 0xF0};
        return card_->Exchange(apdu);
    }

    std::vector<std::string> FromHostHex() const {
        std::vector<std::string> out;
        for (const auto& c : fromHost) out.push_back(ToHexText(c));
        return out;
    }

private:
    static PinBlock BlockOf(const std::string& pin) { return PinBlock(PinCharacters(Text::Ascii(pin))); }
    std::optional<std::string> Next() {
        if (user.empty()) return std::nullopt;
        auto v = user.front();
        user.pop_front();
        return v;
    }
    Bytes ToCard(const ApduText& command) {
        Bytes out(kMaxCommandApdu);
        out.resize(BuildCommandApdu(command, out));
        return card_->Exchange(out);
    }
    std::shared_ptr<MiniFiscCard> card_;
};

}  // namespace kova::test
