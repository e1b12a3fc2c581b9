// The application's confirmation dialogs (templates 203 to 208) with sample
// fields, for the Wine programs. The four second-generation ones run their own
// logic (dialogs/DoApplyTACReaderDlgs) over the sample card behind the
// second-generation reader of ReaderDialogSamples: 205 and 206 for reader
// type 3, 207 and 208 for type 2. The re-insert pair, 203 and 204, runs its
// own logic too (dialogs/DoApplyTACDlg: CTransferDlg's countdown of 45 or
// 90 and card watch) over the plain reader of ReinsertDialogSample.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/DoApplyTACDlg.h"
#include "layers/DialogLayer.h"
#include "tools/wine/dialogs/ReaderDialogSamples.h"
#include "tools/wine/dialogs/ReinsertDialogSample.h"

namespace kova::wine {

struct ApplyDialogSample {
    int templateId;
    int readerType;   // 2 or 3; 1 for the re-insert pair
    DialogClass dialogClass;
    std::string name;  // "203" ... "208"
    std::size_t rows;
    std::string title;  // 8-bit texts
    std::array<std::string, 3> labels;
    std::array<std::string, 3> values;

    // The texts the dialog's logic sets, by control id.
    std::map<int, std::string> Fields() const;
    bool OnTheReader() const { return readerType == 2 || readerType == 3; }
};

// 203 to 208 in that order.
std::vector<ApplyDialogSample> ApplyDialogSamples();
const ApplyDialogSample& ApplySampleOf(int templateId);

// The dialog class of one of 205 to 208 with its fields filled, talking to
// `reader` (the PIN of the sample card on type 3) with the application's TAC
// command.
std::unique_ptr<DialogLogic> MakeApplyDialog(const ApplyDialogSample& sample, SampleReader& reader);

// CDoApplyTACDlg (203) or CDoApplyTACDlg1 (204) with the sample's title and
// rows, watching `reader`.
std::unique_ptr<ApplyReinsertDlg> MakeApplyReinsertDialog(const ApplyDialogSample& sample, PlainReader& reader);

}  // namespace kova::wine
