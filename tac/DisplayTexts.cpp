#include "tac/DisplayTexts.h"

#include <cstdlib>
#include <string_view>

#include "layers/DecimalText.h"

namespace kova {
namespace {

constexpr std::size_t kBankCharacters = 3;
constexpr std::int32_t kRepublicEraOffset = 1911;

// The characters [from, from + count) of the text, cut at its end.
std::u16string Part(const std::u16string& text, std::size_t from, std::size_t count) {
    return from < text.size() ? text.substr(from, count) : std::u16string();
}

// "/MM/DD hh:mm:ss" after the year.
std::u16string AfterTheYear(const std::u16string& t) {
    // Appended in place: u"/" + std::u16string&& meets a false -Wrestrict of
    // GCC 12 at -O3 (the release preset).
    std::u16string out(1, u'/');
    out.append(Part(t, 4, 2)).append(1, u'/').append(Part(t, 6, 2)).append(1, u' ').append(Part(t, 8, 2));
    out.append(1, u':').append(Part(t, 10, 2)).append(1, u':').append(Part(t, 12, 2));
    return out;
}

}  // namespace

std::string OutAccountText(const Text& issuerBankNo, const Text& accountNo) {
    return Text::Wide(Part(issuerBankNo.WideText(), 0, kBankCharacters) + u"/" + accountNo.WideText()).Ansi();
}

std::string InAccountText(const Text& inBankNo, const Text& inAccountNo) {
    return OutAccountText(inBankNo, inAccountNo);
}

std::string GroupedAmountText(std::int32_t amount) {
    const std::string digits = std::to_string(std::llabs(static_cast<long long>(amount)));
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
        grouped.push_back(digits[i]);
    }
    return amount < 0 ? "-" + grouped : grouped;
}

std::string GregorianDateText(const Text& serverDateTime) {
    const std::u16string& t = serverDateTime.WideText();
    return Text::Wide(Part(t, 0, 4) + AfterTheYear(t)).Ansi();
}

std::string RepublicDateText(const Text& serverDateTime) {
    const std::u16string& t = serverDateTime.WideText();
    const std::int32_t year = ReadDecimal(Text::Wide(Part(t, 0, 4)).Ansi()) - kRepublicEraOffset;
    return std::to_string(year) + Text::Wide(AfterTheYear(t)).Ansi();
}

}  // namespace kova
