// The card description files: the samples parse, mistakes are named with
// their line, and what a file says is what the card holds.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/unit/FiscCardTestSupport.h"

namespace kova::fisc {
namespace {

using namespace test;

TEST(FiscCardDescription, EverySampleCardParses) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(KOVA_FISC_CARDS_DIR)) {
        if (entry.path().extension() != ".card") continue;
        ++count;
        const DescriptionResult r = LoadCardDescription(entry.path().string());
        EXPECT_TRUE(r.card) << r.ErrorText(entry.path().filename().string());
    }
    EXPECT_GE(count, 4);
}

TEST(FiscCardDescription, SamplesHoldWhatTheTestsNeed) {
    const CardDescription normal = SampleCard("normal.card");
    EXPECT_EQ(normal.accounts.size(), 2u);
    EXPECT_TRUE(normal.accounts.count(3) && normal.accounts.count(5));
    EXPECT_TRUE(normal.inAccounts.count(1) && normal.inAccounts.count(4));
    EXPECT_NE(SampleCard("other.card").cardNumber, normal.cardNumber);
    EXPECT_EQ(SampleCard("locked.card").triesLeft, 0);
    const CardDescription full = SampleCard("full-log.card");
    EXPECT_EQ(full.log.size(), 10u);
    for (const auto& [n, record] : full.log) EXPECT_EQ(record.size(), kTacLogRecordLength) << n;
    EXPECT_EQ(SampleCard("second-gen.card").reader, ReaderKind::SecondGen);
}

TEST(FiscCardDescription, QuotedValuesKeepTheirBlanksAndRawRecordsOverrideFields) {
    const DescriptionResult r = ParseCardDescription(
        "card-number 00112233445566778899AABBCCDDEEFF\n"
        "card-key 000102030405060708090a0b0c0d0e0f\r\n"
        "  # a comment\n"
        "pin 123456\n"
        "account 3 \"                \"\n"
        "account 4 \"00000000        \"\n"
        "record 1001 6 06 04 41 42 43 44\n"
        "record 1080 2 none\n"
        "atr 3B 80 80 01 01\n");
    ASSERT_TRUE(r.card) << r.ErrorText("text");
    FiscCard card(*r.card);
    Connect(card);
    Send(card, "00 A4 02 00 02 10 01");
    EXPECT_EQ(Send(card, "00 B2 03 04 00"), "03 10 " + Text(std::string(16, ' ')) + " 90 00");
    EXPECT_EQ(Send(card, "00 B2 04 04 00"), "04 10 " + Text("00000000        ") + " 90 00");
    EXPECT_EQ(Send(card, "00 B2 06 04 00"), "06 04 41 42 43 44 90 00");
    EXPECT_EQ(Send(card, "00 B0 00 00 10"), "00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF 90 00");
    EXPECT_EQ(Status(card, "00 20 00 10 08 12 34 56 FF FF FF FF FF"), "9000");
}

struct BadCase {
    const char* text;
    const char* error;  // "line: message" expected among the errors
};

// Two lines; the cases start on line 3 (a missing PIN adds its own error).
const std::string kMinimal = "card-number 00112233445566778899AABBCCDDEEFF\ncard-key 00000000000000000000000000000000\n";

const BadCase kBadCases[] = {
    {"colour blue\n", "3: unknown key 'colour'"},
    {"account 2 0050123456789012\n", "3: account: record number '2' is not in 3..10"},
    {"account 3 005012345678901\n", "3: account: account needs 16 characters, has 15 (quote a value with blanks)"},
    {"account 3 0050123456789012\naccount 3 0050123456789013\n", "4: account: record 3 has an account already"},
    {"in-account 9 00812345 0000111122223333\n", "3: in-account: record number '9' is not in 1..8"},
    {"in-account 1 0081234 0000111122223333\n", "3: in-account: bank number needs 8 characters, has 7"},
    {"issuer-bank \"0050000\n", "3: a quoted value has no closing '\"'"},
    {"pin 12a4\n", "3: pin: PIN must be 1 to 16 decimal digits"},
    {"tries-left 4\n", "3: tries-left: tries left must be 0 to 3"},
    {"sequence 123456789\n", "3: sequence: sequence number must be 1 to 8 decimal digits"},
    {"log 11 00\n", "3: log: record number '11' is not in 1..10"},
    {"log 1 0G\n", "3: log: log record not hex digits"},
    {"remark 00\n", "3: remark: needs 30 bytes, has 1"},
    {"reader third-gen\n", "3: reader: reader must be 'plain' or 'second-gen'"},
    {"record 00C2 1 00\n", "3: record: records can be given for files 1001, 1002 and 1080 only"},
    {"card-number 00112233445566778899AABBCCDDEEFF\n", "3: 'card-number' given again (first on line 1)"},
    {"tries-left\n", "3: 'tries-left' takes 1 value(s), has 0"},
};

TEST(FiscCardDescription, NamesEachMistakeWithItsLine) {
    for (const auto& c : kBadCases) {
        const DescriptionResult r = ParseCardDescription(kMinimal + c.text);
        EXPECT_FALSE(r.card) << c.text;
        EXPECT_NE(r.ErrorText("t").find(std::string("t:") + c.error), std::string::npos)
            << c.text << " gave:\n" << r.ErrorText("t");
    }
}

TEST(FiscCardDescription, MissingKeysAndUnreadableFilesAreErrors) {
    const DescriptionResult r = ParseCardDescription("issuer-bank 00500000\n");
    EXPECT_EQ(r.ErrorText("t"), "t: 'card-number' is missing\nt: 'card-key' is missing\nt: 'pin' is missing\n");
    std::string error;
    EXPECT_EQ(FiscCard::FromFile("/nonexistent/x.card", &error), nullptr);
    EXPECT_EQ(error, "/nonexistent/x.card: cannot open the file\n");
}

}  // namespace
}  // namespace kova::fisc
