// Not built yet: the engine's use of its cipher.
#include "engine/CardEngine.h"

namespace kova {
void CardEngine::KeyCipherAtConstruction() {}
void CardEngine::PutNono(const Text&) {}
Text CardEngine::EncryptTextToHex(const Text&) { return Text::Ascii(""); }
}  // namespace kova
