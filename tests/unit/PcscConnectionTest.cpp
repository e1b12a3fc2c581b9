// ConnectCard, DisconnectCard and CheckCardChange on the in-memory reader.
#include <gtest/gtest.h>

#include "engine/ResultCodes.h"
#include "tests/unit/CardFixture.h"

namespace kova {
namespace {

using test::Bytes;
using test::T;

constexpr const char* kReader = "Reader 0";
const Bytes kSelectFisc = {0x00, 0xA4, 0x04, 0x00, 0x08, 0xA0, 0x00, 0x00, 0x01, 0x72, 0x95, 0x00, 0x01, 0x00};

// One reader with a context open and its name set.
struct Rig {
    Rig() {
        t.card.AddReader(kReader);
        t.engine.ConnectDriver();
        t.Put("ReaderName", T(kReader));
    }
    std::shared_ptr<fisc::FiscCard> InsertCard(std::uint8_t numberByte = 0x11) {
        auto card = test::ModelCard(test::CardText("", "1234", fisc::ToHex(Bytes(16, numberByte))));
        t.card.Insert(kReader, card);
        return card;
    }
    test::TestEngine t;
};

struct Connection : ::testing::Test, Rig {};

TEST_F(Connection, ConnectsResetsTakesTheCardAndSelectsFisc) {
    auto card = InsertCard();
    t.engine.ActiveProtocol = 0;
    t.card.ClearCalls();
    EXPECT_EQ(t.engine.ConnectCard(), 0);
    EXPECT_EQ(t.ErrorInfo(), "Command successful. (0)");
    EXPECT_EQ(t.engine.ActiveProtocol, scard::kProtocolT1);

    struct Step {
        const char* function;
        std::uint32_t arg1, arg2;
    };
    const Step expected[] = {
        {"SCardConnectA", scard::kShareShared, scard::kProtocolT0 | scard::kProtocolT1},
        {"SCardDisconnect", scard::kUnpowerCard, 0},
        {"Sleep", 200, 0},
        {"SCardDisconnect", scard::kUnpowerCard, 0},
        {"Sleep", 200, 0},
        {"SCardConnectA", scard::kShareExclusive, scard::kProtocolT1},
        {"SCardTransmit", scard::kProtocolT1, 272},
    };
    const auto& calls = t.card.Calls();
    ASSERT_EQ(calls.size(), std::size(expected));
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].function, expected[i].function) << i;
        EXPECT_EQ(calls[i].arg1, expected[i].arg1) << i;
        if (calls[i].function != "SCardDisconnect") {
            EXPECT_EQ(calls[i].arg2, expected[i].arg2) << i;
        }
    }
    EXPECT_EQ(calls[0].reader, kReader);
    EXPECT_EQ(calls[1].result, 0);
    EXPECT_EQ(calls[3].result, scard::kInvalidHandle);  // the handle is closed already
    EXPECT_EQ(calls[6].handle, t.process.CardHandle);
    ASSERT_EQ(card->Log().size(), 1u);
    EXPECT_EQ(card->Log()[0].command, kSelectFisc);
}

TEST_F(Connection, ConnectCardFailures) {
    struct Case {
        const char* what;
        void (*arrange)(Rig&);
        std::int32_t result;
        const char* text;
    };
    const Case cases[] = {
        {"unknown reader", [](Rig& c) { c.t.Put("ReaderName", T("Nobody's reader")); }, code::kNoThisReader,
         "No this reader. (5012)"},
        {"empty reader", [](Rig&) {}, code::kCardNotInserted, "Fisc card is not inserted. (5013)"},
        {"held by another", [](Rig& c) {
             c.InsertCard();
             ScardContext other = 0;
             ScardHandle h = 0;
             std::uint32_t p = 0;
             c.t.card.EstablishContext(0, other);
             c.t.card.Connect(other, kReader, scard::kShareExclusive, scard::kProtocolT1, h, p);
         },
         code::kCardLocked, " Card is already connect and locked. (5014)"},
        {"no context", [](Rig& c) {
             c.InsertCard();
             c.t.engine.DisconnectDriver();
         },
         scard::kInvalidHandle, "The supplied handle was invalid. (80100003)"},
        {"SELECT refused", [](Rig& c) { c.InsertCard()->AnswerNextRaw({0x6A, 0x82}); }, 0x6A82,
         "Other Error! (6a82)"},
    };
    for (const auto& c : cases) {
        Rig fixture;
        c.arrange(fixture);
        EXPECT_EQ(fixture.t.engine.ConnectCard(), c.result) << c.what;
        EXPECT_EQ(fixture.t.ErrorInfo(), c.text) << c.what;
    }
}

