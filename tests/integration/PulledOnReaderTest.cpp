// The card pulled at the first, a middle and the last exchange of a few card
// flows, and pulled just after the card carried out that exchange's command
// so that its answer is lost, on every bench: the in-memory reader, and the
// real pcscd where the emulator counts the commands that reach it and goes
// away at the chosen one. The flow ends with 5035, the card got exactly the
// commands before the pull (and the one whose answer was lost), a
// transaction leaves its outputs as they were, and with the card back and
// connected again the flow succeeds. A PIN write whose answer is lost still
// changed the PIN on the card.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "dialogs/TransferDlgNew.h"
#include "engine/CardEngine.h"
#include "engine/ResultCodes.h"
#include "platform/memory/ScriptedDialogLayer.h"
#include "tests/integration/PulledOnReader.h"

namespace kova::bench {

namespace {

kova::Text A(const std::string& ascii) { return kova::Text::Ascii(ascii); }

}  // namespace

void PulledOnReader::SetUp() {
    TacOnReader::SetUp();
    engine->PutInBankNo(A("00812345"));
}

void PulledOnReader::Fresh(std::int32_t readerType) {
    dialogs.ClearPlans();
    dialogs.OnMessageBox(nullptr);
    bench->Reset();
    Steer("user clear");
    if (readerType != 1) Steer("reader second-gen");
    ASSERT_EQ(engine->ConnectCard(), 0) << ErrorInfo();
    engine->ReaderType = readerType;
    SetInputs();
    engine->IccSeqNo = A("old-seq");
    engine->TAC = A("old-tac");
    engine->EncOutAccountNo = A("old-enc-account");
    engine->SessionTAC = A("old-session-tac");
    engine->EncID = A("old-enc-id");
    cardOut = false;
    before = bench->Commands().size();
}

std::size_t PulledOnReader::CardGot() { return bench->Commands().size() - before; }

void PulledOnReader::Back() {
    if (cardOut) bench->Insert();
    cardOut = false;
    dialogs.ClearPlans();
    Steer("user clear");
    ASSERT_EQ(engine->ConnectCard(), 0) << ErrorInfo();
}

std::vector<std::string> PulledOnReader::AllOutputs() {
    std::vector<std::string> out = Outputs();
    out.push_back(engine->EncID.Utf8());
    return out;
}

void PulledOnReader::ReinsertUser(const std::vector<int>& digits) {
    dialogs.OnMessageBox([this] {
        bench->Insert();
        cardOut = false;
    });
    std::vector<UserStep> steps = {UserStep::Seconds(), UserStep::Act([this] { bench->Pull(); }), UserStep::Seconds(),
                                   UserStep::Act([this] { bench->Insert(); }), UserStep::Seconds()};
    for (int d : digits) steps.push_back(UserStep::Press(CTransferDlgNew::kFirstDigitControl + d));
    steps.push_back(UserStep::Press(kCommandOk));
    dialogs.PlanNext(std::move(steps));
}

struct SampleFlow {
    const char* name;
    std::int32_t readerType;
    bool transaction;
    std::size_t exchanges;  // as the in-memory table counts them
    void (*prepare)(PulledOnReader&);
    std::int32_t (*run)(PulledOnReader&);
};

namespace {

void Nothing(PulledOnReader&) {}
void Draw(PulledOnReader& f) {
    f.User("random 0102030405060708");
    ASSERT_EQ(f.Engine().DoActiveTAC(), 0);
    f.Engine().Key = A("5DC8D5A6AF38131B");  // EXTERNAL AUTHENTICATE's answer to that random number
    f.Engine().aPIN = A("5678FFFFFFFFFFFF");
}

const SampleFlow kReadBasicData{"ReadBasicData", 1, false, 12, Nothing,
                                [](PulledOnReader& f) { return f.Engine().ReadBasicData(); }};
const SampleFlow kVerifyPin{"VerifyPIN_Type1", 1, false, 1, Nothing,
                            [](PulledOnReader& f) { return f.Engine().VerifyPIN(A("1234")); }};
const SampleFlow kChangePin{"ChangePIN_Type1", 1, false, 3, Nothing,
                            [](PulledOnReader& f) { return f.Engine().ChangePIN(A("1234"), A("5678")); }};
const SampleFlow kTaxOnPlainReader{"DoPayTaxTAC_Type1_Reinsert", 1, true, 27,
                                   [](PulledOnReader& f) {
                                       f.Engine().PutPCode(A("2531"));
                                       f.ReinsertUser();
                                   },
                                   [](PulledOnReader& f) { return f.Engine().DoPayTaxTAC(A("1234")); }};
const SampleFlow kTaxOnKeypadReader{"DoPayTaxTAC_Type2_Brief", 2, true, 13,
                                    [](PulledOnReader& f) {
                                        f.Engine().PutPCode(A("2531"));
                                        f.User("user confirm pin=1234");
                                    },
                                    [](PulledOnReader& f) { return f.Engine().DoPayTaxTAC(A("")); }};
const SampleFlow kTransferOnPlainReader{
    "DoTransferTAC_Type1_Keypad", 1, true, 27,
    [](PulledOnReader& f) {
        f.Engine().PutPCode(A("2520"));
        f.ReinsertUser({4, 5, 6});  // the last three digits of InAccountNo 1234567890123456
    },
    [](PulledOnReader& f) { return f.Engine().DoTransferTAC(A("1234")); }};

}  // namespace

// The flow run whole counts its exchanges; then from a fresh card each time
// the card goes at (or right after) its first, a middle and its last one.
void PulledOnReader::Sample(const SampleFlow& flow) {
    Fresh(flow.readerType);
    flow.prepare(*this);
    ASSERT_EQ(flow.run(*this), 0) << ErrorInfo();
    ASSERT_EQ(CardGot(), flow.exchanges);
    const std::size_t n = flow.exchanges;
    for (const bool after : {false, true}) {
        std::string line = std::string(flow.name) + " " + (after ? "answer lost" : "pulled") + " (" +
                           std::to_string(n) + ", " + bench->Name() + "):";
        std::vector<std::size_t> ks = {0, n / 2, n - 1};
        ks.erase(std::unique(ks.begin(), ks.end()), ks.end());
        for (const std::size_t k : ks) {
            SCOPED_TRACE((after ? "answer lost at exchange " : "pulled at exchange ") + std::to_string(k));
            Fresh(flow.readerType);
            flow.prepare(*this);
            const auto outputs = AllOutputs();
            if (after)
                bench->PullAfterExchange(k);
            else
                bench->PullAtExchange(k);
            cardOut = true;
            const std::int32_t r = flow.run(*this);
            // Appended piece by piece: " " + std::string&& meets a false
            // -Wrestrict of GCC 12 at -O3 (the release preset).
            line += ' ';
            line += std::to_string(k);
            line += '=';
            line += std::to_string(r);
            EXPECT_EQ(r, code::kCardChanged) << ErrorInfo();
            EXPECT_EQ(CardGot(), after ? k + 1 : k);
            if (flow.transaction) {
                EXPECT_EQ(AllOutputs(), outputs);
            }
            Back();
            Fresh(flow.readerType);
            flow.prepare(*this);
            EXPECT_EQ(flow.run(*this), 0) << ErrorInfo();
        }
        std::printf("%s\n", line.c_str());
    }
}

namespace {

TEST_P(PulledOnReader, ReadBasicData) { Sample(kReadBasicData); }
TEST_P(PulledOnReader, VerifyPinOnAPlainReader) { Sample(kVerifyPin); }
TEST_P(PulledOnReader, ChangePinOnAPlainReader) { Sample(kChangePin); }
TEST_P(PulledOnReader, TaxPaymentOnAPlainReader) { Sample(kTaxOnPlainReader); }
TEST_P(PulledOnReader, TaxPaymentOnAKeypadReader) { Sample(kTaxOnKeypadReader); }
TEST_P(PulledOnReader, TransferOnAPlainReader) { Sample(kTransferOnPlainReader); }

// The card wrote the new PIN and its answer never came back: 5035, and the
// card now takes the new PIN and refuses the old one.
TEST_P(PulledOnReader, APinWriteWhoseAnswerIsLostChangedThePin) {
    const struct {
        const char* name;
        void (*prepare)(PulledOnReader&);
        std::int32_t (*run)(PulledOnReader&);
        std::size_t write;
    } cases[] = {
        {"ChangePIN", Nothing, [](PulledOnReader& f) { return f.Engine().ChangePIN(A("1234"), A("5678")); }, 2},
        {"SetPinActive", Draw, [](PulledOnReader& f) { return f.Engine().SetPinActive(); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh(1);
        c.prepare(*this);
        before = bench->Commands().size();
        bench->PullAfterExchange(c.write);
        cardOut = true;
        EXPECT_EQ(c.run(*this), code::kCardChanged);
        EXPECT_EQ(ErrorInfo(), "Card is Changed or Remove. (5035)");
        ASSERT_EQ(CardGot(), c.write + 1);
        EXPECT_EQ(bench->Commands().back(),
                  (Bytes{0x00, 0xD2, 0x01, 0x04, 0x08, 0x56, 0x78, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
        Back();
        EXPECT_EQ(engine->VerifyPIN(A("1234")), code::kPinError);
        EXPECT_EQ(engine->VerifyPIN(A("5678")), 0);
    }
}

}  // namespace
}  // namespace kova::bench
