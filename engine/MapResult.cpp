// MapResult: from a raw outcome (PC/SC code, status word or own code) to the
// code a member returns, with its text left in ErrorText. Every decision is a
// row of the tables in ResultTexts.cpp.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "engine/CardEngine.h"
#include "engine/ResultCodes.h"
#include "engine/ResultTexts.h"

namespace kova {
namespace {

const ResultRow* Find(const std::vector<ResultRow>& rows, std::int32_t raw) {
    for (const auto& r : rows)
        if (r.raw == raw) return &r;
    return nullptr;
}

const ResultRow* FindInRanges(std::int32_t raw) {
    for (const ResultRange& range : ResultRanges())
        if (range.first <= raw && raw <= range.last) return range.rows ? Find(*range.rows, raw) : nullptr;
    return nullptr;
}

const ResultRow* FindAtPlace(MappingPlace place, std::int32_t raw) {
    for (const PlaceRow& r : PlaceRows())
        if (r.place == place && r.row.raw == raw) return &r.row;
    return nullptr;
}

using ErrorTextBuffer = std::array<char, kErrorTextSize>;

// The row's text (or "Other Error!" without a row) with the code, zero-filled
// to the end of the buffer.
ErrorTextBuffer Formatted(const ResultRow* row, std::int32_t code) {
    ErrorTextBuffer buffer{};
    const char* text = row ? row->text : kOtherErrorText;
    if (!row || row->form == TextForm::Hex)
        std::snprintf(buffer.data(), buffer.size(), "%s (%lx)", text,
                      static_cast<unsigned long>(static_cast<std::uint32_t>(code)));
    else
        std::snprintf(buffer.data(), buffer.size(), "%s (%d)", text, static_cast<int>(code));
    return buffer;
}

// Writes the row's text and returns the code; the number printed is the code
// returned. Success, after nearly every APDU, has its text made once.
std::int32_t Report(ProcessState& process, const ResultRow* row, std::int32_t raw) {
    const std::int32_t code = row && row->code != kSameCode ? row->code : raw;
    const ResultRow& success = SuccessRows().front();
    static const ErrorTextBuffer successText = Formatted(&success, success.code);
    if (row && code == success.code && row->form == success.form && std::strcmp(row->text, success.text) == 0)
        process.ErrorText = successText;
    else
        process.ErrorText = Formatted(row, code);
    return code;
}

// The card's 90 00 and 0, after nearly every exchange, have their rows
// looked up once.
const ResultRow* RowOf(std::int32_t raw) {
    static const ResultRow* const kOfZero = FindInRanges(0);
    constexpr std::int32_t kCardOk = 0x9000;
    static const ResultRow* const kOfOk = FindInRanges(kCardOk);
    if (raw == 0) return kOfZero;
    if (raw == kCardOk) return kOfOk;
    return FindInRanges(raw);
}

}  // namespace

void WriteErrorText(ProcessState& process, std::string_view text) {
    process.ErrorText.fill(0);
    std::memcpy(process.ErrorText.data(), text.data(), std::min(text.size(), kErrorTextSize - 1));
}

std::int32_t CardEngine::MapResult(std::int32_t raw) { return Report(process_, RowOf(raw), raw); }

std::int32_t CardEngine::MapResultAt(MappingPlace place, std::int32_t raw) {
    const ResultRow* own = FindAtPlace(place, raw);
    return Report(process_, own ? own : RowOf(raw), raw);
}

std::int32_t CardEngine::MapDialogResult(DialogClass dialogClass, std::int32_t result) {
    for (const DialogResultRule& rule : DialogResultRules())
        if (rule.dialogClass == dialogClass && rule.result == result) return MapResult(rule.raw);
    return MapResult(result);
}

Text CardEngine::GetErrorInfo() {
    const auto& buffer = process_.ErrorText;
    const auto* end = static_cast<const char*>(std::memchr(buffer.data(), 0, buffer.size()));
    return Text::FromAnsi(std::string_view(buffer.data(), end ? end - buffer.data() : buffer.size()));
}

}  // namespace kova
