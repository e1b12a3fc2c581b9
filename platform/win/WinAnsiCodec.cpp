#include "platform/win/WinAnsiCodec.h"

#include <windows.h>

#include <algorithm>
#include <climits>

namespace kova {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

int Clamp(std::size_t n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

}  // namespace

std::string WinAnsiCodec::ToAnsi(std::u16string_view wide) const {
    if (wide.empty()) return {};
    const auto* in = reinterpret_cast<const wchar_t*>(wide.data());
    const int length = Clamp(wide.size());
    const int size = WideCharToMultiByte(CP_ACP, 0, in, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::string(wide.size(), '?');
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, in, length, out.data(), size, nullptr, nullptr);
    return out;
}

// The system measures the 8-bit form itself; no 8-bit copy is made here.
std::size_t WinAnsiCodec::AnsiLength(std::u16string_view wide) const {
    if (wide.empty()) return 0;
    const int size = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(wide.data()),
                                         Clamp(wide.size()), nullptr, 0, nullptr, nullptr);
    return size <= 0 ? wide.size() : static_cast<std::size_t>(size);
}

std::u16string WinAnsiCodec::FromAnsi(std::string_view ansi) const {
    if (ansi.empty()) return {};
    const int length = Clamp(ansi.size());
    const int size = MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, nullptr, 0);
    if (size <= 0) return std::u16string(ansi.size(), u'?');
    std::u16string out(static_cast<std::size_t>(size), u'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, reinterpret_cast<wchar_t*>(out.data()), size);
    return out;
}

// The same straight into the caller's units, with no heap copy.
std::size_t WinAnsiCodec::FromAnsi(std::string_view ansi, std::span<char16_t> out) const {
    if (ansi.empty()) return 0;
    const int length = Clamp(ansi.size());
    const int size = MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, nullptr, 0);
    const std::size_t units = size <= 0 ? ansi.size() : static_cast<std::size_t>(size);
    if (units > out.size()) return kDoesNotFit;
    if (size <= 0)
        std::fill_n(out.begin(), units, u'?');
    else
        MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, reinterpret_cast<wchar_t*>(out.data()), size);
    return units;
}

}  // namespace kova
