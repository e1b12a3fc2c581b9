// The digits typed on a dialog's keypad: at most `Capacity` characters "0" to
// "9", always zero-terminated, and the running sum of the character codes of
// every digit typed since the entry was last cleared. The storage is wiped
// when the entry is cleared and when it is destroyed: what was typed may be
// a secret number.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "crypto/SecureWipe.h"

namespace kova {

template <std::size_t Capacity>
class KeypadEntry {
public:
    KeypadEntry() = default;
    KeypadEntry(const KeypadEntry&) = delete;
    KeypadEntry& operator=(const KeypadEntry&) = delete;
    ~KeypadEntry() { Clear(); }

    static constexpr std::size_t kCapacity = Capacity;

    // Appends the digit's character and adds its code to the sum; a digit
    // that no longer fits is ignored (false), nothing is written past the
    // storage.
    bool Add(int digit) {
        if (count_ >= Capacity) return false;
        const char c = static_cast<char>('0' + digit);
        sum_ += static_cast<std::uint32_t>(c);
        chars_[count_++] = c;
        return true;
    }
    // Zeroes the characters, the count and the sum.
    void Clear() noexcept {
        SecureWipe(chars_.data(), chars_.size());
        count_ = 0;
        sum_ = 0;
    }

    std::string_view Digits() const { return {chars_.data(), count_}; }
    std::size_t Count() const { return count_; }
    std::uint32_t Sum() const { return sum_; }
    // The sum of the character codes the entry holds now.
    std::uint32_t SumOfDigits() const {
        std::uint32_t s = 0;
        for (char c : Digits()) s += static_cast<unsigned char>(c);
        return s;
    }
    bool Full() const { return count_ == Capacity; }
    // The zero-terminated storage, terminator included.
    const std::array<char, Capacity + 1>& Storage() const { return chars_; }

    // For the checks of a dialog whose entry was changed other than through
    // its keys: sets the characters and the running sum as given (the
    // characters cut to the capacity).
    void Overwrite(std::string_view chars, std::uint32_t sum) {
        Clear();
        for (char c : chars.substr(0, Capacity)) chars_[count_++] = c;
        sum_ = sum;
    }

private:
    std::array<char, Capacity + 1> chars_{};
    std::size_t count_ = 0;
    std::uint32_t sum_ = 0;
};

}  // namespace kova
