// Adoption of the shared session block, once, as the engine's last
// construction step.
#include "pcsc/SharedSession.h"

#include <algorithm>
#include <cstring>

#include "engine/CardEngine.h"

namespace kova {
namespace session {

std::uint32_t ReadU32(const SharedSessionBlock& block, Field field) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v |= std::uint32_t{block[field.offset + i]} << (8 * i);
    return v;
}

std::string ReadText(const SharedSessionBlock& block, Field field) {
    const auto* begin = reinterpret_cast<const char*>(block.data() + field.offset);
    const auto* nul = static_cast<const char*>(std::memchr(begin, 0, field.length));
    return std::string(begin, nul ? nul : begin + field.length);
}

void WriteU32(SharedSessionBlock& block, Field field, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) block[field.offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void WriteText(SharedSessionBlock& block, Field field, const std::string& text) {
    std::fill_n(block.begin() + field.offset, field.length, 0);
    std::memcpy(block.data() + field.offset, text.data(), std::min(text.size(), field.length));
}

}  // namespace session

void CardEngine::AdoptSharedSession() {
    const std::optional<SharedSessionBlock> block = card_.ReadSharedSessionBlock();
    if (!block) return;
    if (process_.SCardContext == 0) process_.SCardContext = session::ReadU32(*block, session::kContext);
    if (process_.CardHandle == 0) process_.CardHandle = session::ReadU32(*block, session::kCardHandle);
    if (process_.ReaderName.IsEmpty())
        process_.ReaderName = Text::FromAnsi(session::ReadText(*block, session::kReaderName));
    if (process_.CardNo.IsEmpty()) process_.CardNo = Text::FromAnsi(session::ReadText(*block, session::kCardNo));
}

}  // namespace kova
