#include "tac/TransactionText.h"

#include <algorithm>

#include "card/wire/CardCommands.h"
#include "layers/HexText.h"

namespace kova {

std::string TransactionText(CardEngine& engine, std::span<const TextField> layout) {
    std::string text;
    for (const TextField& f : layout) text += CheckOf(f.source).field(engine).Ansi();
    return text;
}

ApduText TransactionTacCommand(std::span<const TextField> layout, const std::string& text) {
    const std::size_t lc = LayoutWidth(layout);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::string hex = ToHexText(std::span(bytes, std::min(text.size(), lc)));
    return card::TacCommand(static_cast<std::uint8_t>(lc), hex);
}

}  // namespace kova
