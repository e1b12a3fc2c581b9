// The tables of result codes and their texts.
#pragma once

#include <cstdint>
#include <vector>

namespace kova {

// "%s (%d)" or "%s (%lx)".
enum class TextForm { Dec, Hex };

struct OwnCodeRow {
    std::int32_t code;
    const char* text;
    TextForm form;
};

inline constexpr std::int32_t kSameCode = INT32_MIN;

struct TranslatedRow {
    std::int32_t raw;
    std::int32_t code;  // kSameCode: the raw value is returned
    const char* text;
    TextForm form;
};

const std::vector<OwnCodeRow>& OwnCodeRows();
const std::vector<TranslatedRow>& PcscRows();
const std::vector<TranslatedRow>& StatusWordRows();

}  // namespace kova
