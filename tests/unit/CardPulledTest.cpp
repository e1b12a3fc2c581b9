// The card pulled at every exchange of every card flow, and each PC/SC call
// of the flow failing once, on the in-memory reader: a flow is first run
// whole to learn its calls; then, from a fresh card each time, the card
// leaves the reader just before exchange k, or just after the card carried
// out exchange k's command so that its answer is lost (or call k answers a
// PC/SC error). The flow must end with a failure, a transaction must leave
// its outputs as they were, and once the card is back and connected again as
// a page would, the same flow must succeed. Then what the three reads leave
// in their fields when the card goes, and what the card holds when the
// answer to a PIN or record write is lost.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/TransferDlgNew.h"
#include "engine/ResultCodes.h"
#include "kova_settings.h"
#include "tests/unit/CardFixture.h"
#include "tests/unit/SessionCipher.h"

namespace kova::test {
namespace {

const std::string kTokenKey = "TokenKey-0123456";
const std::string kSession = std::string(settings::kBankCode) + "Session-Key1";

Text A(const std::string& ascii) { return Text::Ascii(ascii); }

struct Fx {
    TestEngine t;
    bench::InMemoryBench bench{t.card};
    CardEngine& e() { return t.engine; }
    void Steer(const std::string& line) { ASSERT_EQ(bench.Steer(line).substr(0, 2), "OK") << line; }
};

struct Flow {
    const char* name;
    std::int32_t readerType;
    bool transaction;  // leaves IccSeqNo, TAC, EncOutAccountNo, EncID, SessionTAC untouched on failure
    void (*prepare)(Fx&);
    std::int32_t (*run)(Fx&);
    // The re-insert procedure connects again after OK, as ConnectCard does.
    bool reconnects = false;
    // Its confirmation's dialog template, when the flow has one.
    int confirmation = 0;
};

void PrintTo(const Flow& flow, std::ostream* out) { *out << flow.name; }

void Nothing(Fx&) {}
void Verified(Fx& f) { f.t.process.PinVerified = true; }
void UserPin(Fx& f) { f.Steer("user confirm pin=1234"); }
void UserConfirm(Fx& f) { f.Steer("user confirm"); }
// The detailed dialog takes the PIN on its own entry, then the reader asks
// for the confirmation.
void UserPinTwice(Fx& f) {
    UserPin(f);
    UserPin(f);
}
void UserNewPin(Fx& f) { f.Steer("user confirm pin=1234 new-pin=5678"); }

void Inputs(Fx& f, const char* pcode) {
    CardEngine& e = f.e();
    e.CipherKeyText = A(kTokenKey);
    e.PutSessionKey(A(MakeToken(kTokenKey, kSession)));
    e.PutFdId(A("FD000001"));
    e.PutFdChkCode(A("CHK00001"));
    e.PutAmount(A("1500"));
    e.PutServerDateTime(A("20240315093005"));
    e.PutFeeType(A("TAX01"));
    e.PutFeeName(Text::FromUtf8("牌照稅"));
    e.PutAccountNo(A("0050123456789012"));
    e.PutInAccountNo(A("1234567890123456"));
    e.PutMerchantId(A("M00000000000000000000000000042"));
    e.PutIdNo(A("A123456789"));
    e.PutPCode(A(pcode));
}
// The user of the re-insert confirmation: the card out, back, OK; told
// that the card is out, the user puts it back.
void Reinsert(Fx& f) {
    f.t.dialogs.OnMessageBox([&f] {
        if (!f.t.card.CardIn(f.bench.CardReader())) f.bench.Insert();
    });
    f.t.dialogs.PlanNext({UserStep::Seconds(), UserStep::Act([&f] { f.bench.Pull(); }), UserStep::Seconds(),
                          UserStep::Act([&f] { f.bench.Insert(); }), UserStep::Seconds(),
                          UserStep::Press(kCommandOk)});
}
// The transfer's keypad confirmation: the card out and back, the
// in-account's last three digits 4, 5, 6 clicked on the dialog's keys, OK.
void ReinsertTyping(Fx& f) {
    f.t.dialogs.OnMessageBox([&f] {
        if (!f.t.card.CardIn(f.bench.CardReader())) f.bench.Insert();
    });
    auto digit = [](int d) { return UserStep::Press(CTransferDlgNew::kFirstDigitControl + d); };
    f.t.dialogs.PlanNext({UserStep::Seconds(), UserStep::Act([&f] { f.bench.Pull(); }), UserStep::Seconds(),
                          UserStep::Act([&f] { f.bench.Insert(); }), UserStep::Seconds(), digit(4), digit(5),
                          digit(6), UserStep::Press(kCommandOk)});
}
template <const char* PCode, void (*User)(Fx&)>
void Tac(Fx& f) {
    Inputs(f, PCode);
    User(f);
}
template <const char* PCode, void (*User)(Fx&)>
void Transfer(Fx& f) {
    Inputs(f, PCode);
    f.e().PutInBankNo(A("00812345"));
    User(f);
}
template <std::int32_t ApplyType, void (*User)(Fx&)>
void Apply(Fx& f) {
    Inputs(f, "2590");
    f.e().PutID(A("A123456789"));
    f.e().PutApplyType(ApplyType);
    User(f);
}
void Draw(Fx& f) {
    f.Steer("random 0102030405060708");
    ASSERT_EQ(f.e().DoActiveTAC(), 0);
    f.t.Put("Key", T("5DC8D5A6AF38131B"));
    f.t.Put("aPIN", T("5678FFFFFFFFFFFF"));
}
// Accounts and in-accounts none of which normal.card holds.
const char* const kNewAccounts[8] = {"0050111122223330", "0050111122223331", "0050111122223332", "0050111122223333",
                                     "0050111122223334", "0050111122223335", "0050111122223336", "0050111122223337"};
const char* const kNewInAccounts[8] = {"008123450000999988887770", "008123450000999988887771",
                                       "008123450000999988887772", "008123450000999988887773",
                                       "008123450000999988887774", "008123450000999988887775",
                                       "008123450000999988887776", "008123450000999988887777"};
void DrawWithCardData(Fx& f) {
    Draw(f);
    for (int k = 0; k < 8; ++k) {
        f.t.Put(("aAccountNo" + std::to_string(k)).c_str(), T(kNewAccounts[k]));
        f.t.Put(("aAuthInAccountNo" + std::to_string(k)).c_str(), T(kNewInAccounts[k]));
    }
}

constexpr char k2500[] = "2500", k2530[] = "2530", k2531[] = "2531", k2560[] = "2560", k2564[] = "2564",
               k2540[] = "2540", k2541[] = "2541", k2520[] = "2520", k2521[] = "2521";

std::int32_t RunVerify(Fx& f) { return f.e().VerifyPIN(A(f.e().ReaderType == 2 ? "" : "1234")); }
std::int32_t RunChange(Fx& f) {
    const bool keypad = f.e().ReaderType == 2;
    return f.e().ChangePIN(A(keypad ? "" : "1234"), A(keypad ? "" : "5678"));
}
Text PinFor(Fx& f) { return A(f.e().ReaderType == 2 ? "" : "1234"); }

const Flow kFlows[] = {
    {"ConnectCard", 1, false, Nothing, [](Fx& f) { return f.e().ConnectCard(); }},
    {"ReadBasicData", 1, false, Nothing, [](Fx& f) { return f.e().ReadBasicData(); }},
    {"ReadAuthInAcctNo", 1, false, Nothing, [](Fx& f) { return f.e().ReadAuthInAcctNo(); }},
    {"ReadTACLog", 1, false, Verified, [](Fx& f) { return f.e().ReadTACLog(); }},
    {"VerifyPIN_Type1", 1, false, Nothing, RunVerify},
    {"VerifyPIN_Type2", 2, false, UserPin, RunVerify},
    {"VerifyPIN_Type3", 3, false, UserConfirm, RunVerify},
    {"ChangePIN_Type1", 1, false, Nothing, RunChange},
    {"ChangePIN_Type2", 2, false, UserNewPin, RunChange},
    {"ChangePIN_Type3", 3, false, UserConfirm, RunChange},
    {"DoInquiryTAC_Type1", 1, true, Tac<k2500, Nothing>, [](Fx& f) { return f.e().DoInquiryTAC(PinFor(f)); }},
    {"DoInquiryTAC_Type2", 2, true, Tac<k2500, UserPin>, [](Fx& f) { return f.e().DoInquiryTAC(PinFor(f)); }},
    {"DoInquiryTAC_Type3", 3, true, Tac<k2500, UserConfirm>, [](Fx& f) { return f.e().DoInquiryTAC(PinFor(f)); }},
    {"DoPayTaxTAC_Type1_Reinsert", 1, true, Tac<k2531, Reinsert>, [](Fx& f) { return f.e().DoPayTaxTAC(PinFor(f)); }, true, 904},
    {"DoPayTaxTAC_Type2_Brief", 2, true, Tac<k2531, UserPin>, [](Fx& f) { return f.e().DoPayTaxTAC(PinFor(f)); }},
    {"DoPayTaxTAC_Type2_Detailed", 2, true, Tac<k2530, UserPinTwice>, [](Fx& f) { return f.e().DoPayTaxTAC(PinFor(f)); }},
    {"DoPayTaxTAC_Type3_Brief", 3, true, Tac<k2531, UserConfirm>, [](Fx& f) { return f.e().DoPayTaxTAC(PinFor(f)); }},
    {"DoPayTaxTAC_Type3_Detailed", 3, true, Tac<k2530, UserConfirm>, [](Fx& f) { return f.e().DoPayTaxTAC(PinFor(f)); }},
    {"DoPayFeeTAC_Type1_Reinsert", 1, true, Tac<k2564, Reinsert>, [](Fx& f) { return f.e().DoPayFeeTAC(PinFor(f)); }, true, 904},
    {"DoPayFeeTAC_Type2_Brief", 2, true, Tac<k2564, UserPin>, [](Fx& f) { return f.e().DoPayFeeTAC(PinFor(f)); }},
    {"DoPayFeeTAC_Type2_Detailed", 2, true, Tac<k2560, UserPinTwice>, [](Fx& f) { return f.e().DoPayFeeTAC(PinFor(f)); }},
    {"DoPayFeeTAC_Type3_Brief", 3, true, Tac<k2564, UserConfirm>, [](Fx& f) { return f.e().DoPayFeeTAC(PinFor(f)); }},
    {"DoPayFeeTAC_Type3_Detailed", 3, true, Tac<k2560, UserConfirm>, [](Fx& f) { return f.e().DoPayFeeTAC(PinFor(f)); }},
    {"DoPayMoneyTAC_Type1_Reinsert", 1, true, Tac<k2541, Reinsert>, [](Fx& f) { return f.e().DoPayMoneyTAC(PinFor(f)); }, true, 904},
    {"DoPayMoneyTAC_Type2_Brief", 2, true, Tac<k2541, UserPin>, [](Fx& f) { return f.e().DoPayMoneyTAC(PinFor(f)); }},
    {"DoPayMoneyTAC_Type2_Detailed", 2, true, Tac<k2540, UserPinTwice>, [](Fx& f) { return f.e().DoPayMoneyTAC(PinFor(f)); }},
    {"DoPayMoneyTAC_Type3_Brief", 3, true, Tac<k2541, UserConfirm>, [](Fx& f) { return f.e().DoPayMoneyTAC(PinFor(f)); }},
    {"DoPayMoneyTAC_Type3_Detailed", 3, true, Tac<k2540, UserConfirm>, [](Fx& f) { return f.e().DoPayMoneyTAC(PinFor(f)); }},
    {"DoLoginTAC", 1, true, [](Fx& f) { Inputs(f, k2500); Verified(f); }, [](Fx& f) { return f.e().DoLoginTAC(); }},
    {"DoActiveTAC", 1, false, [](Fx& f) { f.Steer("random 0102030405060708"); },
     [](Fx& f) { return f.e().DoActiveTAC(); }},
    {"SetCardActive", 1, false, Draw, [](Fx& f) { return f.e().SetCardActive(); }},
    {"SetPinActive", 1, false, Draw, [](Fx& f) { return f.e().SetPinActive(); }},
    {"SetCardData", 1, false, DrawWithCardData, [](Fx& f) { return f.e().SetCardData(); }},
    {"DoTransferTAC_Type1_Keypad", 1, true, Transfer<k2520, ReinsertTyping>,
     [](Fx& f) { return f.e().DoTransferTAC(PinFor(f)); }, true, 104},
    {"DoTransferTAC_Type2_Brief", 2, true, Transfer<k2521, UserPin>, [](Fx& f) { return f.e().DoTransferTAC(PinFor(f)); }},
    {"DoTransferTAC_Type2_Detailed", 2, true, Transfer<k2520, UserPinTwice>,
     [](Fx& f) { return f.e().DoTransferTAC(PinFor(f)); }},
    {"DoTransferTAC_Type3_Brief", 3, true, Transfer<k2521, UserConfirm>,
     [](Fx& f) { return f.e().DoTransferTAC(PinFor(f)); }},
    {"DoTransferTAC_Type3_Detailed", 3, true, Transfer<k2520, UserConfirm>,
     [](Fx& f) { return f.e().DoTransferTAC(PinFor(f)); }},
    {"DoNBTransferTAC_Type1_Keypad", 1, true, Transfer<k2520, ReinsertTyping>,
     [](Fx& f) { return f.e().DoNBTransferTAC(PinFor(f)); }, true, 104},
    {"DoNBTransferTAC_Type2_Brief", 2, true, Transfer<k2521, UserPin>,
     [](Fx& f) { return f.e().DoNBTransferTAC(PinFor(f)); }},
    {"DoNBTransferTAC_Type2_Detailed", 2, true, Transfer<k2520, UserPinTwice>,
     [](Fx& f) { return f.e().DoNBTransferTAC(PinFor(f)); }},
    {"DoNBTransferTAC_Type3_Brief", 3, true, Transfer<k2521, UserConfirm>,
     [](Fx& f) { return f.e().DoNBTransferTAC(PinFor(f)); }},
    {"DoNBTransferTAC_Type3_Detailed", 3, true, Transfer<k2520, UserConfirm>,
     [](Fx& f) { return f.e().DoNBTransferTAC(PinFor(f)); }},
    // On the plain reader ApplyType 1 confirms on template 204, 3 on 203;
    // the bench's second-generation reader is no "Todos eCode Connectable
    // II", so type 2 takes the PIN on the reader before the rows.
    {"DoApplyTAC_Type1_Reinsert204", 1, true, Apply<1, Reinsert>, [](Fx& f) { return f.e().DoApplyTAC(PinFor(f)); },
     true, 204},
    {"DoApplyTAC_Type1_Reinsert203", 1, true, Apply<3, Reinsert>, [](Fx& f) { return f.e().DoApplyTAC(PinFor(f)); },
     true, 203},
    {"DoApplyTAC_Type2_TwoRows", 2, true, Apply<2, UserPinTwice>, [](Fx& f) { return f.e().DoApplyTAC(PinFor(f)); }},
    {"DoApplyTAC_Type2_ThreeRows", 2, true, Apply<3, UserPinTwice>,
     [](Fx& f) { return f.e().DoApplyTAC(PinFor(f)); }},
    {"DoApplyTAC_Type3_TwoRows", 3, true, Apply<1, UserConfirm>, [](Fx& f) { return f.e().DoApplyTAC(PinFor(f)); }},
    {"DoApplyTAC_Type3_ThreeRows", 3, true, Apply<3, UserConfirm>, [](Fx& f) { return f.e().DoApplyTAC(PinFor(f)); }},
};

std::vector<std::string> Outputs(CardEngine& e) {
    return {e.IccSeqNo.Utf8(), e.TAC.Utf8(), e.EncOutAccountNo.Utf8(), e.EncID.Utf8(), e.SessionTAC.Utf8()};
}
const std::vector<std::string> kOld = {"old-seq", "old-tac", "old-enc-account", "old-enc-id", "old-session-tac"};

class CardPulled : public ::testing::TestWithParam<Flow> {
protected:
    void SetUp() override {
        InstallPlatformCodec();
        ASSERT_EQ(f.e().ConnectDriver(), 0);
        f.e().PutReaderName(Text::FromUtf8(f.bench.CardReader()));
        f.t.card.KeepEveryCall(true);
    }
    // A fresh card connected on the flow's reader, the flow's inputs and
    // user, the outputs marked.
    void Fresh() {
        f.bench.Reset();  // no pull waiting
        if (Flow().readerType != 1) f.Steer("reader second-gen");
        ASSERT_EQ(f.e().ConnectCard(), 0) << f.t.ErrorInfo();
        f.e().ReaderType = Flow().readerType;
        Flow().prepare(f);
        CardEngine& e = f.e();
        e.IccSeqNo = A(kOld[0]), e.TAC = A(kOld[1]), e.EncOutAccountNo = A(kOld[2]), e.EncID = A(kOld[3]),
        e.SessionTAC = A(kOld[4]);
        f.t.card.ClearCalls();
    }
    const kova::test::Flow& Flow() const { return GetParam(); }
    // The whole flow: the functions of its calls, in order.
    std::vector<std::string> Calls() {
        Fresh();
        EXPECT_EQ(Flow().run(f), 0) << f.t.ErrorInfo();
        if (Flow().confirmation) {
            const auto& runs = f.t.dialogs.Runs();
            EXPECT_EQ(runs.empty() ? 0 : runs.back().templateId, Flow().confirmation);
        }
        std::vector<std::string> out;
        for (const auto& c : f.t.card.Calls()) out.push_back(c.function);
        return out;
    }
    // After a failed run: the card back, connected again, the flow once more.
    void Recovers() {
        f.t.card.BeforeCall("", 0, nullptr);
        f.t.card.AfterExchange(0, nullptr);
        if (!f.t.card.CardIn(f.bench.CardReader())) f.bench.Insert();
        f.t.dialogs.ClearPlans();
        f.Steer("user clear");
        ASSERT_EQ(f.e().ConnectCard(), 0) << f.t.ErrorInfo();
        f.e().ReaderType = Flow().readerType;
        // The PIN may have changed on the card; the flow starts again from
        // the same fresh card.
        Fresh();
        EXPECT_EQ(Flow().run(f), 0) << f.t.ErrorInfo();
    }
    // What the flow's outputs hold after a failure.
    void Untouched() {
        if (Flow().transaction) {
            EXPECT_EQ(Outputs(f.e()), kOld);
        }
    }

