// The checks a transaction makes on its stored inputs when it runs: one row
// per input with its length requirement (in characters of the stored text)
// and the code the transaction returns when the input fails it. Each
// transaction checks its own inputs in its own order with CheckInputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "layers/Text.h"

namespace kova {

class CardEngine;

enum class Input {
    FdId,
    FdChkCode,
    PCode,
    Amount,
    ServerDateTime,
    InAccountNo,
    AccountNo,
    InBankNo,
    FeeType,
    FeeName,
    MerchantId,
    IdNo,
    ID,
    CTelNo,
    SessionKey,  // stays last: the table of checks has one row per value, in this order
};

enum class Requirement {
    Exactly,  // exactly `length` characters; a never-set or empty input fails
    AtLeast,  // at least `length` characters
};

struct InputCheck {
    Input input;
    const char* name;
    Requirement requirement;
    std::size_t length;
    std::int32_t code;
    const Text& (*field)(CardEngine&);
};

// Every row, one per input.
std::span<const InputCheck> InputChecks();
const InputCheck& CheckOf(Input input);

// True when the text meets the row's requirement.
bool Meets(const Text& value, const InputCheck& check);

// The code of the first input in `order` that fails its requirement, or 0.
// The code is raw: the transaction passes it through MapResult. The
// SessionKey row is the length half of the server token check, which makes
// it itself; a transaction with a never-set CTelNo first sets it to ten
// blanks, as DoApplyTAC does.
std::int32_t CheckInputs(CardEngine& engine, std::span<const Input> order);
std::int32_t CheckInputs(CardEngine& engine, std::initializer_list<Input> order);

}  // namespace kova
