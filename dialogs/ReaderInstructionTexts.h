// The titles and instruction texts the callers give the second-generation
// reader dialogs (UTF-8; the dialogs take them in the ANSI code page).
#pragma once

namespace kova::reader_text {

// CTwoReaderShow, for VerifyPIN and ChangePIN.
inline constexpr const char* kVerifyTitle = "密碼認證";
inline constexpr const char* kChangeTitle = "密碼變更";
// PIN typed on the reader's keypad (VerifyPIN type 2, ChangePIN, and
// CTWOREADERSHOW1 on type 2).
inline constexpr const char* kKeypadPin = "並依照字幕顯示需要按讀卡機上數字鍵輸入密碼並按";
// VerifyPIN type 3: the PIN comes from the script, the user confirms.
inline constexpr const char* kConfirmOnReader = "並依照字幕顯示需要按讀卡機上";
// CTwoReaderShowN on type 2: the sentence goes on in the template's own
// static "碼並按".
inline constexpr const char* kKeypadPinShort = "並依照字幕顯示需要按讀卡機上數字鍵輸入密";
// CTWOREADERSHOW1 and CTwoReaderShowN on type 3: the fourteen characters
// two spaces apart.
inline constexpr const char* kConfirmOnReaderSpaced = "並  依  照  字  幕  顯  示  需  要  按  讀  卡  機  上";

}  // namespace kova::reader_text