    // The card pulled at (or after) each exchange of the flow in turn; the
    // outcome at each on one line.
    void AtEachExchange(const char* how, void (bench::InMemoryBench::*pull)(std::size_t)) {
        const auto calls = Calls();
        std::size_t exchanges = 0;
        for (const auto& c : calls) exchanges += c == "SCardTransmit";
        ASSERT_GT(exchanges, 0u);
        std::string line = std::string(Flow().name) + " " + how + " (" + std::to_string(exchanges) + "):";
        for (std::size_t k = 0; k < exchanges; ++k) {
            SCOPED_TRACE(std::string(how) + " exchange " + std::to_string(k));
            Fresh();
            (f.bench.*pull)(k);
            const std::size_t boxes = f.t.dialogs.OwnerlessMessageBoxes().size();
            const std::int32_t r = Flow().run(f);
            char buf[32];
            std::snprintf(buf, sizeof buf, " %zu=%d", k, r);
            line += buf;
            // The card gone at the reconnection after OK on the re-insert
            // confirmation: the procedure opens the dialog again, finds no
            // card and says so; the user puts it back and lets the countdown
            // run out.
            const bool againAfterBox =
                r == code::kConfirmTimeout && f.t.dialogs.OwnerlessMessageBoxes().size() > boxes;
            EXPECT_TRUE(r == code::kCardChanged || againAfterBox) << r << " " << f.t.ErrorInfo();
            EXPECT_EQ(againAfterBox, Flow().reconnects && k == 12) << r;
            Untouched();
            Recovers();
        }
        std::printf("%s\n", line.c_str());
    }

