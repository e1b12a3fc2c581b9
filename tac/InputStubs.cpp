// Not built yet: the input setters' guards. For now every input is stored as
// given.
#include "engine/CardEngine.h"

namespace kova {
void CardEngine::PutSessionKey(const Text& v) { process_.SessionKey = v; }
void CardEngine::PutPCode(const Text& v) { PCode = v; }
void CardEngine::PutFdId(const Text& v) { FdId = v; }
void CardEngine::PutFdChkCode(const Text& v) { FdChkCode = v; }
void CardEngine::PutAccountNo(const Text& v) { AccountNo = v; }
void CardEngine::PutAmount(const Text& v) { Amount = v; }
void CardEngine::PutInBankNo(const Text& v) { InBankNo = v; }
void CardEngine::PutServerDateTime(const Text& v) { ServerDateTime = v; }
void CardEngine::PutInAccountNo(const Text& v) { InAccountNo = v; }
void CardEngine::PutAgentBankNo(const Text& v) { AgentBankNo = v; }
void CardEngine::PutFeeName(const Text& v) { FeeName = v; }
void CardEngine::PutFeeType(const Text& v) { FeeType = v; }
void CardEngine::PutKind(const Text& v) { Kind = v; }
void CardEngine::PutAccountName(const Text& v) { AccountName = v; }
void CardEngine::PutMerchantId(const Text& v) { MerchantId = v; }
void CardEngine::PutAPIN(const Text& v) { aPIN = v; }
void CardEngine::PutKey(const Text& v) { Key = v; }
void CardEngine::PutID(const Text& v) { ID = v; }
void CardEngine::PutCTelNo(const Text& v) { CTelNo = v; }
void CardEngine::PutASetData(const Text& v) { aSetData = v; }
void CardEngine::PutAAccountNo(std::size_t slot, const Text& v) { aAccountNo.at(slot) = v; }
void CardEngine::PutAAuthInAccountNo(std::size_t slot, const Text& v) { aAuthInAccountNo.at(slot) = v; }
void CardEngine::PutIdNo(const Text& v) { IdNo = v; }
}  // namespace kova
