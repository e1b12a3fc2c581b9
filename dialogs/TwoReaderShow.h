// CTwoReaderShow (template 103): the PIN dialog of VerifyPIN and ChangePIN on
// a second-generation reader. Type 2 sends the caller's keypad command; type
// 3 sends VERIFY with the PIN's block and, when changing, the new PIN's block
// in WRITE RECORD 1 only after the reader answered 90 00. Its reader's 69 F0
// goes back unchanged.
#pragma once

#include <array>
#include <string>

#include "card/wire/ApduText.h"
#include "dialogs/ReaderDialog.h"

namespace kova {

class CTwoReaderShow final : public ReaderDialog {
public:
    explicit CTwoReaderShow(CardLayer& card) : ReaderDialog(card, false) {}

    DialogClass Class() const override { return DialogClass::CTwoReaderShow; }
    int TemplateId() const override { return kTemplateTwoReaderShow; }

    static constexpr int kInstructionControl = 202;

    std::string Title;  // 8-bit texts
    std::string Text;
    ApduText Command;   // the reader command of type 2
    PinCharacters NewPIN;
    std::uint8_t ChangeFlag = 0;  // 1: verify, then write NewPIN

    std::array<std::uint8_t, kReaderReceiveBufferSize> RecvBuffer{};
    std::uint32_t RecvLength = kReaderReceiveLength;

private:
    void ShowTexts(DialogSurface& surface) override;
    std::optional<std::int32_t> Work() override;
    std::span<std::uint8_t, kReaderReceiveBufferSize> ReceiveBuffer() override { return RecvBuffer; }
    std::uint32_t& ReceiveLength() override { return RecvLength; }
};

}  // namespace kova
