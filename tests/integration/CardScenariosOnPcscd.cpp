// The card data and PIN scenarios (tests/unit/CardScenarios.cpp) on the real
// pcscd with the vpcd emulator: the card is the emulator's, steered through
// its control channel. The bench's reader names carry pcscd's slot suffix, so
// the scenario that needs a reader named exactly "Todos eCode Connectable 0"
// runs on the in-memory reader only.
#include "tests/unit/CardScenarios.h"

namespace kova::test {

INSTANTIATE_TEST_SUITE_P(Pcscd, CardScenario, ::testing::Values(bench::kPcscBench), bench::BenchName);

}  // namespace kova::test
