#include "dialogs/TwoReaderShowN.h"

namespace kova {

void CTwoReaderShowN::ShowTexts(DialogSurface& surface) {
    ShowRows(surface, Title, Labels, Headers, Values);
    surface.SetItemText(kInstructionControl, Text);
}

std::optional<std::int32_t> CTwoReaderShowN::Work() { return SendPinStepThenTac(Command); }

}  // namespace kova
