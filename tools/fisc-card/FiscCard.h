// The FISC card as the reader layer sees it: the card application, the
// second-generation reader in front of it when the card says so, and the
// steering that tests use (forced answers, the APDU log, restoring the card).
// Pulling and inserting the card belong to the reader layer (the in-memory
// reader or the vpcd emulator), not here.
//
// Not thread-safe: call it from one thread (the test, or the emulator's loop).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/memory/SimCard.h"
#include "tools/fisc-card/ApduLog.h"
#include "tools/fisc-card/CardDescription.h"
#include "tools/fisc-card/FiscApplication.h"
#include "tools/fisc-card/SecondGenReader.h"

namespace kova::fisc {

// Which commands a forced answer waits for: any command, or the next one
// with this INS and/or this P1; with `pass`, the one after that many such
// commands went by to the card (the third WRITE RECORD of P1 01: pass 2).
struct CommandMatch {
    std::optional<std::uint8_t> ins;
    std::optional<std::uint8_t> p1;
    unsigned pass = 0;
    bool Matches(std::span<const std::uint8_t> apdu) const;
};

class FiscCard final : public SimCard {
public:
    explicit FiscCard(CardDescription card);
    // A card from its description file; nullptr with the parser's errors in
    // `error` when the file does not describe a card.
    static std::shared_ptr<FiscCard> FromFile(const std::string& path, std::string* error = nullptr);

    // SimCard
    std::vector<std::uint8_t> Atr() const override { return card_.atr; }
    void Reset() override { app_.PowerUp(); }
    // Never throws, whatever the bytes: an APDU that is no short command
    // gets 67 00, a cipher failure 6F 00.
    std::vector<std::uint8_t> Exchange(std::span<const std::uint8_t> apdu) override;

    // Steering.
    // The next command that `match` fits is answered with `status` alone and
    // does not reach the card or the reader. Several rules wait in order; a
    // command that a rule lets pass (its `pass` count) is looked at by the
    // rules after it.
    void AnswerNext(std::uint16_t status, CommandMatch match = {});
    // The same with exactly these bytes as the answer (data and status word,
    // or any bytes at all, none included), for answers no card would give.
    void AnswerNextRaw(Bytes response, CommandMatch match = {});
    void ClearAnswers() { answers_.clear(); }
    std::size_t PendingAnswers() const { return answers_.size(); }

    // The log keeps the latest kKeptLogEntries exchanges at least (and at
    // most twice as many), so a long run holds bounded memory; a test that
    // needs the whole log since the last ClearLog asks for it.
    static constexpr std::size_t kKeptLogEntries = 1000;
    void KeepWholeLog(bool whole) { keepWholeLog_ = whole; }

    const std::vector<LogEntry>& Log() const { return log_; }
    std::string LogDump() const { return Dump(log_); }
    void ClearLog() { log_.clear(); }

    // Everything back as the description gives it: files, PIN, tries,
    // sequence number, reader kind; forced answers and reader actions
    // dropped. The log is kept.
    void Restore();
    // Another card in this one's place (then Restore).
    void Replace(CardDescription card);
    const CardDescription& Description() const { return card_; }

    ReaderKind Reader() const { return reader_; }
    void SetReader(ReaderKind kind) { reader_ = kind; }
    // The simulated user of the second-generation reader.
    SecondGenReader& ReaderUser() { return user_; }
    const SecondGenReader& ReaderUser() const { return user_; }

    FiscApplication& Application() { return app_; }
    const FiscApplication& Application() const { return app_; }

private:
    struct ForcedAnswer {
        Bytes response;
        CommandMatch match;
        unsigned passesLeft;
    };

    Bytes Answer(std::span<const std::uint8_t> apdu, bool& injected);
    Bytes CardAnswer(std::span<const std::uint8_t> apdu);

    CardDescription card_;
    FiscApplication app_;
    ReaderKind reader_;
    SecondGenReader user_;
    std::vector<ForcedAnswer> answers_;
    std::vector<LogEntry> log_;
    bool keepWholeLog_ = false;
};

}  // namespace kova::fisc
