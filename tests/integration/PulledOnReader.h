// The card pulled at a few exchanges of a few card flows, on a bench
// (PulledOnReaderTest.cpp), instantiated once per card layer: the in-memory
// reader pulls the card at the chosen exchange itself, the emulator behind
// the real pcscd counts the commands that reach it and goes away at the
// chosen one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/integration/TacOnReader.h"

namespace kova::bench {

struct SampleFlow;

class PulledOnReader : public TacOnReader {
public:
    // What the flows of the table reach.
    CardEngine& Engine() { return *engine; }
    // One steering line for the card model (or the reader's user).
    void User(const std::string& line) { Steer(line); }
    // The re-insert confirmation's user: out, back, OK (the transfer's
    // keypad digits before OK when `digits` is given); told that the card
    // is out, the user puts it back.
    void ReinsertUser(const std::vector<int>& digits = {});

protected:
    void SetUp() override;

    // A fresh card connected on a plain reader (or one turned
    // second-generation), every input valid, the outputs marked, the
    // scripted user cleared.
    void Fresh(std::int32_t readerType);
    // The commands the card got since the flow began.
    std::size_t CardGot();
    // The card back in the reader (unless the user put it back already) and
    // connected again as a page would.
    void Back();
    // IccSeqNo, TAC, EncOutAccountNo, SessionTAC, EncID.
    std::vector<std::string> AllOutputs();
    // The flow pulled at (and right after) its first, a middle and its last
    // exchange.
    void Sample(const SampleFlow& flow);

    bool cardOut = false;
    std::size_t before = 0;
};

}  // namespace kova::bench
