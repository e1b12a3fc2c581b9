// DoInput on a bench (the TacOnReader fixture: the card connected on a plain
// reader, the token of the session key "KOVASession-Key1"), on the in-memory
// reader and on the real pcscd: the token checked before the keypad shows,
// digits clicked through the scripted view into Value and ValueTAC (the
// enciphered digits compared with literals made by an independent AES-128
// ECB under the session key, and deciphered back as the bank would), Cancel
// and the keypad's sum check keeping the earlier values, and no card command
// at all.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialogs/InputDlg.h"
#include "engine/CardEngine.h"
#include "kova_settings.h"
#include "platform/memory/ScriptedDialogLayer.h"
#include "tests/integration/TacOnReader.h"
#include "tests/unit/SessionCipher.h"

namespace kova::bench {
namespace {

using test::Decipher;
using test::MakeToken;

const std::string kTokenKey = "TokenKey-0123456";  // the fixture's CipherKeyText
const std::string kSession = std::string(settings::kBankCode) + "Session-Key1";

kova::Text A(const std::string& ascii) { return kova::Text::Ascii(ascii); }

// The user at the keypad: a digit clicks its key (202 + d), 'c' the clear
// key, 'o' OK, 'x' Cancel.
std::vector<UserStep> AtTheKeypad(const std::string& keys) {
    std::vector<UserStep> steps;
    for (char k : keys) {
        const int id = k == 'c'   ? CInputDlg::kClearControl
                       : k == 'o' ? kCommandOk
                       : k == 'x' ? kCommandCancel
                                  : CInputDlg::kFirstDigitControl + (k - '0');
        steps.push_back(UserStep::Press(id));
    }
    return steps;
}

std::vector<std::string> Values(const CardEngine& e) { return {e.Value.Utf8(), e.ValueTAC.Utf8()}; }

// A server token the check refuses, as the page set it.
struct Refused {
    const char* name;
    std::string sessionKey;
    std::int32_t code;
    const char* text;
};

TEST_P(TacOnReader, DoInputChecksTheServerTokenBeforeTheKeypadShows) {
    const Refused cases[] = {
        {"no token", "", 5043, " SessionKey is not valid. (5043)"},
        {"31 digits", MakeToken(kTokenKey, kSession).substr(1), 5043, " SessionKey is not valid. (5043)"},
        {"lower-case digits", "2bc65eeff2cc44847b8c76f574a808bc", 5043, " SessionKey is not valid. (5043)"},
        {"another bank's token", MakeToken(kTokenKey, "BANKSession-Key1"), 5034,
         "Web Server is not Bank's (check 'ATM'). (5034)"},
        {"a token under another key", MakeToken("AnotherKey-45678", kSession), 5034,
         "Web Server is not Bank's (check 'ATM'). (5034)"},
        {"a short session key", MakeToken(kTokenKey, std::string(settings::kBankCode) + "short"), 5043,
         " SessionKey is not valid. (5043)"},
    };
    engine->Value = A("earlier");
    engine->ValueTAC = A("EARLIER");
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        process.SessionKey = A(c.sessionKey);
        dialogs.PlanNext(AtTheKeypad("12o"));
        const std::size_t commands = bench->Commands().size();
        EXPECT_EQ(engine->DoInput(), c.code);
        EXPECT_EQ(ErrorInfo(), c.text);
        EXPECT_TRUE(dialogs.Runs().empty());
        EXPECT_TRUE(CommandsAfter(commands).empty());
        EXPECT_EQ(Values(*engine), (std::vector<std::string>{"earlier", "EARLIER"}));
        dialogs.ClearPlans();
    }
}

// One keypad run accepted with OK: the keys, then Value, ValueTAC (AES-128
// ECB of the digits filled with "0" to whole blocks under "KOVASession-Key1",
// made with openssl) and what ValueTAC deciphers to.
struct Accepted {
    const char* name;
    const char* keys;
    const char* value;
    const char* valueTac;
    const char* deciphered;
};

TEST_P(TacOnReader, DoInputHandsBackTheDigitsAndTheirEncipheredForm) {
    const Accepted cases[] = {
        {"no digit", "o", "", "", ""},
        {"1, 2, 3, clear, 4", "123c4o", "4", "CA2351C1FD0AA41D8ADDD018147539ED", "4000000000000000"},
        {"sixteen digits: one block", "1234567890123456o", "1234567890123456", "3CA629A0A2A4F6426A91A75C010F1957",
         "1234567890123456"},
        {"seventeen digits: two blocks", "12345678901234567o", "12345678901234567",
         "3CA629A0A2A4F6426A91A75C010F1957C43ACE153850F5E4EB39049F773CB8A8", "12345678901234567000000000000000"},
        {"twenty-one clicks keep the first twenty", "012345678901234567899o", "01234567890123456789",
         "0D2716B58827F47C07CCF92776B42A5D994A2A616BE388D36E3438E02C859830", "01234567890123456789000000000000"},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(c.name);
        engine->Value = A("earlier");
        engine->ValueTAC = A("EARLIER");
        dialogs.PlanNext(AtTheKeypad(c.keys));
        const std::size_t commands = bench->Commands().size();
        EXPECT_EQ(engine->DoInput(), 0);
        EXPECT_EQ(ErrorInfo(), "Command successful. (0)");
        ASSERT_FALSE(dialogs.Runs().empty());
        EXPECT_EQ(dialogs.Runs().back().dialogClass, DialogClass::CInputDlg);
        EXPECT_EQ(dialogs.Runs().back().templateId, 201);
        EXPECT_EQ(Values(*engine), (std::vector<std::string>{c.value, c.valueTac}));
        if (*c.valueTac) {
            EXPECT_EQ(Decipher(kSession, engine->ValueTAC.Utf8()), c.deciphered);
        }
        EXPECT_TRUE(CommandsAfter(commands).empty());
    }
}

TEST_P(TacOnReader, DoInputCancelledKeepsTheEarlierValues) {
    dialogs.PlanNext(AtTheKeypad("4o"));
    ASSERT_EQ(engine->DoInput(), 0);
    const std::vector<std::string> accepted = {"4", "CA2351C1FD0AA41D8ADDD018147539ED"};
    ASSERT_EQ(Values(*engine), accepted);

    // Cancel after typing, and the window closed without a click (the
    // scripted user gives up: the close box).
    for (const std::string& keys : {std::string("99x"), std::string("99")}) {
        SCOPED_TRACE(keys);
        dialogs.SetMaxSeconds(3);
        dialogs.PlanNext(AtTheKeypad(keys));
        EXPECT_EQ(engine->DoInput(), 5036);
        EXPECT_EQ(ErrorInfo(), "User Cancel to do Txn Tac. (5036)");
        EXPECT_EQ(dialogs.Runs().back().result, kInputCancel);
        EXPECT_EQ(Values(*engine), accepted);
    }
}

// A dialog layer that hands each run to the scripted one and lets a step
// of the user reach the keypad's entry behind the keys, as something
// outside the dialog's code might; or ends every run with a fixed value
// without showing anything, as a view that could not make the window does.
class ReachingLayer final : public DialogLayer {
public:
    std::int32_t RunModal(DialogLogic& dialog) override {
        if (notShown) return *notShown;
        keypad = dynamic_cast<CInputDlg*>(&dialog);
        return scripted.RunModal(dialog);
    }
    void MessageBox(const std::string& text, const std::string& caption) override {
        scripted.MessageBox(text, caption);
    }
    ScriptedDialogLayer scripted;
    CInputDlg* keypad = nullptr;
    std::optional<std::int32_t> notShown;
};

TEST_P(TacOnReader, DoInputRefusesAKeypadWhoseRunningSumDisagreesAndOneNeverShown) {
    ReachingLayer layer;
    CardEngine other(bench->Layer(), layer, process);
    other.CipherKeyText = A(kTokenKey);
    other.Value = A("earlier");
    other.ValueTAC = A("EARLIER");

    // "12" typed, then the entry holds "13" with the sum of "12".
    std::vector<UserStep> steps = AtTheKeypad("12");
    steps.push_back(UserStep::Act([&] { layer.keypad->Entry.Overwrite("13", '1' + '2'); }));
    steps.push_back(UserStep::Press(kCommandOk));
    layer.scripted.PlanNext(steps);
    EXPECT_EQ(other.DoInput(), 5060);
    EXPECT_EQ(other.GetErrorInfo().Utf8(), "Other Error! (13c4)");
    ASSERT_EQ(layer.scripted.Runs().size(), 1u);
    EXPECT_EQ(layer.scripted.Runs().back().result, kInputSumMismatch);
    EXPECT_EQ(Values(other), (std::vector<std::string>{"earlier", "EARLIER"}));

    // The Win32 view's answer for a window it could not make: no digits
    // were typed, so no success either.
    layer.notShown = -1;
    EXPECT_EQ(other.DoInput(), static_cast<std::int32_t>(0x80100001u));
    EXPECT_EQ(other.GetErrorInfo().Utf8(), "An internal consistency check failed. (80100001)");
    EXPECT_EQ(Values(other), (std::vector<std::string>{"earlier", "EARLIER"}));
}

}  // namespace
}  // namespace kova::bench
