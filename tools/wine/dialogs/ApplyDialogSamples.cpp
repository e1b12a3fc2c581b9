#include "tools/wine/dialogs/ApplyDialogSamples.h"

#include <stdexcept>

#include "card/wire/CardCommands.h"
#include "dialogs/DoApplyTACReaderDlgs.h"
#include "layers/Text.h"

namespace kova::wine {
namespace {

// The application's 52-character TAC data: processing code, identity
// number, check code, server time, mobile number.
constexpr std::string_view kApplyTacData = "2591" "A123456789      " "12345678" "20240315093005" "0912345678";

std::string HexOf(std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

}  // namespace

std::map<int, std::string> ApplyDialogSample::Fields() const {
    std::map<int, std::string> out{{209, ""}, {210, ""}};
    for (std::size_t i = 0; i < rows; ++i) {
        out[201 + static_cast<int>(i)] = labels[i];
        out[205 + static_cast<int>(i)] = values[i];
    }
    return out;
}

std::vector<ApplyDialogSample> ApplyDialogSamples() {
    const std::array<std::string, 3> threeLabels{AnsiOf("身分證號"), AnsiOf("手機號碼"), AnsiOf("交易日期")};
    const std::array<std::string, 3> threeValues{"A123456789      ", "0912345678", "2024/03/15 09:30:05"};
    const std::array<std::string, 3> twoLabels{AnsiOf("身分證號"), AnsiOf("交易日期"), ""};
    const std::array<std::string, 3> twoValues{"A123456789      ", "2024/03/15 09:30:05", ""};
    const std::string applyForBanking = AnsiOf("晶片卡申請網銀");
    const std::string unlockPassword = AnsiOf("解除網銀密碼鎖定之線上申請");
    const std::string nonDesignated = AnsiOf("網銀非約定帳號轉帳功能之申請/註銷");
    return {
        {203, 1, DialogClass::CDoApplyTACDlg, "203", 3, nonDesignated, threeLabels, threeValues},
        {204, 1, DialogClass::CDoApplyTACDlg1, "204", 2, applyForBanking, twoLabels, twoValues},
        {205, 3, DialogClass::CDoApplyTACDlg152, "205", 2, applyForBanking, twoLabels, twoValues},
        {206, 3, DialogClass::CDoApplyTACDlg151, "206", 3, unlockPassword, threeLabels, threeValues},
        {207, 2, DialogClass::CDoApplyTACDlg251, "207", 3, nonDesignated, threeLabels, threeValues},
        {208, 2, DialogClass::CDoApplyTACDlg252, "208", 2, unlockPassword, twoLabels, twoValues},
    };
}

const ApplyDialogSample& ApplySampleOf(int templateId) {
    static const std::vector<ApplyDialogSample> samples = ApplyDialogSamples();
    for (const ApplyDialogSample& s : samples)
        if (s.templateId == templateId) return s;
    throw std::logic_error("no such sample");
}

std::unique_ptr<DialogLogic> MakeApplyDialog(const ApplyDialogSample& sample, SampleReader& reader) {
    std::unique_ptr<DoApplyTACReaderDlg> d;
    switch (sample.dialogClass) {
        case DialogClass::CDoApplyTACDlg151: d = std::make_unique<CDoApplyTACDlg151>(reader.layer, reader.recvBuffer); break;
        case DialogClass::CDoApplyTACDlg152: d = std::make_unique<CDoApplyTACDlg152>(reader.layer, reader.recvBuffer); break;
        case DialogClass::CDoApplyTACDlg251: d = std::make_unique<CDoApplyTACDlg251>(reader.layer, reader.recvBuffer); break;
        case DialogClass::CDoApplyTACDlg252: d = std::make_unique<CDoApplyTACDlg252>(reader.layer, reader.recvBuffer); break;
        default: throw std::logic_error("not a dialog on the reader: " + sample.name);
    }
    d->Title = sample.title;
    d->RowLabel = sample.labels;
    d->RowValue = sample.values;
    d->CardHandle = reader.handle;
    d->ReaderType = sample.readerType;
    d->PIN = PinCharacters(Text::Ascii(sample.readerType == 3 ? kSamplePin : ""));
    d->Command = card::TacCommand(static_cast<std::uint8_t>(kApplyTacData.size()), HexOf(kApplyTacData));
    return d;
}

std::unique_ptr<ApplyReinsertDlg> MakeApplyReinsertDialog(const ApplyDialogSample& sample, PlainReader& reader) {
    std::unique_ptr<ApplyReinsertDlg> d;
    if (sample.dialogClass == DialogClass::CDoApplyTACDlg1)
        d = std::make_unique<CDoApplyTACDlg1>(reader.layer);
    else if (sample.dialogClass == DialogClass::CDoApplyTACDlg)
        d = std::make_unique<CDoApplyTACDlg>(reader.layer);
    else
        throw std::logic_error("not a re-insert dialog: " + sample.name);
    d->Title = sample.title;
    for (std::size_t i = 0; i < sample.labels.size(); ++i) {
        d->RowLabel[i] = sample.labels[i];
        d->RowValue[i] = sample.values[i];
    }
    d->ExtraText = {"", ""};
    d->ReaderName = kPlainReaderName;
    d->Context = reader.context;
    return d;
}

}  // namespace kova::wine
