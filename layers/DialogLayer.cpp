#include "layers/DialogLayer.h"

namespace kova {

const char* DialogClassName(DialogClass c) {
    switch (c) {
        case DialogClass::CTwoReaderShow: return "CTwoReaderShow";
        case DialogClass::CTWOREADERSHOW1: return "CTWOREADERSHOW1";
        case DialogClass::CTwoReaderShowN: return "CTwoReaderShowN";
        case DialogClass::CTransferDlg: return "CTransferDlg";
        case DialogClass::CTransferDlgNew: return "CTransferDlgNew";
        case DialogClass::CInputDlg: return "CInputDlg";
        case DialogClass::CDoApplyTACDlg: return "CDoApplyTACDlg";
        case DialogClass::CDoApplyTACDlg1: return "CDoApplyTACDlg1";
        case DialogClass::CDoApplyTACDlg151: return "CDoApplyTACDlg151";
        case DialogClass::CDoApplyTACDlg152: return "CDoApplyTACDlg152";
        case DialogClass::CDoApplyTACDlg251: return "CDoApplyTACDlg251";
        case DialogClass::CDoApplyTACDlg252: return "CDoApplyTACDlg252";
    }
    return "?";
}

std::vector<DialogKey> DefaultDialogKeys() {
    return {{kKeyEnter, kCommandOk, "OK"}, {kKeyEscape, kCommandCancel, "Cancel"}};
}

std::vector<DialogKey> DigitKeys(int commandOfZero) {
    std::vector<DialogKey> keys;
    for (int d = 0; d <= 9; ++d) {
        const char digit = static_cast<char>('0' + d);
        keys.push_back({digit, commandOfZero + d, std::string(1, digit)});
    }
    return keys;
}

}  // namespace kova
