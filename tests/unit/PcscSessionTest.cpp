// The PC/SC context and the adoption of the shared session block.
#include <gtest/gtest.h>

#include "engine/ResultCodes.h"
#include "pcsc/SharedSession.h"
#include "tests/unit/TestEngine.h"

namespace kova {
namespace {

TEST(ConnectDriver, OpensAUserScopeContext) {
    test::TestEngine t;
    EXPECT_EQ(t.engine.ConnectDriver(), 0);
    EXPECT_EQ(t.ErrorInfo(), "Command successful. (0)");
    EXPECT_NE(t.process.SCardContext, 0u);
    ASSERT_EQ(t.card.CallsOf("SCardEstablishContext").size(), 1u);
    EXPECT_EQ(t.card.CallsOf("SCardEstablishContext")[0].arg1, scard::kScopeUser);
}

TEST(ConnectDriver, MapsTheFailures) {
    struct Case {
        std::int32_t answer;
        std::int32_t code;
        const char* text;
    };
    const Case cases[] = {
        {scard::kInvalidHandleWin32, code::kContextInvalidHandle, "Other Error! (1393)"},
        {scard::kNoService, code::kNoDriver, "no pc/sc reader driver installed. (5001)"},
        {scard::kNoMemory, scard::kNoMemory, "Not enough memory available to complete this command. (80100006)"},
    };
    for (const auto& c : cases) {
        test::TestEngine t;
        t.card.FailNext("SCardEstablishContext", c.answer);
        EXPECT_EQ(t.engine.ConnectDriver(), c.code);
        EXPECT_EQ(t.ErrorInfo(), c.text);
    }
}

TEST(ConnectDriver, ASecondCallReplacesTheContextWithoutReleasingIt) {
    test::TestEngine t;
    t.engine.ConnectDriver();
    const ScardContext first = t.process.SCardContext;
    t.engine.ConnectDriver();
    EXPECT_NE(t.process.SCardContext, first);
    EXPECT_TRUE(t.card.CallsOf("SCardReleaseContext").empty());
}

TEST(DisconnectDriver, TheSecondReleaseFailsAndTheValueStays) {
    test::TestEngine t;
    t.engine.ConnectDriver();
    const ScardContext context = t.process.SCardContext;
    EXPECT_EQ(t.engine.DisconnectDriver(), 0);
    EXPECT_EQ(t.engine.DisconnectDriver(), scard::kInvalidHandle);
    EXPECT_EQ(t.ErrorInfo(), "The supplied handle was invalid. (80100003)");
    EXPECT_EQ(t.process.SCardContext, context);
}

TEST(DisconnectDriver, WithoutAContextTheHandleIsInvalid) {
    test::TestEngine t;
    EXPECT_EQ(t.engine.DisconnectDriver(), scard::kInvalidHandle);
}

// An engine built over a card layer that already publishes `block`, with
// process-wide values preset by `preset`.
struct AdoptingEngine {
    explicit AdoptingEngine(std::optional<SharedSessionBlock> block, void (*preset)(ProcessState&) = nullptr) {
        card.SetSharedSessionBlock(block);
        if (preset) preset(process);
        engine.emplace(card, dialogs, process);
    }
    InMemoryCardLayer card;
    ScriptedDialogLayer dialogs;
    ProcessState process;
    std::optional<CardEngine> engine;
};

SharedSessionBlock PublishedBlock(const std::string& reader, const std::string& cardNo) {
    SharedSessionBlock b{};
    b.fill(0xEE);  // the fields this program does not use hold anything
    session::WriteU32(b, session::kContext, 0xCAFE0001u);
    session::WriteU32(b, session::kCardHandle, 0xCAFE0002u);
    session::WriteText(b, session::kReaderName, reader);
    session::WriteText(b, session::kCardNo, cardNo);
    return b;
}

TEST(SharedSession, NoBlockLeavesEverythingAtItsStart) {
    AdoptingEngine a(std::nullopt);
    EXPECT_EQ(a.process.SCardContext, 0u);
    EXPECT_EQ(a.process.CardHandle, 0u);
    EXPECT_EQ(a.process.ReaderName, Text::Ascii(""));
    EXPECT_EQ(a.process.CardNo, Text::Ascii(""));
    EXPECT_EQ(a.card.CallsOf("OpenFileMappingA").size(), 1u);
}

TEST(SharedSession, APublishedBlockIsAdoptedAtConstruction) {
    AdoptingEngine a(PublishedBlock("Todos eCode Connectable 0", "0123456789ABCDEF"));
    EXPECT_EQ(a.process.SCardContext, 0xCAFE0001u);
    EXPECT_EQ(a.process.CardHandle, 0xCAFE0002u);
    EXPECT_EQ(a.process.ReaderName.Utf8(), "Todos eCode Connectable 0");
    EXPECT_EQ(a.process.CardNo.Utf8(), "0123456789ABCDEF");
    ASSERT_TRUE(a.engine);
    const Member* get = FindMember("ReaderName", MemberKind::Get);
    EXPECT_EQ(std::get<Text>(Invoke(*a.engine, *get, {})).Utf8(), "Todos eCode Connectable 0");
}

TEST(SharedSession, AnEmptyCardNumberFieldGivesAnEmptyCardNo) {
    AdoptingEngine a(PublishedBlock("R", ""));
    EXPECT_EQ(a.process.CardNo, Text::Ascii(""));
    EXPECT_FALSE(a.process.CardNo.IsNull());
}

TEST(SharedSession, ValuesAlreadySetAreKept) {
    AdoptingEngine a(PublishedBlock("Block reader", "99"), [](ProcessState& p) {
        p.SCardContext = 7;
        p.CardHandle = 8;
        p.ReaderName = Text::Ascii("Mine");
        p.CardNo = Text::Ascii("42");
    });
    EXPECT_EQ(a.process.SCardContext, 7u);
    EXPECT_EQ(a.process.CardHandle, 8u);
    EXPECT_EQ(a.process.ReaderName.Utf8(), "Mine");
    EXPECT_EQ(a.process.CardNo.Utf8(), "42");
}

TEST(SharedSession, AFieldWithoutItsNulEndsAtTheFieldsEnd) {
    // A publisher that fills the last field completely: the text stops at
    // the block's end instead of running past it.
    SharedSessionBlock b = PublishedBlock(std::string(100, 'R'), "");
    std::fill_n(b.begin() + session::kCardNo.offset, session::kCardNo.length, '7');
    AdoptingEngine a(b);
    EXPECT_EQ(a.process.ReaderName.Utf8(), std::string(100, 'R'));
    EXPECT_EQ(a.process.CardNo.Utf8(), std::string(102, '7'));
}

}  // namespace
}  // namespace kova
