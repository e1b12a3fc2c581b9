// The emulator's steering through its control channel, seen through the
// real stack: the second-generation reader's user, the card log, a contact
// that drops and comes back, refused commands.
#include <gtest/gtest.h>

#include "tests/integration/PcscBench.h"

namespace kova::bench {
namespace {

const Bytes kSelectFisc = {0x00, 0xA4, 0x04, 0x00, 0x08, 0xA0, 0x00, 0x00, 0x01, 0x72, 0x95, 0x00, 0x01, 0x00};
const Bytes kPinOnTheReader = {0x00, 0x20, 0x00, 0x10, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

class Emulator : public ::testing::Test {
protected:
    void SetUp() override {
        bench.Reset();
        ASSERT_EQ(layer.EstablishContext(scard::kScopeUser, context), 0);
    }
    void TearDown() override {
        if (handle) layer.Disconnect(handle, scard::kLeaveCard);
        layer.ReleaseContext(context);
    }
    void Connect(const std::string& reader) {
        ASSERT_EQ(layer.Connect(context, reader, scard::kShareExclusive, scard::kProtocolT1, handle, protocol), 0);
        ASSERT_EQ(Send(kSelectFisc), (Bytes{0x90, 0x00}));
    }
    // The answer; empty when the exchange failed (its code in `result`).
    Bytes Send(const Bytes& command) {
        std::uint8_t response[272];
        std::uint32_t length = sizeof response;
        result = layer.Transmit(handle, SendHeader{protocol, 8}, command.data(),
                                static_cast<std::uint32_t>(command.size()), response, length);
        return result == 0 ? Bytes(response, response + length) : Bytes{};
    }

    PcscBenchAccess& bench = PcscBenchItself();
    CardLayer& layer = bench.Layer();
    ScardContext context = 0;
    ScardHandle handle = 0;
    std::uint32_t protocol = 0;
    std::int32_t result = 0;
};

TEST_F(Emulator, TheSecondGenerationReadersUserIsSteered) {
    bench.ControlSecondGen("restore");
    bench.ControlSecondGen("clear-log");
    Connect(bench.SecondGenReader());
    bench.ControlSecondGen("user confirm pin=1234");
    EXPECT_EQ(Send(kPinOnTheReader), (Bytes{0x90, 0x00}));
    bench.ControlSecondGen("user cancel");
    EXPECT_EQ(Send(kPinOnTheReader), (Bytes{0x69, 0xF0}));
    bench.ControlSecondGen("user timeout");
    EXPECT_EQ(Send(kPinOnTheReader), (Bytes{0x69, 0xF0}));

    // The card's log shows what the reader sent to the card for the user.
    const std::string log = bench.ControlSecondGen("log");
    EXPECT_NE(log.find("> 00 20 00 10 08 FF FF FF FF FF FF FF FF"), std::string::npos) << log;
    EXPECT_NE(log.find("reader> 00 20 00 10 08 12 34 FF FF FF FF FF FF"), std::string::npos) << log;
}

TEST_F(Emulator, ADroppedContactFailsTheExchangeAndTheCardComesBack) {
    Connect(bench.CardReader());
    bench.Control("fail drop");
    EXPECT_EQ(Send({0x00, 0xB0, 0x00, 0x00, 0x10}), Bytes{});
    EXPECT_EQ(result, scard::kRemovedCard);
    layer.Disconnect(handle, scard::kLeaveCard);
    handle = 0;
    // Back without an insert: pcscd sees a card again, and a new connection works.
    bench.WaitForCard(true);
    Connect(bench.CardReader());
    EXPECT_NE(bench.Control("status").find("inserted yes"), std::string::npos);
}

TEST_F(Emulator, RefusesWhatWouldHangTheReaderOrMeansNothing) {
    for (const char* line : {"answer-next-raw", "answer-next-raw 9", "answer-next-raw zz", "fail sometimes", "fail close x", "fail lost -1", "fail close 1 2", "fail none 3", "swap /no/such.card", "no-such-command"})
        EXPECT_EQ(bench.Steer(line).rfind("ERR", 0), 0u) << line;
    // Nothing of it stuck: the card answers as before.
    Connect(bench.CardReader());
    EXPECT_EQ(Send({0x00, 0xB0, 0x00, 0x00, 0x10}).size(), 18u);
}

}  // namespace
}  // namespace kova::bench
