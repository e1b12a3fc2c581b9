// The in-memory face of the card bench: its readers, the card reader's name,
// swaps and the card's log as the bench hands them to the tests.
#include <gtest/gtest.h>

#include "tests/integration/MemoryBench.h"
#include "tests/unit/Hex.h"

namespace kova::bench {
namespace {

std::vector<std::string> Listed(InMemoryCardLayer& layer) {
    ScardContext context = 0;
    layer.EstablishContext(scard::kScopeUser, context);
    char names[512];
    std::uint32_t length = sizeof names;
    layer.ListReaders(context, names, length);
    std::vector<std::string> out;
    for (const char* p = names; *p; p += std::string(p).size() + 1) out.emplace_back(p);
    return out;
}

TEST(InMemoryBench, TheCardReaderTakesANameAndResetGivesItsOwnBack) {
    InMemoryCardLayer layer;
    InMemoryBench bench(layer);
    const std::vector<std::string> own = {"Plain Reader 00 00", "Plain Reader 00 01",
                                          "Todos eCode Connectable II 00 00", "Todos eCode Connectable II 00 01"};
    EXPECT_EQ(Listed(layer), own);
    EXPECT_EQ(bench.Readers(), own);

    ASSERT_TRUE(bench.NameCardReader("Todos eCode Connectable 0"));
    EXPECT_EQ(bench.CardReader(), "Todos eCode Connectable 0");
    EXPECT_EQ(Listed(layer), (std::vector<std::string>{"Todos eCode Connectable 0", "Plain Reader 00 01",
                                                       "Todos eCode Connectable II 00 00",
                                                       "Todos eCode Connectable II 00 01"}));
    // A name another reader has is taken from it.
    ASSERT_TRUE(bench.NameCardReader("Todos eCode Connectable II 00 00"));
    EXPECT_EQ(Listed(layer), (std::vector<std::string>{"Todos eCode Connectable II 00 00", "Plain Reader 00 01",
                                                       "Todos eCode Connectable II 00 01"}));
    EXPECT_EQ(layer.CardIn("Todos eCode Connectable II 00 00").get(), &bench.Card());

    bench.Reset();
    EXPECT_EQ(Listed(layer), own);
    EXPECT_EQ(layer.CardIn("Plain Reader 00 00").get(), &bench.Card());
    EXPECT_NE(layer.CardIn("Todos eCode Connectable II 00 00"), nullptr);
}

TEST(InMemoryBench, SwapsSteeringAndTheLogAsTheModelGivesThem) {
    InMemoryCardLayer layer;
    InMemoryBench bench(layer);
    bench.SwapDescription(CardText("reader second-gen\n", "1234", "0102030405060708090A0B0C0D0E0F10"));
    EXPECT_EQ(bench.Card().Reader(), fisc::ReaderKind::SecondGen);
    EXPECT_EQ(bench.Steer("user confirm pin=1234"), "OK");
    EXPECT_EQ(bench.Steer("no-such-command").rfind("ERR", 0), 0u);

    bench.Card().Reset();
    bench.Card().Exchange(test::Hex("00 A4 04 00 08 A0 00 00 01 72 95 00 01 00"));
    bench.AnswerNextRaw({0x66});
    bench.Card().Exchange(test::Hex("00 B0 00 00 10"));
    bench.Card().Exchange(test::Hex("80 20 00 10"));
    EXPECT_EQ(bench.CommandLines(),
              (std::vector<std::string>{"> 00 A4 04 00 08 A0 00 00 01 72 95 00 01 00", "> 00 B0 00 00 10",
                                        "> 80 20 00 10", "reader> 00 20 00 10 08 12 34 FF FF FF FF FF FF"}));
    EXPECT_EQ(bench.Commands().size(), 3u);
    EXPECT_EQ(bench.ReaderCommands(), (std::vector<Bytes>{test::Hex("00 20 00 10 08 12 34 FF FF FF FF FF FF")}));

    bench.Swap(CardFile("other.card"));
    EXPECT_EQ(bench.Card().Reader(), fisc::ReaderKind::Plain);
    bench.Reset();
    EXPECT_TRUE(bench.Log().empty());
    EXPECT_EQ(bench.Card().Description().cardNumber[0], 0x4D);  // normal.card again
    EXPECT_THROW(bench.SwapDescription("pin 12x4\n"), std::invalid_argument);
}

// Over a long run the reader's call record and the card's log keep the
// latest calls (at least 1000, at most 2000) and let go of the rest; a test
// that asks keeps them all.
TEST(InMemoryBench, TheCallRecordAndTheLogKeepTheLatestUnlessAskedForAll) {
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "everything kept" : "bounded");
        InMemoryCardLayer layer;
        InMemoryBench bench(layer);
        layer.KeepEveryCall(all);
        bench.Card().KeepWholeLog(all);
        ScardContext context = 0;
        ASSERT_EQ(layer.EstablishContext(scard::kScopeUser, context), 0);
        ScardHandle handle = 0;
        std::uint32_t protocol = 0;
        ASSERT_EQ(layer.Connect(context, InMemoryBench::kPlain, scard::kShareShared, scard::kProtocolT0, handle,
                                protocol),
                  0);
        layer.ClearCalls();
        bench.Card().ClearLog();
        constexpr int kCalls = 4500;
        for (int i = 0; i < kCalls; ++i) {
            const std::uint8_t apdu[] = {0x00, 0xB2, static_cast<std::uint8_t>(i), 0x04, 0x00};
            std::uint8_t recv[258];
            std::uint32_t length = sizeof recv;
            layer.Transmit(handle, SendHeader{protocol, 8}, apdu, sizeof apdu, recv, length);
        }
        const auto& calls = layer.Calls();
        const auto& log = bench.Card().Log();
        if (all) {
            EXPECT_EQ(calls.size(), 4500u);
            EXPECT_EQ(log.size(), 4500u);
        } else {
            EXPECT_GE(calls.size(), 1000u);
            EXPECT_LE(calls.size(), 2000u);
            EXPECT_GE(log.size(), 1000u);
            EXPECT_LE(log.size(), 2000u);
        }
        // The latest call is the last one made, whatever was let go.
        ASSERT_FALSE(calls.empty());
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(calls.back().apdu, (std::vector<std::uint8_t>{0x00, 0xB2, 0x93, 0x04, 0x00}));  // 4499 = 0x1193
        EXPECT_EQ(log.back().command, (std::vector<std::uint8_t>{0x00, 0xB2, 0x93, 0x04, 0x00}));
        // The thousandth from the end is call 3500 (P1 = 3500 mod 256 = 0xAC).
        EXPECT_EQ(calls[calls.size() - 1000].apdu[2], 0xAC);
        EXPECT_EQ(log[log.size() - 1000].command[2], 0xAC);
    }
}

