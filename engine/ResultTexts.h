// The tables of result codes and their texts. MapResult decides by these rows
// alone: the ranges of raw values, the rows of each range, the rows that hold
// only where one operation maps its outcome, and the rules for dialog results.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/ResultCodes.h"
#include "layers/DialogLayer.h"

namespace kova {

// "%s (%d)" or "%s (%lx)".
enum class TextForm { Dec, Hex };

inline constexpr std::int32_t kSameCode = std::numeric_limits<std::int32_t>::min();
inline constexpr const char* kOtherErrorText = "Other Error!";

// One raw outcome: the code returned (kSameCode: the raw value) and its text.
struct ResultRow {
    std::int32_t raw;
    std::int32_t code;
    const char* text;
    TextForm form;
};

// One step of MapResult: a raw value from `first` to `last` takes its row of
// `rows`; a value without a row (or a range without rows) is returned
// unchanged with "Other Error!" in the hexadecimal form.
struct ResultRange {
    std::int32_t first;
    std::int32_t last;
    const std::vector<ResultRow>* rows;
};

// A row that holds only where `place` maps its outcome, before the ranges.
struct PlaceRow {
    MappingPlace place;
    ResultRow row;
};

// The end value `result` of a dialog of `dialogClass` becomes `raw`, which
// then goes through the mapping; a result without a rule goes through as it is.
struct DialogResultRule {
    DialogClass dialogClass;
    std::int32_t result;
    std::int32_t raw;
};

const std::vector<ResultRange>& ResultRanges();
const std::vector<ResultRow>& SuccessRows();     // 0
const std::vector<ResultRow>& PcscRows();        // negative values
const std::vector<ResultRow>& LowRawRows();      // 1 to 5003
const std::vector<ResultRow>& OwnCodeRows();     // 5004 to 5058, 6002
const std::vector<ResultRow>& StatusWordRows();  // above 6002
const std::vector<PlaceRow>& PlaceRows();
const std::vector<DialogResultRule>& DialogResultRules();

}  // namespace kova
