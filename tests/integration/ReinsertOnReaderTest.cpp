// The re-insert procedure over a bench, the same bodies on every card layer:
// the card is pulled out and put back (or another card put in) between two
// ticks of CTransferDlg's countdown, as the scripted user does it, and the
// procedure reconnects, verifies the PIN, re-reads the card and sends the TAC
// command only to the same card.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "card/wire/CardCommands.h"
#include "dialogs/TransferDlg.h"
#include "engine/CardEngine.h"
#include "engine/ResultCodes.h"
#include "pcsc/Transmit.h"
#include "platform/memory/ScriptedDialogLayer.h"
#include "tac/Reinsert.h"
#include "tests/integration/ReinsertOnReader.h"
#include "tools/fisc-card/Apdu.h"
#include "tools/fisc-card/FiscCrypto.h"

namespace kova::bench {

namespace {

const Bytes kSelectFisc = {0x00, 0xA4, 0x04, 0x00, 0x08, 0xA0, 0x00, 0x00, 0x01, 0x72, 0x95, 0x00, 0x01, 0x00};
const Bytes kVerify1234 = {0x00, 0x20, 0x00, 0x10, 0x08, 0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
const Bytes kSelectBasicData = {0x00, 0xA4, 0x02, 0x00, 0x02, 0x10, 0x01};
const Bytes kReadCardNumber = {0x00, 0xB0, 0x00, 0x00, 0x10};

Bytes ReadRecord(std::uint8_t n) { return {0x00, 0xB2, n, 0x04, 0x00}; }

// Reconnect, VERIFY, the basic data read again.
std::vector<Bytes> UpToTheCardCheck(const Bytes& verify) {
    std::vector<Bytes> out{kSelectFisc, verify, kSelectBasicData};
    for (std::uint8_t n = 1; n <= 10; ++n) out.push_back(ReadRecord(n));
    out.push_back(kReadCardNumber);
    return out;
}

Bytes TacBytes() {
    Bytes b{0x00, 0xE2, 0x10, 0x80, 0x1C};
    const std::string text = "2511005012345678901220261218";
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0x00);
    return b;
}

TEST_P(ReinsertOnReader, SameCardBackVerifiesThePinAndSendsTheTacCommand) {
    Plan(OutAndBack());
    EXPECT_EQ(RunProcedure("1234"), 0);
    EXPECT_EQ(ErrorInfo(), "Command successful. (0)");
    EXPECT_EQ(DialogResults(), std::vector<std::int32_t>{kReinsertOk});
    EXPECT_TRUE(user.scripted.OwnerlessMessageBoxes().empty());

    std::vector<Bytes> expected = UpToTheCardCheck(kVerify1234);
    expected.push_back(TacBytes());
    EXPECT_EQ(CardGot(), expected);

    // The card's answer to the TAC command is the engine's last response.
    const auto answer = card::LastResponse(*engine);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 0x9000);
    ASSERT_EQ(answer->data.size(), 19u);
    EXPECT_EQ(answer->data[0], 0x12);
    EXPECT_EQ(std::string(answer->data.begin() + 1, answer->data.begin() + 9), "00000042");
    const fisc::CardKey key = {0x2B, 0x7E, 0x15, 0x16, 0x28, 0xAE, 0xD2, 0xA6,
                               0xAB, 0xF7, 0x15, 0x88, 0x09, 0xCF, 0x4F, 0x3C};  // normal.card
    const Bytes text(kText, kText + 28);
    const fisc::Block8 tac = fisc::ComputeTac(key, "00000042", text);
    EXPECT_EQ(Bytes(answer->data.begin() + 11, answer->data.end()), Bytes(tac.begin(), tac.end()));

