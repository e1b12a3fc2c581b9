// Helpers for the tests of the FISC card model: sample cards, APDUs as hex.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/integration/MemoryBench.h"
#include "tests/unit/Hex.h"
#include "tools/fisc-card/FiscCard.h"

namespace kova::fisc::test {

inline CardDescription SampleCard(const std::string& name) { return bench::LoadedCard(bench::CardFile(name)); }

// Sends the APDU written in hex (blanks allowed) and gives the answer as
// spaced hex, e.g. "01 08 30 30 90 00".
inline std::string Send(FiscCard& card, std::string_view hex) {
    return ToHex(card.Exchange(kova::test::Hex(hex)), true);
}

// The status word of the answer as four hex digits.
inline std::string Status(FiscCard& card, std::string_view hex) {
    const std::string r = Send(card, hex);
    return r.size() < 5 ? r : r.substr(r.size() - 5, 2) + r.substr(r.size() - 2);
}

// A freshly reset card with the FISC application selected, as after the
// engine's connection.
inline void Connect(FiscCard& card) {
    card.Reset();
    ASSERT_EQ(Send(card, "00 A4 04 00 08 A0 00 00 01 72 95 00 01 00"), "90 00");
}

inline std::string Text(std::string_view ascii) {
    return ToHex(std::span(reinterpret_cast<const std::uint8_t*>(ascii.data()), ascii.size()), true);
}

// n bytes 00, spaced, with a leading blank.
inline std::string Zeros(std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += " 00";
    return out;
}

inline const char* kVerify1234 = "00 20 00 10 08 12 34 FF FF FF FF FF FF";
inline const char* kVerify9999 = "00 20 00 10 08 99 99 FF FF FF FF FF FF";
inline const char* kInquiryTac =
    "00 E2 10 80 1C 32 35 30 30 32 30 32 34 30 31 30 32 31 30 33 30 34 35 41 31 32 33 34 35 36 37 38 39 00";

}  // namespace kova::fisc::test
