// The program's own result codes, the operations whose outcome maps by rows
// of their own, and the buffer writer behind MapResult.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ProcessState.h"

namespace kova::code {
inline constexpr std::int32_t kRawCancelled = 23;
inline constexpr std::int32_t kNoDriver = 5001;
inline constexpr std::int32_t kNoReader = 5002;
inline constexpr std::int32_t kContextInvalidHandle = 5011;
inline constexpr std::int32_t kNoThisReader = 5012;
inline constexpr std::int32_t kCardNotInserted = 5013;
inline constexpr std::int32_t kCardLocked = 5014;
inline constexpr std::int32_t kCardNotConnect = 5021;
inline constexpr std::int32_t kPinError = 5031;
inline constexpr std::int32_t kFiscCardLocked = 5032;
inline constexpr std::int32_t kPinNotVerified = 5033;
inline constexpr std::int32_t kNotBanksServer = 5034;
inline constexpr std::int32_t kCardChanged = 5035;
inline constexpr std::int32_t kUserCancel = 5036;
inline constexpr std::int32_t kConfirmTimeout = 5037;
inline constexpr std::int32_t kNoThisAccount = 5038;
inline constexpr std::int32_t kReaderNameInvalid = 5041;
inline constexpr std::int32_t kReaderTypeInvalid = 5042;
inline constexpr std::int32_t kSessionKeyInvalid = 5043;
inline constexpr std::int32_t kFdIdInvalid = 5044;
inline constexpr std::int32_t kFdChkCodeInvalid = 5045;
inline constexpr std::int32_t kAccountNoInvalid = 5046;
inline constexpr std::int32_t kPCodeInvalid = 5047;
inline constexpr std::int32_t kAgentBankNoInvalid = 5048;
inline constexpr std::int32_t kInBankNoInvalid = 5049;
inline constexpr std::int32_t kInAccountNoInvalid = 5050;
inline constexpr std::int32_t kAmountInvalid = 5051;
inline constexpr std::int32_t kServerDateTimeInvalid = 5052;
inline constexpr std::int32_t kFeeTypeInvalid = 5053;
inline constexpr std::int32_t kFeeNameInvalid = 5054;
inline constexpr std::int32_t kKindInvalid = 5055;
inline constexpr std::int32_t kAccountNameInvalid = 5056;
inline constexpr std::int32_t kMerchantIdInvalid = 5057;
inline constexpr std::int32_t kIdNoInvalid = 5058;
inline constexpr std::int32_t kKeypadSumMismatch = 5060;
inline constexpr std::int32_t kIdMissing = 6001;
inline constexpr std::int32_t kParaInputError = 6002;
}  // namespace kova::code

namespace kova {
// The operations whose outcome maps by rows of their own before the general
// ones (CardEngine::MapResultAt, the rows in ResultTexts.cpp).
enum class MappingPlace { ConnectDriver, ConnectCard };

// Overwrites the whole 200-byte ErrorText with `text` (cut to 199 bytes).
// In the product only the mapping calls it (MapResult, MapResultAt,
// MapDialogResult); tests use it to seed the buffer.
void WriteErrorText(ProcessState& process, std::string_view text);
}  // namespace kova
