// What the three second-generation reader dialogs share: the tick counter and
// its two 1000 ms timers, the reader work on the third timer message, Enter
// and Escape, the static colours of their template, the reader link.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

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

private:
    CardLayer& card_;
    bool timeoutAsConfirmTimeout_;
};

}  // namespace kova
