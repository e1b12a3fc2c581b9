// The card scenarios on the in-memory reader.
#include "tests/unit/CardScenarios.h"

namespace kova::test {

INSTANTIATE_TEST_SUITE_P(InMemory, CardScenario, ::testing::Values(bench::kMemoryBench), bench::BenchName);

}  // namespace kova::test
