// Reader listing, reader name and type, card presence.
#include <gtest/gtest.h>

#include "engine/ResultCodes.h"
#include "platform/linux/IconvCodec.h"
#include "tests/unit/CardFixture.h"

namespace kova {
namespace {

using test::T;

struct Readers : ::testing::Test {
    void SetUp() override { t.engine.ConnectDriver(); }
    void AddReaders(int count, const std::string& prefix = "Reader ") {
        for (int i = 0; i < count; ++i) t.card.AddReader(prefix + std::to_string(i));
    }
    std::string Slot(int i) { return t.GetText(("Reader" + std::to_string(i)).c_str()); }
    test::TestEngine t;
};

TEST_F(Readers, TwoReadersFillTwoSlotsAndClearTheThird) {
    AddReaders(5, "Old ");
    ASSERT_EQ(t.engine.ListReadersName(), 0);
    for (int i = 0; i < 5; ++i) t.card.RemoveReader("Old " + std::to_string(i));
    AddReaders(2);

    EXPECT_EQ(t.engine.ListReadersName(), 0);
    EXPECT_EQ(t.ErrorInfo(), "Command successful. (0)");
    EXPECT_EQ(std::get<std::int32_t>(t.Get("ReaderCount")), 2);
    EXPECT_EQ(Slot(0), "Reader 0");
    EXPECT_EQ(Slot(1), "Reader 1");
    EXPECT_EQ(Slot(2), "");
    EXPECT_EQ(Slot(3), "Old 3");  // above the cleared slot nothing changes
    EXPECT_EQ(Slot(4), "Old 4");
    EXPECT_EQ(Slot(5), "");  // the old list's own closing slot
    EXPECT_TRUE(t.engine.Reader[6].IsNull());
}

TEST_F(Readers, TwelveReadersGiveTheTrueCountAndTheFirstTenNames) {
    AddReaders(12);
    EXPECT_EQ(t.engine.ListReadersName(), 0);
    EXPECT_EQ(std::get<std::int32_t>(t.Get("ReaderCount")), 12);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Slot(i), "Reader " + std::to_string(i));
}

TEST_F(Readers, TheListingAsksForAllGroupsInto2000Characters) {
    AddReaders(1);
    t.engine.ListReadersName();
    const auto calls = t.card.CallsOf("SCardListReadersA");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].handle, t.process.SCardContext);
    EXPECT_EQ(calls[0].arg1, 2000u);
}

TEST_F(Readers, FailuresKeepTheCountAndTheSlots) {
    struct Case {
        const char* what;
        int readers;
        std::int32_t inject;
        std::int32_t code;
        const char* text;
    };
    const Case cases[] = {
        {"no reader", 0, 0, code::kNoReader, "no pc/sc reader plugged in. (138a)"},
        {"no service", 1, scard::kNoService, code::kNoDriver, "no pc/sc reader driver installed. (5001)"},
        {"list longer than 2000", 30, 0, scard::kInsufficientBuffer,
         "The data buffer for returned data is too small for the returned data. (80100008)"},
    };
    for (const auto& c : cases) {
        test::TestEngine e;
        e.engine.ConnectDriver();
        e.engine.ReaderCount = 3;
        e.engine.Reader[0] = Text::Ascii("kept");
        // 30 names of 70 characters make a list of 2131 characters.
        for (int i = 0; i < c.readers; ++i) e.card.AddReader(std::string(68, 'x') + std::to_string(10 + i));
        if (c.inject) e.card.FailNext("SCardListReadersA", c.inject);
        EXPECT_EQ(e.engine.ListReadersName(), c.code) << c.what;
        EXPECT_EQ(e.ErrorInfo(), c.text) << c.what;
        EXPECT_EQ(e.engine.ReaderCount, 3) << c.what;
        EXPECT_EQ(e.engine.Reader[0].Utf8(), "kept") << c.what;
    }
}

TEST(ReaderName, TheGuardCountsBytesOfTheAnsiForm) {
    InstallPlatformCodec();
    struct Case {
        std::u16string name;
        bool stored;
    };
    const std::u16string chinese50(50, u'\u8B80');  // 50 characters, 100 bytes in Big5
    const Case cases[] = {
        {std::u16string(100, u'a'), true},
        {std::u16string(101, u'a'), false},
        {chinese50, true},
        {chinese50 + u"a", false},
        {u"", true},
    };
    for (const auto& c : cases) {
        test::TestEngine t;
        t.Put("ReaderName", Text::Ascii("before"));
        t.Put("ReaderName", Text::Wide(c.name));
        EXPECT_EQ(std::get<Text>(t.Get("ReaderName")), c.stored ? Text::Wide(c.name) : Text::Ascii("before"))
            << c.name.size();
    }
}

