// The time of one APDU through the real stack (backend, pcsc-lite, pcscd,
// vpcd, emulator and back). Reported, never asserted.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "tests/integration/PcscBench.h"

namespace kova::bench {
namespace {

TEST(RoundTrip, OneApduThroughTheRealStack) {
    PcscBenchAccess& bench = PcscBenchItself();
    bench.Reset();
    CardLayer& layer = bench.Layer();
    ScardContext context = 0;
    ScardHandle handle = 0;
    std::uint32_t protocol = 0;
    ASSERT_EQ(layer.EstablishContext(scard::kScopeUser, context), 0);
    ASSERT_EQ(layer.Connect(context, bench.CardReader(), scard::kShareExclusive, scard::kProtocolT1, handle, protocol),
              0);
    const std::uint8_t select[] = {0x00, 0xA4, 0x04, 0x00, 0x08, 0xA0, 0x00, 0x00, 0x01, 0x72, 0x95, 0x00, 0x01, 0x00};
    const std::uint8_t read[] = {0x00, 0xB0, 0x00, 0x00, 0x10};
    std::uint8_t response[272];
    std::uint32_t length = sizeof response;
    ASSERT_EQ(layer.Transmit(handle, SendHeader{protocol, 8}, select, sizeof select, response, length), 0);

    constexpr int kRounds = 2000;
    std::vector<double> us;
    us.reserve(kRounds);
    for (int i = 0; i < kRounds; ++i) {
        length = sizeof response;
        const auto start = std::chrono::steady_clock::now();
        const std::int32_t r = layer.Transmit(handle, SendHeader{protocol, 8}, read, sizeof read, response, length);
        const auto end = std::chrono::steady_clock::now();
        ASSERT_EQ(r, 0);
        us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::sort(us.begin(), us.end());
    double sum = 0;
    for (double v : us) sum += v;
    char line[200];
    std::snprintf(line, sizeof line, "READ BINARY round trip over %d APDUs: mean %.1f us, min %.1f, median %.1f, p99 %.1f",
                  kRounds, sum / kRounds, us.front(), us[kRounds / 2], us[kRounds * 99 / 100]);
    std::printf("%s\n", line);
    RecordProperty("round_trip", line);
    layer.Disconnect(handle, scard::kLeaveCard);
    layer.ReleaseContext(context);
}

}  // namespace
}  // namespace kova::bench
