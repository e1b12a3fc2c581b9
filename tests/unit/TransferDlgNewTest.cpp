// CTransferDlgNew tick by tick in the scripted view, the card pulled and put
// back between two timer messages on the in-memory reader: the keypad entry
// of the in-account's last three digits, its messages, its lock, the OK
// checks, the card watch it shares with CTransferDlg, the keys' bitmaps and
// the keys a terminal offers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/TransferDlgNew.h"
#include "layers/Text.h"
#include "platform/linux/IconvCodec.h"
#include "platform/memory/InMemoryCardLayer.h"
#include "platform/memory/RecordingSurface.h"
#include "platform/memory/ScriptedDialogLayer.h"
#include "tools/fisc-card/FiscCard.h"

namespace kova {
namespace {

constexpr const char* kReader = "Plain Reader 00 00";
using Lines = std::vector<std::string>;

std::string Box(const char* utf8) { return "|" + Text::FromUtf8(utf8).Ansi(); }

class TransferDlgNewTest : public ::testing::Test {
protected:
    TransferDlgNewTest() {
        InstallPlatformCodec();
        card = fisc::FiscCard::FromFile(KOVA_FISC_CARDS_DIR "/normal.card");
        layer.AddReader(kReader);
        layer.Insert(kReader, card);
        layer.EstablishContext(scard::kScopeUser, dialog.Context);
        dialog.ReaderName = kReader;
        dialog.Title = "Transfer";
        dialog.RowLabel = {"L1", "L2", "L3", "L4"};
        dialog.RowValue = {"005/0050123456789012", "004/00000000000000000579", "2024/03/15 09:30:05", "1,500"};
    }

    // The card out at the first tick and back at the second: OK enabled.
    void CardOutAndBack() {
        layer.Pull(kReader);
        surface.Second(dialog);
        layer.Insert(kReader, card);
        surface.Second(dialog);
    }
    void Type(const std::string& keys) {
        for (char k : keys) surface.Click(dialog, k == 'c' ? 215 : 217 + (k - '0'));
    }

