// The engine tests on the in-memory reader with the card model.
#include "tests/integration/EngineOnReader.h"

namespace kova::bench {
INSTANTIATE_TEST_SUITE_P(Layer, EngineOnReader, ::testing::Values(kMemoryBench), BenchName);
}
