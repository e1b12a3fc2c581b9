// MapResult: from a raw outcome (PC/SC code, status word or own code) to the
// code a member returns, with its text left in ErrorText.
#include <cstdio>
#include <cstring>

#include "engine/CardEngine.h"
#include "engine/ResultCodes.h"
#include "engine/ResultTexts.h"

namespace kova {
namespace {

constexpr const char* kOtherError = "Other Error!";

struct Mapped {
    std::int32_t code;
    const char* text;
    TextForm form;
};

template <typename Row>
const Row* Find(const std::vector<Row>& rows, std::int32_t key) {
    for (const auto& r : rows)
        if (r.raw == key) return &r;
    return nullptr;
}

const OwnCodeRow* FindOwn(std::int32_t code) {
    for (const auto& r : OwnCodeRows())
        if (r.code == code) return &r;
    return nullptr;
}

Mapped FromTranslated(const TranslatedRow* row, std::int32_t raw) {
    if (!row) return {raw, kOtherError, TextForm::Hex};
    return {row->code == kSameCode ? raw : row->code, row->text, row->form};
}

Mapped Decide(std::int32_t raw) {
    if (raw == 0) return {0, "Command successful.", TextForm::Hex};
    if (raw < 0) return FromTranslated(Find(PcscRows(), raw), raw);
    if (raw <= 5003) {
        if (raw == code::kRawInvalidHandle) return {code::kCardNotConnect, "Card is not connect", TextForm::Hex};
        if (raw == code::kRawCancelled) return {code::kUserCancel, "User Cancel to do Txn Tac.", TextForm::Dec};
        return {raw, kOtherError, TextForm::Hex};
    }
    if (raw <= 5058) {
        const OwnCodeRow* row = FindOwn(raw);
        if (!row) return {raw, kOtherError, TextForm::Hex};
        return {raw, row->text, row->form};
    }
    if (raw <= 6001) return {raw, kOtherError, TextForm::Hex};
    if (raw == code::kParaInputError) return {raw, FindOwn(raw)->text, TextForm::Dec};
    return FromTranslated(Find(StatusWordRows(), raw), raw);
}

}  // namespace

std::string FormatResultText(const char* message, std::int32_t code, bool hex) {
    char buffer[kErrorTextSize];
    if (hex)
        std::snprintf(buffer, sizeof buffer, "%s (%lx)", message,
                      static_cast<unsigned long>(static_cast<std::uint32_t>(code)));
    else
        std::snprintf(buffer, sizeof buffer, "%s (%d)", message, static_cast<int>(code));
    return buffer;
}

void WriteErrorText(ProcessState& process, const std::string& text) {
    process.ErrorText.fill(0);
    std::memcpy(process.ErrorText.data(), text.data(), std::min(text.size(), kErrorTextSize - 1));
}

std::int32_t CardEngine::MapResult(std::int32_t raw) {
    const Mapped m = Decide(raw);
    WriteErrorText(process_, FormatResultText(m.text, m.code, m.form == TextForm::Hex));
    return m.code;
}

Text CardEngine::GetErrorInfo() {
    const auto& buffer = process_.ErrorText;
    const auto* end = static_cast<const char*>(std::memchr(buffer.data(), 0, buffer.size()));
    return Text::FromAnsi(std::string_view(buffer.data(), end ? end - buffer.data() : buffer.size()));
}

}  // namespace kova
