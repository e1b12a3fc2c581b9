// The transactions: each plan lists its checks in order, its text layout,
// its titles and rows, and the PCode values a second-generation reader
// confirms without the rows.
#include "tac/Transactions.h"

#include "engine/CardEngine.h"
#include "engine/EngineCipher.h"
#include "engine/ResultCodes.h"

namespace kova {
namespace {

using enum Input;

// Texts shared by the payments.
constexpr const char* kOutAccount = "轉出帳號";
constexpr const char* kAmount = "金    額";
constexpr const char* kPaymentKind = "繳款類別";
constexpr const char* kBillNumber = "銷帳編號";

// ---- Inquiry: 00 E2 10 80 1C ----
constexpr Check kInquiryChecks[] = {Length(PCode), Length(ServerDateTime), Length(IdNo)};
constexpr TextField kInquiryText[] = {{PCode, 4}, {ServerDateTime, 14}, {IdNo, 10}};
constexpr TransactionPlan kInquiry{
    .checks = kInquiryChecks,
    .checksToken = false,
    .layout = kInquiryText,
    .titles = {"", "", "餘額查詢", "餘額查詢"},
    .readerDialog = {.alwaysInstructionOnly = true},
    .plainConfirmation = PlainConfirmation::VerifyAndSend,
    .marksInquiryDone = true,
    .outputs = {},
};

constexpr TailOutputs kPaymentOutputs{EncipheredOutput{&CardEngine::AccountNo, &CardEngine::EncOutAccountNo}, true};

// ---- Tax payment: 00 E2 10 80 55 ----
constexpr Check kTaxChecks[] = {Length(FdId),          Length(FdChkCode),   Length(FeeType),
                                Length(PCode),         Length(Amount),      Length(ServerDateTime),
                                Length(InAccountNo),   Length(AccountNo),   OnCard(AccountNo)};
constexpr TextField kTaxText[] = {{PCode, 4},           {Amount, 14}, {FdId, 8},       {FdChkCode, 8},
                                  {ServerDateTime, 14}, {FeeType, 5}, {AccountNo, 16}, {InAccountNo, 16}};
constexpr const char* kTaxCodes[] = {"2531", "2532"};
constexpr const char* kTaxTitle = "繳費稅確認";
constexpr TransactionPlan kTax{
    .checks = kTaxChecks,
    .layout = kTaxText,
    .titles = {kTaxTitle, kTaxTitle, kTaxTitle, kTaxTitle},
    .plainRows = {{{kOutAccount, RowValue::OutAccount}, {kPaymentKind, RowValue::FeeName},
                   {kBillNumber, RowValue::InAccountNo}, {kAmount, RowValue::Amount}}},
    .detailedRows = {{{kOutAccount, RowValue::OutAccount}, {kPaymentKind, RowValue::FeeType},
                      {kBillNumber, RowValue::InAccountNo}, {kAmount, RowValue::Amount}}},
    .readerDialog = {.instructionOnlyCodes = kTaxCodes},
    .outputs = kPaymentOutputs,
};

// ---- Fee payment: 00 E2 10 80 40 ----
constexpr Check kFeeChecks[] = {Length(FdId),   Length(FdChkCode),      Length(PCode),
                                Length(Amount), Length(ServerDateTime), Length(AccountNo),
                                OnCard(AccountNo), Length(FeeName)};
constexpr TextField kFeeText[] = {{PCode, 4},     {Amount, 14},         {FdId, 8},
                                  {FdChkCode, 8}, {ServerDateTime, 14}, {AccountNo, 16}};
constexpr const char* kFeeCodes[] = {"2561", "2562", "2563", "2564"};
constexpr const char* kFeeTitle = "全國繳費稅確認";
constexpr Rows kFeeRows{{{kOutAccount, RowValue::OutAccount}, {kPaymentKind, RowValue::FeeName},
                         {kBillNumber, RowValue::InAccountNo}, {kAmount, RowValue::Amount}}};
constexpr TransactionPlan kFee{
    .checks = kFeeChecks,
    .layout = kFeeText,
    .titles = {kFeeTitle, kFeeTitle, kFeeTitle, kFeeTitle},
    .plainRows = kFeeRows,
    .detailedRows = kFeeRows,
    .readerDialog = {.instructionOnlyCodes = kFeeCodes},
    .outputs = kPaymentOutputs,
};

// ---- Merchant payment: 00 E2 10 80 5E ----
constexpr Check kMerchantChecks[] = {Length(FdId),   Length(FdChkCode),      Length(PCode),
                                     Length(Amount), Length(ServerDateTime), Length(MerchantId),
                                     Length(AccountNo), OnCard(AccountNo)};
constexpr TextField kMerchantText[] = {{PCode, 4},           {Amount, 14},     {FdId, 8},      {FdChkCode, 8},
                                       {ServerDateTime, 14}, {MerchantId, 30}, {AccountNo, 16}};
constexpr const char* kMerchantCodes[] = {"2541"};
constexpr const char* kMerchantTitle = "購貨轉帳確認";
constexpr TransactionPlan kMerchant{
    .checks = kMerchantChecks,
    .layout = kMerchantText,
    .titles = {kMerchantTitle, kMerchantTitle, "購貨確認", "轉帳確認"},
    .plainRows = {{{kOutAccount, RowValue::OutAccount}, {"特店代號", RowValue::MerchantId},
                   {"交易日期", RowValue::GregorianDate}, {kAmount, RowValue::Amount}}},
    .detailedRows = {{{kOutAccount, RowValue::OutAccount}, {"特約商店", RowValue::MerchantId},
                      {"交易日期", RowValue::RepublicDate}, {kAmount, RowValue::Amount}}},
    .readerDialog = {.instructionOnlyCodes = kMerchantCodes},
    .outputs = kPaymentOutputs,
};

static_assert(LayoutWidth(kInquiryText) == 0x1C);
static_assert(LayoutWidth(kTaxText) == 0x55);
static_assert(LayoutWidth(kFeeText) == 0x40);
static_assert(LayoutWidth(kMerchantText) == 0x5E);

}  // namespace

const TransactionPlan& InquiryPlan() { return kInquiry; }
const TransactionPlan& TaxPaymentPlan() { return kTax; }
const TransactionPlan& FeePaymentPlan() { return kFee; }
const TransactionPlan& MerchantPaymentPlan() { return kMerchant; }

Text LoginText(CardEngine& engine) {
    std::u16string text = engine.Process().CardNo.WideText();
    for (const Text& slot : engine.AccountNoSlot) text += slot.WideText();
    text += engine.Process().PlainSessionKey.WideText();
    return Text::Wide(std::move(text));
}

// The login touches the card only after the token check.
std::int32_t RunLogin(CardEngine& engine) {
    const ProcessState& process = engine.Process();
    if (!process.InquiryDone && !process.PinVerified) return engine.MapResult(code::kPinNotVerified);
    if (std::int32_t r = CheckServerToken(engine)) return engine.MapResult(r);
    if (std::int32_t r = engine.ReadBasicData()) return r;
    const Text proof = engine.EncryptTextToHex(LoginText(engine));
    if (proof.IsNull()) return engine.MapResult(kCipherFailed);
    engine.SessionTAC = proof;
    return engine.MapResult(0);
}

std::int32_t CardEngine::DoLoginTAC() { return RunLogin(*this); }
std::int32_t CardEngine::DoInquiryTAC(const PinText& pin) { return RunTransaction(*this, kInquiry, pin); }
std::int32_t CardEngine::DoPayTaxTAC(const PinText& pin) { return RunTransaction(*this, kTax, pin); }
std::int32_t CardEngine::DoPayFeeTAC(const PinText& pin) { return RunTransaction(*this, kFee, pin); }
std::int32_t CardEngine::DoPayMoneyTAC(const PinText& pin) { return RunTransaction(*this, kMerchant, pin); }

}  // namespace kova