    InMemoryCardLayer layer;
    std::shared_ptr<fisc::FiscCard> card;
    CTransferDlgNew dialog{layer};
    RecordingSurface surface;
};

TEST_F(TransferDlgNewTest, OpensWithTemplate104TheKeysBitmapsAndAnEmptyDisabledEntry) {
    ASSERT_TRUE(surface.Open(dialog));
    EXPECT_EQ(dialog.TemplateId(), 104);
    EXPECT_EQ(dialog.Class(), DialogClass::CTransferDlgNew);
    EXPECT_EQ(surface.During(0),
              (Lines{"title Transfer", "text 201 L1", "text 202 L2", "text 203 L3", "text 204 L4", "text 209 ",
                     "text 210 ", "text 205 005/0050123456789012", "text 206 004/00000000000000000579",
                     "text 207 2024/03/15 09:30:05", "text 208 1,500", "disable 1", "start timer 1 1000",
                     "bitmap 217 732", "bitmap 218 733", "bitmap 219 734", "bitmap 220 735", "bitmap 221 736",
                     "bitmap 222 737", "bitmap 223 738", "bitmap 224 739", "bitmap 225 740", "bitmap 226 741",
                     "bitmap 215 716", "disable 216", "text 216 "}));
}

TEST_F(TransferDlgNewTest, NoCardAtOpeningEndsWithFourBeforeAnyTickAndNoKeys) {
    layer.Pull(kReader);
    surface.Open(dialog);
    EXPECT_EQ(surface.ended, kReinsertNoCard);
    EXPECT_TRUE(surface.bitmaps.empty());
    EXPECT_TRUE(surface.timers.empty());
}

// One row a case: what is typed (digits, c = clear) and then whether the
// card goes out and back before OK; what the entry shows, whether it is
// locked, the message boxes, and the end (0: still open).
struct EntryCase {
    const char* name;
    const char* keys;
    bool cardOutAndBack;
    bool pressOk;
    const char* shown;
    bool locked;
    std::vector<const char*> boxes;
    std::int32_t end;
};

class TransferDlgNewEntry : public TransferDlgNewTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(TransferDlgNewEntry, Case) {
    const EntryCase& c = GetParam();
    surface.Open(dialog);
    Type(c.keys);
    if (c.cardOutAndBack) CardOutAndBack();
    if (c.pressOk) surface.Click(dialog, kCommandOk);
    EXPECT_EQ(surface.texts[216], c.shown);
    EXPECT_EQ(dialog.EntryLocked, c.locked);
    Lines boxes;
    for (const char* b : c.boxes) boxes.push_back(Box(b));
    EXPECT_EQ(surface.messageBoxes, boxes);
    EXPECT_EQ(surface.ended.value_or(0), c.end);
}

constexpr const char* kWrongThird = "您輸入的 轉入帳號 末三碼不正確!!";
constexpr const char* kNoDigits = "您的轉入帳號末三碼未輸入!!";
constexpr const char* kNotThree = "您輸入的轉入帳號末三碼不正確!!";

INSTANTIATE_TEST_SUITE_P(
    Keypad, TransferDlgNewEntry,
    ::testing::Values(
        EntryCase{"RightDigitsLockAndOkAfterTheCardEndsWithOne", "579", true, true, "579", true, {}, 1},
        EntryCase{"RightDigitsButCardNeverOutOkRefused", "579", false, true, "579", true, {}, 0},
        EntryCase{"WrongThirdDigitEmptiesTheEntry", "578", false, false, "", false, {kWrongThird}, 0},
        EntryCase{"WrongThenRightStillSucceeds", "578579", true, true, "579", true, {kWrongThird}, 1},
        EntryCase{"WrongFirstDigitOnlyCheckedAtTheThird", "1", false, false, "1", false, {}, 0},
        EntryCase{"OkWithNoDigits", "", true, true, "", false, {kNoDigits}, 0},
        EntryCase{"OkWithTwoDigits", "57", true, true, "57", false, {kNotThree}, 0},
        EntryCase{"ClearBeforeTheThirdStartsAgain", "56c579", true, true, "579", true, {}, 1},
        EntryCase{"DigitsAndClearIgnoredOnceLocked", "5791c2", true, true, "579", true, {}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransferDlgNewTest, ThreeRightDigitsButCardNeverPulledEndsWithThreeAtTheTimeLimit) {
    surface.Open(dialog);
    Type("579");
    for (int s = 0; s < 44; ++s) surface.Second(dialog);
    EXPECT_FALSE(surface.ended);
    EXPECT_FALSE(surface.Clickable(kCommandOk));
    surface.Second(dialog);
    EXPECT_EQ(surface.ended, kReinsertTimeLimit);
    EXPECT_EQ(surface.TextsOf(213).back(), "0");
}

TEST_F(TransferDlgNewTest, CardPulledAndLeftOutEndsWithThree) {
    surface.Open(dialog);
    Type("579");
    layer.Pull(kReader);
    for (int s = 0; s < 45; ++s) surface.Second(dialog);
    EXPECT_EQ(surface.ended, kReinsertTimeLimit);
    EXPECT_EQ(surface.enabled[1], false);
}

TEST_F(TransferDlgNewTest, CancelEndsWithTwoWhateverTheEntry) {
    surface.Open(dialog);
    Type("57");
    surface.Click(dialog, kCommandCancel);
    EXPECT_EQ(surface.ended, kReinsertCancel);
}

// Three right digits whose running sum disagrees (the entry was changed other
// than through the keys): the warning, the entry kept and unlocked.
TEST_F(TransferDlgNewTest, SumDisagreeingWithTheDigitsWarnsAndLeavesTheEntryUnlocked) {
    surface.Open(dialog);
    dialog.Entry.Overwrite("57", 0);
    Type("9");
    EXPECT_EQ(surface.messageBoxes,
              (Lines{Box("(1024)-轉入帳號疑遭竄改，為確保交易安全，暫停您於本電腦進行轉帳交易!!")}));
    EXPECT_FALSE(dialog.EntryLocked);
    EXPECT_EQ(surface.texts[216], "579");
    EXPECT_EQ(dialog.Entry.Sum(), 57u);  // the 9 alone
}

TEST_F(TransferDlgNewTest, OkOnThreeDigitsThatDisagreeEndsWithFiveAfterItsMessages) {
    surface.Open(dialog);
    CardOutAndBack();
    dialog.Entry.Overwrite("578", '5' + '7' + '8');
    surface.Click(dialog, kCommandOk);
    EXPECT_EQ(surface.ended, kTransferEntryRefused);
    ASSERT_FALSE(surface.messageBoxes.empty());
    EXPECT_EQ(surface.messageBoxes.front(), Box("您輸入的轉入帳號末三碼不正確!"));
}

TEST_F(TransferDlgNewTest, OkOnRightDigitsWithADisagreeingSumEndsWithFive) {
    surface.Open(dialog);
    CardOutAndBack();
    dialog.Entry.Overwrite("579", 1);
    surface.Click(dialog, kCommandOk);
    EXPECT_EQ(surface.ended, kTransferEntryRefused);
    EXPECT_EQ(surface.messageBoxes,
              (Lines{Box("(1024)-轉入帳號疑遭竄改，為確保交易安全，暫停您於本電腦進行轉帳交易!!")}));
}

// After the sum warning the entry stays unlocked and the keys keep typing:
// the 12-byte entry takes 11 digits and ignores the rest, its terminator
// intact.
TEST_F(TransferDlgNewTest, DigitsAfterTheSumWarningStopAtElevenNothingWrittenPastTheEntry) {
    surface.Open(dialog);
    dialog.Entry.Overwrite("57", 0);
    Type("9");
    Type("1234567890123");
    EXPECT_EQ(surface.texts[216], "57912345678");
    EXPECT_EQ(dialog.Entry.Count(), 11u);
    EXPECT_EQ(dialog.Entry.Storage().size(), 12u);
    EXPECT_EQ(dialog.Entry.Storage()[11], '\0');
    // OK on eleven digits: the dialog stays open.
    CardOutAndBack();
    surface.Click(dialog, kCommandOk);
    EXPECT_FALSE(surface.ended);
    EXPECT_EQ(surface.messageBoxes.back(), Box(kNotThree));
}

TEST_F(TransferDlgNewTest, AnInAccountShorterThanThreeNeverMatches) {
    dialog.RowValue[1] = "79";
    surface.Open(dialog);
    Type("079");
    EXPECT_EQ(surface.messageBoxes, (Lines{Box(kWrongThird)}));
    EXPECT_FALSE(dialog.EntryLocked);
}

TEST_F(TransferDlgNewTest, CountdownShows45ThenTheSecondsLeftOnTicksWithoutAChange) {
    surface.Open(dialog);
    surface.Second(dialog);
    surface.Second(dialog);
    layer.Pull(kReader);
    surface.Second(dialog);  // the change: no countdown text
    surface.Second(dialog);
    EXPECT_EQ(surface.TextsOf(213), (Lines{"44", "43", "41"}));
}

TEST_F(TransferDlgNewTest, EveryOpeningResetsCountdownHistoryAndEntry) {
    surface.Open(dialog);
    Type("579");
    CardOutAndBack();
    surface.Click(dialog, kCommandOk);
    ASSERT_EQ(surface.ended, kReinsertOk);
    RecordingSurface again;
    again.Open(dialog);
    EXPECT_FALSE(dialog.EntryLocked);
    EXPECT_EQ(dialog.Entry.Count(), 0u);
    EXPECT_EQ(dialog.HistoryIndex, 0);
    EXPECT_EQ(dialog.SecondsLeft, 45);
    again.Click(dialog, 222);
    EXPECT_EQ(again.texts[216], "5");
}

TEST_F(TransferDlgNewTest, RedAndBlueOnTheButtonFaceKeysAndEntryDefault) {
    const Colour red = Rgb(255, 0, 0);
    const Colour blue = Rgb(0, 0, 255);
    for (int id : {211, 212, 214}) {
        ASSERT_TRUE(dialog.ColoursOf(id)) << id;
        EXPECT_EQ(dialog.ColoursOf(id)->text, red) << id;
        EXPECT_TRUE(dialog.ColoursOf(id)->buttonFaceBackground) << id;
    }
    ASSERT_TRUE(dialog.ColoursOf(213));
    EXPECT_EQ(dialog.ColoursOf(213)->text, blue);
    for (int id : {201, 205, 209, 215, 216, 217, 226, -1}) EXPECT_FALSE(dialog.ColoursOf(id)) << id;
}

TEST_F(TransferDlgNewTest, TerminalKeysAreClicksOnTheDigitKeysAndClear) {
    std::vector<std::pair<char, int>> keys;
    for (const DialogKey& k : dialog.Keys()) keys.emplace_back(k.key, k.commandId);
    EXPECT_EQ(keys, (std::vector<std::pair<char, int>>{{'\r', 1}, {'\x1b', 2}, {'0', 217}, {'1', 218}, {'2', 219},
                                                       {'3', 220}, {'4', 221}, {'5', 222}, {'6', 223}, {'7', 224},
                                                       {'8', 225}, {'9', 226}, {'c', 215}}));
}

// The re-insert procedure's view of it: the user in the scripted layer types
// 5, 8 (wrong), clears, types 5, 7, 9, pulls the card and puts it back, OK.
TEST_F(TransferDlgNewTest, ScriptedUserTypesPullsInsertsAndConfirms) {
    ScriptedDialogLayer dialogs;
    dialogs.PlanNext({UserStep::Press(222), UserStep::Press(225), UserStep::Press(215), UserStep::Press(222),
                      UserStep::Press(224), UserStep::Press(226), UserStep::Press(kCommandOk),
                      UserStep::Act([this] { layer.Pull(kReader); }), UserStep::Seconds(),
                      UserStep::Act([this] { layer.Insert(kReader, card); }), UserStep::Seconds(),
                      UserStep::Press(kCommandOk)});
    EXPECT_EQ(dialogs.RunModal(dialog), kReinsertOk);
    const auto& run = dialogs.Runs().back();
    EXPECT_EQ(run.templateId, 104);
    EXPECT_EQ(run.TextsOf(216), (Lines{"", "5", "58", "", "5", "57", "579"}));
    EXPECT_TRUE(run.messageBoxes.empty());
}

}  // namespace
}  // namespace kova
