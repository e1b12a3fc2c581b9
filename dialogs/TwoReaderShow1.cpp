#include "dialogs/TwoReaderShow1.h"

namespace kova {

void CTWOREADERSHOW1::ShowTexts(DialogSurface& surface) {
    surface.SetTitle(Title);
    surface.SetItemText(kInstructionControl, Text);
}

std::optional<std::int32_t> CTWOREADERSHOW1::Work() {
    if (ReaderType == 3) {
        const std::int32_t r = SendVerify(PIN);
        if (!PinStepPassed(r)) return r;
    }
    return Send(Command);
}

}  // namespace kova
