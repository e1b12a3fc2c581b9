// What the tests of the real stack reach beyond the common bench: the
// backend itself (for its tracer) and the emulator's control channel.
#pragma once

#include <string>

#include "platform/pcsc/PcscCardLayer.h"
#include "tests/integration/Bench.h"

namespace kova::bench {

class PcscBenchAccess : public Bench {
public:
    virtual PcscCardLayer& Backend() = 0;
    // One command to the emulator of CardReader; throws unless it answers OK.
    virtual std::string Control(const std::string& line) = 0;
    // The reader with the second-generation card and its emulator.
    virtual std::string SecondGenReader() const = 0;
    virtual std::string ControlSecondGen(const std::string& line) = 0;
    // Returns once pcscd shows CardReader with (or without) its card.
    virtual void WaitForCard(bool present) = 0;
};

PcscBenchAccess& PcscBenchItself();

}  // namespace kova::bench
