// The engine tests on the real pcscd with the vpcd emulator.
#include "tests/integration/EngineOnReader.h"

namespace kova::bench {
INSTANTIATE_TEST_SUITE_P(Layer, EngineOnReader, ::testing::Values(kPcscBench), BenchName);
}
