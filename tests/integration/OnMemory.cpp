// The engine tests and the re-insert procedure on the in-memory reader with
// the card model.
#include "tests/integration/ApplyOnReader.h"
#include "tests/integration/EngineOnReader.h"
#include "tests/integration/PulledOnReader.h"
#include "tests/integration/ReinsertOnReader.h"
#include "tests/integration/TacOnReader.h"

namespace kova::bench {
INSTANTIATE_TEST_SUITE_P(Layer, EngineOnReader, ::testing::Values(kMemoryBench), BenchName);
INSTANTIATE_TEST_SUITE_P(Layer, ReinsertOnReader, ::testing::Values(kMemoryBench), BenchName);
INSTANTIATE_TEST_SUITE_P(Layer, TacOnReader, ::testing::Values(kMemoryBench), BenchName);
INSTANTIATE_TEST_SUITE_P(Layer, ApplyOnReader, ::testing::Values(kMemoryBench), BenchName);
INSTANTIATE_TEST_SUITE_P(Layer, PulledOnReader, ::testing::Values(kMemoryBench), BenchName);
}
