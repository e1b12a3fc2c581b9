// CTransferDlg (template 904): the re-insert confirmation of a payment on a
// plain reader. It shows up to four labelled rows, counts down from 45 and
// watches the reader through the card layer's GetStatusChange; OK is enabled
// only after the card was seen out and back. Ends with 1 (OK), 2 (Cancel),
// 3 (time limit) or 4 (no card when it opened).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "layers/CardLayer.h"
#include "layers/DialogLayer.h"

namespace kova {

inline constexpr std::int32_t kReinsertOk = 1;
inline constexpr std::int32_t kReinsertCancel = 2;
inline constexpr std::int32_t kReinsertTimeLimit = 3;
inline constexpr std::int32_t kReinsertNoCard = 4;

// What every re-insert confirmation dialog (CTransferDlg, CTransferDlgNew and
// the application's re-insert pair) takes from the transaction. Texts are
// 8-bit in the ANSI code page.
class ReinsertDialog : public DialogLogic {
public:
    std::array<std::string, 4> RowValue;
    std::string Title;
    std::array<std::string, 4> RowLabel;
    std::string ReaderName;  // set by the re-insert procedure
    std::array<std::string, 2> ExtraText;
    ScardContext Context = 0;  // set by the re-insert procedure, once
};

class CTransferDlg : public ReinsertDialog {
public:
    explicit CTransferDlg(CardLayer& card) : card_(card) {}

    DialogClass Class() const override { return DialogClass::CTransferDlg; }
    int TemplateId() const override { return 904; }
    void OnOpen(DialogSurface& surface) override;
    void OnTimer(int timerId, DialogSurface& surface) override;
    void OnCommand(int commandId, DialogSurface& surface) override;
    std::optional<StaticColours> ColoursOf(int controlId) const override;

protected:
    CardLayer& card_;
};

}  // namespace kova
