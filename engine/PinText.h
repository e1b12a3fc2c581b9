// A PIN as the scriptable members take it: the wide text the script gave,
// held only for the call and wiped wherever it goes. Unlike a Text it has no
// 8-bit form to cache; the PIN block and the length check read the wide
// characters. Copies are allowed (a member argument is a value) but each one
// wipes its storage when it is moved from, overwritten or destroyed.
#pragma once

#include <string>
#include <string_view>

#include "layers/Text.h"

namespace kova {

class PinText {
public:
    PinText() = default;
    explicit PinText(std::u16string_view wide);
    // Takes the buffer of `wide` and wipes what it leaves there.
    explicit PinText(std::u16string&& wide);
    // A text given where a PIN is expected (a null text reads as empty).
    PinText(const Text& text);
    PinText(const PinText& other);
    PinText(PinText&& other) noexcept;
    PinText& operator=(const PinText& other);
    PinText& operator=(PinText&& other) noexcept;
    ~PinText() { Wipe(); }

    std::u16string_view Wide() const { return wide_; }
    // Overwrites every unit of the storage with zero and leaves the PIN empty.
    void Wipe() noexcept;

    friend bool operator==(const PinText& a, const PinText& b) { return a.wide_ == b.wide_; }

private:
    std::u16string wide_;
};

// Overwrites the whole storage of `text` (its capacity, the terminator and
// the inline buffer of a short string included) with zero and empties it.
void WipeWide(std::u16string& text) noexcept;

}  // namespace kova
