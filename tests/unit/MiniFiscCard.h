// A small FISC card for the unit tests of the card operations: files of
// records selected by identifier, the card number behind READ BINARY, a PIN
// with three tries, a log of every command it saw and answers forced per
// command.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "layers/HexText.h"
#include "platform/memory/SimCard.h"
#include "tests/unit/TestEngine.h"

namespace kova::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes FromHex(std::string_view hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        auto v = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
        out.push_back(static_cast<std::uint8_t>(v(hex[i]) * 16 + v(hex[i + 1])));
    }
    return out;
}

inline Bytes Chars(std::string_view s) { return Bytes(s.begin(), s.end()); }
inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// A record as the card holds it: two bytes the engine does not use, then the
// fields.
inline Bytes Record(std::initializer_list<Bytes> fields) {
    Bytes out{0x01, 0x02};
    for (const auto& f : fields) out.insert(out.end(), f.begin(), f.end());
    return out;
}

class MiniFiscCard : public SimCard {
public:
    MiniFiscCard() { files["00C2"]; }  // the PIN file, written by WRITE RECORD 1

    std::map<std::string, std::map<int, Bytes>> files;  // fid -> record number -> record
    Bytes cardNumber = FromHex("0102030405060708090A0B0C0D0E0F10");
    Bytes pinBlock = FromHex("1234FFFFFFFFFFFF");
    int triesLeft = 3;
    bool verified = false;
    std::vector<Bytes> seen;
    // Answers one command instead of the card (a status word set from outside).
    std::function<std::optional<Bytes>(const Bytes&)> intercept;

    // Answers `answerHex` (data and status word) to the command whose first
    // bytes are `header`.
    void AnswerTo(std::string_view header, std::string_view answerHex) {
        const Bytes h = FromHex(header), answer = FromHex(answerHex);
        intercept = [h, answer](const Bytes& apdu) -> std::optional<Bytes> {
            if (apdu.size() >= 4 && std::equal(h.begin(), h.end(), apdu.begin())) return answer;
            return std::nullopt;
        };
    }

    void Reset() override {
        selected_.clear();
        verified = false;
    }

    std::vector<std::uint8_t> Exchange(std::span<const std::uint8_t> apdu) override {
        const Bytes cmd(apdu.begin(), apdu.end());
        seen.push_back(cmd);
        if (intercept)
            if (auto forced = intercept(cmd)) return *forced;
        if (cmd.size() < 4) return Sw(0x6700);
        const std::uint8_t ins = cmd[1], p1 = cmd[2];
        switch (ins) {
            case 0xA4:
                if (p1 == 0x04) return Sw(0x9000);
                if (cmd.size() < 7) return Sw(0x6700);
                selected_ = ToHexText(std::span(cmd).subspan(5, 2));
                return files.count(selected_) ? Sw(0x9000) : Sw(0x6A82);
            case 0xB2: {
                auto f = files.find(selected_);
                if (f == files.end()) return Sw(0x6986);
                auto r = f->second.find(p1);
                if (r == f->second.end()) return Sw(0x6A83);
                return WithSw(r->second, 0x9000);
            }
            case 0xB0: return WithSw(cardNumber, 0x9000);
            case 0x20: {
                if (cmd.size() < 13) return Sw(0x6700);
                if (triesLeft == 0) return Sw(0x6620);
                if (Bytes(cmd.begin() + 5, cmd.begin() + 13) == pinBlock) {
                    triesLeft = 3;
                    verified = true;
                    return Sw(0x9000);
                }
                return --triesLeft == 0 ? Sw(0x6620) : Sw(0x6608);
            }
            case 0xD2:
                if (!verified) return Sw(0x6610);
                if (selected_ == "00C2" && cmd.size() >= 13) {
                    pinBlock.assign(cmd.begin() + 5, cmd.begin() + 13);
                    return Sw(0x9000);
                }
                if (cmd.size() < 5) return Sw(0x6700);
                files[selected_][p1].assign(cmd.begin() + 5, cmd.end());
                return Sw(0x9000);
        }
        return Sw(0x6D00);
    }

    std::vector<std::string> SeenHex() const {
        std::vector<std::string> out;
        for (const auto& c : seen) out.push_back(ToHexText(c));
        return out;
    }

private:
    static Bytes Sw(std::uint16_t sw) { return {static_cast<std::uint8_t>(sw >> 8), static_cast<std::uint8_t>(sw)}; }
    static Bytes WithSw(Bytes data, std::uint16_t sw) {
        data.push_back(static_cast<std::uint8_t>(sw >> 8));
        data.push_back(static_cast<std::uint8_t>(sw));
        return data;
    }
    std::string selected_;
};

}  // namespace kova::test