TEST(ReaderName, ANullNameCountsAsEmpty) {
    test::TestEngine t;
    t.Put("ReaderName", Text::Ascii("before"));
    t.Put("ReaderName", Text::Null());
    const Text got = std::get<Text>(t.Get("ReaderName"));
    EXPECT_FALSE(got.IsNull());
    EXPECT_EQ(got, Text::Ascii(""));
}

TEST(SetReaderType, AcceptsExactlyOneTwoAndThree) {
    struct Case {
        Text text;
        std::int32_t result;
        std::int32_t type;
    };
    const Case cases[] = {
        {Text::Ascii("1"), 0, 1},    {Text::Ascii("2"), 0, 2},     {Text::Ascii("3"), 0, 3},
        {Text::Ascii("4"), 5042, 9}, {Text::Ascii("123"), 5042, 9}, {Text::Ascii(" 1"), 5042, 9},
        {Text::Ascii("01"), 5042, 9}, {Text::Ascii(""), 5042, 9},   {Text::Null(), 5042, 9},
        {Text::Ascii("0"), 5042, 9},
    };
    for (const auto& c : cases) {
        test::TestEngine t;
        t.Put("ReaderType", std::int32_t{9});
        WriteErrorText(t.process, "untouched");
        const Value r = t.Call("SetReaderType", MemberKind::Method, {c.text});
        EXPECT_EQ(std::get<std::int32_t>(r), c.result) << c.text.Utf8();
        EXPECT_EQ(std::get<std::int32_t>(t.Get("ReaderType")), c.type) << c.text.Utf8();
        EXPECT_EQ(t.ErrorInfo(), c.result ? "ReaderType is not valid. (5042)" : "untouched") << c.text.Utf8();
    }
}

TEST_F(Readers, CheckCardInsertReportsPresence) {
    AddReaders(1);
    t.Put("ReaderName", T("Reader 0"));
    EXPECT_EQ(t.engine.CheckCardInsert(), 0);
    EXPECT_EQ(t.GetText("ReaderInsert"), "N");
    t.card.Insert("Reader 0", test::ModelCard());
    EXPECT_EQ(t.engine.CheckCardInsert(), 0);
    EXPECT_EQ(t.GetText("ReaderInsert"), "Y");
    EXPECT_EQ(t.ErrorInfo(), "Command successful. (0)");

    const auto calls = t.card.CallsOf("SCardGetStatusChangeA");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].reader, "Reader 0");
    EXPECT_EQ(calls[1].arg1, 1000u);
    EXPECT_EQ(calls[1].handle, t.process.SCardContext);
}

TEST_F(Readers, CheckCardInsertFailuresKeepReaderInsert) {
    AddReaders(1);
    t.card.Insert("Reader 0", test::ModelCard());
    t.Put("ReaderName", T("Reader 0"));
    ASSERT_EQ(t.engine.CheckCardInsert(), 0);

    t.Put("ReaderName", T("Nobody's reader"));
    EXPECT_EQ(t.engine.CheckCardInsert(), code::kNoThisReader);
    EXPECT_EQ(t.ErrorInfo(), "No this reader. (5012)");
    EXPECT_EQ(t.GetText("ReaderInsert"), "Y");

    t.card.FailNext("SCardGetStatusChangeA", scard::kTimeout);
    t.Put("ReaderName", T("Reader 0"));
    EXPECT_EQ(t.engine.CheckCardInsert(), scard::kTimeout);
    EXPECT_EQ(t.GetText("ReaderInsert"), "Y");
}

TEST_F(Readers, CheckCardInsertNeedsANameOfTwoCharacters) {
    for (const Text& name : {Text::Ascii(""), Text::Ascii("R")}) {
        t.Put("ReaderName", name);
        EXPECT_EQ(t.engine.CheckCardInsert(), code::kReaderNameInvalid);
        EXPECT_EQ(t.ErrorInfo(), "ReaderName is not valid. (5041)");
    }
    t.process.ReaderName = Text::Null();
    EXPECT_EQ(t.engine.CheckCardInsert(), code::kReaderNameInvalid);
    EXPECT_TRUE(t.card.CallsOf("SCardGetStatusChangeA").empty());
}

}  // namespace
}  // namespace kova
