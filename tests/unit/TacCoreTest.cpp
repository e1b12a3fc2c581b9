// The server token check and the account check of every TAC transaction.
#include <gtest/gtest.h>

#include <string>

#include "engine/ResultCodes.h"
#include "kova_settings.h"
#include "platform/linux/IconvCodec.h"
#include "tac/TacCore.h"
#include "tests/unit/SessionCipher.h"
#include "tests/unit/TestEngine.h"

namespace kova::test {
namespace {

const std::string kTokenKey = "TokenKey-0123456";
const std::string kBank = settings::kBankCode;
const std::string kSession = kBank + "Session-Key1";  // 16 characters
const std::string kProbe = "0123456789ABCDEF";

class ServerTokenTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallPlatformCodec();
        t.engine.CipherKeyText = Text::Ascii(kTokenKey);
    }
    std::int32_t Check(const std::string& token) {
        t.process.SessionKey = Text::Ascii(token);
        return CheckServerToken(t.engine);
    }
    // Which key the engine's cipher holds: its encryption of a probe
    // deciphers to the probe under that key only.
    bool CipherHolds(const std::string& key16) {
        return Decipher(key16, t.engine.EncryptTextToHex(Text::Ascii(kProbe)).Utf8()) == kProbe;
    }
    TestEngine t;
};

TEST_F(ServerTokenTest, AcceptsTheBanksTokenAndKeysTheCipherWithItsSessionKey) {
    EXPECT_EQ(Check(MakeToken(kTokenKey, kSession)), 0);
    EXPECT_EQ(t.process.PlainSessionKey.Utf8(), kSession);
    EXPECT_TRUE(CipherHolds(kSession));
}

TEST_F(ServerTokenTest, RefusesTokensThatAreNot32UpperCaseHexDigits) {
    const std::string good = MakeToken(kTokenKey, kSession);
    std::string lower = good;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_NE(lower, good);
    const struct {
        const char* what;
        std::string token;
    } cases[] = {
        {"31 digits", good.substr(0, 31)},
        {"33 digits", good + "0"},
        {"empty", ""},
        {"lower-case digits of a good token", lower},
        {"a G among the digits", std::string(good).replace(0, 1, 1, 'G')},
        {"blanks", std::string(32, ' ')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        t.process.PlainSessionKey = Text::Ascii("previous-session");
        EXPECT_EQ(Check(c.token), code::kSessionKeyInvalid);
        EXPECT_EQ(t.process.PlainSessionKey.Utf8(), "previous-session");
    }
    t.process.SessionKey = Text::Null();
    EXPECT_EQ(CheckServerToken(t.engine), code::kSessionKeyInvalid);
}

TEST_F(ServerTokenTest, AFailedCheckLeavesTheCipherWithTheTokenKey) {
    ASSERT_EQ(Check(MakeToken(kTokenKey, kSession)), 0);
    ASSERT_TRUE(CipherHolds(kSession));
    EXPECT_EQ(Check("0"), code::kSessionKeyInvalid);
    EXPECT_TRUE(CipherHolds(kTokenKey));
    EXPECT_EQ(t.process.PlainSessionKey.Utf8(), kSession);
}

TEST_F(ServerTokenTest, ATokenOfAnotherKeyIsNotTheBanks) {
    t.process.PlainSessionKey = Text::Ascii("previous-session");
    EXPECT_EQ(Check(MakeToken("Another-Key-0123", kSession)), code::kNotBanksServer);
    EXPECT_EQ(t.process.PlainSessionKey.Utf8(), "previous-session");
    EXPECT_TRUE(CipherHolds(kTokenKey));
    EXPECT_EQ(Check(MakeToken(kTokenKey, "ABCD" + kSession.substr(4))), code::kNotBanksServer);
}

TEST_F(ServerTokenTest, AZeroByteInsideTheSessionKeyLeavesTheShortText) {
    std::string shortKey = kBank + "Short";
    shortKey.append(16 - shortKey.size(), '\0');
    EXPECT_EQ(Check(MakeToken(kTokenKey, shortKey)), code::kSessionKeyInvalid);
    EXPECT_EQ(t.process.PlainSessionKey.Utf8(), kBank + "Short");
    EXPECT_TRUE(CipherHolds(kTokenKey));
}

TEST_F(ServerTokenTest, ErrorTextsOfTheTwoRefusals) {
    EXPECT_EQ(t.engine.MapResult(Check("")), code::kSessionKeyInvalid);
    EXPECT_EQ(t.ErrorInfo(), " SessionKey is not valid. (5043)");
    EXPECT_EQ(t.engine.MapResult(Check(MakeToken("Another-Key-0123", kSession))), code::kNotBanksServer);
    EXPECT_EQ(t.ErrorInfo(), "Web Server is not Bank's (check 'ATM'). (5034)");
}

class CardAccountTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallPlatformCodec();
        for (auto& slot : t.engine.AccountNoSlot) slot = Text::Ascii("0000000000000000");
        t.engine.AccountNoSlot[0] = Text::Ascii("0050123456789012");
        t.engine.AccountNoSlot[2] = Text::Ascii("0050987654321098");
        t.engine.IssuerBankNo = Text::Ascii("00500000");
    }
    TestEngine t;
};

TEST_F(CardAccountTest, OnlyAccountsTheCardHoldsMatch) {
    const struct {
        const char* account;
        bool held;
    } cases[] = {
        {"0050123456789012", true},
        {"0050987654321098", true},
        {"0000000000000000", false},  // what the empty slots hold
        {"0050123456789013", false},
        {"005012345678901", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsCardAccount(t.engine, Text::Ascii(c.account)), c.held) << c.account;
}

TEST_F(CardAccountTest, TheIssuer95100000AcceptsAnyAccount) {
    t.engine.IssuerBankNo = Text::Ascii("95100000");
    for (const char* account : {"1111222233334444", "0000000000000000", "0050123456789012"})
        EXPECT_TRUE(IsCardAccount(t.engine, Text::Ascii(account))) << account;
    t.engine.IssuerBankNo = Text::Ascii("95100001");
    EXPECT_FALSE(IsCardAccount(t.engine, Text::Ascii("1111222233334444")));
}

}  // namespace
}  // namespace kova::test
