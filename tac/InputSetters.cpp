// The put members of the transaction inputs. Each applies the common rule
// with its limit: a text over it is dropped without a word and the field
// keeps its value; otherwise the text (null included) replaces it, formatted
// for Amount, ID and CTelNo. put nono / put lulu live with the cipher.
#include "engine/CardEngine.h"
#include "layers/DecimalText.h"
#include "tac/InputText.h"

namespace kova {
namespace {

void Store(Text& field, const Text& v, std::size_t limit) {
    if (FitsLimit(v, limit)) field = v;
}

}  // namespace

void CardEngine::PutSessionKey(const Text& v) { Store(process_.SessionKey, v, kInputLimit); }
void CardEngine::PutPCode(const Text& v) { Store(PCode, v, kInputLimit); }
void CardEngine::PutFdId(const Text& v) { Store(FdId, v, kInputLimit); }
void CardEngine::PutFdChkCode(const Text& v) { Store(FdChkCode, v, kInputLimit); }
void CardEngine::PutAccountNo(const Text& v) { Store(AccountNo, v, kInputLimit); }
void CardEngine::PutInBankNo(const Text& v) { Store(InBankNo, v, kInputLimit); }
void CardEngine::PutServerDateTime(const Text& v) { Store(ServerDateTime, v, kInputLimit); }
void CardEngine::PutInAccountNo(const Text& v) { Store(InAccountNo, v, kInputLimit); }
void CardEngine::PutAgentBankNo(const Text& v) { Store(AgentBankNo, v, kInputLimit); }
void CardEngine::PutFeeName(const Text& v) { Store(FeeName, v, kAnyLength); }
void CardEngine::PutFeeType(const Text& v) { Store(FeeType, v, kInputLimit); }
void CardEngine::PutKind(const Text& v) { Store(Kind, v, kInputLimit); }
void CardEngine::PutAccountName(const Text& v) { Store(AccountName, v, kInputLimit); }
void CardEngine::PutMerchantId(const Text& v) { Store(MerchantId, v, kInputLimit); }
void CardEngine::PutAPIN(const Text& v) { Store(aPIN, v, kInputLimit); }
void CardEngine::PutKey(const Text& v) { Store(Key, v, kInputLimit); }
void CardEngine::PutASetData(const Text& v) { Store(aSetData, v, kInputLimit); }
void CardEngine::PutIdNo(const Text& v) { Store(IdNo, v, kIdNoLimit); }

void CardEngine::PutAAccountNo(std::size_t slot, const Text& v) {
    Store(aAccountNo.at(slot), v, slot == 4 ? kAnyLength : kInputLimit);
}

void CardEngine::PutAAuthInAccountNo(std::size_t slot, const Text& v) { Store(aAuthInAccountNo.at(slot), v, kInputLimit); }

// AmountValue is the number the text begins with; Amount the text in twelve
// "0"-filled positions and two of hundredths.
void CardEngine::PutAmount(const Text& v) {
    if (!FitsLimit(v, kInputLimit)) return;
    AmountValue = ReadDecimal(v.Ansi());
    Amount = AmountText(v);
}

void CardEngine::PutID(const Text& v) {
    if (FitsLimit(v, kInputLimit)) ID = BlankFilled(v, kIdWidth);
}

void CardEngine::PutCTelNo(const Text& v) {
    if (FitsLimit(v, kInputLimit)) CTelNo = BlankFilled(v, kCTelNoWidth);
}

}  // namespace kova
