// The three reader dialogs with sample fields, for the Wine programs: the PIN
// verification (103), a transfer without details (105) and a transfer with
// its details (106), each for reader type 2 (PIN typed on the reader) or 3
// (PIN from the script), over the FISC card model behind a second-generation
// reader in the in-memory reader layer.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/ReaderTransmit.h"
#include "layers/DialogLayer.h"
#include "platform/memory/InMemoryCardLayer.h"
#include "tools/fisc-card/FiscCard.h"

namespace kova::wine {

// 8-bit text in the ANSI code page of a UTF-8 text.
std::string AnsiOf(std::string_view utf8);

inline constexpr const char* kSampleReaderName = "Todos eCode Connectable II 00 00";
inline constexpr const char* kSamplePin = "1234";  // the PIN of the sample card

struct DialogSample {
    int templateId;
    int readerType;
    std::string name;         // "103-type2" ...
    std::string title;        // 8-bit texts
    std::string instruction;
    std::array<std::string, 4> labels;  // 106 only
    std::array<std::string, 4> values;

    // The texts the dialog's logic sets, by control id.
    std::map<int, std::string> Fields() const;
};

// 103, 105, 106 for reader type 2, then the same for type 3.
std::vector<DialogSample> ReaderDialogSamples();
DialogSample SampleOf(int templateId, int readerType);

// The in-memory reader kSampleReaderName with the sample card behind a
// second-generation reader, connected, the FISC application selected.
class SampleReader {
public:
    SampleReader();
    SampleReader(const SampleReader&) = delete;
    SampleReader& operator=(const SampleReader&) = delete;
    // Runs before each command reaches the reader.
    std::function<void()> beforeExchange;

    InMemoryCardLayer layer;
    std::shared_ptr<fisc::FiscCard> card;
    ScardContext context = 0;
    ScardHandle handle = 0;
    std::array<std::uint8_t, kReaderReceiveBufferSize> recvBuffer{};
};

// The dialog class of `sample` with its fields filled, talking to `reader`.
std::unique_ptr<DialogLogic> MakeDialog(const DialogSample& sample, SampleReader& reader);

}  // namespace kova::wine
