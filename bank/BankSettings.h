// The values the bank shares with the component, from the same build-time
// settings (KOVA_BANK_CODE, KOVA_KEY_TABLE) the engine is built with.
#pragma once

#include <string>

namespace kova::bank {

struct BankSettings {
    std::string bankCode;  // four letters: a session key starts with them
    std::string keyTable;  // 1000 letters: nono picks the token key from them
};

// The settings of this build.
BankSettings BuiltSettings();

}  // namespace kova::bank
