// What every Win32 dialog test program of the Wine bench uses: one line per
// check with the counts for the closing "N passed, N failed" line, wide texts
// from UTF-8 and from the ANSI code page, a control's or window's text, a
// dialog's child windows, a key posted to a window.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "layers/AnsiCodec.h"
#include "layers/Text.h"

namespace kova::wine::checks {

inline int g_passed = 0;
inline int g_failed = 0;

inline void Expect(bool ok, const std::string& what) {
    (ok ? g_passed : g_failed)++;
    std::printf("%s - %s\n", ok ? "ok" : "FAIL", what.c_str());
    std::fflush(stdout);
}

inline std::wstring WideOfUtf8(std::string_view utf8) {
    const std::u16string w = kova::Utf8ToUtf16(utf8);
    return std::wstring(w.begin(), w.end());
}

inline std::wstring WideOfAnsi(const std::string& ansi) {
    const std::u16string w = kova::Ansi().FromAnsi(ansi);
    return std::wstring(w.begin(), w.end());
}

inline std::wstring ItemText(HWND dialog, int id) {
    wchar_t buffer[256] = {};
    GetDlgItemTextW(dialog, id, buffer, 256);
    return buffer;
}

inline std::wstring WindowText(HWND window) {
    wchar_t buffer[256] = {};
    GetWindowTextW(window, buffer, 256);
    return buffer;
}

inline std::vector<HWND> Children(HWND dialog) {
    std::vector<HWND> out;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&out));
    return out;
}

inline void PostKey(HWND window, WPARAM key) {
    PostMessageW(window, WM_KEYDOWN, key, 1);
    PostMessageW(window, WM_KEYUP, key, 0xC0000001);
}

}  // namespace kova::wine::checks
