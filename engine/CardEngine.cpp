#include "engine/CardEngine.h"

namespace kova {
namespace {
constexpr const char* kComVersion = "1,0,0,1";
}

ProcessState& TheProcessState() {
    static ProcessState state;
    return state;
}

CardEngine::CardEngine(CardLayer& card, DialogLayer& dialogs, ProcessState& process)
    : card_(card), dialogs_(dialogs), process_(process) {
    // Every string field starts null, every flag false, every number 0 (the
    // member initialisers above); then the values that differ.
    RecvLength = kRecvLengthDefault;
    KeyCipherAtConstruction();
    ActiveProtocol = scard::kProtocolT1;
    for (auto& a : AccountNoSlot) a = Text::Ascii("0000000000000000");
    aSetData = Text::Ascii("N");
    for (auto& b : AuthInBankNo) b = Text::Ascii("00000000");
    for (auto& a : aAccountNo) a = Text::Ascii("0000000000000000");
    for (auto& a : AuthInAccountNo) a = Text::Ascii("0000000000000000");
    for (auto& a : aAuthInAccountNo) a = Text::Ascii("000000000000000000000000");
    ValueTAC = Text::Ascii("");
    Value = Text::Ascii("");
    IdNo = Text::Ascii("");
    AdoptSharedSession();
}

Text CardEngine::GetComVersion() { return Text::Ascii(kComVersion); }

void CardEngine::DoNothing() {}

}  // namespace kova
