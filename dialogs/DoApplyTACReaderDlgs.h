// The application's confirmation dialogs on a second-generation reader:
// CDoApplyTACDlg151 (template 206) and CDoApplyTACDlg152 (205) for reader
// type 3, where the card verifies the page's PIN and the user confirms on
// the reader; CDoApplyTACDlg251 (207) and CDoApplyTACDlg252 (208) for type 2,
// where the user types the PIN on the reader's keypad. The x51 dialogs show
// three labelled rows, the x52 dialogs two. On the third timer message each
// sends the PIN step and, when it passed, the TAC command through the reader
// into the buffer the caller names, and ends with the last answer (the
// reader's time-out 69 F0 as 5037).
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "card/wire/ApduText.h"
#include "dialogs/ReaderDialog.h"

namespace kova {

class DoApplyTACReaderDlg : public ReaderDialog {
public:
    // Texts 8-bit in the ANSI code page. The two-row dialogs show the first
    // two values and labels only.
    std::array<std::string, 3> RowValue;  // 205, 206, 207
    std::string Title;
    std::array<std::string, 3> RowLabel;   // 201, 202, 203
    std::array<std::string, 2> ExtraText;  // 209, 210
    ApduText Command;                      // the prepared TAC command
    // The length of the last response in the caller's buffer.
    std::uint32_t RecvLength = kReaderReceiveLength;

    std::size_t Rows() const { return rows_; }

protected:
    DoApplyTACReaderDlg(CardLayer& card, std::span<std::uint8_t, kReaderReceiveBufferSize> recvBuffer,
                        std::size_t rows)
        : ReaderDialog(card, true), recvBuffer_(recvBuffer), rows_(rows) {}

private:
    void ShowTexts(DialogSurface& surface) override;
    std::optional<std::int32_t> Work() override { return SendPinStepThenTac(Command); }
    std::span<std::uint8_t, kReaderReceiveBufferSize> ReceiveBuffer() override { return recvBuffer_; }
    std::uint32_t& ReceiveLength() override { return RecvLength; }

    std::span<std::uint8_t, kReaderReceiveBufferSize> recvBuffer_;
    std::size_t rows_;
};

class CDoApplyTACDlg151 final : public DoApplyTACReaderDlg {
public:
    CDoApplyTACDlg151(CardLayer& card, std::span<std::uint8_t, kReaderReceiveBufferSize> recvBuffer)
        : DoApplyTACReaderDlg(card, recvBuffer, 3) {}
    DialogClass Class() const override { return DialogClass::CDoApplyTACDlg151; }
    int TemplateId() const override { return kTemplateDoApplyTACDlg151; }
};

class CDoApplyTACDlg152 final : public DoApplyTACReaderDlg {
public:
    CDoApplyTACDlg152(CardLayer& card, std::span<std::uint8_t, kReaderReceiveBufferSize> recvBuffer)
        : DoApplyTACReaderDlg(card, recvBuffer, 2) {}
    DialogClass Class() const override { return DialogClass::CDoApplyTACDlg152; }
    int TemplateId() const override { return kTemplateDoApplyTACDlg152; }
};

class CDoApplyTACDlg251 final : public DoApplyTACReaderDlg {
public:
    CDoApplyTACDlg251(CardLayer& card, std::span<std::uint8_t, kReaderReceiveBufferSize> recvBuffer)
        : DoApplyTACReaderDlg(card, recvBuffer, 3) {}
    DialogClass Class() const override { return DialogClass::CDoApplyTACDlg251; }
    int TemplateId() const override { return kTemplateDoApplyTACDlg251; }
};

class CDoApplyTACDlg252 final : public DoApplyTACReaderDlg {
public:
    CDoApplyTACDlg252(CardLayer& card, std::span<std::uint8_t, kReaderReceiveBufferSize> recvBuffer)
        : DoApplyTACReaderDlg(card, recvBuffer, 2) {}
    DialogClass Class() const override { return DialogClass::CDoApplyTACDlg252; }
    int TemplateId() const override { return kTemplateDoApplyTACDlg252; }
};

}  // namespace kova
