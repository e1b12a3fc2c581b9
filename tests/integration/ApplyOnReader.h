// The application TAC over a bench (ApplyOnReaderTest.cpp), instantiated once
// per card layer: the TAC fixture with PCode 2590, ID A123456789 and an
// EncID that no transaction wrote; CTelNo and ApplyType as each test sets
// them.
#pragma once

#include <string>
#include <vector>

#include "tests/integration/TacOnReader.h"

namespace kova::bench {

class ApplyOnReader : public TacOnReader {
protected:
    void SetUp() override;
    // IccSeqNo, TAC, EncOutAccountNo, SessionTAC, EncID.
    std::vector<std::string> AllOutputs();
    // The outputs of the card's signature number `sequence` over the text
    // ending in `telNo`; EncOutAccountNo untouched.
    void ExpectSigned(int sequence, const std::string& telNo);
};

}  // namespace kova::bench
