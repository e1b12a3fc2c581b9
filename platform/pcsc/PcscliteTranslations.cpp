// pcsc-lite's answers that differ from WinSCard's, measured on pcsc-lite 1.9.9
// with vpcd. Each row has its test on the real stack in
// tests/integration/StackTranslationTest.cpp.
#include "platform/pcsc/StackTranslations.h"

namespace kova {
namespace {

constexpr std::int32_t kNotTransacted = static_cast<std::int32_t>(0x80100016u);

constexpr Translation kPcscliteTranslations[] = {
    {ScardCall::Connect, scard::kNoSmartcard, Condition::Always, Remedy::Answer, scard::kRemovedCard,
     "connect to a reader without a card"},
    {ScardCall::Transmit, scard::kProtoMismatch, Condition::HeaderProtocolZero, Remedy::SendWithHandlesProtocol, 0,
     "send header with protocol 0 (WinSCard sends with the card's protocol)"},
    {ScardCall::ListReaders, scard::kInvalidHandle, Condition::NullContext, Remedy::ListWithOwnContext, 0,
     "reader listing with a null context (WinSCard accepts it)"},
    {ScardCall::Transmit, kNotTransacted, Condition::Always, Remedy::Answer, scard::kRemovedCard,
     "exchange with a card that was pulled before pcscd's poll noticed"},
    {ScardCall::Transmit, scard::kSuccess, Condition::EmptyResponse, Remedy::Answer, scard::kRemovedCard,
     "card pulled in the middle of the exchange (pcsc-lite answers success with no bytes)"},
};

}  // namespace

std::span<const Translation> StackTranslations() { return kPcscliteTranslations; }

}  // namespace kova
