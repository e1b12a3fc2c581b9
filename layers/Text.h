// A text value as the system keeps it: a wide (UTF-16) string or no string at
// all ("null", distinct from ""), with its 8-bit form in the ANSI code page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kova {

class Text {
public:
    Text() = default;  // null
    static Text Null() { return Text(); }
    static Text Wide(std::u16string wide);
    // From 8-bit text in the ANSI code page (card bytes, the program's own
    // texts). Converted with the codec.
    static Text FromAnsi(std::string_view ansi);
    // From ASCII text typed in the program (digits, hex): no codec needed.
    static Text Ascii(std::string_view ascii);
    static Text FromUtf8(std::string_view utf8);

    // This text becomes Ascii(ascii) / FromAnsi(ansi) in place: the storage
    // it has is reused, and a text that keeps its value keeps its 8-bit form
    // too, so a value read again from the card makes no heap copy.
    void AssignAscii(std::string_view ascii);
    void AssignAnsi(std::string_view ansi);

    bool IsNull() const { return !wide_.has_value(); }
    // Null reads as empty.
    const std::u16string& WideText() const;
    // The 8-bit form in the ANSI code page; null gives "". Like a C string, it
    // ends at the first NUL character of the wide text.
    const std::string& Ansi() const;
    std::string Utf8() const;
    // Length in UTF-16 units (null: 0).
    size_t Length() const { return wide_ ? wide_->size() : 0; }
    // Byte count of the 8-bit form (null: 0).
    size_t AnsiLength() const { return Ansi().size(); }
    bool IsEmpty() const { return Length() == 0; }

    friend bool operator==(const Text& a, const Text& b) { return a.wide_ == b.wide_; }

private:
    void AssignWide(std::u16string_view wide);

    std::optional<std::u16string> wide_;
    mutable std::optional<std::string> ansi_;
};

// UTF-8 <-> UTF-16 helpers for hosts and tests. Invalid UTF-8 bytes and
// unpaired surrogates become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view wide);

}  // namespace kova
