// A stand-in for the reader dialogs' logic, until the real dialog classes are
// in the build: it shows the texts it is given, runs the two 1000 ms timers
// and on the third timer message sends one command to the reader and ends
// with its status word (69 F0 as 5037 where `timeoutAs5037`).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "layers/CardLayer.h"
#include "layers/DialogLayer.h"

namespace kova::wine {

class StandInReaderDialog final : public DialogLogic {
public:
    StandInReaderDialog(int templateId, CardLayer& reader, ScardHandle handle);

    std::string title;
    std::map<int, std::string> texts;  // control id -> 8-bit text
    std::vector<std::uint8_t> command;
    bool timeoutAs5037 = false;

    DialogClass Class() const override;
    int TemplateId() const override { return templateId_; }
    void OnOpen(DialogSurface& surface) override;
    void OnTimer(int timerId, DialogSurface& surface) override;
    void OnCommand(int commandId, DialogSurface& surface) override;
    std::optional<StaticColours> ColoursOf(int controlId) const override;

private:
    int templateId_;
    CardLayer& reader_;
    ScardHandle handle_;
    std::uint32_t ticks_ = 0;
};

}  // namespace kova::wine
