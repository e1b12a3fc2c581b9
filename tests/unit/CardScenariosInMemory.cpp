// The card scenarios on the in-memory reader.
#include "tests/unit/CardScenarios.h"
#include "tests/unit/InMemoryCardBench.h"

namespace kova::test {

INSTANTIATE_TEST_SUITE_P(InMemory, CardScenario, ::testing::Values(CardBenchFactory(MakeInMemoryCardBench)));

}  // namespace kova::test