TEST_F(Connection, ATooShortReaderNameNeverReachesTheReader) {
    InsertCard();
    t.card.ClearCalls();
    for (const Text& name : {Text::Ascii("R"), Text::Ascii("")}) {
        t.Put("ReaderName", name);
        EXPECT_EQ(t.engine.ConnectCard(), code::kReaderNameInvalid);
        EXPECT_EQ(t.ErrorInfo(), "ReaderName is not valid. (5041)");
    }
    EXPECT_TRUE(t.card.Calls().empty());
}

TEST_F(Connection, The5013TextIsWrittenWithoutMapping) {
    // Mapping 5013 would give "Other Error! (1395)".
    EXPECT_EQ(t.engine.ConnectCard(), code::kCardNotInserted);
    EXPECT_EQ(t.ErrorInfo(), "Fisc card is not inserted. (5013)");
}

TEST_F(Connection, DisconnectCardEjectsAndKeepsTheHandle) {
    InsertCard();
    ASSERT_EQ(t.engine.ConnectCard(), 0);
    const ScardHandle handle = t.process.CardHandle;
    t.card.ClearCalls();
    EXPECT_EQ(t.engine.DisconnectCard(), 0);
    ASSERT_EQ(t.card.CallsOf("SCardDisconnect").size(), 1u);
    EXPECT_EQ(t.card.CallsOf("SCardDisconnect")[0].arg1, scard::kEjectCard);
    EXPECT_EQ(t.process.CardHandle, handle);
    EXPECT_EQ(t.engine.DisconnectCard(), scard::kInvalidHandle);
    EXPECT_EQ(t.ErrorInfo(), "The supplied handle was invalid. (80100003)");
}

TEST_F(Connection, CheckCardChangeTakesTheFirstCardAsCurrent) {
    InsertCard(0x12);
    ASSERT_EQ(t.engine.ConnectCard(), 0);
    EXPECT_EQ(t.engine.CheckCardChange(), 0);
    EXPECT_EQ(t.GetText("CardNo"), "12121212121212121212121212121212");
    EXPECT_EQ(t.GetText("CardChange"), "N");
    EXPECT_EQ(t.card.SentApdus().back(), (Bytes{0x00, 0xB0, 0x00, 0x00, 0x10}));
}

TEST_F(Connection, CheckCardChangeAfterASwap) {
    InsertCard(0x12);
    ASSERT_EQ(t.engine.ConnectCard(), 0);
    ASSERT_EQ(t.engine.CheckCardChange(), 0);
    InsertCard(0x34);

    // Without a new connection the old handle sees a removed card.
    EXPECT_EQ(t.engine.CheckCardChange(), code::kCardChanged);
    EXPECT_EQ(t.ErrorInfo(), "Card is Changed or Remove. (5035)");
    EXPECT_EQ(t.GetText("CardChange"), "N");

    ASSERT_EQ(t.engine.ConnectCard(), 0);
    EXPECT_EQ(t.engine.CheckCardChange(), 0);
    EXPECT_EQ(t.GetText("CardChange"), "Y");
    EXPECT_EQ(t.GetText("CardNo"), "12121212121212121212121212121212");

    InsertCard(0x12);
    ASSERT_EQ(t.engine.ConnectCard(), 0);
    EXPECT_EQ(t.engine.CheckCardChange(), 0);
    EXPECT_EQ(t.GetText("CardChange"), "N");
}

TEST_F(Connection, CheckCardChangeOnShortOrRefusedAnswers) {
    auto card = InsertCard(0x12);
    ASSERT_EQ(t.engine.ConnectCard(), 0);
    t.engine.CardChange = true;
    card->AnswerNextRaw({0x6A, 0x82});
    EXPECT_EQ(t.engine.CheckCardChange(), 0x6A82);
    EXPECT_TRUE(t.engine.CardChange);

    card->AnswerNextRaw({0x90, 0x00});  // no data at all
    EXPECT_EQ(t.engine.CheckCardChange(), 0);
    EXPECT_FALSE(t.engine.CardChange);
    EXPECT_EQ(t.GetText("CardNo"), "");
}

TEST_F(Connection, CheckCardChangeReadsOnlyTheBytesTheCardSent) {
    // A card number answer of four bytes right after a longer answer: the
    // missing bytes count as zero, not as what the earlier answer left.
    auto card = InsertCard(0x12);
    ASSERT_EQ(t.engine.ConnectCard(), 0);
    ASSERT_EQ(t.engine.CheckCardChange(), 0);  // sixteen 0x12 bytes
    card->AnswerNextRaw({0x01, 0x02, 0x03, 0x04, 0x90, 0x00});
    t.process.CardNo = Text::Ascii("");
    EXPECT_EQ(t.engine.CheckCardChange(), 0);
    EXPECT_EQ(t.GetText("CardNo"), "01020304000000000000000000000000");
}

}  // namespace
}  // namespace kova
