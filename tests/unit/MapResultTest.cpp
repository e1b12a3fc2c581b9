#include <gtest/gtest.h>

#include <cstring>

#include "engine/ResultCodes.h"
#include "engine/ResultTexts.h"
#include "tests/unit/TestEngine.h"

namespace kova {
namespace {

struct Case {
    std::int64_t raw;
    std::int32_t code;
    const char* text;
};

std::int32_t S32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// Rows written out by hand from the bank's list of texts, so that a slip in
// the generated tables or in the formatting shows.
const Case kCases[] = {
    {0, 0, "Command successful. (0)"},
    {0x9000, 0, "Command successful. (0)"},
    {6, 5021, "Card is not connect (139d)"},
    {23, 5036, "User Cancel to do Txn Tac. (5036)"},
    {1, 1, "Other Error! (1)"},
    {5001, 5001, "Other Error! (1389)"},
    {5002, 5002, "Other Error! (138a)"},
    {5003, 5003, "Other Error! (138b)"},
    {5004, 5004, "Other Error! (138c)"},
    {5011, 5011, "Other Error! (1393)"},
    {5012, 5012, "Other Error! (1394)"},
    {5013, 5013, "Other Error! (1395)"},
    {5014, 5014, "Other Error! (1396)"},
    {5021, 5021, "Card is not connect (139d)"},
    {5031, 5031, "PIN Error. (5031)"},
    {5032, 5032, "FISC Card Locked (over error try 3 times). (5032)"},
    {5033, 5033, "PIN is not verifyed. (5033)"},
    {5034, 5034, "Web Server is not Bank's (check 'ATM'). (5034)"},
    {5035, 5035, "Card is Changed or Remove. (5035)"},
    {5036, 5036, "User Cancel to do Txn Tac. (5036)"},
    {5037, 5037, "User confirm time out (2nd gen reader input pin). (5037)"},
    {5038, 5038, "No this AccountNo. (5038)"},
    {5039, 5039, "Other Error! (13af)"},
    {5041, 5041, "ReaderName is not valid. (5041)"},
    {5042, 5042, "ReaderType is not valid. (5042)"},
    {5043, 5043, " SessionKey is not valid. (5043)"},
    {5044, 5044, " FdId is not valid. (5044)"},
    {5045, 5045, " FdChkCode is not valid. (5045)"},
    {5046, 5046, " AccountNo is not valid. (5046)"},
    {5047, 5047, " PCode is not valid. (5047)"},
    {5048, 5048, " AgentBankNo is not valid. (5048)"},
    {5049, 5049, " InBankNo is not valid. (5049)"},
    {5050, 5050, " InAccountNo is not valid. (5050)"},
    {5051, 5051, " Amount is not valid. (5051)"},
    {5052, 5052, " ServerDateTime is not valid. (5052)"},
    {5053, 5053, " FeeType  is not valid. (5053)"},
    {5054, 5054, " FeeName is not valid. (5054)"},
    {5055, 5055, " Kind is not valid. (5055)"},
    {5056, 5056, " AccountName is not valid. (5056)"},
    {5057, 5057, " MerchantId is not valid. (5057)"},
    {5058, 5058, " IdNo is not valid. (5058)"},
    {5059, 5059, "Other Error! (13c3)"},
    {5060, 5060, "Other Error! (13c4)"},
    {6001, 6001, "Other Error! (1771)"},
    {6002, 6002, " para input error. (6002)"},
    {0x6608, 5031, "PIN Error. (5031)"},
    {0x6610, 5033, "PIN is not verifyed. (5033)"},
    {0x6620, 5032, "FISC Card Locked (over error try 3 times). (5032)"},
    {0x69F0, 5036, "User Cancel to do Txn Tac. (5036)"},
    {0x6A82, 0x6A82, "Other Error! (6a82)"},
    {0x63C2, 0x63C2, "Other Error! (63c2)"},
    {0x6602, 0x6602, "Other Error! (6602)"},
    {6003, 6003, "Other Error! (1773)"},
    {0x80100009, 5012, "No this reader. (5012)"},
    {0x8010000B, 5014, " Card is already connect and locked. (5014)"},
    {0x8010001D, 5001, "no pc/sc reader driver installed. (5001)"},
    {0x8010002E, 5002, "no pc/sc reader plugged in. (138a)"},
    {0x80100069, 5035, "Card is Changed or Remove. (5035)"},
    {0x80100003, S32(0x80100003), "The supplied handle was invalid. (80100003)"},
    {0x8010000C, S32(0x8010000C),
     "The operation requires a smart card, but no smart card is currently in the device. (8010000c)"},
    {0x8010006E, S32(0x8010006E), "The action was canceled by the user. (8010006e)"},
    {0x80100030, S32(0x80100030), "Other Error! (80100030)"},
    {0x80100065, S32(0x80100065), "Other Error! (80100065)"},
    {0x8010006F, S32(0x8010006F), "Other Error! (8010006f)"},
    {-1, -1, "Other Error! (ffffffff)"},
    {0x7FFFFFFF, 0x7FFFFFFF, "Other Error! (7fffffff)"},
};

TEST(MapResult, GivesTheCodeAndTextOfEveryRow) {
    for (const Case& c : kCases) {
        test::TestEngine t;
        EXPECT_EQ(t.engine.MapResult(S32(c.raw)), c.code) << std::hex << c.raw;
        EXPECT_EQ(t.ErrorInfo(), c.text) << std::hex << c.raw;
    }
}

// Every row of the tables gives its own text in its own form.
TEST(MapResult, EveryTableRowRoundTrips) {
    test::TestEngine t;
    for (const auto& row : PcscRows()) {
        const std::int32_t code = t.engine.MapResult(row.raw);
        EXPECT_EQ(code, row.code == kSameCode ? row.raw : row.code);
        const std::string expected = FormatResultText(row.text, code, row.form == TextForm::Hex);
        EXPECT_EQ(t.ErrorInfo(), expected);
    }
    EXPECT_EQ(PcscRows().size(), 56u);
    EXPECT_EQ(OwnCodeRows().size(), 28u);
    EXPECT_EQ(StatusWordRows().size(), 5u);
}

TEST(MapResult, SecondMappingOfCodesFromPcscSaysOtherError) {
    for (std::int64_t raw : {0x8010001D, 0x8010002E, 0x80100009, 0x8010000B}) {
        test::TestEngine t;
        const std::int32_t code = t.engine.MapResult(S32(raw));
        EXPECT_EQ(t.engine.MapResult(code), code);
        EXPECT_EQ(t.ErrorInfo(), FormatResultText("Other Error!", code, true));
    }
    test::TestEngine t;  // 5035 keeps its text
    EXPECT_EQ(t.engine.MapResult(t.engine.MapResult(S32(0x80100069))), 5035);
    EXPECT_EQ(t.ErrorInfo(), "Card is Changed or Remove. (5035)");
}

TEST(MapResult, ErrorInfoIsEmptyBeforeTheFirstMapping) {
    test::TestEngine t;
    EXPECT_EQ(t.ErrorInfo(), "");
}

TEST(MapResult, OverwritesTheWholeBuffer) {
    test::TestEngine t;
    t.engine.MapResult(S32(0x8010006C));  // the longest PC/SC text
    t.engine.MapResult(0);
    EXPECT_EQ(t.ErrorInfo(), "Command successful. (0)");
    for (std::size_t i = std::strlen("Command successful. (0)"); i < kErrorTextSize; ++i)
        EXPECT_EQ(t.process.ErrorText[i], 0);
}

}  // namespace
}  // namespace kova
