// The TAC transactions, each a plan for the skeleton of tac/Transaction.h.
#pragma once

#include "tac/Transaction.h"

namespace kova {

const TransactionPlan& InquiryPlan();      // DoInquiryTAC
const TransactionPlan& TaxPaymentPlan();   // DoPayTaxTAC
const TransactionPlan& FeePaymentPlan();   // DoPayFeeTAC
const TransactionPlan& MerchantPaymentPlan();  // DoPayMoneyTAC

// The login proof: CardNo, AccountNo0 ... AccountNo7 and PlainSessionKey
// (176 characters when each has its usual length), as ReadBasicData just
// read them.
std::string LoginText(CardEngine& engine);

}  // namespace kova
