// The skeleton every TAC transaction runs.
#include "tac/Transaction.h"

#include <algorithm>

#include "card/wire/PinBlock.h"
#include "dialogs/ReaderInstructionTexts.h"
#include "dialogs/TwoReaderShow1.h"
#include "dialogs/TwoReaderShowN.h"
#include "engine/CardEngine.h"
#include "engine/ResultCodes.h"
#include "pcsc/Transmit.h"
#include "tac/DisplayTexts.h"
#include "tac/Reinsert.h"

namespace kova {
namespace {

constexpr std::int32_t kPlainReader = 1;
constexpr std::int32_t kKeypadReader = 2;   // the PIN typed on the reader
constexpr std::int32_t kConfirmReader = 3;  // the PIN from the script, confirmed on the reader

std::string AnsiOf(const char* utf8) { return Text::FromUtf8(utf8 ? utf8 : "").Ansi(); }

bool IsSecondGeneration(std::int32_t readerType) {
    return readerType == kKeypadReader || readerType == kConfirmReader;
}

// An absent PIN arrives as an empty one, which passes.
bool PinArgumentFits(const PinText& pin) { return PinAnsiLength(pin.Wide()) <= kMaxPinCharacters; }

// The raw code of the first check that fails, or 0.
std::int32_t FirstFailingCheck(CardEngine& engine, std::span<const Check> checks) {
    for (const Check& c : checks) {
        if (c.before) c.before(engine);
        const InputCheck& row = CheckOf(c.input);
        const Text& value = row.field(engine);
        if (c.onCard && !IsCardAccount(engine, value)) return code::kNoThisAccount;
        if (!c.onCard && !Meets(value, row)) return row.code;
    }
    return 0;
}

// The instruction line of a reader dialog.
const char* Instruction(DialogClass dialog, std::int32_t readerType) {
    if (readerType == kConfirmReader) return reader_text::kConfirmOnReaderSpaced;
    return dialog == DialogClass::CTWOREADERSHOW1 ? reader_text::kKeypadPin : reader_text::kKeypadPinShort;
}

bool InstructionOnly(const CardEngine& engine, const ReaderDialogChoice& choice) {
    if (choice.alwaysInstructionOnly) return true;
    return std::any_of(choice.instructionOnlyCodes.begin(), choice.instructionOnlyCodes.end(),
                       [&](const char* pcode) { return engine.PCode == Text::Ascii(pcode); });
}

// Runs a reader dialog that answers into the engine's buffer; on success the
// engine's last response is the dialog's.
template <typename Dialog>
std::int32_t RunReaderDialog(CardEngine& engine, Dialog& dialog, const PinText& pin, const ApduText& command) {
    dialog.CardHandle = engine.Process().CardHandle;
    dialog.ReaderType = engine.ReaderType;
    dialog.PIN = PinCharacters(pin.Wide());
    dialog.Command = command;
    const std::int32_t result = engine.Dialogs().RunModal(dialog);
    // CTWOREADERSHOW1's Cancel is 5036; CTwoReaderShowN maps every value, so
    // its Cancel is code 2.
    const std::int32_t code = engine.MapDialogResult(dialog.Class(), result);
    if (code == 0) engine.RecvLength = dialog.RecvLength;
    return code;
}

std::int32_t ConfirmOnReader(CardEngine& engine, const TransactionPlan& plan, const PinText& pin,
                             const ApduText& command) {
    const std::int32_t type = engine.ReaderType;
    if (InstructionOnly(engine, plan.readerDialog)) {
        CTWOREADERSHOW1 dialog(engine.Card(), engine.RecvBuffer);
        dialog.Title = AnsiOf(type == kKeypadReader ? plan.titles.instructionOnly2 : plan.titles.instructionOnly3);
        dialog.Text = AnsiOf(Instruction(dialog.Class(), type));
        return RunReaderDialog(engine, dialog, pin, command);
    }
    CTwoReaderShowN dialog(engine.Card(), engine.RecvBuffer);
    dialog.Title = AnsiOf(plan.titles.detailed);
    dialog.Text = AnsiOf(Instruction(dialog.Class(), type));
    for (std::size_t i = 0; i < plan.detailedRows.size(); ++i) {
        dialog.Labels[i] = AnsiOf(plan.detailedRows[i].label);
        dialog.Values[i] = RowText(engine, plan.detailedRows[i].value);
    }
    return RunReaderDialog(engine, dialog, pin, command);
}

std::int32_t ConfirmOnPlainReader(CardEngine& engine, const TransactionPlan& plan, const PinText& pin,
                                  const ApduText& command, ReinsertProcedure reinsert) {
    if (plan.plainConfirmation == PlainConfirmation::VerifyAndSend) {
        if (std::int32_t r = engine.VerifyPIN(pin)) return r;
        return engine.MapResult(card::Send(engine, command));
    }
    const std::unique_ptr<ReinsertDialog> dialog = plan.makeReinsertDialog(engine);
    if (!dialog) return engine.MapResult(scard::kInternalError);
    dialog->Title = AnsiOf(plan.titles.plain);
    for (std::size_t i = 0; i < plan.plainRows.size(); ++i) {
        dialog->RowLabel[i] = AnsiOf(plan.plainRows[i].label);
        dialog->RowValue[i] = RowText(engine, plan.plainRows[i].value);
    }
    dialog->ExtraText = {};
    return reinsert(engine, pin, *dialog, command);
}

}  // namespace

std::unique_ptr<ReinsertDialog> MakeTransferDlg(CardEngine& engine) {
    return std::make_unique<CTransferDlg>(engine.Card());
}

std::int32_t ConfirmOnSecondGenReader(CardEngine& engine, const TransactionPlan& plan, const PinText& pin,
                                      const ApduText& tacCommand) {
    return ConfirmOnReader(engine, plan, pin, tacCommand);
}

std::string RowText(const CardEngine& engine, RowValue value) {
    switch (value) {
        case RowValue::Empty: return "";
        case RowValue::OutAccount: return OutAccountText(engine.IssuerBankNo, engine.AccountNo);
        case RowValue::InAccount: return InAccountText(engine.InBankNo, engine.InAccountNo);
        case RowValue::FeeName: return engine.FeeName.Ansi();
        case RowValue::FeeType: return engine.FeeType.Ansi();
        case RowValue::InAccountNo: return engine.InAccountNo.Ansi();
        case RowValue::MerchantId: return engine.MerchantId.Ansi();
        case RowValue::Amount: return GroupedAmountText(engine.AmountValue);
        case RowValue::GregorianDate: return GregorianDateText(engine.ServerDateTime);
        case RowValue::RepublicDate: return RepublicDateText(engine.ServerDateTime);
        case RowValue::ID: return engine.ID.Ansi();
        case RowValue::CTelNo: return engine.CTelNo.Ansi();
    }
    return "";
}

std::int32_t RunTransaction(CardEngine& engine, const TransactionPlan& plan, const PinText& pin) {
    return RunTransaction(engine, plan, pin, &RunReinsertProcedure);
}

std::int32_t RunTransaction(CardEngine& engine, const TransactionPlan& plan, const PinText& pin,
                            ReinsertProcedure reinsert) {
    const std::int32_t type = engine.ReaderType;
    const bool onReader = IsSecondGeneration(type);
    if (!onReader && type != kPlainReader && plan.otherReaderTypes == OtherReaderTypes::Refuse)
        return engine.MapResult(code::kReaderTypeInvalid);
    if (type == kPlainReader && !PinArgumentFits(pin)) return engine.MapResult(code::kParaInputError);

    if (std::int32_t r = engine.ReadBasicData()) return r;
    if (std::int32_t r = FirstFailingCheck(engine, plan.checks)) return engine.MapResult(r);
    if (plan.checksToken)
        if (std::int32_t r = CheckServerToken(engine)) return engine.MapResult(r);

    const std::string text = TransactionText(engine, plan.layout);
    const ApduText command = TransactionTacCommand(plan.layout, text);
    const std::int32_t confirmed = !onReader             ? ConfirmOnPlainReader(engine, plan, pin, command, reinsert)
                                   : plan.confirmOnReader ? plan.confirmOnReader(engine, plan, pin, command)
                                                          : ConfirmOnReader(engine, plan, pin, command);
    if (confirmed != 0) return confirmed;
    if (plan.marksInquiryDone && type == kKeypadReader) engine.Process().InquiryDone = true;
    return StoreTacOutputs(engine, plan.outputs);
}

}  // namespace kova
