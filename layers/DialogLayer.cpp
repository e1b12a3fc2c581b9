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

}  // namespace kova
