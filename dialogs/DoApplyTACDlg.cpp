#include "dialogs/DoApplyTACDlg.h"

namespace kova {

// CTransferDlg's order: caption, labels, extra texts, values.
void ApplyReinsertDlg::ShowTexts(DialogSurface& surface) {
    surface.SetTitle(Title);
    for (std::size_t i = 0; i < rows_; ++i) surface.SetItemText(kFirstLabelControl + static_cast<int>(i), RowLabel[i]);
    for (std::size_t i = 0; i < ExtraText.size(); ++i)
        surface.SetItemText(kFirstExtraControl + static_cast<int>(i), ExtraText[i]);
    for (std::size_t i = 0; i < rows_; ++i) surface.SetItemText(kFirstValueControl + static_cast<int>(i), RowValue[i]);
}

}  // namespace kova
