// The TAC check against the card model's known answers: the TACs below were
// computed with another AES implementation as the model defines its TAC
// (CBC-MAC, zero IV, under the card key, over the sequence number and the
// text, zero-filled), for the card key of normal.card.
#include <gtest/gtest.h>

#include "bank/tests/BankTestSupport.h"

namespace kova::bank::test {
namespace {

// 32 hex digits, a key of 16 bytes. It has to agree with the key in normal.card, as a test below
// compares the two ways of giving it.
const std::string kNormalKey = "2B7E151628AED2A6ABF7158809CF4F3C";

struct KnownTac {
    const char* what;
    std::string cardKey;
    // Chosen per row, because the bytes of the 8-bit row are given as hex.
    std::string textOption;  // --text or --text-hex
    std::string text;
    const char* iccSeqNo;
    const char* tac;
};

// The first row must stay the inquiry, since the tests below use kKnown[0] as their base. The rows
// cover the edges of the filling: the inquiry's 8 + 28 = 36 bytes are filled up to 48, while 8 +
// 24 = 32 bytes are exactly two blocks and get no filling. 99999999 is the largest sequence number
// that 8 digits can hold.
const KnownTac kKnown[] = {
    {"inquiry", kNormalKey, "--text", "250020240315093005A123456789", "00000042", "80EA1BFF056A2FA1"},
    {"transfer", kNormalKey, "--text",
     "252000000000150000FD000001CHK000012024031509300500001111222233330050123456789012", "00000042",
     "A5500980E790189A"},
    {"tax payment", kNormalKey, "--text",
     "253000000000150000FD000001CHK0000120240315093005TAX0100501234567890121234567890123456", "00000042",
     "757F154F84F42C34"},
    {"fee payment", kNormalKey, "--text", "256000000000150000FD000001CHK00001202403150930050050123456789012",
     "00000042", "3500FFA597A478C7"},
    {"merchant payment", kNormalKey, "--text",
     "254000000000150000FD000001CHK0000120240315093005M000000000000000000000000000420050123456789012", "00000042",
     "7B85C059CEC5C299"},
    {"application", kNormalKey, "--text", "2580A123456789      CHK00001202403150930050912345678", "00000042",
     "C0957ABF43C36FE5"},
    {"fee payment at the last sequence number", kNormalKey, "--text",
     "256000000000150000FD000001CHK00001202403150930050050123456789012", "99999999", "17EDAA8022897A16"},
    {"a text that fills whole blocks", kNormalKey, "--text", "XXXXXXXXXXXXXXXXXXXXXXXX", "00000001",
     "3E3A93151F432524"},
    {"8-bit text as hex", kNormalKey, "--text-hex", "B5506A413132", "00000042", "4917FD3F1D9F454E"},
    {"another card key", "000102030405060708090A0B0C0D0E0F", "--text", "250020240315093005A123456789", "00000042",
     "FAB8E6207D066DF7"},
};

// Passes the key directly with --card-key, so no card file is involved; `textOption` decides how
// `text` is read.
CommandOutcome Check(const std::string& cardKey, const std::string& textOption, const std::string& text,
                     const std::string& iccSeqNo, const std::string& tac) {
    return Bank({"check-tac", "--card-key", cardKey, textOption, text, "--IccSeqNo", iccSeqNo, "--TAC", tac});
}

TEST(CheckTac, TheCardModelsKnownAnswersMatch) {
    for (const auto& k : kKnown) {
        SCOPED_TRACE(k.what);
        const auto r = Check(k.cardKey, k.textOption, k.text, k.iccSeqNo, k.tac);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        // The full line is compared, so a match too must report the TAC the bank computed, here
        // equal to the one given.
        EXPECT_EQ(r.out, std::string("{\"command\":\"check-tac\",\"result\":\"match\",\"IccSeqNo\":\"") + k.iccSeqNo +
                             "\",\"TAC\":\"" + k.tac + "\",\"expectedTAC\":\"" + k.tac + "\"}\n");
    }
}

// Changes one input at a time from the matching inquiry, so each case shows that this input alone
// is enough for a mismatch.
TEST(CheckTac, AnythingChangedIsAMismatchThatNamesTheExpectedTac) {
    const KnownTac& inquiry = kKnown[0];
    const struct {
        const char* what;
        std::string cardKey, text, iccSeqNo, tac;
        // Null where no independently computed TAC is at hand. When just the given TAC is altered,
        // the expected one is still the inquiry's; for the other card key it is the answer from
        // the last row of kKnown.
        const char* expected;
    } cases[] = {
        {"the TAC's last digit", kNormalKey, inquiry.text, "00000042", "80EA1BFF056A2FA0", "80EA1BFF056A2FA1"},
        {"the next sequence number", kNormalKey, inquiry.text, "00000043", inquiry.tac, nullptr},
        {"one character of the text", kNormalKey, "250020240315093005A123456788", "00000042", inquiry.tac, nullptr},
        {"another card's key", "000102030405060708090A0B0C0D0E0F", inquiry.text, "00000042", inquiry.tac,
         "FAB8E6207D066DF7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = Check(c.cardKey, "--text", c.text, c.iccSeqNo, c.tac);
        EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
        // A mismatch is a regular result with exit code 1: the input was well-formed and the check
        // was carried out.
        EXPECT_EQ(Field(r.out, "result"), "mismatch");
        if (c.expected) {
            EXPECT_EQ(Field(r.out, "expectedTAC"), c.expected);
        } else {
            // Without a known answer it is still certain that the computed TAC must differ from
            // the inquiry's, or the change would have gone unnoticed.
            EXPECT_NE(Field(r.out, "expectedTAC"), inquiry.tac);
        }
    }
}

TEST(CheckTac, TheTacIsTakenInEitherCase) {
    // The inquiry's TAC in lower case; letters and digits are otherwise the same as in kKnown[0].
    EXPECT_EQ(Check(kNormalKey, "--text", kKnown[0].text, "00000042", "80ea1bff056a2fa1").exitCode, 0);
}

TEST(CheckTac, TheCardKeyFromTheCardModelsDescription) {
    const std::string path = std::string(KOVA_FISC_CARDS_DIR) + "/normal.card";
    // --card takes a bare name as well as a path to the file, and both must lead to the same key.
    for (const std::string& card : {std::string("normal"), path}) {
        SCOPED_TRACE(card);
        const auto r = Bank({"check-tac", "--card", card, "--text", kKnown[0].text, "--IccSeqNo", "00000042", "--TAC",
                            kKnown[0].tac});
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    }
    // other.card holds the key 000102...0F.
    const auto other = Bank({"check-tac", "--card", "other", "--text", kKnown[0].text, "--IccSeqNo", "00000042",
                            "--TAC", "FAB8E6207D066DF7"});
    EXPECT_EQ(other.exitCode, 0) << other.out << other.err;
}

}  // namespace
}  // namespace kova::bank::test
