// CTWOREADERSHOW1 (template 105): the instruction-only transaction dialog.
// It sends the prepared TAC command through the reader (on type 3 after
// VERIFY with the PIN's block) into the buffer the caller names; the reader's
// time-out 69 F0 comes back as 5037.
#pragma once

#include <string>

#include "card/wire/ApduText.h"
#include "dialogs/ReaderDialog.h"

namespace kova {

class CTWOREADERSHOW1 final : public ReaderDialog {
public:
    CTWOREADERSHOW1(CardLayer& card, std::span<std::uint8_t, kReaderReceiveBufferSize> recvBuffer)
        : ReaderDialog(card, true), recvBuffer_(recvBuffer) {}

    DialogClass Class() const override { return DialogClass::CTWOREADERSHOW1; }
    int TemplateId() const override { return kTemplateTwoReaderShow1; }

    static constexpr int kInstructionControl = 210;

    std::string Title;  // 8-bit texts
    std::string Text;
    ApduText Command;  // the prepared TAC command
    // The length of the last response in the caller's buffer.
    std::uint32_t RecvLength = kReaderReceiveLength;

private:
    void ShowTexts(DialogSurface& surface) override;
    std::optional<std::int32_t> Work() override;
    std::span<std::uint8_t, kReaderReceiveBufferSize> ReceiveBuffer() override { return recvBuffer_; }
    std::uint32_t& ReceiveLength() override { return RecvLength; }

    std::span<std::uint8_t, kReaderReceiveBufferSize> recvBuffer_;
};

}  // namespace kova
