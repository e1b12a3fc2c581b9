// The application TAC: its input checks, text and titles, the dialog choice
// table and the confirmation through the chosen dialog.
#include "tac/ApplyTransaction.h"

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "dialogs/DoApplyTACDlg.h"
#include "dialogs/DoApplyTACReaderDlgs.h"
#include "engine/CardEngine.h"

namespace kova {
namespace {

using enum Input;

constexpr std::size_t kCTelNoWidth = 10;

// A CTelNo the page never set is ten blanks from here on.
void BlankCTelNoWhenNeverSet(CardEngine& engine) {
    if (engine.CTelNo.IsNull()) engine.CTelNo = Text::Ascii(std::string(kCTelNoWidth, ' '));
}

// ID fails with 6001, CTelNo with 6002.
constexpr Check kApplyChecks[] = {Length(FdChkCode), Length(PCode), Length(ServerDateTime), Length(ID),
                                  Check{CTelNo, false, &BlankCTelNoWhenNeverSet}};
constexpr TextField kApplyText[] = {{PCode, 4}, {ID, 16}, {FdChkCode, 8}, {ServerDateTime, 14}, {CTelNo, 10}};
static_assert(LayoutWidth(kApplyText) == 0x34);

constexpr const char* kTitles[] = {
    "晶片卡申請網銀",
    "解除網銀密碼鎖定之線上申請",
    "網銀非約定帳號轉帳功能之申請/註銷",
    "網銀非約定帳號轉帳",
};
constexpr const char* kOtherTitle = "晶片卡轉帳";

constexpr Rows kTwoRows{{{"身分證號", RowValue::ID}, {"交易日期", RowValue::GregorianDate}, {}, {}}};
constexpr Rows kThreeRows{
    {{"身分證號", RowValue::ID}, {"手機號碼", RowValue::CTelNo}, {"交易日期", RowValue::GregorianDate}, {}}};

constexpr std::string_view kConnectableII = "Todos eCode Connectable II";

// ---- The dialog choice: the first rule that holds ----
enum class ReaderTypes { Three, Two, Other };
enum class ApplyTypes { Any, One, OneOrTwo };
enum class ReaderNames { Any, ConnectableII };

struct ApplyDialogRule {
    ReaderTypes readerType;
    ApplyTypes applyType;
    ReaderNames readerName;
    ApplyDialogChoice choice;
};

constexpr ApplyDialogRule kDialogRules[] = {
    {ReaderTypes::Three, ApplyTypes::One, ReaderNames::Any, {DialogClass::CDoApplyTACDlg152, 2, 0}},
    {ReaderTypes::Three, ApplyTypes::Any, ReaderNames::Any, {DialogClass::CDoApplyTACDlg151, 3, 0}},
    {ReaderTypes::Two, ApplyTypes::Any, ReaderNames::ConnectableII, {DialogClass::CTWOREADERSHOW1, 0, 0}},
    {ReaderTypes::Two, ApplyTypes::OneOrTwo, ReaderNames::Any, {DialogClass::CDoApplyTACDlg252, 2, 0}},
    {ReaderTypes::Two, ApplyTypes::Any, ReaderNames::Any, {DialogClass::CDoApplyTACDlg251, 3, 0}},
    {ReaderTypes::Other, ApplyTypes::OneOrTwo, ReaderNames::Any,
     {DialogClass::CDoApplyTACDlg1, CDoApplyTACDlg1::kRows, CDoApplyTACDlg1::kSeconds}},
    {ReaderTypes::Other, ApplyTypes::Any, ReaderNames::Any,
     {DialogClass::CDoApplyTACDlg, CDoApplyTACDlg::kRows, CDoApplyTACDlg::kSeconds}},
};

ReaderTypes ReaderTypeOf(std::int32_t readerType) {
    if (readerType == 3) return ReaderTypes::Three;
    if (readerType == 2) return ReaderTypes::Two;
    return ReaderTypes::Other;
}

bool Holds(ApplyTypes rule, std::int32_t applyType) {
    switch (rule) {
        case ApplyTypes::Any: return true;
        case ApplyTypes::One: return applyType == 1;
        case ApplyTypes::OneOrTwo: return applyType == 1 || applyType == 2;
    }
    return false;
}

bool Holds(ReaderNames rule, std::string_view readerName) {
    return rule == ReaderNames::Any || readerName.starts_with(kConnectableII);
}

std::unique_ptr<ReinsertDialog> MakeApplyReinsertDialog(CardEngine& engine) {
    const ApplyDialogChoice choice =
        ChooseApplyDialog(engine.ReaderType, engine.ApplyType, engine.Process().ReaderName.Ansi());
    if (choice.dialog == DialogClass::CDoApplyTACDlg1) return std::make_unique<CDoApplyTACDlg1>(engine.Card());
    return std::make_unique<CDoApplyTACDlg>(engine.Card());
}

// ---- The application's own reader dialogs: CDoApplyTACDlg151, 152, 251, 252 ----
using ApplyReaderDialogMaker = std::unique_ptr<DoApplyTACReaderDlg> (*)(CardEngine& engine);

template <typename Dialog>
std::unique_ptr<DoApplyTACReaderDlg> MakeOnReader(CardEngine& engine) {
    return std::make_unique<Dialog>(engine.Card(), engine.RecvBuffer);
}

struct ApplyReaderDialog {
    DialogClass dialog;
    ApplyReaderDialogMaker make;
};
constexpr ApplyReaderDialog kReaderDialogs[] = {
    {DialogClass::CDoApplyTACDlg151, &MakeOnReader<CDoApplyTACDlg151>},
    {DialogClass::CDoApplyTACDlg152, &MakeOnReader<CDoApplyTACDlg152>},
    {DialogClass::CDoApplyTACDlg251, &MakeOnReader<CDoApplyTACDlg251>},
    {DialogClass::CDoApplyTACDlg252, &MakeOnReader<CDoApplyTACDlg252>},
};

std::string AnsiOf(const char* utf8) { return Text::FromUtf8(utf8 ? utf8 : "").Ansi(); }

// The chosen dialog with the plan's title, rows and empty extra texts, the
// card handle, the reader type, the PIN and the TAC command. Its Cancel (2)
// is 5036, every other end value goes through the mapping; on 0 the card's
// answer lies in RecvBuffer.
std::int32_t RunApplyReaderDialog(CardEngine& engine, const ApplyReaderDialog& chosen, const TransactionPlan& plan,
                                  const PinText& pin, const ApduText& tacCommand) {
    const std::unique_ptr<DoApplyTACReaderDlg> dialog = chosen.make(engine);
    dialog->Title = AnsiOf(plan.titles.detailed);
    for (std::size_t i = 0; i < dialog->RowLabel.size(); ++i) {
        dialog->RowLabel[i] = AnsiOf(plan.detailedRows[i].label);
        dialog->RowValue[i] = RowText(engine, plan.detailedRows[i].value);
    }
    dialog->ExtraText = {};
    dialog->CardHandle = engine.Process().CardHandle;
    dialog->ReaderType = engine.ReaderType;
    dialog->PIN = PinCharacters(pin.Wide());
    dialog->Command = tacCommand;
    const std::int32_t code = engine.MapDialogResult(dialog->Class(), engine.Dialogs().RunModal(*dialog));
    if (code == 0) engine.RecvLength = dialog->RecvLength;
    return code;
}

std::int32_t ConfirmApplyOnReader(CardEngine& engine, const TransactionPlan& plan, const PinText& pin,
                                  const ApduText& tacCommand) {
    const ApplyDialogChoice choice =
        ChooseApplyDialog(engine.ReaderType, engine.ApplyType, engine.Process().ReaderName.Ansi());
    for (const ApplyReaderDialog& r : kReaderDialogs)
        if (r.dialog == choice.dialog) return RunApplyReaderDialog(engine, r, plan, pin, tacCommand);
    // CTWOREADERSHOW1: the skeleton's own instruction-only dialog, with the
    // application's title.
    TransactionPlan instructionOnly = plan;
    instructionOnly.readerDialog = {.alwaysInstructionOnly = true};
    instructionOnly.confirmOnReader = nullptr;
    return ConfirmOnSecondGenReader(engine, instructionOnly, pin, tacCommand);
}

}  // namespace

ApplyDialogChoice ChooseApplyDialog(std::int32_t readerType, std::int32_t applyType, std::string_view readerName) {
    const ReaderTypes type = ReaderTypeOf(readerType);
    for (const ApplyDialogRule& rule : kDialogRules)
        if (rule.readerType == type && Holds(rule.applyType, applyType) && Holds(rule.readerName, readerName))
            return rule.choice;
    return kDialogRules[std::size(kDialogRules) - 1].choice;  // the last rule holds for every Other
}

const char* ApplyTitle(std::int32_t applyType) {
    if (applyType >= 1 && applyType <= static_cast<std::int32_t>(std::size(kTitles)))
        return kTitles[applyType - 1];
    return kOtherTitle;
}

TransactionPlan ApplyPlan(CardEngine& engine) {
    const ApplyDialogChoice choice =
        ChooseApplyDialog(engine.ReaderType, engine.ApplyType, engine.Process().ReaderName.Ansi());
    const char* title = ApplyTitle(engine.ApplyType);
    const Rows& rows = choice.rows == 2 ? kTwoRows : kThreeRows;
    return TransactionPlan{
        .checks = kApplyChecks,
        .layout = kApplyText,
        .titles = {title, title, title, title},
        .plainRows = rows,
        .detailedRows = rows,
        .makeReinsertDialog = &MakeApplyReinsertDialog,
        .otherReaderTypes = OtherReaderTypes::AsPlainReader,
        .outputs = {EncipheredOutput{&CardEngine::ID, &CardEngine::EncID}, true},
        .confirmOnReader = &ConfirmApplyOnReader,
    };
}

std::int32_t CardEngine::DoApplyTAC(const PinText& pin) { return RunTransaction(*this, ApplyPlan(*this), pin); }

}  // namespace kova
