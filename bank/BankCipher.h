// AES-128 ECB under a 16-character key text, with the project's cipher keyed
// the way the engine keys its own (KeyCipherWithText): what the bank needs to
// make a server token and to open the component's outputs.
#pragma once

#include <string_view>

#include "bank/BankText.h"

namespace kova::bank {

inline constexpr std::size_t kBlockBytes = 16;

// `data` is whole 16-byte blocks (none at all gives none).
Bytes EncipherEcb(std::string_view key16, const Bytes& data);
Bytes DecipherEcb(std::string_view key16, const Bytes& data);

}  // namespace kova::bank
