// The transfer and the NB transfer: 00 E2 10 80 50 over PCode, Amount,
// FdId, FdChkCode, ServerDateTime, InAccountNo and AccountNo. A
// second-generation reader confirms 2521 to 2524 without the rows; the plain
// reader confirms in CTransferDlgNew, which asks for the in-account's last
// three digits again.
#include "dialogs/TransferDlgNew.h"
#include "tac/TransferTransactions.h"

#include "engine/CardEngine.h"

namespace kova {
namespace {

using enum Input;

constexpr Check kTransferChecks[] = {Length(FdId),        Length(FdChkCode), Length(PCode),
                                     Length(Amount),      Length(ServerDateTime), Length(InAccountNo),
                                     Length(AccountNo),   OnCard(AccountNo), Length(InBankNo)};
// No account check: AccountNo need not be one of the card's.
constexpr Check kNBTransferChecks[] = {Length(FdId),      Length(FdChkCode),      Length(PCode),
                                       Length(Amount),    Length(ServerDateTime), Length(InAccountNo),
                                       Length(AccountNo), Length(InBankNo)};
constexpr TextField kTransferText[] = {{PCode, 4},           {Amount, 14},      {FdId, 8},      {FdChkCode, 8},
                                       {ServerDateTime, 14}, {InAccountNo, 16}, {AccountNo, 16}};
static_assert(LayoutWidth(kTransferText) == 0x50);

constexpr const char* kInstructionOnlyCodes[] = {"2521", "2522", "2523", "2524"};
constexpr const char* kTitle = "轉帳確認";
constexpr const char* kOutAccount = "轉出帳號";
constexpr const char* kInAccount = "轉入帳號";
constexpr const char* kDate = "交易日期";
constexpr const char* kAmount = "金    額";

constexpr TransactionPlan TransferPlanWith(std::span<const Check> checks) {
    return TransactionPlan{
        .checks = checks,
        .layout = kTransferText,
        .titles = {kTitle, kTitle, kTitle, kTitle},
        // Row 2 is the in-account text: CTransferDlgNew asks for its last
        // three characters.
        .plainRows = {{{kOutAccount, RowValue::OutAccount}, {kInAccount, RowValue::InAccount},
                       {kDate, RowValue::GregorianDate}, {kAmount, RowValue::Amount}}},
        .detailedRows = {{{kOutAccount, RowValue::OutAccount}, {kInAccount, RowValue::InAccount},
                          {kDate, RowValue::RepublicDate}, {kAmount, RowValue::Amount}}},
        .readerDialog = {.instructionOnlyCodes = kInstructionOnlyCodes},
        .makeReinsertDialog = &MakeTransferDlgNew,
        .outputs = {EncipheredOutput{&CardEngine::AccountNo, &CardEngine::EncOutAccountNo}, true},
    };
}

constexpr TransactionPlan kTransfer = TransferPlanWith(kTransferChecks);
constexpr TransactionPlan kNBTransfer = TransferPlanWith(kNBTransferChecks);

}  // namespace

// The transfers' confirmation on a plain reader, never CTransferDlg: that
// would let a transfer go on without the three-digit entry. The skeleton
// fills its title, labels, rows (row 2 the in-account text whose last three
// characters are asked for) and empty extra texts, and the re-insert
// procedure its reader name and PC/SC context.
std::unique_ptr<ReinsertDialog> MakeTransferDlgNew(CardEngine& engine) {
    return std::make_unique<CTransferDlgNew>(engine.Card());
}

const TransactionPlan& TransferPlan() { return kTransfer; }
const TransactionPlan& NBTransferPlan() { return kNBTransfer; }

std::int32_t CardEngine::DoTransferTAC(const PinText& pin) { return RunTransaction(*this, kTransfer, pin); }
std::int32_t CardEngine::DoNBTransferTAC(const PinText& pin) { return RunTransaction(*this, kNBTransfer, pin); }

}  // namespace kova
