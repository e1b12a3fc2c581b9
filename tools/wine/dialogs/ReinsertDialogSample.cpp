#include "tools/wine/dialogs/ReinsertDialogSample.h"

#include <stdexcept>

#include "tools/fisc-card/CardDescription.h"
#include "tools/wine/dialogs/ReaderDialogSamples.h"

namespace kova::wine {
namespace {

// The model's normal.card on a plain reader.
constexpr std::string_view kCard = R"(card-number  4D 41 53 54 45 52 30 30 30 30 30 30 30 30 30 31
issuer-bank  00500000
account      3  0050123456789012
account      5  0050987654321098
pin          1234
sequence     00000041
card-key     2B7E151628AED2A6ABF7158809CF4F3C
reader       plain
)";

}  // namespace

PlainReader::PlainReader() {
    auto parsed = fisc::ParseCardDescription(kCard);
    if (!parsed.card) throw std::logic_error("sample card");
    card = std::make_shared<fisc::FiscCard>(*parsed.card);
    layer.AddReader(kPlainReaderName);
    layer.Insert(kPlainReaderName, card);
    layer.EstablishContext(scard::kScopeUser, context);
}

std::string ReinsertSampleTitle() { return AnsiOf("繳稅確認"); }

std::map<int, std::string> ReinsertSampleFields() {
    return {{201, AnsiOf("轉出帳號")}, {202, AnsiOf("稽徵機關")}, {203, AnsiOf("繳款金額")},
            {204, AnsiOf("繳款日期")}, {205, "005/0050123456789012"},  {206, "11010"},
            {207, "12,345"},           {208, AnsiOf("2026年12月18日")}, {209, ""},
            {210, ""}};
}

void FillReinsertSample(CTransferDlg& dialog, const PlainReader& reader) {
    const std::map<int, std::string> fields = ReinsertSampleFields();
    dialog.Title = ReinsertSampleTitle();
    for (std::size_t i = 0; i < 4; ++i) {
        dialog.RowLabel[i] = fields.at(201 + static_cast<int>(i));
        dialog.RowValue[i] = fields.at(205 + static_cast<int>(i));
    }
    dialog.ExtraText = {fields.at(209), fields.at(210)};
    dialog.ReaderName = kPlainReaderName;
    dialog.Context = reader.context;
}

}  // namespace kova::wine
