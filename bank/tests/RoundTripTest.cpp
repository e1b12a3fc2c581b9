// The whole loop on the in-memory reader with the FISC card model
// (normal.card): the bank issues a visit, the component takes its digits and
// token, the card and the component produce the outputs, and the bank opens
// and checks them. Built with the component's own settings.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bank/Command.h"
#include "bank/tests/BankTestSupport.h"
#include "engine/ResultCodes.h"
#include "tac/TacCore.h"
#include "tests/unit/CardFixture.h"

namespace kova::bank::test {
namespace {

using kova::test::CardFixture;

const std::string kCardNo = "4D415354455230303030303030303031";
const std::string kAccount0 = "0050123456789012";  // record 3
const std::string kAccount2 = "0050987654321098";  // record 5

// The component takes its own Text type, while the bank's side works with std::string; this is the
// bridge for ASCII values.
Text A(const std::string& ascii) { return Text::Ascii(ascii); }

// Reads the card description that the fixture's card is built from. A file that can't be opened
// gives an empty string, with no error at this point.
std::string NormalCard() {
    std::ifstream in(KOVA_FISC_CARDS_DIR "/normal.card");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The bank of this build, as a script runs it.
CommandOutcome BuiltBank(std::vector<std::string> args) { return RunBankCommand(args); }

struct Issued {
    // `token` is the JSON field SessionKey, the enciphered form for the component; `sessionKey` is
    // the field of the same name, the plain key the bank keeps. The two field names differ just in
    // the case of their first letter, and Field tells them apart by it.
    std::string nono, token, sessionKey, tokenKey;
};

// The same seed gives the same visit, so a test can name another visit by another number. EXPECT
// is used because ASSERT can't leave a function that returns a value; after a failed run the
// fields read "<no nono>" and the like.
Issued IssueVisit(int seed) {
    const auto r = BuiltBank({"issue", "--seed", std::to_string(seed)});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return {Field(r.out, "nono"), Field(r.out, "SessionKey"), Field(r.out, "sessionKey"), Field(r.out, "tokenKey")};
}

class RoundTrip : public ::testing::Test {
protected:
    // Puts in what a page would supply, for visit 11. The tests rebuild their transaction texts
    // from these values, so a change here changes the expected TACs. The amount 1500, for example,
    // appears in the fee text as 00000000150000: two decimals added, then zeros in front up to 14
    // digits.
    void SetUp() override {
        engine().ReaderType = 1;
        visit = IssueVisit(11);
        engine().PutNono(A(visit.nono));
        engine().PutSessionKey(A(visit.token));
        engine().PutFdId(A("FD000001"));
        engine().PutFdChkCode(A("CHK00001"));
        engine().PutAmount(A("1500"));
        engine().PutServerDateTime(A("20240315093005"));
        engine().PutAccountNo(A(kAccount0));
        engine().PutFeeName(Text::FromUtf8("牌照稅"));
        engine().PutIdNo(A("A123456789"));
    }
    CardEngine& engine() { return f.engine(); }
    // The card's reader turns into a second-generation one whose user
    // confirms; the PIN comes from the page (reader type 3).
    void OnConfirmingSecondGenReader() {
        // A failed ASSERT leaves just this helper, not the test that called it.
        ASSERT_EQ(f.bench.Steer("reader second-gen").substr(0, 2), "OK");
        ASSERT_EQ(f.bench.Steer("user default confirm").substr(0, 2), "OK");
        engine().ReaderType = 3;
    }
    // An empty `sessionKey` stands for the key of the fixture's visit; a test passes another one
    // to show that the outputs don't open under it.
    CommandOutcome Open(std::vector<std::string> checks, const std::string& sessionKey = "") {
        std::vector<std::string> args = {"open", "--session-key", sessionKey.empty() ? visit.sessionKey : sessionKey};
        args.insert(args.end(), checks.begin(), checks.end());
        return BuiltBank(args);
    }
    // Takes the sequence number and the TAC from the engine at the time of the call, so it belongs
    // after the transaction that produced them. The text is rebuilt by the test, independently of
    // the engine.
    CommandOutcome CheckTac(const std::string& text) {
        return BuiltBank({"check-tac", "--card", "normal", "--text", text, "--IccSeqNo", engine().IccSeqNo.Utf8(),
                          "--TAC", engine().TAC.Utf8()});
    }

    // Built anew for each test, card included, so the card's sequence number doesn't depend on
    // which tests ran before.
    CardFixture f{NormalCard()};
    Issued visit;
};

TEST_F(RoundTrip, TheComponentTakesEveryIssuedVisit) {
    for (int seed = 0; seed < 50; ++seed) {
        SCOPED_TRACE(seed);
        const Issued v = IssueVisit(seed);
        engine().PutNono(A(v.nono));
        // The token key follows from the digits alone: it has to agree before this visit's token
        // is put in.
        EXPECT_EQ(engine().CipherKeyText.Utf8(), v.tokenKey);
        engine().PutSessionKey(A(v.token));
        ASSERT_EQ(CheckServerToken(engine()), 0);
        EXPECT_EQ(f.t.process.PlainSessionKey.Utf8(), v.sessionKey);
    }
}

TEST_F(RoundTrip, ATokenForAnotherVisitsDigitsIsNotTheBanks) {
    // The token of visit 12 meets a component that still holds the digits of visit 11, so the two
    // sides' token keys differ.
    const Issued other = IssueVisit(12);
    engine().PutSessionKey(A(other.token));
    EXPECT_EQ(CheckServerToken(engine()), code::kNotBanksServer);
    // A new token for the same digits is taken.
    const auto again = BuiltBank({"issue", "--seed", "13", "--nono", visit.nono});
    engine().PutSessionKey(A(Field(again.out, "SessionKey")));
    EXPECT_EQ(CheckServerToken(engine()), 0);
    EXPECT_EQ(f.t.process.PlainSessionKey.Utf8(), Field(again.out, "sessionKey"));
}

TEST_F(RoundTrip, TheLoginOpensToTheCardNumberTheEightSlotsAndTheSessionKey) {
    ASSERT_EQ(engine().VerifyPIN(A("1234")), 0);
    ASSERT_EQ(engine().DoLoginTAC(), 0) << engine().GetErrorInfo().Utf8();
    // The login leaves its proof in SessionTAC, but the bank opens it as LoginSessionTAC, a longer
    // text than the plain SessionTAC of the other transactions.
    const std::string proof = engine().SessionTAC.Utf8();
    // Accounts are given for slots 0 and 2 alone; the check has to succeed with the other slots
    // left out.
    const std::vector<std::string> expected = {"--LoginSessionTAC", proof,     "--CardNo",     kCardNo,
                                               "--AccountNo0",      kAccount0, "--AccountNo2", kAccount2};
    const auto r = Open(expected);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;

    auto swapped = expected;
    // Element 7 is the value after --AccountNo2. It stays a well-formed account number, so the
    // result is a mismatch (1) and not malformed input (2).
    swapped[7] = kAccount0;
    EXPECT_EQ(Open(swapped).exitCode, 1);
    EXPECT_EQ(Open(expected, IssueVisit(12).sessionKey).exitCode, 1);
}

TEST_F(RoundTrip, TheInquirysTacIsTheCardsOverTheInquiryText) {
    engine().PutPCode(A("2500"));
    ASSERT_EQ(engine().DoInquiryTAC(A("1234")), 0) << engine().GetErrorInfo().Utf8();
    EXPECT_EQ(engine().IccSeqNo.Utf8(), "00000042");
    EXPECT_EQ(engine().TAC.Utf8(), "80EA1BFF056A2FA1");  // the known answer of the TAC check's table
    // The adjacent literals join into one argument: transaction code, server time and ID number, 4
    // + 14 + 10 = 28 characters.
    const auto r = CheckTac("2500" "20240315093005" "A123456789");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(CheckTac("2501" "20240315093005" "A123456789").exitCode, 1);
}

TEST_F(RoundTrip, AFeePaymentsOutputsOpenAndItsTacChecks) {
    OnConfirmingSecondGenReader();
    engine().PutPCode(A("2560"));
    ASSERT_EQ(engine().DoPayFeeTAC(A("1234")), 0) << engine().GetErrorInfo().Utf8();
    const auto opened = Open({"--SessionTAC", engine().SessionTAC.Utf8(), "--EncOutAccountNo",
                              engine().EncOutAccountNo.Utf8(), "--AccountNo", kAccount0});
    EXPECT_EQ(opened.exitCode, 0) << opened.out << opened.err;
    EXPECT_EQ(Open({"--EncOutAccountNo", engine().EncOutAccountNo.Utf8(), "--AccountNo", kAccount2}).exitCode, 1);

    // Code, amount, FdId, FdChkCode, time and account: 4 + 14 + 8 + 8 + 14 + 16 = 64 characters,
    // the same text as the fee payment in the TAC check's table. The literals are joined before
    // the + applies.
    const auto checked = CheckTac("2560" "00000000150000" "FD000001" "CHK00001" "20240315093005" + kAccount0);
    EXPECT_EQ(checked.exitCode, 0) << checked.out << checked.err;
    EXPECT_EQ(Field(checked.out, "expectedTAC"), "3500FFA597A478C7");
}

TEST_F(RoundTrip, AnApplicationsEncIdOpensToTheStoredId) {
    OnConfirmingSecondGenReader();
    engine().PutPCode(A("2580"));
    engine().PutID(A("A123456789"));
    engine().PutCTelNo(A("0912345678"));
    engine().PutApplyType(1);
    ASSERT_EQ(engine().DoApplyTAC(A("1234")), 0) << engine().GetErrorInfo().Utf8();
    // The ID is compared in its stored form, filled with spaces to 16 characters; the 10
    // characters alone would be rejected as malformed.
    const auto opened = Open({"--EncID", engine().EncID.Utf8(), "--ID", "A123456789      ", "--SessionTAC",
                              engine().SessionTAC.Utf8()});
    EXPECT_EQ(opened.exitCode, 0) << opened.out << opened.err;
    const auto checked = CheckTac("2580" "A123456789      " "CHK00001" "20240315093005" "0912345678");
    EXPECT_EQ(checked.exitCode, 0) << checked.out << checked.err;
    EXPECT_EQ(Field(checked.out, "expectedTAC"), "C0957ABF43C36FE5");
}

// ValueTAC is the keypad's Value enciphered by the engine under the session
// key that the token check installed.
TEST_F(RoundTrip, TheKeypadsValueTacOpensToTheDigits) {
    ASSERT_EQ(CheckServerToken(engine()), 0);
    const std::string valueTac = engine().EncryptTextToHex(A("907")).Utf8();
    const auto r = Open({"--ValueTAC", valueTac, "--Value", "907"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // Same length, one digit off: a mismatch, not malformed input.
    EXPECT_EQ(Open({"--ValueTAC", valueTac, "--Value", "908"}).exitCode, 1);
}

}  // namespace
}  // namespace kova::bank::test
