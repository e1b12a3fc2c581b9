// The key images of the two on-screen keypads, in one table: which bitmap
// resource shows which key in which look, and its size in pixels. The
// transfer confirmation (template 104) has small keys with the clear key
// "清除重填"; the keypad input (template 201) large keys with "清除 CLEAR".
// A key shows its normal bitmap, its selected bitmap while pushed (the
// normal one again) and its hot bitmap while the mouse pointer is over it.
// The images themselves are drawn at build time (tools/keyimages).
#pragma once

#include <array>
#include <optional>

namespace kova {

enum class Keypad {
    Confirmation,  // template 104
    Input,         // template 201
};

// The digit of the clear key.
inline constexpr int kClearKey = -1;
// No bitmap (a key without a hot look).
inline constexpr int kNoBitmap = 0;

struct KeyBitmaps {
    Keypad keypad;
    int digit;  // 0 to 9, or kClearKey
    int normal;
    int hot;
    int width;  // pixels, both looks
    int height;
};

inline constexpr std::array<KeyBitmaps, 22> kKeyBitmaps = {{
    {Keypad::Confirmation, 0, 732, 743, 28, 28},
    {Keypad::Confirmation, 1, 733, 744, 28, 28},
    {Keypad::Confirmation, 2, 734, 745, 28, 28},
    {Keypad::Confirmation, 3, 735, 746, 28, 28},
    {Keypad::Confirmation, 4, 736, 747, 28, 28},
    {Keypad::Confirmation, 5, 737, 748, 28, 28},
    {Keypad::Confirmation, 6, 738, 749, 28, 28},
    {Keypad::Confirmation, 7, 739, 750, 28, 28},
    {Keypad::Confirmation, 8, 740, 751, 28, 28},
    {Keypad::Confirmation, 9, 741, 752, 28, 28},
    {Keypad::Confirmation, kClearKey, 716, 717, 56, 28},
    {Keypad::Input, 0, 132, 143, 58, 40},
    {Keypad::Input, 1, 133, 144, 58, 40},
    {Keypad::Input, 2, 134, 145, 58, 40},
    {Keypad::Input, 3, 135, 146, 58, 40},
    {Keypad::Input, 4, 136, 147, 58, 40},
    {Keypad::Input, 5, 137, 148, 58, 40},
    {Keypad::Input, 6, 138, 149, 58, 40},
    {Keypad::Input, 7, 139, 150, 58, 40},
    {Keypad::Input, 8, 140, 151, 58, 40},
    {Keypad::Input, 9, 141, 152, 58, 40},
    {Keypad::Input, kClearKey, 153, 154, 126, 40},
}};

// The key of a keypad that stands for `digit` (or kClearKey).
constexpr std::optional<KeyBitmaps> KeyOf(Keypad keypad, int digit) {
    for (const KeyBitmaps& key : kKeyBitmaps)
        if (key.keypad == keypad && key.digit == digit) return key;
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
    for (const KeyBitmaps& key : kKeyBitmaps)
        if (key.normal == bitmapId) return {key.normal, key.normal, key.hot};
    return {bitmapId, bitmapId, kNoBitmap};
}

}  // namespace kova
