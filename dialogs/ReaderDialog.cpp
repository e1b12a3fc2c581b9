#include "dialogs/ReaderDialog.h"

#include "card/wire/CardCommands.h"

namespace kova {

void ReaderDialog::OnOpen(DialogSurface& surface) {
    Ticks = 0;
    ShowTexts(surface);
    surface.StartTimer(kReaderTimerA, kReaderTimerPeriodMs);
    surface.StartTimer(kReaderTimerB, kReaderTimerPeriodMs);
}

// Both timers count: the third message, about two seconds after opening,
// does the reader work, which blocks until the user is done on the reader.
void ReaderDialog::OnTimer(int, DialogSurface& surface) {
    if (Ticks != 2) {
        ++Ticks;
        return;
    }
    if (const std::optional<std::int32_t> result = Work()) surface.End(*result);
    ++Ticks;
}

void ReaderDialog::OnCommand(int commandId, DialogSurface& surface) {
    if (commandId == kCommandOk || commandId == kCommandCancel) surface.End(commandId);
}

std::int32_t ReaderDialog::Send(const ApduText& command) {
    return ReaderTransmit(ReaderLink{card_, CardHandle, ReceiveBuffer(), ReceiveLength(), timeoutAsConfirmTimeout_}, command);
}

std::int32_t ReaderDialog::SendVerify(PinCharacters& pin) {
    const PinBlock block(pin);
    const std::int32_t r = Send(card::Verify(block));
    pin.Wipe();
    return r;
}

std::int32_t ReaderDialog::SendPinStepThenTac(const ApduText& tac) {
    if (ReaderType == 2 || ReaderType == 3) {
        const std::int32_t r = ReaderType == 2 ? Send(card::KeypadVerifyAllFF()) : SendVerify(PIN);
        if (!PinStepPassed(r)) return r;
    }
    return Send(tac);
}

void ReaderDialog::ShowRows(DialogSurface& surface, const std::string& title, std::span<const std::string> labels,
                            std::span<const std::string, 2> headers, std::span<const std::string> values) {
    surface.SetTitle(title);
    int id = kFirstLabelControl;
    for (const std::string& label : labels) surface.SetItemText(id++, label);
    id = kFirstHeaderControl;
    for (const std::string& header : headers) surface.SetItemText(id++, header);
    id = kFirstValueControl;
    for (const std::string& value : values) surface.SetItemText(id++, value);
}

}  // namespace kova
