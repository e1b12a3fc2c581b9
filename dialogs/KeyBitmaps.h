// The keys of the two on-screen keypads, in one table: which control of the
// dialog template is which key, which bitmap resource shows it in which
// look, and the images' size in pixels. The
// transfer confirmation (template 104) has small keys with the clear key
// "清除重填"; the keypad input (template 201) large keys with "清除 CLEAR".
// A key shows its normal bitmap, its selected bitmap while pushed (the
// normal one again) and its hot bitmap while the mouse pointer is over it.
// The images themselves are drawn at build time (tools/keyimages).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>

namespace kova {

enum class Keypad {
    Confirmation,  // template 104
    Input,         // template 201
};

// The digit of the clear key.
inline constexpr int kClearKey = -1;
// No bitmap (a key without a hot look).
inline constexpr int kNoBitmap = 0;

// A key of a keypad: the control of its dialog template, the digit it
// stands for (kClearKey for the clear key), its normal and hot bitmap
// resources (selected: the normal one) and their size in pixels.
struct KeypadKey {
    Keypad keypad;
    int controlId;
    int digit;  // 0 to 9, or kClearKey
    int normal;
    int hot;
    int width;  // pixels, both looks
    int height;
};

// Each keypad's keys in one run: digits 0 to 9, then the clear key.
inline constexpr std::size_t kKeysPerKeypad = 11;
inline constexpr std::array<KeypadKey, 2 * kKeysPerKeypad> kKeypadKeys = {{
    {Keypad::Confirmation, 217, 0, 732, 743, 28, 28},
    {Keypad::Confirmation, 218, 1, 733, 744, 28, 28},
    {Keypad::Confirmation, 219, 2, 734, 745, 28, 28},
    {Keypad::Confirmation, 220, 3, 735, 746, 28, 28},
    {Keypad::Confirmation, 221, 4, 736, 747, 28, 28},
    {Keypad::Confirmation, 222, 5, 737, 748, 28, 28},
    {Keypad::Confirmation, 223, 6, 738, 749, 28, 28},
    {Keypad::Confirmation, 224, 7, 739, 750, 28, 28},
    {Keypad::Confirmation, 225, 8, 740, 751, 28, 28},
    {Keypad::Confirmation, 226, 9, 741, 752, 28, 28},
    {Keypad::Confirmation, 215, kClearKey, 716, 717, 56, 28},
    {Keypad::Input, 202, 0, 132, 143, 58, 40},
    {Keypad::Input, 203, 1, 133, 144, 58, 40},
    {Keypad::Input, 204, 2, 134, 145, 58, 40},
    {Keypad::Input, 205, 3, 135, 146, 58, 40},
    {Keypad::Input, 206, 4, 136, 147, 58, 40},
    {Keypad::Input, 207, 5, 137, 148, 58, 40},
    {Keypad::Input, 208, 6, 138, 149, 58, 40},
    {Keypad::Input, 209, 7, 139, 150, 58, 40},
    {Keypad::Input, 210, 8, 140, 151, 58, 40},
    {Keypad::Input, 211, 9, 141, 152, 58, 40},
    {Keypad::Input, 212, kClearKey, 153, 154, 126, 40},
}};

// The eleven keys of a keypad, digits 0 to 9 then the clear key.
constexpr std::span<const KeypadKey> KeysOf(Keypad keypad) {
    return std::span(kKeypadKeys).subspan(keypad == Keypad::Confirmation ? 0 : kKeysPerKeypad, kKeysPerKeypad);
}

constexpr bool InKeypadOrder() {
    for (Keypad keypad : {Keypad::Confirmation, Keypad::Input}) {
        const auto keys = KeysOf(keypad);
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i].keypad != keypad || keys[i].digit != (i < 10 ? static_cast<int>(i) : kClearKey)) return false;
    }
    return true;
}
static_assert(InKeypadOrder(), "each keypad: digits 0 to 9, then the clear key");

// The key of a keypad that stands for `digit` (or kClearKey).
constexpr std::optional<KeypadKey> KeyOf(Keypad keypad, int digit) {
    for (const KeypadKey& key : KeysOf(keypad))
        if (key.digit == digit) return key;
    return std::nullopt;
}

// The three bitmaps a button shows when its normal bitmap is `bitmapId`.
struct ButtonBitmaps {
    int normal;
    int selected;
    int hot;  // kNoBitmap: the normal one while the pointer is over it
};

// A key image brings its hot look; any other bitmap is shown in every state.
constexpr ButtonBitmaps ButtonBitmapsOf(int bitmapId) {
    for (const KeypadKey& key : kKeypadKeys)
        if (key.normal == bitmapId) return {key.normal, key.normal, key.hot};
    return {bitmapId, bitmapId, kNoBitmap};
}

}  // namespace kova
