// The TAC transactions, each a plan for the skeleton of tac/Transaction.h.
#pragma once

#include "tac/Transaction.h"

namespace kova {

const TransactionPlan& InquiryPlan();      // DoInquiryTAC
const TransactionPlan& TaxPaymentPlan();   // DoPayTaxTAC
const TransactionPlan& FeePaymentPlan();   // DoPayFeeTAC
const TransactionPlan& MerchantPaymentPlan();  // DoPayMoneyTAC

// The login text: CardNo, AccountNo0 ... AccountNo7 and PlainSessionKey
// (176 characters when each has its usual length).
Text LoginText(CardEngine& engine);

// DoLoginTAC: 5033 unless the holder was verified (VerifyPIN, ChangePIN, or
// an inquiry confirmed on the reader's keypad), then the server token check,
// ReadBasicData, and SessionTAC := the login text enciphered under the
// session key. No TAC command. Mapped result.
std::int32_t RunLogin(CardEngine& engine);

}  // namespace kova
