// libFuzzer's entry point: one program per input (tests/fuzz/Program.h);
// a broken rule is printed and aborts, so that libFuzzer keeps the input.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/Program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const kova::fuzz::Outcome outcome = kova::fuzz::Run(std::span(data, size));
    if (outcome.broken.empty()) return 0;
    for (const auto& what : outcome.broken) std::fprintf(stderr, "broken: %s\n", what.c_str());
    std::abort();
}
