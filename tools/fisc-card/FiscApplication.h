// The FISC financial application of the card: its files, PIN, sequence
// number, TAC log and activation state, and the answer to every command.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <vector>

#include "tools/fisc-card/Apdu.h"
#include "tools/fisc-card/CardDescription.h"
#include "tools/fisc-card/FiscCrypto.h"

namespace kova::fisc {

inline constexpr std::uint8_t kFiscAid[] = {0xA0, 0x00, 0x00, 0x01, 0x72, 0x95, 0x00, 0x01};

namespace fid {
inline constexpr std::uint16_t kBasicData = 0x1001;
inline constexpr std::uint16_t kInAccounts = 0x1002;
inline constexpr std::uint16_t kTacLog = 0x1080;
inline constexpr std::uint16_t kPin = 0x00C2;
}  // namespace fid

inline constexpr int kTacLogRecords = 10;
inline constexpr std::size_t kTacLogRecordLength = 28;
inline constexpr std::size_t kTacResponseLength = 19;

class FiscApplication {
public:
    explicit FiscApplication(const CardDescription& card);

    // Power-up or reset: no application or file selected, no PIN verified,
    // no authentication, no random number outstanding. The files keep their
    // content.
    void PowerUp();
    // One command in, data + SW1 SW2 out. Throws only when the cipher does.
    Bytes Answer(const Command& command);

    // What the card holds now.
    // nullopt: no such record, or a record that answers without data.
    std::optional<Bytes> Record(std::uint16_t file, int number) const;
    Block8 PinBlockValue() const { return pinBlock_; }
    int TriesLeft() const { return triesLeft_; }
    bool PinVerified() const { return pinVerified_; }
    bool Authenticated() const { return authenticated_; }
    std::uint32_t Sequence() const { return sequence_; }
    bool ApplicationSelected() const { return applicationSelected_; }
    std::optional<std::uint16_t> CurrentFile() const { return currentFile_; }
    std::optional<Block8> Challenge() const { return challenge_; }
    // The next random-number command answers these bytes instead of the
    // card's own generator.
    void SetNextRandom(const Block8& random) { nextRandom_ = random; }

private:
    using Records = std::vector<std::optional<Bytes>>;
    struct Handler {
        std::uint8_t ins;
        Bytes (FiscApplication::*answer)(const Command&);
    };
    static const Handler kHandlers[];

    Bytes Select(const Command& c);
    Bytes ReadRecord(const Command& c);
    Bytes ReadBinary(const Command& c);
    Bytes WriteRecord(const Command& c);
    Bytes Verify(const Command& c);
    Bytes Tac(const Command& c);
    Bytes GetChallenge(const Command& c);
    Bytes ExternalAuthenticate(const Command& c);
    Bytes ResetRetryCounter(const Command& c);

    Bytes WritePin(const Command& c);
    void AppendToLog(Bytes record);

    std::map<std::uint16_t, Records> files_;  // the record files 1001, 1002, 1080
    std::array<std::uint8_t, 16> cardNumber_{};
    Block8 pinBlock_{};
    int triesLeft_ = kMaxPinTries;
    std::uint32_t sequence_ = 0;
    CardKey cardKey_{};
    bool activated_ = false;
    std::mt19937_64 random_;
    std::optional<Block8> nextRandom_;

    // Reset by PowerUp.
    bool applicationSelected_ = false;
    std::optional<std::uint16_t> currentFile_;
    bool pinVerified_ = false;
    bool authenticated_ = false;
    std::optional<Block8> challenge_;
};

}  // namespace kova::fisc
