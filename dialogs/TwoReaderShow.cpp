#include "dialogs/TwoReaderShow.h"

#include "card/wire/CardCommands.h"

namespace kova {

void CTwoReaderShow::ShowTexts(DialogSurface& surface) {
    surface.SetTitle(Title);
    surface.SetItemText(kInstructionControl, Text);
}

std::optional<std::int32_t> CTwoReaderShow::Work() {
    switch (ReaderType) {
        case 2: return Send(Command);
        case 3: {
            std::int32_t r = SendVerify(PIN);
            if (ChangeFlag == 1 && r == kStatusOk) {
                const PinBlock block(NewPIN);
                r = Send(card::WritePin(block));
            }
            NewPIN.Wipe();
            return r;
        }
        default: return std::nullopt;  // stays open until the user closes it
    }
}

}  // namespace kova