    Fx f;
};

// The number of the call among those of its function.
std::size_t NthOf(const std::vector<std::string>& calls, std::size_t k) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < k; ++i) n += calls[i] == calls[k];
    return n;
}

TEST_P(CardPulled, BeforeEachExchange) { AtEachExchange("pulled", &bench::InMemoryBench::PullAtExchange); }

// The card did the work, its answer is lost: the same failure, the same
// outputs untouched.
TEST_P(CardPulled, AfterEachExchangeItsAnswerLost) {
    AtEachExchange("answer lost", &bench::InMemoryBench::PullAfterExchange);
}

TEST_P(CardPulled, EachCallFailingOnce) {
    const auto calls = Calls();
    const std::int32_t codes[] = {scard::kRemovedCard, scard::kResetCardWarning, scard::kCommDataLost,
                                  static_cast<std::int32_t>(0x80100016u)};
    for (const std::int32_t c : codes) {
        char head[64];
        std::snprintf(head, sizeof head, "%s %08X:", Flow().name, static_cast<std::uint32_t>(c));
        std::string line = head;
        for (std::size_t k = 0; k < calls.size(); ++k) {
            SCOPED_TRACE(calls[k] + " " + std::to_string(k) + " code " + head);
            Fresh();
            f.t.card.BeforeCall(calls[k], NthOf(calls, k), [this, &calls, k, c] { f.t.card.FailNext(calls[k], c); });
            const std::int32_t r = Flow().run(f);
            char buf[64];
            std::snprintf(buf, sizeof buf, " %s#%zu=%d", calls[k].c_str() + 5, k, r);
            line += buf;
            // After OK on the re-insert confirmation the card is connected
            // again as ConnectCard does, and a failed connection is tried
            // once more a second later: its SELECT failing once is mended.
            const auto& apdu = f.t.card.Calls().at(k).apdu;
            const bool retried = Flow().reconnects && k > 12 && apdu.size() > 2 && apdu[1] == 0xA4 && apdu[2] == 0x04;
            if (calls[k] == "SCardTransmit" && !retried) {
                EXPECT_NE(r, 0);
            }
            if (r != 0) {
                Untouched();
            }
            Recovers();
        }
        std::printf("%s\n", line.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFlow, CardPulled, ::testing::ValuesIn(kFlows),
                         [](const ::testing::TestParamInfo<Flow>& info) { return std::string(info.param.name); });

// ---- What a read leaves when the card goes ----

const std::string kZeros8(8, '0'), kZeros16(16, '0');

// A field a read writes: its scriptable name, what the read sets it to
// before the first command (nullptr: it is not reset), what normal.card
// gives it (nullptr: its record has no data and leaves it as it was), and
// the exchange whose answer brings that.
struct ReadField {
    const char* name;
    const char* reset;
    const char* card;
    std::size_t readBy;
};
struct Read {
    const char* name;
    std::int32_t (CardEngine::*member)();
    std::size_t exchanges;
    std::vector<ReadField> fields;
    const char* count;     // the count the read sets only when it ends well
    std::int32_t cardCount;
};

const Read kReads[] = {
    {"ReadBasicData", &CardEngine::ReadBasicData, 12,
     {{"IssuerBankNo", nullptr, "00500000", 1},
      {"CardRemark", nullptr, "544553542043415244203031000000000000000000000000000000000000", 2},
      {"AccountNo0", kZeros16.c_str(), "0050123456789012", 3},
      {"MasterAccountNo", nullptr, "0050123456789012", 3},
      {"AccountNo1", kZeros16.c_str(), kZeros16.c_str(), 4},
      {"AccountNo2", kZeros16.c_str(), "0050987654321098", 5},
      {"AccountNo3", kZeros16.c_str(), kZeros16.c_str(), 6},
      {"AccountNo4", kZeros16.c_str(), kZeros16.c_str(), 7},
      {"AccountNo5", kZeros16.c_str(), kZeros16.c_str(), 8},
      {"AccountNo6", kZeros16.c_str(), kZeros16.c_str(), 9},
      {"AccountNo7", kZeros16.c_str(), kZeros16.c_str(), 10},
      {"CardNo", nullptr, "4D415354455230303030303030303031", 11}},
     "AccountCount", 2},
    {"ReadAuthInAcctNo", &CardEngine::ReadAuthInAcctNo, 9,
     {{"AuthInBankNo0", kZeros8.c_str(), "00812345", 1},
      {"AuthInAccountNo0", kZeros16.c_str(), "0000111122223333", 1},
      {"AuthInBankNo1", kZeros8.c_str(), kZeros8.c_str(), 2},
      {"AuthInAccountNo1", kZeros16.c_str(), kZeros16.c_str(), 2},
      {"AuthInBankNo2", kZeros8.c_str(), kZeros8.c_str(), 3},
      {"AuthInAccountNo2", kZeros16.c_str(), kZeros16.c_str(), 3},
      {"AuthInBankNo3", kZeros8.c_str(), "00700000", 4},
      {"AuthInAccountNo3", kZeros16.c_str(), "0000444455556666", 4},
      {"AuthInBankNo4", kZeros8.c_str(), kZeros8.c_str(), 5},
      {"AuthInAccountNo4", kZeros16.c_str(), kZeros16.c_str(), 5},
      {"AuthInBankNo5", kZeros8.c_str(), kZeros8.c_str(), 6},
      {"AuthInAccountNo5", kZeros16.c_str(), kZeros16.c_str(), 6},
      {"AuthInBankNo6", kZeros8.c_str(), kZeros8.c_str(), 7},
      {"AuthInAccountNo6", kZeros16.c_str(), kZeros16.c_str(), 7},
      {"AuthInBankNo7", kZeros8.c_str(), kZeros8.c_str(), 8},
      {"AuthInAccountNo7", kZeros16.c_str(), kZeros16.c_str(), 8}},
     "AuthInCount", 2},
    {"ReadTACLog", &CardEngine::ReadTACLog, 11,
     {{"TACLog0", nullptr, "303030303030343132353030323032343031323074C0B38D99110A87", 1},
      {"TACLog1", nullptr, "30303030303034303235323132303234303131397A0B136C5A0840E6", 2},
      {"TACLog2", nullptr, "3030303030303339323530303230323430313138218C7EA75DBA3625", 3},
      {"TACLog3", nullptr, nullptr, 4},
      {"TACLog4", nullptr, nullptr, 5},
      {"TACLog5", nullptr, nullptr, 6},
      {"TACLog6", nullptr, nullptr, 7},
      {"TACLog7", nullptr, nullptr, 8},
      {"TACLog8", nullptr, nullptr, 9},
      {"TACLog9", nullptr, nullptr, 10}},
     nullptr, 0},
};

void PrintTo(const Read& read, std::ostream* out) { *out << read.name; }

// The earlier card's values: every field a read writes marked "old <name>",
// the counts 7.
void MarkCardFields(Fx& f) {
    CardEngine& e = f.e();
    auto old = [](const std::string& name) { return A("old " + name); };
    e.IssuerBankNo = old("IssuerBankNo");
    e.CardRemark = old("CardRemark");
    e.MasterAccountNo = old("MasterAccountNo");
    f.t.process.CardNo = old("CardNo");
    for (std::size_t k = 0; k < 8; ++k) {
        e.AccountNoSlot[k] = old("AccountNo" + std::to_string(k));
        e.AuthInBankNo[k] = old("AuthInBankNo" + std::to_string(k));
        e.AuthInAccountNo[k] = old("AuthInAccountNo" + std::to_string(k));
    }
    for (std::size_t k = 0; k < 10; ++k) e.TACLog[k] = old("TACLog" + std::to_string(k));
    e.AccountCount = 7;
    e.AuthInCount = 7;
}

class ReadPulled : public ::testing::TestWithParam<Read> {
protected:
    void SetUp() override {
        InstallPlatformCodec();
        ASSERT_EQ(f.e().ConnectDriver(), 0);
        f.e().PutReaderName(Text::FromUtf8(f.bench.CardReader()));
        f.e().ReaderType = 1;
        f.t.process.PinVerified = true;
    }
    // The fields after the read ended at exchange `k` (`exchanges`: it
    // ran whole), as the table says they must be.
    void ExpectFieldsAt(std::size_t k) {
        for (const ReadField& field : GetParam().fields) {
            const std::string old = std::string("old ") + field.name;
            const bool read = k > field.readBy;
            const char* expected = read && field.card ? field.card : field.reset ? field.reset : old.c_str();
            EXPECT_EQ(f.t.GetText(field.name), expected) << field.name;
        }
        if (GetParam().count) {
            const std::int32_t count = k == GetParam().exchanges ? GetParam().cardCount : 7;
            EXPECT_EQ(f.t.Get(GetParam().count), Value(count)) << GetParam().count;
        }
    }
    Fx f;
};

// Pulled at exchange k, or after it with its answer lost: the same fields.
// What the read resets first holds the reset value unless its record came,
// what it does not reset keeps the earlier card's value unless its record
// came, the count keeps the earlier value, the result is 5035. Run whole
// the table's card values are what the read gives.
TEST_P(ReadPulled, KeepsWhatItReadAndResetsOnlyWhatItAlwaysResets) {
    const Read& read = GetParam();
    for (const bool after : {false, true}) {
        for (std::size_t k = 0; k <= read.exchanges; ++k) {
            SCOPED_TRACE((after ? "answer lost at exchange " : "pulled at exchange ") + std::to_string(k));
            f.bench.Reset();
            ASSERT_EQ(f.e().ConnectCard(), 0);
            MarkCardFields(f);
            f.t.card.ClearCalls();
            if (k < read.exchanges) {
                if (after)
                    f.bench.PullAfterExchange(k);
                else
                    f.bench.PullAtExchange(k);
            }
            EXPECT_EQ((f.e().*read.member)(), k < read.exchanges ? code::kCardChanged : 0);
            EXPECT_EQ(f.t.card.CallsOf("SCardTransmit").size(), std::min(k + 1, read.exchanges));
            ExpectFieldsAt(k);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRead, ReadPulled, ::testing::ValuesIn(kReads),
                         [](const ::testing::TestParamInfo<Read>& info) { return std::string(info.param.name); });

// ---- A write whose answer is lost ----

// The card carried out the write and its answer never came back: the
// member reports the lost exchange (5035), never success, and the card
// holds what was written.
struct LostWrite {
    const char* name;
    std::int32_t readerType;
    void (*prepare)(Fx&);
    std::int32_t (*run)(Fx&);
    std::size_t write;  // the exchange of the write
};

void PrintTo(const LostWrite& w, std::ostream* out) { *out << w.name; }

const LostWrite kPinWrites[] = {
    {"ChangePIN_Type1", 1, Nothing, RunChange, 2},          // SELECT 00C2, VERIFY, WRITE RECORD
    {"ChangePIN_Type2", 2, UserNewPin, RunChange, 1},       // SELECT 00C2, the reader's change command
    {"ChangePIN_Type3", 3, UserConfirm, RunChange, 2},      // SELECT 00C2, VERIFY, WRITE RECORD through the reader
    {"SetPinActive", 1, Draw, [](Fx& f) { return f.e().SetPinActive(); }, 2},  // EXTERNAL AUTHENTICATE, SELECT, WRITE
    {"SetCardActive", 1, Draw, [](Fx& f) { return f.e().SetCardActive(); }, 2},
};

class PinWriteLost : public ::testing::TestWithParam<LostWrite> {
protected:
    void SetUp() override {
        InstallPlatformCodec();
        ASSERT_EQ(f.e().ConnectDriver(), 0);
        f.e().PutReaderName(Text::FromUtf8(f.bench.CardReader()));
        f.bench.Reset();
        if (GetParam().readerType != 1) f.Steer("reader second-gen");
        ASSERT_EQ(f.e().ConnectCard(), 0);
        f.e().ReaderType = GetParam().readerType;
        GetParam().prepare(f);
    }
    // The card back, connected again, the PIN presented on the plain path.
    std::int32_t VerifyAfterwards(const char* pin) {
        if (!f.t.card.CardIn(f.bench.CardReader())) f.bench.Insert();
        EXPECT_EQ(f.e().ConnectCard(), 0) << f.t.ErrorInfo();
        f.e().ReaderType = 1;
        return f.e().VerifyPIN(A(pin));
    }
    Fx f;
};

TEST_P(PinWriteLost, TheMemberFailsAndTheCardHoldsTheNewPin) {
    f.t.card.ClearCalls();
    f.bench.PullAfterExchange(GetParam().write);
    EXPECT_EQ(GetParam().run(f), code::kCardChanged);
    EXPECT_EQ(f.t.ErrorInfo(), "Card is Changed or Remove. (5035)");
    const auto sent = f.t.card.CallsOf("SCardTransmit");
    ASSERT_EQ(sent.size(), GetParam().write + 1);
    EXPECT_EQ(sent.back().result, scard::kRemovedCard);
    EXPECT_EQ(fisc::ToHex(f.bench.Card().Application().PinBlockValue()), "5678FFFFFFFFFFFF");
    EXPECT_EQ(VerifyAfterwards("1234"), code::kPinError);
    EXPECT_EQ(VerifyAfterwards("5678"), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryPinWrite, PinWriteLost, ::testing::ValuesIn(kPinWrites),
                         [](const ::testing::TestParamInfo<LostWrite>& info) { return std::string(info.param.name); });

// SetCardData: EXTERNAL AUTHENTICATE (0), SELECT 1001 (1), the accounts'
// WRITE RECORDs (2 to 9), SELECT 1002 (10), the in-accounts' (11 to 18),
// then the two reads. The answer to a write lost: 5035, the records up to
// that one written, none after it, the engine's card fields not read again;
// once the card is back the reads show what it holds.
TEST(CardDataWriteLost, TheMemberFailsAndTheCardHoldsTheRecordsUpToTheLostOne) {
    const struct {
        std::size_t write;
        std::int32_t accountsWritten, inAccountsWritten;
    } cases[] = {{2, 1, 0}, {9, 8, 0}, {11, 8, 1}, {18, 8, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE("answer lost at exchange " + std::to_string(c.write));
        Fx f;
        InstallPlatformCodec();
        ASSERT_EQ(f.e().ConnectDriver(), 0);
        f.e().PutReaderName(Text::FromUtf8(f.bench.CardReader()));
        ASSERT_EQ(f.e().ConnectCard(), 0);
        f.e().ReaderType = 1;
        DrawWithCardData(f);
        MarkCardFields(f);
        f.bench.PullAfterExchange(c.write);
        EXPECT_EQ(f.e().SetCardData(), code::kCardChanged);
        EXPECT_EQ(f.t.GetText("AccountNo0"), "old AccountNo0");
        EXPECT_EQ(f.t.GetText("AuthInAccountNo0"), "old AuthInAccountNo0");
        EXPECT_EQ(f.t.Get("AccountCount"), Value(7));

        f.bench.Insert();
        ASSERT_EQ(f.e().ConnectCard(), 0);
        ASSERT_EQ(f.e().ReadBasicData(), 0);
        ASSERT_EQ(f.e().ReadAuthInAcctNo(), 0);
        // normal.card's own: accounts in records 3 and 5, in-accounts in 1 and 4.
        const char* const cardAccounts[8] = {"0050123456789012", kZeros16.c_str(), "0050987654321098",
                                             kZeros16.c_str(), kZeros16.c_str(), kZeros16.c_str(),
                                             kZeros16.c_str(), kZeros16.c_str()};
        const char* const cardInAccounts[8] = {"0000111122223333", kZeros16.c_str(), kZeros16.c_str(),
                                               "0000444455556666", kZeros16.c_str(), kZeros16.c_str(),
                                               kZeros16.c_str(), kZeros16.c_str()};
        for (int k = 0; k < 8; ++k) {
            const std::string n = std::to_string(k);
            EXPECT_EQ(f.t.GetText(("AccountNo" + n).c_str()),
                      k < c.accountsWritten ? kNewAccounts[k] : cardAccounts[k]) << k;
            EXPECT_EQ(f.t.GetText(("AuthInAccountNo" + n).c_str()),
                      k < c.inAccountsWritten ? kNewInAccounts[k] + 8 : cardInAccounts[k]) << k;
        }
    }
}

// The answer to the TAC command lost: the card computed a TAC with sequence
// number 42 that nobody got; the payment is 5035 with its outputs as they
// were, and the next one is signed with 43.
TEST(TacAnswerLost, TheCardSignedButThePaymentFailsAndTheNextTakesTheNextNumber) {
    Fx f;
    InstallPlatformCodec();
    ASSERT_EQ(f.e().ConnectDriver(), 0);
    f.e().PutReaderName(Text::FromUtf8(f.bench.CardReader()));
    f.Steer("reader second-gen");
    ASSERT_EQ(f.e().ConnectCard(), 0);
    f.e().ReaderType = 3;
    Tac<k2531, UserConfirm>(f);
    CardEngine& e = f.e();
    e.IccSeqNo = A(kOld[0]), e.TAC = A(kOld[1]), e.EncOutAccountNo = A(kOld[2]), e.EncID = A(kOld[3]),
    e.SessionTAC = A(kOld[4]);
    f.bench.PullAfterExchange(13);  // ReadBasicData's 12, VERIFY through the reader, the TAC command
    EXPECT_EQ(e.DoPayTaxTAC(A("1234")), code::kCardChanged);
    EXPECT_EQ(Outputs(e), kOld);
    EXPECT_EQ(f.t.card.SentApdus().back().at(1), 0xE2);

    f.bench.Insert();
    ASSERT_EQ(e.ConnectCard(), 0);
    f.Steer("user confirm");
    ASSERT_EQ(e.DoPayTaxTAC(A("1234")), 0) << f.t.ErrorInfo();
    EXPECT_EQ(e.IccSeqNo.Utf8(), "00000043");
}

}  // namespace
}  // namespace kova::test