// The card pulled as exchange 2 from now begins never gets that command;
// pulled after exchange 2 it carried the command out and its answer is lost.
// Either way the exchanges before it are answered, that one answers
// 80100069, and the card stays out. Reset drops a pull still waiting.
TEST(InMemoryBench, PullsTheCardAtOrAfterAChosenExchange) {
    const struct {
        bool after;
        std::size_t cardGets;
    } cases[] = {{false, 2}, {true, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after ? "after" : "at");
        InMemoryCardLayer layer;
        InMemoryBench bench(layer);
        ScardContext context = 0;
        ASSERT_EQ(layer.EstablishContext(scard::kScopeUser, context), 0);
        ScardHandle handle = 0;
        std::uint32_t protocol = 0;
        ASSERT_EQ(layer.Connect(context, InMemoryBench::kPlain, scard::kShareShared, scard::kProtocolT1, handle,
                                protocol),
                  0);
        bench.Card().ClearLog();
        auto send = [&](std::uint8_t record) {
            const std::uint8_t apdu[] = {0x00, 0xB2, record, 0x04, 0x00};
            std::uint8_t recv[258];
            std::uint32_t length = sizeof recv;
            return layer.Transmit(handle, SendHeader{protocol, 8}, apdu, sizeof apdu, recv, length);
        };
        if (c.after)
            bench.PullAfterExchange(2);
        else
            bench.PullAtExchange(2);
        EXPECT_EQ(send(1), 0);
        EXPECT_EQ(send(2), 0);
        EXPECT_EQ(send(3), scard::kRemovedCard);
        EXPECT_EQ(bench.Commands().size(), c.cardGets);
        EXPECT_EQ(layer.CardIn(InMemoryBench::kPlain), nullptr);

        bench.Reset();
        if (c.after)
            bench.PullAfterExchange(0);
        else
            bench.PullAtExchange(0);
        bench.Reset();
        ASSERT_EQ(layer.Connect(context, InMemoryBench::kPlain, scard::kShareShared, scard::kProtocolT1, handle,
                                protocol),
                  0);
        EXPECT_EQ(send(1), 0);
        EXPECT_NE(layer.CardIn(InMemoryBench::kPlain), nullptr);
    }
}

}  // namespace
}  // namespace kova::bench
