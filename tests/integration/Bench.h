// A reader with a FISC card that tests can steer, behind one card layer: the
// in-memory reader with the card model, or the real pcscd with the vpcd
// emulator. The engine tests run the same bodies on both.
#pragma once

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

    // Back to the start: the ordinary card in CardReader as its description
    // gives it, no steering waiting, the command record empty.
    virtual void Reset() = 0;
    // Pull or insert the card of CardReader; each returns once the reader
    // shows the change.
    virtual void Pull() = 0;
    virtual void Insert() = 0;
    // Another card (a card description file) in CardReader's place: pulled,
    // replaced, inserted; returns once the reader shows the new card.
    virtual void Swap(const std::string& cardFile) = 0;

    // The next command is answered with this status word alone.
    virtual void AnswerNextStatus(std::uint16_t sw) = 0;
    // The next command is answered with exactly these bytes.
    virtual void AnswerNextRaw(const Bytes& response) = 0;
    // The command APDUs that reached the card since Reset, as the card got them.
    virtual std::vector<Bytes> Commands() = 0;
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

// The card description files of the sample cards.
std::string CardFile(const std::string& name);

}  // namespace kova::bench