    // The dialog watched with the context it was given; the procedure took a
    // new one for the reconnection.
    EXPECT_EQ(dialog.Context, firstContext);
    EXPECT_NE(process.SCardContext, firstContext);
    EXPECT_EQ(dialog.ReaderName, bench->CardReader());
}

TEST_P(ReinsertOnReader, AnotherCardBackIsRefusedWithoutTheTacCommand) {
    const kova::Text tacBefore = kova::Text::Ascii("1122334455667788");
    engine->TAC = tacBefore;
    Plan({Tick(), Pull(), Tick(), UserStep::Act([this] { bench->Swap(CardFile("other.card")); }), Tick(), Ok()});
    // The other card's own PIN passes; its number does not.
    EXPECT_EQ(RunProcedure("5678"), code::kCardChanged);
    EXPECT_EQ(ErrorInfo(), "Card is Changed or Remove. (5035)");
    const Bytes verify5678 = {0x00, 0x20, 0x00, 0x10, 0x08, 0x56, 0x78, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(CardGot(), UpToTheCardCheck(verify5678));
    EXPECT_EQ(engine->TAC, tacBefore);
}

TEST_P(ReinsertOnReader, WrongPinEndsWithItsCodeWithoutTheTacCommand) {
    Plan(OutAndBack());
    EXPECT_EQ(RunProcedure("9999"), code::kPinError);
    EXPECT_EQ(ErrorInfo(), "PIN Error. (5031)");
    const Bytes verify9999 = {0x00, 0x20, 0x00, 0x10, 0x08, 0x99, 0x99, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(CardGot(), (std::vector<Bytes>{kSelectFisc, verify9999}));
}

TEST_P(ReinsertOnReader, CardLeftOutTimesOut) {
    Plan({Tick(), Pull(), Ok()});
    EXPECT_EQ(RunProcedure("1234"), code::kConfirmTimeout);
    EXPECT_EQ(ErrorInfo(), "User confirm time out (2nd gen reader input pin). (5037)");
    EXPECT_EQ(DialogResults(), std::vector<std::int32_t>{kReinsertTimeLimit});
    EXPECT_EQ(user.scripted.Runs().back().timerMessages, 45);
    EXPECT_TRUE(CardGot().empty());
}

TEST_P(ReinsertOnReader, CancelEndsWith5036) {
    Plan({Tick(), Pull(), Tick(), UserStep::Press(kCommandCancel)});
    EXPECT_EQ(RunProcedure("1234"), code::kUserCancel);
    EXPECT_EQ(ErrorInfo(), "User Cancel to do Txn Tac. (5036)");
    const std::vector<Bytes> got = CardGot();
    EXPECT_TRUE(std::none_of(got.begin(), got.end(), IsTac));
}

TEST_P(ReinsertOnReader, NoCardAtOpeningShowsTheMessageAndASecondPass) {
    bench->Pull();
    user.atMessageBox = [this] {
        user.atMessageBox = nullptr;
        bench->Insert();
    };
    Plan({});  // the first dialog closes at once
    Plan(OutAndBack());
    EXPECT_EQ(RunProcedure("1234"), 0);
    EXPECT_EQ(DialogResults(), (std::vector<std::int32_t>{kReinsertNoCard, kReinsertOk}));
    EXPECT_EQ(user.scripted.OwnerlessMessageBoxes(),
              std::vector<std::string>{kova::Text::FromUtf8("訊息|卡已被拔出..請確認再試!").Ansi()});
    EXPECT_TRUE(user.scripted.Runs()[0].messageBoxes.empty());
    EXPECT_EQ(CardGot().back(), TacBytes());
}

TEST_P(ReinsertOnReader, CardNeverBackEndsWith5035AfterThreeMessages) {
    // Each dialog closes at once without a card, so the user can neither
    // cancel nor wait for its countdown; acknowledging the message three
    // times without putting the card in ends the procedure.
    bench->Pull();
    EXPECT_EQ(RunProcedure("1234"), code::kCardChanged);
    EXPECT_EQ(ErrorInfo(), "Card is Changed or Remove. (5035)");
    EXPECT_EQ(DialogResults(), (std::vector<std::int32_t>{kReinsertNoCard, kReinsertNoCard, kReinsertNoCard}));
    EXPECT_EQ(user.scripted.OwnerlessMessageBoxes().size(), 3u);
    EXPECT_TRUE(CardGot().empty());
}

TEST_P(ReinsertOnReader, OkWithTheCardGoneAgainShowsTheDialogAgainWithoutAMessage) {
    // OK pressed after the card came back and went again: both connections
    // fail, a new pass starts; its dialog finds no card (message), the user
    // puts it in, and the third pass goes through.
    Plan({Tick(), Pull(), Tick(), Insert(), Tick(), Pull(), Ok()});
    Plan({});
    Plan(OutAndBack());
    user.atMessageBox = [this] { bench->Insert(); };
    EXPECT_EQ(RunProcedure("1234"), 0);
    EXPECT_EQ(DialogResults(), (std::vector<std::int32_t>{kReinsertOk, kReinsertNoCard, kReinsertOk}));
    EXPECT_EQ(user.scripted.OwnerlessMessageBoxes().size(), 1u);
    const std::vector<Bytes> got = CardGot();
    EXPECT_EQ(std::count_if(got.begin(), got.end(), IsTac), 1);
    EXPECT_EQ(got.back(), TacBytes());
}

TEST_P(ReinsertOnReader, DialogContextReleasedMeanwhileSeesNoCardAndTimesOut) {
    // The page released the context during the dialog: the card watch gets
    // no answer, OK never comes, the time limit ends it. The procedure's own
    // new context still reconnects the card.
    Plan({Tick(), UserStep::Act([this] { bench->Layer().ReleaseContext(firstContext); }), Pull(), Tick(), Insert(),
          Tick(), Ok()});
    EXPECT_EQ(RunProcedure("1234"), code::kConfirmTimeout);
    EXPECT_EQ(dialog.PresenceHistory, (std::array<std::int32_t, 3>{0, 9, 9}));
    EXPECT_EQ(engine->ReadBasicData(), 0);
}

TEST_P(ReinsertOnReader, DialogThatCannotBeShownEndsTheProcedure) {
    user.notShown = -1;
    EXPECT_EQ(RunProcedure("1234"), -1);
    EXPECT_EQ(ErrorInfo(), "Other Error! (ffffffff)");
    const std::vector<Bytes> got = CardGot();
    EXPECT_TRUE(std::none_of(got.begin(), got.end(), IsTac));
}

}  // namespace
}  // namespace kova::bench
