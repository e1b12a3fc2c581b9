#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/ResultCodes.h"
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
    {0x80100030, S32(0x80100030), "Other Error! (80100030)"},
    {0x80100065, S32(0x80100065), "Other Error! (80100065)"},
    {0x8010006F, S32(0x8010006F), "Other Error! (8010006f)"},
    {-1, -1, "Other Error! (ffffffff)"},
    {INT32_MIN, INT32_MIN, "Other Error! (80000000)"},
    {0x7FFFFFFF, 0x7FFFFFFF, "Other Error! (7fffffff)"},
};

TEST(MapResult, GivesTheCodeAndTextOfEveryRow) {
    for (const Case& c : kCases) {
        test::TestEngine t;
        EXPECT_EQ(t.engine.MapResult(S32(c.raw)), c.code) << std::hex << c.raw;
        EXPECT_EQ(t.ErrorInfo(), c.text) << std::hex << c.raw;
    }
}

// Every row of the bank's PC/SC table, written out by hand: the code
// returned and the text in the row's own form.
const Case kPcscRows[] = {
    {0x80100001, S32(0x80100001), "An internal consistency check failed. (80100001)"},
    {0x80100002, S32(0x80100002), "The action was canceled by an SCardCancel request. (80100002)"},
    {0x80100003, S32(0x80100003), "The supplied handle was invalid. (80100003)"},
    {0x80100004, S32(0x80100004), "One or more of the supplied parameters could not be properly interpreted. (80100004)"},
    {0x80100005, S32(0x80100005), "Registry startup information is missing or invalid. (80100005)"},
    {0x80100006, S32(0x80100006), "Not enough memory available to complete this command. (80100006)"},
    {0x80100007, S32(0x80100007), "An internal consistency timer has expired. (80100007)"},
    {0x80100008, S32(0x80100008), "The data buffer for returned data is too small for the returned data. (80100008)"},
    {0x80100009, 5012, "No this reader. (5012)"},
    {0x8010000A, S32(0x8010000A), "The user-specified time-out value has expired. (8010000a)"},
    {0x8010000B, 5014, " Card is already connect and locked. (5014)"},
    {0x8010000C, S32(0x8010000C), "The operation requires a smart card, but no smart card is currently in the device. (8010000c)"},
    {0x8010000D, S32(0x8010000D), "The specified smart card name is not recognized. (8010000d)"},
    {0x8010000E, S32(0x8010000E), "The system could not dispose of the media in the requested manner. (8010000e)"},
    {0x8010000F, S32(0x8010000F), "The requested protocols are incompatible with the protocol currently in use with the card. (8010000f)"},
    {0x80100010, S32(0x80100010), "The reader or card is not ready to accept commands. (80100010)"},
    {0x80100011, S32(0x80100011), "One or more of the supplied parameter values could not be properly interpreted. (80100011)"},
    {0x80100012, S32(0x80100012), "The action was canceled by the system, presumably to log off or shut down. (80100012)"},
    {0x80100013, S32(0x80100013), "An internal communications error has been detected. (80100013)"},
    {0x80100014, S32(0x80100014), "An internal error has been detected, but the source is unknown. (80100014)"},
    {0x80100015, S32(0x80100015), "An ATR string obtained from the registry is not a valid ATR string. (80100015)"},
    {0x80100016, S32(0x80100016), "An attempt was made to end a nonexistent transaction. (80100016)"},
    {0x80100017, S32(0x80100017), "The specified reader is not currently available for use. (80100017)"},
    {0x80100018, S32(0x80100018), "The operation has been aborted to allow the server application to exit. (80100018)"},
    {0x80100019, S32(0x80100019), "The PCI receive buffer was too small. (80100019)"},
    {0x8010001A, S32(0x8010001A), "The reader driver does not meet minimal requirements for support. (8010001a)"},
    {0x8010001B, S32(0x8010001B), "The reader driver did not produce a unique reader name. (8010001b)"},
    {0x8010001C, S32(0x8010001C), "The smart card does not meet minimal requirements for support. (8010001c)"},
    {0x8010001D, 5001, "no pc/sc reader driver installed. (5001)"},
    {0x8010001E, S32(0x8010001E), "The smart card resource manager has shut down. (8010001e)"},
    {0x8010001F, S32(0x8010001F), "An unexpected card error has occurred. (8010001f)"},
    {0x80100020, S32(0x80100020), "No primary provider can be found for the smart card. (80100020)"},
    {0x80100021, S32(0x80100021), "The requested order of object creation is not supported. (80100021)"},
    {0x80100022, S32(0x80100022), "This smart card does not support the requested feature. (80100022)"},
    {0x80100023, S32(0x80100023), "The specified directory does not exist in the smart card. (80100023)"},
    {0x80100024, S32(0x80100024), "The specified file does not exist in the smart card. (80100024)"},
    {0x80100025, S32(0x80100025), "The supplied path does not represent a smart card directory. (80100025)"},
    {0x80100026, S32(0x80100026), "The supplied path does not represent a smart card file. (80100026)"},
    {0x80100027, S32(0x80100027), "Access is denied to the file. (80100027)"},
    {0x80100028, S32(0x80100028), "An attempt was made to write more data than would fit in the target object. (80100028)"},
    {0x80100029, S32(0x80100029), "An error occurred in setting the smart card file object pointer. (80100029)"},
    {0x8010002A, S32(0x8010002A), "The supplied PIN is incorrect. (8010002a)"},
    {0x8010002B, S32(0x8010002B), "An unrecognized error code was returned from a layered component. (8010002b)"},
    {0x8010002C, S32(0x8010002C), "The requested certificate does not exist. (8010002c)"},
    {0x8010002D, S32(0x8010002D), "The requested certificate could not be obtained. (8010002d)"},
    {0x8010002E, 5002, "no pc/sc reader plugged in. (138a)"},
    {0x8010002F, S32(0x8010002F), "A communications error with the smart card has been detected. (8010002f)"},
    {0x80100066, S32(0x80100066), "The smart card is not responding to a reset. (80100066)"},
    {0x80100067, S32(0x80100067), "Power has been removed from the smart card, so that further communication is not possible. (80100067)"},
    {0x80100068, S32(0x80100068), "The smart card has been reset, so any shared state information is invalid. (80100068)"},
    {0x80100069, 5035, "Card is Changed or Remove. (5035)"},
    {0x8010006A, S32(0x8010006A), "Access was denied because of a security violation. (8010006a)"},
    {0x8010006B, S32(0x8010006B), "The card cannot be accessed because the wrong PIN was presented. (8010006b)"},
    {0x8010006C, S32(0x8010006C), "The card cannot be accessed because the maximum number of PIN entry attempts has been reached. (8010006c)"},
    {0x8010006D, S32(0x8010006D), "The end of the smart card file has been reached. (8010006d)"},
    {0x8010006E, S32(0x8010006E), "The action was canceled by the user. (8010006e)"},
};

