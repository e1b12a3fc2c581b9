#include "tools/wine/dialogs/StandInReaderDialog.h"

namespace kova::wine {

StandInReaderDialog::StandInReaderDialog(int templateId, CardLayer& reader, ScardHandle handle)
    : templateId_(templateId), reader_(reader), handle_(handle) {}

DialogClass StandInReaderDialog::Class() const {
    switch (templateId_) {
        case 103: return DialogClass::CTwoReaderShow;
        case 105: return DialogClass::CTWOREADERSHOW1;
        default: return DialogClass::CTwoReaderShowN;
    }
}

void StandInReaderDialog::OnOpen(DialogSurface& surface) {
    ticks_ = 0;
    surface.SetTitle(title);
    for (const auto& [id, text] : texts) surface.SetItemText(id, text);
    surface.StartTimer(1, 1000);
    surface.StartTimer(2, 1000);
}

void StandInReaderDialog::OnTimer(int, DialogSurface& surface) {
    if (ticks_++ != 2) return;
    std::uint8_t recv[272] = {};
    std::uint32_t length = sizeof recv;
    const std::int32_t rc = reader_.Transmit(handle_, SendHeader{0, 8}, command.data(),
                                             static_cast<std::uint32_t>(command.size()), recv, length);
    if (rc != scard::kSuccess || length < 2) {
        surface.End(rc != scard::kSuccess ? rc : scard::kCommError);
        return;
    }
    const std::int32_t sw = recv[length - 2] * 256 + recv[length - 1];
    surface.End(sw == 0x69F0 && timeoutAs5037 ? 5037 : sw);
}

void StandInReaderDialog::OnCommand(int commandId, DialogSurface& surface) {
    if (commandId == kCommandOk || commandId == kCommandCancel) surface.End(commandId);
}

std::optional<StaticColours> StandInReaderDialog::ColoursOf(int controlId) const {
    struct Coloured {
        int templateId, controlId;
        StaticColours colours;
    };
    constexpr StaticColours kRed{Rgb(255, 0, 0), true};
    constexpr StaticColours kBlue{Rgb(0, 0, 255), false};
    static const Coloured kTable[] = {
        {103, 204, kRed}, {103, 207, kRed}, {103, 208, kRed}, {103, 205, kBlue},
        {105, 204, kRed}, {105, 208, kRed}, {105, 211, kRed}, {105, 212, kRed}, {105, 205, kBlue},
        {106, 214, kRed}, {106, 217, kRed}, {106, 218, kRed}, {106, 215, kBlue},
    };
    for (const Coloured& c : kTable)
        if (c.templateId == templateId_ && c.controlId == controlId) return c.colours;
    return std::nullopt;
}

}  // namespace kova::wine
