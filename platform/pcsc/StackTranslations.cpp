#include "platform/pcsc/StackTranslations.h"

namespace kova {
namespace {

bool Holds(Condition condition, const CallFacts& facts) {
    switch (condition) {
        case Condition::Always: return true;
        case Condition::NullContext: return facts.context == 0;
        case Condition::HeaderProtocolZero: return facts.headerProtocol == 0;
        case Condition::EmptyResponse: return facts.responseLength == 0;
    }
    return false;
}

constexpr const char* kCallNames[] = {"SCardEstablishContext", "SCardReleaseContext", "SCardListReadersA",
                                      "SCardConnectA",         "SCardDisconnect",     "SCardTransmit",
                                      "SCardGetStatusChangeA", "SCardStatusA"};

}  // namespace

const char* ScardCallName(ScardCall call) { return kCallNames[static_cast<int>(call)]; }

const Translation* FindTranslation(ScardCall call, std::int32_t answer, const CallFacts& facts) {
    for (const Translation& row : StackTranslations())
        if (row.call == call && row.stackAnswer == answer && Holds(row.condition, facts)) return &row;
    return nullptr;
}

}  // namespace kova
