// A transaction's text: its inputs' 8-bit forms concatenated in the order of
// a layout, one (source, width) row per field. The card computes the TAC over
// these bytes; the TAC command carries them as hex with Lc = the layout's
// width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "card/wire/ApduText.h"
#include "tac/InputChecks.h"

namespace kova {

class CardEngine;

struct TextField {
    Input source;
    std::size_t width;  // what the input checks make it, in characters
};

// The number of bytes a layout lays out (the TAC command's Lc).
constexpr std::size_t LayoutWidth(std::span<const TextField> layout) {
    std::size_t width = 0;
    for (const TextField& f : layout) width += f.width;
    return width;
}

// The inputs' 8-bit forms one after the other. Once the input checks passed
// and the inputs are ASCII (every input the bank's page sends), each field
// is exactly its width.
std::string TransactionText(CardEngine& engine, std::span<const TextField> layout);

// 00 E2 10 80, Lc = the layout's width, the text's first Lc bytes as hex, Le
// 00. A text with characters of two bytes in the ANSI form is longer than its
// layout; the card gets its first Lc bytes, as the exchange would send them.
ApduText TransactionTacCommand(std::span<const TextField> layout, const std::string& text);

}  // namespace kova
