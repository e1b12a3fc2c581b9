// The three reader dialogs with sample fields, for the Wine programs: a PIN
// verification (103), a transfer without details (105) and a transfer with
// its details (106), each for reader type 2 (PIN on the reader's keypad) or 3.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "layers/CardLayer.h"
#include "layers/DialogLayer.h"
#include "platform/memory/InMemoryCardLayer.h"

namespace kova::wine {

// 8-bit text in the ANSI code page of a UTF-8 literal.
std::string AnsiOf(std::u8string_view utf8);

struct DialogSample {
    int templateId;
    int readerType;
    std::string name;                      // "103-type2" ...
    std::string title;                     // 8-bit
    std::map<int, std::string> fields;     // control id -> 8-bit text the logic sets
    std::vector<std::uint8_t> command;     // what the dialog sends to the reader
};

std::vector<DialogSample> ReaderDialogSamples();

// The in-memory reader "Todos eCode Connectable II 00 00" with `card` in it,
// connected.
struct SampleReader {
    explicit SampleReader(std::shared_ptr<SimCard> card);
    InMemoryCardLayer layer;
    ScardContext context = 0;
    ScardHandle handle = 0;
};

// The dialog logic for `sample`, talking to `reader`.
std::unique_ptr<DialogLogic> MakeDialog(const DialogSample& sample, SampleReader& reader);

// A card that answers every command with one fixed response.
class FixedAnswerCard final : public SimCard {
public:
    explicit FixedAnswerCard(std::vector<std::uint8_t> answer) : answer_(std::move(answer)) {}
    std::vector<std::uint8_t> Exchange(std::span<const std::uint8_t>) override { return answer_; }

private:
    std::vector<std::uint8_t> answer_;
};

}  // namespace kova::wine
