// The step every card reading repeats: send one command, stop on a non-zero
// result, and use the answer only when it holds at least one data byte (a
// record answered 90 00 alone leaves its field as it was).
#pragma once

#include <cstdint>
#include <optional>

#include "card/wire/CardCommands.h"
#include "card/wire/RecordFields.h"
#include "pcsc/Transmit.h"

namespace kova::card {

inline constexpr const char* kEmptyAccountNo = "0000000000000000";
inline constexpr const char* kEmptyBankNo = "00000000";

template <typename Use>
std::int32_t ReadInto(CardEngine& engine, const ApduText& command, Use use) {
    const std::int32_t r = Send(engine, command);
    if (r != 0) return r;
    const std::optional<CardResponse> answer = LastResponse(engine);
    if (answer && !answer->data.empty()) use(answer->data);
    return 0;
}

}  // namespace kova::card
