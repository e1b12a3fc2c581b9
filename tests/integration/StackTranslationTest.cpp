// Each row of pcsc-lite's translation table (platform/pcsc/
// PcscliteTranslations.cpp) on the real stack: the situation is made, the
// backend's tracer shows what pcsc-lite answered and which row applied, and
// the answer is WinSCard's.
#include <gtest/gtest.h>

#include <string_view>

#include "tests/integration/PcscBench.h"

namespace kova::bench {
namespace {

constexpr std::int32_t kNotTransacted = static_cast<std::int32_t>(0x80100016u);

class StackTranslation : public ::testing::Test {
protected:
    void SetUp() override {
        bench.Reset();
        bench.Backend().SetTracer([this](const CallTrace& t) { traces.push_back(t); });
        ASSERT_EQ(layer.EstablishContext(scard::kScopeUser, context), 0);
    }
    void TearDown() override {
        bench.Backend().SetTracer(nullptr);
        if (handle) layer.Disconnect(handle, scard::kLeaveCard);
        layer.ReleaseContext(context);
    }
    // An exclusive T=1 connection with the FISC application selected.
    void ConnectExclusive() {
        ASSERT_EQ(layer.Connect(context, bench.CardReader(), scard::kShareExclusive, scard::kProtocolT1, handle,
                                protocol),
                  0);
        const std::uint8_t select[] = {0x00, 0xA4, 0x04, 0x00, 0x08, 0xA0, 0x00, 0x00,
                                       0x01, 0x72, 0x95, 0x00, 0x01, 0x00};
        std::uint32_t length = sizeof response;
        ASSERT_EQ(layer.Transmit(handle, SendHeader{protocol, 8}, select, sizeof select, response, length), 0);
    }
    std::int32_t ReadCardNumber(std::uint32_t headerProtocol, std::uint32_t& length) {
        const std::uint8_t command[] = {0x00, 0xB0, 0x00, 0x00, 0x10};
        length = sizeof response;
        return layer.Transmit(handle, SendHeader{headerProtocol, 8}, command, sizeof command, response, length);
    }
    // The trace of the last call of `call` that a row translated.
    const CallTrace* Translated(ScardCall call) const {
        for (auto it = traces.rbegin(); it != traces.rend(); ++it)
            if (it->call == call && it->translation) return &*it;
        return nullptr;
    }

    PcscBenchAccess& bench = PcscBenchItself();
    CardLayer& layer = bench.Layer();
    std::vector<CallTrace> traces;
    ScardContext context = 0;
    ScardHandle handle = 0;
    std::uint32_t protocol = 0;
    std::uint8_t response[272];
};

TEST_F(StackTranslation, ConnectToAReaderWithoutACardAnswersRemovedCard) {
    for (std::uint32_t share : {scard::kShareShared, scard::kShareExclusive}) {
        ScardHandle h = 0;
        EXPECT_EQ(layer.Connect(context, bench.EmptyReader(), share, scard::kProtocolT1, h, protocol),
                  scard::kRemovedCard);
        const CallTrace* t = Translated(ScardCall::Connect);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->stackAnswer, scard::kNoSmartcard);
        EXPECT_EQ(h, 0u);
    }
}

TEST_F(StackTranslation, ASendHeaderWithProtocolZeroSendsWithTheCardsProtocol) {
    ConnectExclusive();
    std::uint32_t length = 0;
    EXPECT_EQ(ReadCardNumber(0, length), 0);
    EXPECT_EQ(length, 18u);
    const CallTrace* t = Translated(ScardCall::Transmit);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->stackAnswer, scard::kProtoMismatch);
    // A header with the other protocol is refused on both stacks.
    EXPECT_EQ(ReadCardNumber(scard::kProtocolT0, length), scard::kProtoMismatch);
}

TEST_F(StackTranslation, TheReaderListingTakesANullContext) {
    char list[2000];
    std::uint32_t length = sizeof list;
    EXPECT_EQ(layer.ListReaders(0, list, length), 0);
    const CallTrace* t = Translated(ScardCall::ListReaders);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->stackAnswer, scard::kInvalidHandle);
    EXPECT_EQ(std::string(list), bench.Readers().front());
    EXPECT_EQ(length, 105u);  // the four names, each with its NUL, and one more NUL
}

TEST_F(StackTranslation, ACardPulledMidExchangeAnswersRemovedCard) {
    ConnectExclusive();
    bench.Control("fail close");
    std::uint32_t length = 0;
    EXPECT_EQ(ReadCardNumber(scard::kProtocolT1, length), scard::kRemovedCard);
    const CallTrace* t = Translated(ScardCall::Transmit);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->stackAnswer, 0);  // pcsc-lite: success, with no bytes
}

TEST_F(StackTranslation, AnExchangeBeforePcscdNoticedThePullAnswersRemovedCard) {
    // Right after the card went away mid-exchange pcscd has not polled the
    // reader yet and answers 80100016; once it has, 80100069 itself. The
    // first is what this row is about, so try until the timing gives it.
    bool seen = false;
    for (int attempt = 0; attempt < 10 && !seen; ++attempt) {
        bench.Reset();
        ConnectExclusive();
        bench.Control("fail close");
        std::uint32_t length = 0;
        ASSERT_EQ(ReadCardNumber(scard::kProtocolT1, length), scard::kRemovedCard);
        traces.clear();
        EXPECT_EQ(ReadCardNumber(scard::kProtocolT1, length), scard::kRemovedCard);
        const CallTrace* t = Translated(ScardCall::Transmit);
        seen = t && t->stackAnswer == kNotTransacted;
        layer.Disconnect(handle, scard::kLeaveCard);
        handle = 0;
    }
    EXPECT_TRUE(seen) << "pcscd always noticed the pull first";
    bench.Control("insert");
    bench.WaitForCard(true);
}

TEST_F(StackTranslation, AnswersOutsideTheTableAreWinscardsOwn) {
    // The same on both stacks, so no row: an unknown reader, a second
    // exclusive connection, a released context, an answer that does not fit.
    ScardHandle h = 0;
    EXPECT_EQ(layer.Connect(context, "No such reader 00 00", scard::kShareShared, 3, h, protocol),
              scard::kUnknownReader);
    ConnectExclusive();
    ScardContext other = 0;
    ASSERT_EQ(layer.EstablishContext(scard::kScopeUser, other), 0);
    EXPECT_EQ(layer.Connect(other, bench.CardReader(), scard::kShareShared, 3, h, protocol),
              scard::kSharingViolation);
    EXPECT_EQ(layer.ReleaseContext(other), 0);
    EXPECT_EQ(layer.ReleaseContext(other), scard::kInvalidHandle);
    bench.AnswerNextRaw(Bytes(273, 0x5A));
    std::uint32_t length = 0;
    EXPECT_EQ(ReadCardNumber(scard::kProtocolT1, length), scard::kInsufficientBuffer);
    for (const CallTrace& t : traces) EXPECT_EQ(t.translation, nullptr) << ScardCallName(t.call);
}

}  // namespace
}  // namespace kova::bench
