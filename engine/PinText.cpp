#include "engine/PinText.h"

#include <utility>

#include "crypto/SecureWipe.h"

namespace kova {

void WipeWide(std::u16string& text) noexcept {
    SecureWipe(text.data(), (text.capacity() + 1) * sizeof(char16_t));
    text.clear();
}

PinText::PinText(std::u16string_view wide) : wide_(wide) {}

PinText::PinText(std::u16string&& wide) : wide_(std::move(wide)) { WipeWide(wide); }

PinText::PinText(const Text& text) : wide_(text.WideText()) {}

PinText::PinText(const PinText& other) : wide_(other.wide_) {}

PinText::PinText(PinText&& other) noexcept : wide_(std::move(other.wide_)) { other.Wipe(); }

PinText& PinText::operator=(const PinText& other) {
    if (this != &other) {
        // Assigning into the old buffer could leave it behind when the new
        // text needs a larger one.
        Wipe();
        wide_ = other.wide_;
    }
    return *this;
}

PinText& PinText::operator=(PinText&& other) noexcept {
    if (this != &other) {
        Wipe();
        wide_ = std::move(other.wide_);
        other.Wipe();
    }
    return *this;
}

void PinText::Wipe() noexcept { WipeWide(wide_); }

}  // namespace kova
