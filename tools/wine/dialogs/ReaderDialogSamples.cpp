#include "tools/wine/dialogs/ReaderDialogSamples.h"

#include <stdexcept>

#include "card/wire/CardCommands.h"
#include "card/wire/Exchange.h"
#include "dialogs/ReaderInstructionTexts.h"
#include "dialogs/TwoReaderShow.h"
#include "dialogs/TwoReaderShow1.h"
#include "dialogs/TwoReaderShowN.h"
#include "layers/AnsiCodec.h"
#include "layers/Text.h"
#include "tools/fisc-card/CardDescription.h"

namespace kova::wine {
namespace {

// The sample card of the model's second-gen.card.
constexpr std::string_view kCard = R"(card-number  4D 41 53 54 45 52 30 30 30 30 30 30 30 30 30 31
issuer-bank  00500000
account      3  0050123456789012
account      5  0050987654321098
pin          1234
sequence     00000041
card-key     2B7E151628AED2A6ABF7158809CF4F3C
reader       second-gen
)";

// A transfer's 80-character transaction text, as the TAC command carries it.
constexpr std::string_view kTransactionText =
    "25110050123456789012000812340000111122223333000000012345672024031509300512345678";

// Passes every command to the card model, after the reader's hook.
class ObservedCard final : public SimCard {
public:
    ObservedCard(std::shared_ptr<fisc::FiscCard> card, std::function<void()>& before)
        : card_(std::move(card)), before_(before) {}
    std::vector<std::uint8_t> Atr() const override { return card_->Atr(); }
    void Reset() override { card_->Reset(); }
    std::vector<std::uint8_t> Exchange(std::span<const std::uint8_t> apdu) override {
        if (before_) before_();
        return card_->Exchange(apdu);
    }

private:
    std::shared_ptr<fisc::FiscCard> card_;
    std::function<void()>& before_;
};

std::string HexOf(std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

ApduText SampleTacCommand() { return card::TacCommand(0x50, HexOf(kTransactionText)); }

}  // namespace

std::string AnsiOf(std::string_view utf8) { return Ansi().ToAnsi(Utf8ToUtf16(utf8)); }

std::map<int, std::string> DialogSample::Fields() const {
    switch (templateId) {
        case kTemplateTwoReaderShow: return {{CTwoReaderShow::kInstructionControl, instruction}};
        case kTemplateTwoReaderShow1: return {{CTWOREADERSHOW1::kInstructionControl, instruction}};
        default: {
            std::map<int, std::string> out{{CTwoReaderShowN::kInstructionControl, instruction},
                                           {CTwoReaderShowN::kFirstHeaderControl, ""},
                                           {CTwoReaderShowN::kFirstHeaderControl + 1, ""}};
            for (int i = 0; i < 4; ++i) {
                out[CTwoReaderShowN::kFirstLabelControl + i] = labels[i];
                out[CTwoReaderShowN::kFirstValueControl + i] = values[i];
            }
            return out;
        }
    }
}

std::vector<DialogSample> ReaderDialogSamples() {
    using namespace reader_text;
    std::vector<DialogSample> out;
    for (int type : {2, 3}) {
        const std::string suffix = "-type" + std::to_string(type);
        out.push_back({kTemplateTwoReaderShow, type, "103" + suffix, AnsiOf(kVerifyTitle),
                       AnsiOf(type == 2 ? kKeypadPin : kConfirmOnReader)});
        out.push_back({kTemplateTwoReaderShow1, type, "105" + suffix, AnsiOf("轉帳確認"),
                       AnsiOf(type == 2 ? kKeypadPin : kConfirmOnReaderSpaced)});
        out.push_back({kTemplateTwoReaderShowN, type, "106" + suffix, AnsiOf("轉帳確認"),
                       AnsiOf(type == 2 ? kKeypadPinShort : kConfirmOnReaderSpaced),
                       {AnsiOf("轉出帳號"), AnsiOf("轉入帳號"), AnsiOf("交易日期"), AnsiOf("金    額")},
                       {"005/0050123456789012", "0000111122223333", "113/03/15 09:30:05", "1,234,567"}});
    }
    return out;
}

DialogSample SampleOf(int templateId, int readerType) {
    for (const DialogSample& s : ReaderDialogSamples())
        if (s.templateId == templateId && s.readerType == readerType) return s;
    throw std::logic_error("no such sample");
}

SampleReader::SampleReader() {
    auto parsed = fisc::ParseCardDescription(kCard);
    if (!parsed.card) throw std::logic_error("sample card");
    card = std::make_shared<fisc::FiscCard>(*parsed.card);
    layer.AddReader(kSampleReaderName);
    layer.Insert(kSampleReaderName, std::make_shared<ObservedCard>(card, beforeExchange));
    std::uint32_t protocol = 0;
    layer.EstablishContext(scard::kScopeUser, context);
    layer.Connect(context, kSampleReaderName, scard::kShareShared, scard::kProtocolT0 | scard::kProtocolT1, handle,
                  protocol);
    std::uint32_t length = 0;
    std::array<std::uint8_t, kMaxCommandApdu> send{};
    ExchangeApdu(CardChannel{layer, handle, SendHeader{protocol, 8}}, card::SelectFiscApplication(), send,
                 std::span(recvBuffer).first(kReaderReceiveLength), length);
    layer.ClearCalls();
    card->ClearLog();
}

std::unique_ptr<DialogLogic> MakeDialog(const DialogSample& sample, SampleReader& reader) {
    const PinCharacters pin(Text::Ascii(sample.readerType == 3 ? kSamplePin : ""));
    switch (sample.templateId) {
        case kTemplateTwoReaderShow: {
            auto d = std::make_unique<CTwoReaderShow>(reader.layer);
            d->Title = sample.title;
            d->Text = sample.instruction;
            if (sample.readerType == 2) d->Command = card::KeypadVerify(kSampleReaderName);
            d->CardHandle = reader.handle;
            d->ReaderType = sample.readerType;
            d->PIN = pin;
            return d;
        }
        case kTemplateTwoReaderShow1: {
            auto d = std::make_unique<CTWOREADERSHOW1>(reader.layer, reader.recvBuffer);
            d->Title = sample.title;
            d->Text = sample.instruction;
            d->Command = SampleTacCommand();
            d->CardHandle = reader.handle;
            d->ReaderType = sample.readerType;
            d->PIN = pin;
            return d;
        }
        default: {
            auto d = std::make_unique<CTwoReaderShowN>(reader.layer, reader.recvBuffer);
            d->Title = sample.title;
            d->Text = sample.instruction;
            d->Labels = sample.labels;
            d->Values = sample.values;
            d->Command = SampleTacCommand();
            d->CardHandle = reader.handle;
            d->ReaderType = sample.readerType;
            d->PIN = pin;
            return d;
        }
    }
}

}  // namespace kova::wine
