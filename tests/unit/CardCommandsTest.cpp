#include <gtest/gtest.h>

#include <vector>

#include "card/wire/CardCommands.h"
#include "platform/linux/IconvCodec.h"
#include "tests/unit/CardFixture.h"
#include "layers/HexText.h"

namespace kova {
namespace {

std::string BytesOf(const ApduText& c) {
    std::vector<std::uint8_t> out(kMaxCommandApdu);
    out.resize(BuildCommandApdu(c, out));
    return ToHexText(out);
}

PinBlock BlockOf(const char* pin) { return PinBlock(PinCharacters(Text::Ascii(pin))); }

struct CommandCase {
    const char* name;
    ApduText command;
    const char* bytes;
};

TEST(CardCommands, EachCommandHasTheCardsBytes) {
    const CommandCase cases[] = {
        {"select application", card::SelectFiscApplication(), "00A4040008A00000017295000100"},
        {"select basic data", card::SelectFile(card::kBasicDataFile), "00A40200021001"},
        {"select in-accounts", card::SelectFile(card::kAuthInFile), "00A40200021002"},
        {"select TAC log", card::SelectFile(card::kTacLogFile), "00A40200021080"},
        {"select PIN file", card::SelectFile(card::kPinFile), "00A402000200C2"},
        {"read record 1", card::ReadRecord(1), "00B2010400"},
        {"read record 10", card::ReadRecord(10), "00B20A0400"},
        {"read binary", card::ReadBinary(), "00B0000010"},
        {"write account 0", card::WriteRecord(3, 0x10, "30303030303030303030303030303030"),
         "00D2030410" "30303030303030303030303030303030"},
        {"verify", card::Verify(BlockOf("1234")), "0020001008" "1234FFFFFFFFFFFF"},
        {"write PIN", card::WritePin(BlockOf("123456")), "00D2010408" "123456FFFFFFFFFF"},
        {"write a formed PIN block", card::WritePin("9876FFFFFFFFFFFF"), "00D2010408" "9876FFFFFFFFFFFF"},
        {"write account 7", card::WriteAccount(7, "31323334353637383930313233343536"),
         "00D20A0410" "31323334353637383930313233343536"},
        {"write in-account 0", card::WriteAuthInAccount(0, "303038313233343530303030313131313232323233333333"),
         "00D2010418" "303038313233343530303030313131313232323233333333"},
        {"write in-account 7", card::WriteAuthInAccount(7, "303038313233343530303030313131313232323233333333"),
         "00D2080418" "303038313233343530303030313131313232323233333333"},
        {"TAC", card::TacCommand(2, "4142"), "00E2108002414200"},
        {"external authenticate", card::ExternalAuthenticate("0102030405060708"), "0082001808" "0102030405060708"},
        {"random number", card::CardRandomNumber(), "0086000008"},
        {"reset retry counter", card::ResetRetryCounter(), "002C00000200C2"},
        {"keypad verify, the one reader", card::KeypadVerify("Todos eCode Connectable 0"),
         "0020001008" "FFFFFFFFFFFFFFFF"},
        {"keypad verify, other readers", card::KeypadVerify("Todos eCode Connectable 0 "), "80200010"},
        {"keypad verify, name case matters", card::KeypadVerify("todos eCode Connectable 0"), "80200010"},
        {"keypad change", card::KeypadChange(), "0020001008" "F0F0F0F0F0F0F0F0"},
    };
    for (const auto& c : cases) EXPECT_EQ(BytesOf(c.command), c.bytes) << c.name;
}

TEST(CardCommands, AbsentPartsAreNullAndPresentOnesText) {
    const ApduText read = card::ReadRecord(3);
    EXPECT_EQ(read.Lc(), nullptr);
    EXPECT_EQ(read.Data(), nullptr);
    EXPECT_STREQ(read.Le(), "00");
    const ApduText select = card::SelectFile(card::kTacLogFile);
    EXPECT_STREQ(select.Lc(), "02");
    EXPECT_STREQ(select.Data(), "1080");
    EXPECT_EQ(select.Le(), nullptr);
}

TEST(CardCommands, BuildingFollowsTheExchangesRules) {
    struct Case {
        const char *lc, *data, *le, *bytes;
    };
    const Case cases[] = {
        {"", nullptr, nullptr, "00B0000000"},        // empty Lc: one 00 byte, no data
        {nullptr, nullptr, "", "00B0000000"},        // empty Le: 00
        {"03", "AB", nullptr, "00B0000003AB0000"},   // missing data digits: 00
        {"02", "ABC", nullptr, "00B0000002AB90"},    // a lone last digit pairs with the closing NUL
        {"02", nullptr, "10", "00B00000020000" "10"},  // Lc without data text
    };
    for (const auto& c : cases) EXPECT_EQ(BytesOf(ApduText::FromTexts("00", "B0", "00", "00", c.lc, c.data, c.le)), c.bytes);
}

// The engine's Transmit takes texts of any length: what the bytes are not
// built from is dropped, nothing is refused.
TEST(CardCommands, FromTextsKeepsWhatTheBytesAreBuiltFrom) {
    EXPECT_EQ(BytesOf(ApduText::FromTexts("00A", "B0B0", "0", "", nullptr, nullptr, "10xyz")), "00B0D00010");
    const std::string longData = std::string(510, '1') + "2345";
    EXPECT_EQ(BytesOf(ApduText::FromTexts("00", "D6", "00", "00", "FF" "FF", longData.c_str(), nullptr)),
              "00D60000FF" + std::string(510, '1'));
    const ApduText noLc = ApduText::FromTexts("00", "B2", "01", "04", nullptr, "1122", "00");
    EXPECT_EQ(noLc.Data(), nullptr);  // data without Lc are not sent
    EXPECT_EQ(BytesOf(noLc), "00B2010400");
    EXPECT_EQ(ApduText::FromTexts(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr).Le(), nullptr);
}

TEST(PinBlock, DigitsOverSixteenF) {
    struct Case {
        const char *pin, *block;
    };
    const Case cases[] = {
        {"", "FFFFFFFFFFFFFFFF"},
        {"1234", "1234FFFFFFFFFFFF"},
        {"12345", "12345FFFFFFFFFFF"},
        {"1234567890123456", "1234567890123456"},
        {"12345678901234567", "1234567890123456"},  // only 16 characters are taken
    };
    for (const auto& c : cases) EXPECT_STREQ(BlockOf(c.pin).Hex(), c.block) << c.pin;
}

TEST(PinBlock, TakesTheLowByteOfEachWideCharacter) {
    // U+0131 has low byte 0x31, '1'.
    const PinBlock block(PinCharacters(Text::Wide(u"\u01312")));
    EXPECT_STREQ(block.Hex(), "12FFFFFFFFFFFFFF");
}

TEST(PinBlock, WipeLeavesNothing) {
    PinBlock block = BlockOf("9876");
    block.Wipe();
    for (auto b : block.Bytes()) EXPECT_EQ(b, 0);
    EXPECT_STREQ(block.Hex(), "");
}

// A command that carried a PIN block holds none of its digits once wiped,
// also after its data were replaced by shorter ones; its copies hold the
// texts they were given and nothing else.
TEST(ApduTextWipe, NoDigitOfAReplacedOrCopiedBlockStays) {
    const auto holds = [](const ApduText& c, std::string_view digits) {
        const auto* bytes = reinterpret_cast<const char*>(&c);
        return std::string_view(bytes, sizeof c).find(digits) != std::string_view::npos;
    };
    ApduText command("00", "20", "00", "10");
    command.WithData("08", "9876FFFFFFFFFFFF");
    ApduText copy(command);
    command.WithData("02", "12");
    EXPECT_EQ(BytesOf(command), "00200010021200");
    EXPECT_FALSE(holds(command, "FFFFFFFFFFFF"));
    EXPECT_EQ(BytesOf(copy), "00200010089876FFFFFFFFFFFF");
    command = copy;
    EXPECT_EQ(BytesOf(command), "00200010089876FFFFFFFFFFFF");
    command.Wipe();
    copy.Wipe();
    EXPECT_FALSE(holds(command, "FFFFFFFFFFFF"));
    EXPECT_FALSE(holds(copy, "FFFFFFFFFFFF"));
    EXPECT_EQ(command.Data(), nullptr);
}

TEST(PinBlock, AnsiLengthCountsCodePageBytes) {
    EXPECT_EQ(PinAnsiLength(Text::Null()), 0u);
    EXPECT_EQ(PinAnsiLength(Text::Ascii("1234567890123456")), 16u);
    InstallPlatformCodec();
    EXPECT_EQ(PinAnsiLength(Text::FromUtf8("12一")), 4u);  // two bytes in code page 950
    EXPECT_EQ(PinAnsiLength(Text::Wide(u"12\u00003")), 2u);  // the 8-bit text ends at a NUL
}

}  // namespace
}  // namespace kova
