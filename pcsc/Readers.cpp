// Reader discovery and selection: ListReadersName, put ReaderName,
// SetReaderType, CheckCardInsert.
#include <array>
#include <string>

#include "engine/CardEngine.h"
#include "engine/ResultCodes.h"

namespace kova {
namespace {

constexpr std::uint32_t kReaderListSize = 2000;
constexpr std::size_t kReaderNameMaxBytes = 100;
constexpr std::uint32_t kStatusTimeoutMs = 1000;

struct ReaderTypeText {
    const char* text;
    std::int32_t type;
};
constexpr ReaderTypeText kReaderTypes[] = {{"1", 1}, {"2", 2}, {"3", 3}};

}  // namespace

std::int32_t CardEngine::ListReadersName() {
    std::array<char, kReaderListSize> list{};
    std::uint32_t length = kReaderListSize;
    const std::int32_t result = MapResult(card_.ListReaders(process_.SCardContext, list.data(), length));
    if (result != 0) return result;

    // Every NUL ends a name (possibly empty); the list's closing NUL gives
    // one more, so Reader<n> becomes "" and the count is one less.
    const std::uint32_t walked = std::min(length, kReaderListSize);
    std::int32_t k = 0;
    std::string name;
    for (std::uint32_t i = 0; i < walked; ++i) {
        if (list[i] != '\0') {
            name.push_back(list[i]);
            continue;
        }
        if (k < static_cast<std::int32_t>(Reader.size())) Reader[k] = Text::FromAnsi(name);
        ++k;
        name.clear();
    }
    ReaderCount = k > 0 ? k - 1 : 0;
    return 0;
}

void CardEngine::PutReaderName(const Text& name) {
    if (name.AnsiLength() > kReaderNameMaxBytes) return;
    process_.ReaderName = name.IsNull() ? Text::Ascii("") : name;
}

std::int32_t CardEngine::SetReaderType(const Text& readerType) {
    const std::string& text = readerType.Ansi();
    if (text.size() > 2) return MapResult(code::kReaderTypeInvalid);
    for (const auto& row : kReaderTypes)
        if (text == row.text) {
            ReaderType = row.type;
            return 0;
        }
    return MapResult(code::kReaderTypeInvalid);
}

std::int32_t CardEngine::CheckCardInsert() {
    if (process_.ReaderName.Length() < 2) return MapResult(code::kReaderNameInvalid);
    std::vector<ReaderState> states(1);
    states[0].reader = process_.ReaderName.Ansi();
    states[0].currentState = scard::kStateUnaware;
    const std::int32_t result = MapResult(card_.GetStatusChange(process_.SCardContext, kStatusTimeoutMs, states));
    if (result != 0) return result;
    ReaderInsert = (states[0].eventState & scard::kStatePresent) != 0;
    return 0;
}

}  // namespace kova
