// The card pulled at every exchange of every card flow, and each PC/SC call
// of the flow failing once, on the in-memory reader: a flow is first run
// whole to learn its calls; then, from a fresh card each time, the card
// leaves the reader just before exchange k (or call k answers a PC/SC
// error). The flow must end with a failure, a transaction must leave its
// outputs as they were, and once the card is back and connected again as a
// page would, the same flow must succeed.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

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
template <const char* PCode, void (*User)(Fx&)>
void Tac(Fx& f) {
    Inputs(f, PCode);
    User(f);
}
void Draw(Fx& f) {
    f.Steer("random 0102030405060708");
    ASSERT_EQ(f.e().DoActiveTAC(), 0);
    f.t.Put("Key", T("5DC8D5A6AF38131B"));
    f.t.Put("aPIN", T("5678FFFFFFFFFFFF"));
}

constexpr char k2500[] = "2500", k2530[] = "2530", k2531[] = "2531", k2560[] = "2560", k2564[] = "2564",
               k2540[] = "2540", k2541[] = "2541";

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
    {"DoPayTaxTAC_Type1_Reinsert", 1, true, Tac<k2531, Reinsert>, [](Fx& f) { return f.e().DoPayTaxTAC(PinFor(f)); }},
    {"DoPayTaxTAC_Type2_Brief", 2, true, Tac<k2531, UserPin>, [](Fx& f) { return f.e().DoPayTaxTAC(PinFor(f)); }},
    {"DoPayTaxTAC_Type2_Detailed", 2, true, Tac<k2530, UserPinTwice>, [](Fx& f) { return f.e().DoPayTaxTAC(PinFor(f)); }},
    {"DoPayTaxTAC_Type3_Brief", 3, true, Tac<k2531, UserConfirm>, [](Fx& f) { return f.e().DoPayTaxTAC(PinFor(f)); }},
    {"DoPayTaxTAC_Type3_Detailed", 3, true, Tac<k2530, UserConfirm>, [](Fx& f) { return f.e().DoPayTaxTAC(PinFor(f)); }},
    {"DoPayFeeTAC_Type1_Reinsert", 1, true, Tac<k2564, Reinsert>, [](Fx& f) { return f.e().DoPayFeeTAC(PinFor(f)); }},
    {"DoPayFeeTAC_Type2_Brief", 2, true, Tac<k2564, UserPin>, [](Fx& f) { return f.e().DoPayFeeTAC(PinFor(f)); }},
    {"DoPayFeeTAC_Type2_Detailed", 2, true, Tac<k2560, UserPinTwice>, [](Fx& f) { return f.e().DoPayFeeTAC(PinFor(f)); }},
    {"DoPayFeeTAC_Type3_Brief", 3, true, Tac<k2564, UserConfirm>, [](Fx& f) { return f.e().DoPayFeeTAC(PinFor(f)); }},
    {"DoPayFeeTAC_Type3_Detailed", 3, true, Tac<k2560, UserConfirm>, [](Fx& f) { return f.e().DoPayFeeTAC(PinFor(f)); }},
    {"DoPayMoneyTAC_Type1_Reinsert", 1, true, Tac<k2541, Reinsert>, [](Fx& f) { return f.e().DoPayMoneyTAC(PinFor(f)); }},
    {"DoPayMoneyTAC_Type2_Brief", 2, true, Tac<k2541, UserPin>, [](Fx& f) { return f.e().DoPayMoneyTAC(PinFor(f)); }},
    {"DoPayMoneyTAC_Type2_Detailed", 2, true, Tac<k2540, UserPinTwice>, [](Fx& f) { return f.e().DoPayMoneyTAC(PinFor(f)); }},
    {"DoPayMoneyTAC_Type3_Brief", 3, true, Tac<k2541, UserConfirm>, [](Fx& f) { return f.e().DoPayMoneyTAC(PinFor(f)); }},
    {"DoPayMoneyTAC_Type3_Detailed", 3, true, Tac<k2540, UserConfirm>, [](Fx& f) { return f.e().DoPayMoneyTAC(PinFor(f)); }},
    {"DoLoginTAC", 1, true, [](Fx& f) { Inputs(f, k2500); Verified(f); }, [](Fx& f) { return f.e().DoLoginTAC(); }},
    {"DoActiveTAC", 1, false, [](Fx& f) { f.Steer("random 0102030405060708"); },
     [](Fx& f) { return f.e().DoActiveTAC(); }},
    {"SetCardActive", 1, false, Draw, [](Fx& f) { return f.e().SetCardActive(); }},
    {"SetPinActive", 1, false, Draw, [](Fx& f) { return f.e().SetPinActive(); }},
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
        f.t.card.BeforeCall("", 0, nullptr);
        f.bench.Reset();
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
        std::vector<std::string> out;
        for (const auto& c : f.t.card.Calls()) out.push_back(c.function);
        return out;
    }
    // After a failed run: the card back, connected again, the flow once more.
    void Recovers() {
        f.t.card.BeforeCall("", 0, nullptr);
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

    Fx f;
};

// The number of the call among those of its function.
std::size_t NthOf(const std::vector<std::string>& calls, std::size_t k) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < k; ++i) n += calls[i] == calls[k];
    return n;
}

TEST_P(CardPulled, BeforeEachExchange) {
    const auto calls = Calls();
    std::size_t exchanges = 0;
    for (const auto& c : calls) exchanges += c == "SCardTransmit";
    ASSERT_GT(exchanges, 0u);
    std::string line = std::string(Flow().name) + " pulled:";
    for (std::size_t k = 0; k < exchanges; ++k) {
        SCOPED_TRACE("exchange " + std::to_string(k));
        Fresh();
        f.t.card.BeforeCall("SCardTransmit", k, [this] { f.bench.Pull(); });
        const std::size_t boxes = f.t.dialogs.OwnerlessMessageBoxes().size();
        const std::int32_t r = Flow().run(f);
        char buf[32];
        std::snprintf(buf, sizeof buf, " %zu=%d", k, r);
        line += buf;
        // The card gone at the reconnection after OK on the re-insert
        // confirmation: the procedure opens the dialog again, finds no card
        // and says so; the user puts it back and lets the countdown run out.
        const bool againAfterBox = r == code::kConfirmTimeout && f.t.dialogs.OwnerlessMessageBoxes().size() > boxes;
        EXPECT_TRUE(r == code::kCardChanged || againAfterBox) << r << " " << f.t.ErrorInfo();
        Untouched();
        Recovers();
    }
    std::printf("%s\n", line.c_str());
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
            const bool reconnectSelect = Flow().prepare == Tac<k2531, Reinsert> || Flow().prepare == Tac<k2564, Reinsert> ||
                                         Flow().prepare == Tac<k2541, Reinsert>;
            const bool retried = reconnectSelect && k > 12 && apdu.size() > 2 && apdu[1] == 0xA4 && apdu[2] == 0x04;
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

}  // namespace
}  // namespace kova::test
