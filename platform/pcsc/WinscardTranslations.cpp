// winscard is the reference: nothing to translate.
#include "platform/pcsc/StackTranslations.h"

namespace kova {
std::span<const Translation> StackTranslations() { return {}; }
}  // namespace kova