TEST(MapResult, GivesEveryPcscRow) {
    for (const Case& c : kPcscRows) {
        test::TestEngine t;
        EXPECT_EQ(t.engine.MapResult(S32(c.raw)), c.code) << std::hex << c.raw;
        EXPECT_EQ(t.ErrorInfo(), c.text) << std::hex << c.raw;
    }
}

TEST(MapResult, SecondMappingOfCodesFromPcscSaysOtherError) {
    const Case cases[] = {
        {0x8010001D, 5001, "Other Error! (1389)"},
        {0x8010002E, 5002, "Other Error! (138a)"},
        {0x80100009, 5012, "Other Error! (1394)"},
        {0x8010000B, 5014, "Other Error! (1396)"},
        {0x80100069, 5035, "Card is Changed or Remove. (5035)"},  // keeps its text
    };
    for (const Case& c : cases) {
        test::TestEngine t;
        EXPECT_EQ(t.engine.MapResult(t.engine.MapResult(S32(c.raw))), c.code) << std::hex << c.raw;
        EXPECT_EQ(t.ErrorInfo(), c.text) << std::hex << c.raw;
    }
}

// An operation's own rows come first; every other value maps as anywhere.
TEST(MapResult, RowsOfOneOperationComeFirstThere) {
    const struct {
        MappingPlace place;
        std::int64_t raw;
        std::int32_t code;
        const char* text;
    } cases[] = {
        {MappingPlace::ConnectCard, 0x80100069, 5013, "Fisc card is not inserted. (5013)"},
        {MappingPlace::ConnectCard, 0x80100009, 5012, "No this reader. (5012)"},
        {MappingPlace::ConnectCard, 0x8010000B, 5014, " Card is already connect and locked. (5014)"},
        {MappingPlace::ConnectCard, 6, 5021, "Card is not connect (139d)"},
        {MappingPlace::ConnectCard, 0, 0, "Command successful. (0)"},
        {MappingPlace::ConnectDriver, 6, 5011, "Other Error! (1393)"},
        {MappingPlace::ConnectDriver, 0x80100069, 5035, "Card is Changed or Remove. (5035)"},
        {MappingPlace::ConnectDriver, 0x8010001D, 5001, "no pc/sc reader driver installed. (5001)"},
        {MappingPlace::ConnectDriver, 0, 0, "Command successful. (0)"},
    };
    for (const auto& c : cases) {
        test::TestEngine t;
        EXPECT_EQ(t.engine.MapResultAt(c.place, S32(c.raw)), c.code) << std::hex << c.raw;
        EXPECT_EQ(t.ErrorInfo(), c.text) << std::hex << c.raw;
    }
    // Mapped again anywhere else, the connection's 5013 is just a number.
    test::TestEngine t;
    EXPECT_EQ(t.engine.MapResult(t.engine.MapResultAt(MappingPlace::ConnectCard, S32(0x80100069))), 5013);
    EXPECT_EQ(t.ErrorInfo(), "Other Error! (1395)");
}

