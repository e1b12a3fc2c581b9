// What the card readings write into a slot whose record holds no account
// (the answers themselves are read through a command run, pcsc/CommandRun.h).
#pragma once

namespace kova::card {

inline constexpr const char* kEmptyAccountNo = "0000000000000000";
inline constexpr const char* kEmptyBankNo = "00000000";

}  // namespace kova::card
