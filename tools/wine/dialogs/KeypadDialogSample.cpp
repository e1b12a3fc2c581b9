#include "tools/wine/dialogs/KeypadDialogSample.h"

#include "tools/wine/dialogs/ReaderDialogSamples.h"

namespace kova::wine {

void FillTransferNewSample(CTransferDlgNew& dialog, const PlainReader& reader) {
    dialog.Title = AnsiOf("轉帳確認");
    dialog.RowLabel = {AnsiOf("轉出帳號"), AnsiOf("轉入帳號"), AnsiOf("交易日期"), AnsiOf("金    額")};
    dialog.RowValue = {"005/0050123456789012", "004/00000000000000000579", "2026/12/18 20:10:00", "1,500"};
    dialog.ExtraText = {"", ""};
    dialog.ReaderName = kPlainReaderName;
    dialog.Context = reader.context;
}

void ClickAll(HWND dialog, std::initializer_list<int> ids) {
    for (int id : ids) SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

}  // namespace kova::wine
