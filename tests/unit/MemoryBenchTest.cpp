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

}  // namespace
}  // namespace kova::bench