TEST(MapResult, DialogResultsFollowTheirClassRules) {
    const struct {
        DialogClass dialogClass;
        std::int32_t result;
        std::int32_t code;
        const char* text;
    } cases[] = {
        {DialogClass::CTwoReaderShow, 2, 5036, "User Cancel to do Txn Tac. (5036)"},
        {DialogClass::CTwoReaderShow, 0, 0, "Command successful. (0)"},
        {DialogClass::CTwoReaderShow, 0x6608, 5031, "PIN Error. (5031)"},
        {DialogClass::CTwoReaderShow, 5037, 5037, "User confirm time out (2nd gen reader input pin). (5037)"},
        {DialogClass::CTWOREADERSHOW1, 2, 5036, "User Cancel to do Txn Tac. (5036)"},
        {DialogClass::CTWOREADERSHOW1, 0, 0, "Command successful. (0)"},
        {DialogClass::CTWOREADERSHOW1, 1, 1, "Other Error! (1)"},
        {DialogClass::CTWOREADERSHOW1, 5037, 5037, "User confirm time out (2nd gen reader input pin). (5037)"},
        {DialogClass::CTWOREADERSHOW1, 0x6A82, 0x6A82, "Other Error! (6a82)"},
        {DialogClass::CTwoReaderShowN, 2, 2, "Other Error! (2)"},
        {DialogClass::CTwoReaderShowN, 0, 0, "Command successful. (0)"},
        {DialogClass::CTwoReaderShowN, 5037, 5037, "User confirm time out (2nd gen reader input pin). (5037)"},
        {DialogClass::CTwoReaderShowN, 0x69F0, 5036, "User Cancel to do Txn Tac. (5036)"},
        {DialogClass::CTransferDlg, 2, 2, "Other Error! (2)"},
        {DialogClass::CDoApplyTACDlg151, 2, 5036, "User Cancel to do Txn Tac. (5036)"},
        {DialogClass::CDoApplyTACDlg152, 2, 5036, "User Cancel to do Txn Tac. (5036)"},
        {DialogClass::CDoApplyTACDlg251, 2, 5036, "User Cancel to do Txn Tac. (5036)"},
        {DialogClass::CDoApplyTACDlg252, 2, 5036, "User Cancel to do Txn Tac. (5036)"},
        {DialogClass::CDoApplyTACDlg251, 1, 1, "Other Error! (1)"},
        {DialogClass::CDoApplyTACDlg152, 5037, 5037, "User confirm time out (2nd gen reader input pin). (5037)"},
        {DialogClass::CDoApplyTACDlg, 2, 2, "Other Error! (2)"},
    };
    for (const auto& c : cases) {
        test::TestEngine t;
        EXPECT_EQ(t.engine.MapDialogResult(c.dialogClass, c.result), c.code)
            << DialogClassName(c.dialogClass) << " " << c.result;
        EXPECT_EQ(t.ErrorInfo(), c.text) << DialogClassName(c.dialogClass) << " " << c.result;
    }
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
