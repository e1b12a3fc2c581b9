#include "dialogs/TwoReaderShowN.h"

#include "card/wire/CardCommands.h"

namespace kova {

void CTwoReaderShowN::ShowTexts(DialogSurface& surface) {
    surface.SetTitle(Title);
    for (int i = 0; i < 4; ++i) surface.SetItemText(kFirstLabelControl + i, Labels[i]);
    for (int i = 0; i < 2; ++i) surface.SetItemText(kFirstHeaderControl + i, Headers[i]);
    for (int i = 0; i < 4; ++i) surface.SetItemText(kFirstValueControl + i, Values[i]);
    surface.SetItemText(kInstructionControl, Text);
}

std::optional<std::int32_t> CTwoReaderShowN::Work() {
    if (ReaderType == 2 || ReaderType == 3) {
        const std::int32_t r = ReaderType == 2 ? Send(card::KeypadVerifyAllFF()) : SendVerify(PIN);
        if (!PinStepPassed(r)) return r;
    }
    return Send(Command);
}

}  // namespace kova
