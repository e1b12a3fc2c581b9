// Resource identifiers of the test-only templates and bitmaps.
#pragma once

namespace kova::wine {

// A dialog with two owner-drawn buttons.
inline constexpr int kButtonTestDialog = 990;
inline constexpr int kBitmapButton = 300;
inline constexpr int kMissingBitmapButton = 301;
// A 4 x 4 pure red bitmap; no bitmap has the missing id.
inline constexpr int kRedBitmap = 991;
inline constexpr int kMissingBitmap = 999;

}  // namespace kova::wine
