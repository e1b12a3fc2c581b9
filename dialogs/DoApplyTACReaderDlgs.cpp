#include "dialogs/DoApplyTACReaderDlgs.h"

namespace kova {

void DoApplyTACReaderDlg::ShowTexts(DialogSurface& surface) {
    ShowRows(surface, Title, std::span<const std::string>(RowLabel).first(rows_), ExtraText,
             std::span<const std::string>(RowValue).first(rows_));
}

}  // namespace kova
