// What the second-generation reader dialogs (the three of the PIN and the
// transactions, the four of the application) share: the tick counter and its
// two 1000 ms timers, the reader work on the third timer message, Enter and
// Escape, the static colours of their template, the reader link, the rows of
// labelled values and the PIN step before a TAC command.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "card/wire/PinBlock.h"
#include "dialogs/ReaderDialogTemplates.h"
#include "dialogs/ReaderTransmit.h"
#include "layers/CardLayer.h"
#include "layers/DialogLayer.h"

namespace kova {

inline constexpr int kReaderTimerA = 1;
inline constexpr int kReaderTimerB = 2;
inline constexpr std::uint32_t kReaderTimerPeriodMs = 1000;

class ReaderDialog : public DialogLogic {
public:
    void OnOpen(DialogSurface& surface) final;
    void OnTimer(int timerId, DialogSurface& surface) final;
    void OnCommand(int commandId, DialogSurface& surface) final;
    std::optional<StaticColours> ColoursOf(int controlId) const final {
        return ReaderStaticColours(TemplateId(), controlId);
    }

    // The rows of labelled values of the dialogs that show them.
    static constexpr int kFirstLabelControl = 201;
    static constexpr int kFirstValueControl = 205;
    static constexpr int kFirstHeaderControl = 209;  // 209, 210

    ScardHandle CardHandle = 0;
    std::uint32_t Ticks = 0;
    std::int32_t ReaderType = 0;
    PinCharacters PIN;  // wiped once sent, and with the dialog

protected:
    ReaderDialog(CardLayer& card, bool timeoutAsConfirmTimeout)
        : card_(card), timeoutAsConfirmTimeout_(timeoutAsConfirmTimeout) {}

    virtual void ShowTexts(DialogSurface& surface) = 0;
    // The commands of the dialog's reader type; the result of the last one,
    // or nothing when the dialog sends nothing.
    virtual std::optional<std::int32_t> Work() = 0;
    // Where the reader's answers go.
    virtual std::span<std::uint8_t, kReaderReceiveBufferSize> ReceiveBuffer() = 0;
    virtual std::uint32_t& ReceiveLength() = 0;

    std::int32_t Send(const ApduText& command);
    // VERIFY with the PIN block of `pin`, which is wiped once sent.
    std::int32_t SendVerify(PinCharacters& pin);
    // The TAC command after the PIN step of reader types 2 and 3: on type 2
    // VERIFY with an all-FF block (the reader collects the PIN on its
    // keypad), on type 3 VERIFY with the PIN's block; an answer other than
    // 90 00 (or 0) ends there. Other types send the TAC command alone. The
    // result of the last command sent.
    std::int32_t SendPinStepThenTac(const ApduText& tac);

    // The title, the labels from 201 on, the two header texts and the values
    // from 205 on, in that order.
    static void ShowRows(DialogSurface& surface, const std::string& title, std::span<const std::string> labels,
                         std::span<const std::string, 2> headers, std::span<const std::string> values);

private:
    CardLayer& card_;
    bool timeoutAsConfirmTimeout_;
};

}  // namespace kova
