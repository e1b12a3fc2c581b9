// The values the payment, transfer and application page scripts of the
// Wine bench carry as literals (tests/wine/js/pay/*.js): the nono text and
// the server token they set, and what the bench's ordinary card
// (tools/fisc-card/cards/normal.card, last sequence number 41) and the
// session key make of each of them. A build with another bank code or key
// table changes them: this test says so before the bench does.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "kova_settings.h"
#include "layers/HexText.h"
#include "platform/linux/IconvCodec.h"
#include "tests/unit/SessionCipher.h"
#include "tests/unit/TestEngine.h"
#include "tools/fisc-card/FiscCrypto.h"

namespace kova::test {
namespace {

// As in the page scripts.
const char* const kNono = "009012001014003016005018001000013002015004017006";
const char* const kToken = "2BC65EEFF2CC44847B8C76F574A808BC";
const char* const kEncOutAccountNo = "4F1E1B82052F097CA74081DA4539D6C9";
const char* const kSessionTac = "3ADB9D6E7CBD90E95563005F118316CA";
const std::string kSession = "KOVASession-Key1";
const std::string kAccount = "0050123456789012";

const fisc::CardKey kNormalCardKey = {0x2B, 0x7E, 0x15, 0x16, 0x28, 0xAE, 0xD2, 0xA6,
                                      0xAB, 0xF7, 0x15, 0x88, 0x09, 0xCF, 0x4F, 0x3C};

std::string TacOf(const std::string& data) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    return ToHexText(fisc::ComputeTac(kNormalCardKey, "00000042", std::span(bytes, data.size())));
}

TEST(PaymentPageValues, TheNonoTextKeysTheTokenOfTheSessionKey) {
    InstallPlatformCodec();
    TestEngine t;
    t.Put("nono", Text::Ascii(kNono));
    const std::string key = t.engine.CipherKeyText.Utf8();
    ASSERT_EQ(key, std::string(settings::kKeyTable).substr(1, 16));
    EXPECT_EQ(std::string(settings::kBankCode), kSession.substr(0, 4));
    EXPECT_EQ(MakeToken(key, kSession), kToken);
    EXPECT_EQ(MakeToken(kSession, kAccount), kEncOutAccountNo);
    EXPECT_EQ(MakeToken(kSession, kSession), kSessionTac);
    // The application's identity number as its setter stores it, sixteen
    // characters.
    EXPECT_EQ(MakeToken(kSession, "A123456789      "), "B0FA770260A0FB9F9ACC551567943D7E");
}

TEST(PaymentPageValues, TheCardsTacOfEachPayment) {
    struct Case {
        const char* payment;
        std::string data;  // PCode, then what the payment's TAC command carries after it
        const char* tac;
    };
    const Case cases[] = {
        {"tax", "2531" "00000000150000" "FD000001" "CHK00001" "20240315093005" "TAX01" "0050123456789012"
                "1234567890123456", "56F3C8105DE01F93"},
        {"fee", "2564" "00000000150000" "FD000001" "CHK00001" "20240315093005" "0050123456789012", "33AC8BE481A585BF"},
        {"merchant", "2541" "00000000150000" "FD000001" "CHK00001" "20240315093005"
                     "M00000000000000000000000000042" "0050123456789012", "B5848F010FCF88C0"},
        {"transfer", "2511" "00000123456700" "FD000001" "CHK00001" "20240315093005" "1234567890123579"
                     "0050123456789012", "AFA097E135C38FBC"},
        {"application", "2590" "A123456789      " "CHK00001" "20240315093005" "0912345678", "654117EF40FC05BA"},
    };
    for (const Case& c : cases) EXPECT_EQ(TacOf(c.data), c.tac) << c.payment;
}

}  // namespace
}  // namespace kova::test
