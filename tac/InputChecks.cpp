#include "tac/InputChecks.h"

#include <array>

#include "engine/CardEngine.h"
#include "engine/ResultCodes.h"

namespace kova {
namespace {

using R = Requirement;

constexpr std::array kChecks{
    InputCheck{Input::FdId, "FdId", R::Exactly, 8, code::kFdIdInvalid, [](CardEngine& e) -> const Text& { return e.FdId; }},
    InputCheck{Input::FdChkCode, "FdChkCode", R::Exactly, 8, code::kFdChkCodeInvalid,
               [](CardEngine& e) -> const Text& { return e.FdChkCode; }},
    InputCheck{Input::PCode, "PCode", R::Exactly, 4, code::kPCodeInvalid, [](CardEngine& e) -> const Text& { return e.PCode; }},
    InputCheck{Input::Amount, "Amount", R::Exactly, 14, code::kAmountInvalid,
               [](CardEngine& e) -> const Text& { return e.Amount; }},
    InputCheck{Input::ServerDateTime, "ServerDateTime", R::Exactly, 14, code::kServerDateTimeInvalid,
               [](CardEngine& e) -> const Text& { return e.ServerDateTime; }},
    InputCheck{Input::InAccountNo, "InAccountNo", R::Exactly, 16, code::kInAccountNoInvalid,
               [](CardEngine& e) -> const Text& { return e.InAccountNo; }},
    InputCheck{Input::AccountNo, "AccountNo", R::Exactly, 16, code::kAccountNoInvalid,
               [](CardEngine& e) -> const Text& { return e.AccountNo; }},
    InputCheck{Input::InBankNo, "InBankNo", R::Exactly, 8, code::kInBankNoInvalid,
               [](CardEngine& e) -> const Text& { return e.InBankNo; }},
    InputCheck{Input::FeeType, "FeeType", R::Exactly, 5, code::kFeeTypeInvalid,
               [](CardEngine& e) -> const Text& { return e.FeeType; }},
    InputCheck{Input::FeeName, "FeeName", R::AtLeast, 1, code::kFeeNameInvalid,
               [](CardEngine& e) -> const Text& { return e.FeeName; }},
    InputCheck{Input::MerchantId, "MerchantId", R::Exactly, 30, code::kMerchantIdInvalid,
               [](CardEngine& e) -> const Text& { return e.MerchantId; }},
    InputCheck{Input::IdNo, "IdNo", R::Exactly, 10, code::kIdNoInvalid, [](CardEngine& e) -> const Text& { return e.IdNo; }},
    InputCheck{Input::ID, "ID", R::Exactly, 16, code::kIdMissing, [](CardEngine& e) -> const Text& { return e.ID; }},
    InputCheck{Input::CTelNo, "CTelNo", R::Exactly, 10, code::kParaInputError,
               [](CardEngine& e) -> const Text& { return e.CTelNo; }},
    InputCheck{Input::SessionKey, "SessionKey", R::Exactly, 32, code::kSessionKeyInvalid,
               [](CardEngine& e) -> const Text& { return e.Process().SessionKey; }},
};

// The rows stand in the order of Input, one for each.
constexpr bool RowsInInputOrder() {
    for (std::size_t i = 0; i < kChecks.size(); ++i)
        if (static_cast<std::size_t>(kChecks[i].input) != i) return false;
    return kChecks.size() == static_cast<std::size_t>(Input::SessionKey) + 1;
}
static_assert(RowsInInputOrder());

}  // namespace

std::span<const InputCheck> InputChecks() { return kChecks; }

const InputCheck& CheckOf(Input input) { return kChecks.at(static_cast<std::size_t>(input)); }

bool Meets(const Text& value, const InputCheck& check) {
    if (value.IsNull()) return false;
    return check.requirement == Requirement::Exactly ? value.Length() == check.length : value.Length() >= check.length;
}

std::int32_t CheckInputs(CardEngine& engine, std::span<const Input> order) {
    for (Input input : order) {
        const InputCheck& check = CheckOf(input);
        if (!Meets(check.field(engine), check)) return check.code;
    }
    return 0;
}

std::int32_t CheckInputs(CardEngine& engine, std::initializer_list<Input> order) {
    return CheckInputs(engine, std::span<const Input>(order.begin(), order.size()));
}

}  // namespace kova
