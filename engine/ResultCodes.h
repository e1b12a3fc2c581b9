// The program's own result codes, and the helpers that write ErrorText.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ProcessState.h"

namespace kova::code {
inline constexpr std::int32_t kRawInvalidHandle = 6;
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
// "%s (%d)" (hex false) or "%s (%lx)" of the code as unsigned 32-bit.
std::string FormatResultText(const char* message, std::int32_t code, bool hex);
// Overwrites the whole 200-byte ErrorText with `text` (cut to 199 bytes).
void WriteErrorText(ProcessState& process, const std::string& text);
}  // namespace kova
