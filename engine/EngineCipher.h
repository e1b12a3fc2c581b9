// The engine's use of its cipher: keying from texts, the text encryption of
// the transactions, and the sizes both rely on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "crypto/CRijndael.h"
#include "layers/CardLayer.h"
#include "layers/Text.h"

namespace kova {

// The engine keys with 16-byte keys and blocks only.
inline constexpr std::int32_t kEngineKeyBytes = 16;
inline constexpr std::int32_t kEngineBlockBytes = 16;

// EncryptTextToHex works in an area of this many bytes; a longer text is
// refused.
inline constexpr std::size_t kTextWorkAreaBytes = 10240;

// The longest nono / lulu text (bytes of the ANSI form) that is used.
inline constexpr std::size_t kNonoTextLimit = 200;

// What a caller of EncryptTextToHex reports when it got no result (a null
// text): "An internal consistency check failed." This cannot happen on the
// engine's own paths, where the cipher is always keyed and the texts short.
inline constexpr std::int32_t kCipherFailed = scard::kInternalError;

// Keys `cipher` for the engine: 16-byte key and block, key and chain taken
// from the ANSI bytes of the texts. A text shorter than 16 bytes is completed
// with zero bytes (an empty key text gives the all-zero key); only the first
// 16 bytes of a longer one are used. Never throws.
void KeyCipherWithText(CRijndael& cipher, const Text& key, const Text& chain);

}  // namespace kova
