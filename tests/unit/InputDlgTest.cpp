// CInputDlg click by click on the recording surface: the digits shown in the
// edit, the 20-digit limit, clear, the running sum behind OK, Cancel, the
// keys' bitmaps and the keys a terminal offers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/InputDlg.h"
#include "platform/memory/RecordingSurface.h"
#include "platform/memory/ScriptedDialogLayer.h"

namespace kova {
namespace {

using Lines = std::vector<std::string>;

// Digits as clicks on 202 + d, 'c' on the clear key, 'o' OK, 'x' Cancel.
void Type(CInputDlg& dialog, RecordingSurface& surface, const std::string& keys) {
    for (char k : keys) {
        const int id = k == 'c' ? 212 : k == 'o' ? kCommandOk : k == 'x' ? kCommandCancel : 202 + (k - '0');
        surface.Click(dialog, id);
    }
}

TEST(InputDlg, OpensWithAnEmptyEditTheKeysBitmapsAndNoTimer) {
    CInputDlg dialog;
    RecordingSurface surface;
    surface.Open(dialog);
    EXPECT_EQ(dialog.TemplateId(), 201);
    EXPECT_EQ(dialog.Class(), DialogClass::CInputDlg);
    EXPECT_EQ(surface.During(0), (Lines{"text 201 ", "bitmap 202 132", "bitmap 203 133", "bitmap 204 134",
                                        "bitmap 205 135", "bitmap 206 136", "bitmap 207 137", "bitmap 208 138",
                                        "bitmap 209 139", "bitmap 210 140", "bitmap 211 141", "bitmap 212 153"}));
    EXPECT_TRUE(surface.timers.empty());
}

// One row a case: the keys, the digits handed back, what the edit shows
// last, the end (0: still open).
struct InputCase {
    const char* name;
    const char* keys;
    const char* digits;
    std::int32_t end;
};

class InputDlgCases : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputDlgCases, Case) {
    const InputCase& c = GetParam();
    CInputDlg dialog;
    RecordingSurface surface;
    surface.Open(dialog);
    Type(dialog, surface, c.keys);
    EXPECT_EQ(dialog.Digits(), c.digits);
    EXPECT_EQ(surface.texts[201], c.digits);
    EXPECT_EQ(surface.ended.value_or(0), c.end);
}

INSTANTIATE_TEST_SUITE_P(
    Keypad, InputDlgCases,
    ::testing::Values(InputCase{"OkWithoutDigits", "o", "", 1},
                      InputCase{"ClearInTheMiddle", "123c4o", "4", 1},
                      InputCase{"TwentyOneDigitsKeepTheFirstTwenty", "012345678901234567899o", "01234567890123456789", 1},
                      InputCase{"ClearAfterTheLimitTakesDigitsAgain", "01234567890123456789c98o", "98", 1},
                      InputCase{"CancelAfterTyping", "12x", "12", 2},
                      InputCase{"EveryDigitKeyInOrder", "9876543210", "9876543210", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputDlg, ARunningSumThatDisagreesWithTheDigitsEndsWithFive) {
    CInputDlg dialog;
    RecordingSurface surface;
    surface.Open(dialog);
    Type(dialog, surface, "12");
    dialog.Entry.Overwrite("13", '1' + '2');
    surface.Click(dialog, kCommandOk);
    EXPECT_EQ(surface.ended, kInputSumMismatch);
}

TEST(InputDlg, TheDigitsAreWipedWithTheEntry) {
    KeypadEntry<20> entry;
    for (int d : {4, 2}) entry.Add(d);
    entry.Clear();
    EXPECT_EQ(entry.Storage(), (std::array<char, 21>{}));
    EXPECT_EQ(entry.Sum(), 0u);
}

TEST(InputDlg, TerminalKeysAreClicksOnTheDigitKeysAndClear) {
    CInputDlg dialog;
    std::vector<std::pair<char, int>> keys;
    for (const DialogKey& k : dialog.Keys()) keys.emplace_back(k.key, k.commandId);
    EXPECT_EQ(keys, (std::vector<std::pair<char, int>>{{'\r', 1}, {'\x1b', 2}, {'0', 202}, {'1', 203}, {'2', 204},
                                                       {'3', 205}, {'4', 206}, {'5', 207}, {'6', 208}, {'7', 209},
                                                       {'8', 210}, {'9', 211}, {'c', 212}}));
}

TEST(InputDlg, ScriptedUserTypesAndConfirms) {
    CInputDlg dialog;
    ScriptedDialogLayer dialogs;
    dialogs.PlanNext({UserStep::Press(203), UserStep::Press(204), UserStep::Press(212), UserStep::Press(206),
                      UserStep::Press(kCommandOk)});
    EXPECT_EQ(dialogs.RunModal(dialog), kInputOk);
    EXPECT_EQ(dialog.Digits(), "4");
    EXPECT_EQ(dialogs.Runs().back().TextsOf(201), (Lines{"", "1", "12", "", "4"}));
}

}  // namespace
}  // namespace kova
