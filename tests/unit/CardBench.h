// A reader with a FISC card model in it, behind some card layer: the
// in-memory reader for the unit tests, the real pcscd with the vpcd emulator
// for the integration runs. The card scenarios run on any bench; a bench
// steers its card with the model's text commands, so that the same lines work
// in-process and over the emulator's control channel.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "layers/CardLayer.h"

namespace kova::test {

class CardBench {
public:
    virtual ~CardBench() = default;
    virtual CardLayer& Layer() = 0;
    // The name the card layer lists the reader under (a bench may not be
    // able to give the name asked for: pcscd adds its slot suffix).
    virtual std::string ReaderName() const = 0;
    // Puts the card that `description` describes (the model's card file
    // text) into the reader, in place of any card there.
    virtual void InsertCard(const std::string& description) = 0;
    // One steering line; the reply as the model gives it.
    virtual std::string Steer(const std::string& line) = 0;
};

// Makes a bench whose reader is named `readerName` as far as it can.
using CardBenchFactory = std::function<std::unique_ptr<CardBench>(const std::string& readerName)>;

}  // namespace kova::test
