// CTwoReaderShowN (template 106): the transaction dialog that shows the
// transaction's details (four labelled values under two headers). On type 2
// the reader first collects the PIN (VERIFY with an all-FF block), on type 3
// VERIFY carries the PIN's block; only when that passed does the prepared
// TAC command follow, into the buffer the caller names. The reader's time-out
// 69 F0 comes back as 5037.
#pragma once

#include <array>
#include <string>

#include "card/wire/ApduText.h"
#include "dialogs/ReaderDialog.h"

namespace kova {

class CTwoReaderShowN final : public ReaderDialog {
public:
    CTwoReaderShowN(CardLayer& card, std::span<std::uint8_t, kReaderReceiveBufferSize> recvBuffer)
        : ReaderDialog(card, true), recvBuffer_(recvBuffer) {}

    DialogClass Class() const override { return DialogClass::CTwoReaderShowN; }
    int TemplateId() const override { return kTemplateTwoReaderShowN; }

    static constexpr int kInstructionControl = 212;
    // Labels 201 to 204, values 205 to 208, headers 209 and 210.

    std::string Text;  // 8-bit texts
    ApduText Command;  // the prepared TAC command
    std::array<std::string, 4> Values;
    std::string Title;
    std::array<std::string, 4> Labels;
    std::array<std::string, 2> Headers;
    std::uint32_t RecvLength = kReaderReceiveLength;

private:
    void ShowTexts(DialogSurface& surface) override;
    std::optional<std::int32_t> Work() override;
    std::span<std::uint8_t, kReaderReceiveBufferSize> ReceiveBuffer() override { return recvBuffer_; }
    std::uint32_t& ReceiveLength() override { return RecvLength; }

    std::span<std::uint8_t, kReaderReceiveBufferSize> recvBuffer_;
};

}  // namespace kova
