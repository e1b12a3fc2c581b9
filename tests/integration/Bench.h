// A reader with a FISC card that tests can steer, behind one card layer: the
// in-memory reader with the card model (MemoryBench.h), or the real pcscd
// with the vpcd emulator (PcscBench.h). The engine tests and the card
// scenarios run the same bodies on both; the unit tests use the in-memory
// face directly.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "layers/CardLayer.h"

namespace kova::bench {

using Bytes = std::vector<std::uint8_t>;

class Bench {
public:
    virtual ~Bench() = default;
    virtual const char* Name() const = 0;
    virtual CardLayer& Layer() = 0;

    // Every reader, in the order the listing gives them.
    virtual std::vector<std::string> Readers() const = 0;
    // The reader holding the ordinary card (normal.card) after Reset.
    virtual std::string CardReader() const = 0;
    // A reader that never holds a card.
    virtual std::string EmptyReader() const = 0;
    // Gives CardReader this name where the bench can (the in-memory bench;
    // pcscd names its readers itself); true when CardReader() is now `name`.
    // Reset gives the reader its own name back.
    virtual bool NameCardReader(const std::string& name) = 0;

    // Back to the start: the ordinary card in CardReader as its description
    // gives it, no steering waiting, the card's log empty.
    virtual void Reset() = 0;
    // Pull or insert the card of CardReader; each returns once the reader
    // shows the change.
    virtual void Pull() = 0;
    virtual void Insert() = 0;
    // The card of CardReader leaves it just as the host's exchange `n` from
    // now (0: the next) begins: that exchange fails as a card pulled
    // mid-exchange does, and the card stays out until Insert.
    virtual void PullAtExchange(std::size_t n) = 0;
    // The card carries out the command of the host's exchange `n` from now,
    // then leaves before its answer is back: the card did the work, the
    // host's exchange fails; the card stays out until Insert.
    virtual void PullAfterExchange(std::size_t n) = 0;
    // Another card (a card description file) in CardReader's place: pulled,
    // replaced, inserted; returns once the reader shows the new card.
    virtual void Swap(const std::string& cardFile) = 0;
    // The same with the text of a card description.
    virtual void SwapDescription(const std::string& description) = 0;

    // One line of the card model's steering (tools/fisc-card/README.md) for
    // the card of CardReader; the reply as the model gives it, "ERR ..."
    // included.
    virtual std::string Steer(const std::string& line) = 0;
    // The next command is answered with this status word alone.
    virtual void AnswerNextStatus(std::uint16_t sw) = 0;
    // The next command is answered with exactly these bytes.
    virtual void AnswerNextRaw(const Bytes& response) = 0;

    // The card's APDU log since Reset or the last `clear-log`, as the model
    // dumps it: "> " the host's commands, "< " the answers, "reader> " what
    // a second-generation reader sent to the card on the host's behalf.
    virtual std::string Log() = 0;
    // Its command lines in order: "> 00 A4 ..." and "reader> 00 20 ...".
    std::vector<std::string> CommandLines();
    // The host's command APDUs in that log, as the card (or the reader in
    // front of it) got them.
    std::vector<Bytes> Commands();
    // The commands a second-generation reader sent to the card.
    std::vector<Bytes> ReaderCommands();
};

// A bench of each kind; each is made once per process, at its first use.
struct BenchKind {
    const char* name;
    Bench& (*make)();
};
Bench& MemoryBench();
Bench& PcscBench();
inline void PrintTo(const BenchKind& kind, std::ostream* out) { *out << kind.name; }
inline constexpr BenchKind kMemoryBench{"memory", &MemoryBench};
inline constexpr BenchKind kPcscBench{"pcscd", &PcscBench};
// The test name part of a suite run on each bench: "memory", "pcscd".
inline std::string BenchName(const ::testing::TestParamInfo<BenchKind>& info) { return info.param.name; }

// The card description files of the sample cards.
std::string CardFile(const std::string& name);
// The text of a card description for a test card: the card number, a card
// key and the PIN, then `extra` lines.
std::string CardText(const std::string& extra = "", const std::string& pin = "1234",
                     const std::string& cardNumber = "0102030405060708090A0B0C0D0E0F10");

}  // namespace kova::bench
