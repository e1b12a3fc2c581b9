#include "card/wire/RecordFields.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "layers/HexText.h"

namespace kova::card {

void CopyField(std::span<const std::uint8_t> data, FieldAt field, std::span<std::uint8_t> out) {
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    if (field.offset < data.size()) {
        const std::size_t n = std::min({field.length, data.size() - field.offset, out.size()});
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(field.offset), n, out.begin());
    }
}

std::vector<std::uint8_t> FieldBytes(std::span<const std::uint8_t> data, FieldAt field) {
    std::vector<std::uint8_t> out(field.length, 0);
    CopyField(data, field, out);
    return out;
}

namespace {

// The characters up to the first zero byte.
std::string_view CharactersIn(std::span<const std::uint8_t> bytes) {
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return {reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(end - bytes.begin())};
}

// The zero bytes past the data would end the text anyway: the received part
// of the field is read where it lies.
std::span<const std::uint8_t> ReceivedPart(std::span<const std::uint8_t> data, FieldAt field) {
    if (field.offset >= data.size()) return {};
    return data.subspan(field.offset, std::min(field.length, data.size() - field.offset));
}

}  // namespace

Text CharactersOf(std::span<const std::uint8_t> bytes) { return Text::FromAnsi(CharactersIn(bytes)); }

Text CharactersAt(std::span<const std::uint8_t> data, FieldAt field) { return CharactersOf(ReceivedPart(data, field)); }

Text HexDigitsAt(std::span<const std::uint8_t> data, FieldAt field) {
    return Text::Ascii(ToHexText(FieldBytes(data, field)));
}

void ReadCharacters(std::span<const std::uint8_t> bytes, Text& out) { out.AssignAnsi(CharactersIn(bytes)); }

void ReadCharactersAt(std::span<const std::uint8_t> data, FieldAt field, Text& out) {
    ReadCharacters(ReceivedPart(data, field), out);
}

void ReadHexDigitsAt(std::span<const std::uint8_t> data, FieldAt field, Text& out) {
    std::array<std::uint8_t, kMaxHexBytes> bytes;
    if (field.length > bytes.size()) {
        out = HexDigitsAt(data, field);
        return;
    }
    const std::span<std::uint8_t> fieldBytes = std::span(bytes).first(field.length);
    CopyField(data, field, fieldBytes);
    ReadHexDigits(fieldBytes, out);
}

void ReadHexDigits(std::span<const std::uint8_t> bytes, Text& out) {
    std::array<char, 2 * kMaxHexBytes> digits;
    if (bytes.size() > kMaxHexBytes) {
        out = Text::Ascii(ToHexText(bytes));
        return;
    }
    out.AssignAscii(ToHexText(bytes, digits));
}

bool IsAccountPresent(std::span<const std::uint8_t, 16> account) {
    std::size_t spaces = 0, zeroBytes = 0, zeroDigits = 0;
    for (std::uint8_t b : account) {
        if (b == ' ')
            ++spaces;
        else if (b == 0)
            ++zeroBytes;
        else if (b == '0')
            ++zeroDigits;
        else
            break;
    }
    const std::size_t all = account.size();
    return !(spaces == all || zeroBytes == all || zeroDigits == all);
}

}  // namespace kova::card
