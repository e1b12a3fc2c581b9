#include "tools/wine/dialogs/ReaderDialogSamples.h"

#include "layers/AnsiCodec.h"
#include "layers/Text.h"
#include "tools/wine/dialogs/StandInReaderDialog.h"

namespace kova::wine {
namespace {

const std::u8string_view kKeypadInstruction = u8"並依照字幕顯示需要按讀卡機上數字鍵輸入密碼並按";
const std::u8string_view kKeypadInstructionN = u8"並依照字幕顯示需要按讀卡機上數字鍵輸入密";
const std::u8string_view kReaderInstruction = u8"並依照字幕顯示需要按讀卡機上";
const std::u8string_view kSpacedInstruction = u8"並  依  照  字  幕  顯  示  需  要  按  讀  卡  機  上";

const std::vector<std::uint8_t> kPinEntry = {0x00, 0x20, 0x00, 0x10, 0x08, 0xFF, 0xFF, 0xFF,
                                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
const std::vector<std::uint8_t> kVerify1234 = {0x00, 0x20, 0x00, 0x10, 0x08, 0x12, 0x34, 0xFF,
                                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

}  // namespace

std::string AnsiOf(std::u8string_view utf8) {
    return Ansi().ToAnsi(Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size())));
}

std::vector<DialogSample> ReaderDialogSamples() {
    std::vector<DialogSample> out;
    for (int type : {2, 3}) {
        const std::string suffix = "-type" + std::to_string(type);
        out.push_back({103, type, "103" + suffix, AnsiOf(u8"密碼認證"),
                       {{202, AnsiOf(type == 2 ? kKeypadInstruction : kReaderInstruction)}},
                       type == 2 ? kPinEntry : kVerify1234});
        out.push_back({105, type, "105" + suffix, AnsiOf(u8"轉帳確認"),
                       {{210, AnsiOf(type == 2 ? kKeypadInstruction : kSpacedInstruction)}},
                       kVerify1234});
        out.push_back({106, type, "106" + suffix, AnsiOf(u8"轉帳確認"),
                       {{201, AnsiOf(u8"轉出帳號")},
                        {202, AnsiOf(u8"轉入帳號")},
                        {203, AnsiOf(u8"交易日期")},
                        {204, AnsiOf(u8"金    額")},
                        {209, ""},
                        {210, ""},
                        {205, "004/0123456789012345"},
                        {206, "0000098765432109"},
                        {207, "113/03/15 09:30:05"},
                        {208, "1,234,567"},
                        {212, AnsiOf(type == 2 ? kKeypadInstructionN : kSpacedInstruction)}},
                       kVerify1234});
    }
    return out;
}

SampleReader::SampleReader(std::shared_ptr<SimCard> card) {
    const std::string name = "Todos eCode Connectable II 00 00";
    layer.AddReader(name);
    layer.Insert(name, std::move(card));
    std::uint32_t protocol = 0;
    layer.EstablishContext(scard::kScopeUser, context);
    layer.Connect(context, name, scard::kShareShared, scard::kProtocolT0 | scard::kProtocolT1, handle, protocol);
    layer.ClearCalls();
}

std::unique_ptr<DialogLogic> MakeDialog(const DialogSample& sample, SampleReader& reader) {
    auto dialog = std::make_unique<StandInReaderDialog>(sample.templateId, reader.layer, reader.handle);
    dialog->title = sample.title;
    dialog->texts = sample.fields;
    dialog->command = sample.command;
    dialog->timeoutAs5037 = sample.templateId != 103;
    return dialog;
}

}  // namespace kova::wine
