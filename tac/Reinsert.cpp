// Not built yet: the re-insert procedure and its dialog.
#include "tac/Reinsert.h"

#include "dialogs/TransferDlg.h"
#include "engine/CardEngine.h"
#include "engine/NotYetBuilt.h"

namespace kova {

void CTransferDlg::OnOpen(DialogSurface& surface) { surface.End(kReinsertCancel); }
void CTransferDlg::OnTimer(int, DialogSurface&) {}
void CTransferDlg::OnCommand(int, DialogSurface&) {}
std::optional<StaticColours> CTransferDlg::ColoursOf(int) const { return std::nullopt; }

std::int32_t RunReinsertProcedure(CardEngine& engine, const PinText&, ReinsertDialog&, const ApduText&) {
    return engine.MapResult(kNotYetBuilt);
}

}  // namespace kova
