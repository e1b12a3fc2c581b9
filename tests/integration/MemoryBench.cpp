// The in-memory reader with the card model: the same readers as the real
// bench, the card behind a wire recorder.
#include <stdexcept>

#include "platform/memory/InMemoryCardLayer.h"
#include "tests/integration/Bench.h"
#include "tools/fisc-card/FiscCard.h"

namespace kova::bench {
namespace {

// What the card gets on the wire, with a raw answer on demand.
class WireCard final : public SimCard {
public:
    explicit WireCard(std::shared_ptr<fisc::FiscCard> card) : card_(std::move(card)) {}
    std::vector<std::uint8_t> Atr() const override { return card_->Atr(); }
    void Reset() override { card_->Reset(); }
    std::vector<std::uint8_t> Exchange(std::span<const std::uint8_t> apdu) override {
        commands_.emplace_back(apdu.begin(), apdu.end());
        if (raw_) {
            Bytes r = std::move(*raw_);
            raw_.reset();
            return r;
        }
        return card_->Exchange(apdu);
    }
    fisc::FiscCard& Card() { return *card_; }
    std::vector<Bytes> commands_;
    std::optional<Bytes> raw_;

private:
    std::shared_ptr<fisc::FiscCard> card_;
};

fisc::CardDescription Load(const std::string& file) {
    fisc::DescriptionResult r = fisc::LoadCardDescription(file);
    if (!r.card) throw std::runtime_error(r.ErrorText(file));
    return std::move(*r.card);
}

class Memory final : public Bench {
public:
    Memory() {
        for (const auto& name : Readers()) layer_.AddReader(name);
        plain_ = std::make_shared<WireCard>(std::make_shared<fisc::FiscCard>(Load(CardFile("normal.card"))));
        secondGen_ = std::make_shared<WireCard>(std::make_shared<fisc::FiscCard>(Load(CardFile("second-gen.card"))));
        layer_.Insert(kSecondGen, secondGen_);
        layer_.Insert(kPlain, plain_);
    }
    const char* Name() const override { return "memory"; }
    CardLayer& Layer() override { return layer_; }
    std::vector<std::string> Readers() const override {
        return {kPlain, kPlainEmpty, kSecondGen, kSecondGenEmpty};
    }
    std::string CardReader() const override { return kPlain; }
    std::string EmptyReader() const override { return kPlainEmpty; }

    void Reset() override {
        plain_->Card().Replace(Load(CardFile("normal.card")));
        plain_->Card().ClearLog();
        plain_->commands_.clear();
        plain_->raw_.reset();
        layer_.Insert(kPlain, plain_);
    }
    void Pull() override { layer_.Pull(kPlain); }
    void Insert() override { layer_.Insert(kPlain, plain_); }
    void Swap(const std::string& cardFile) override {
        layer_.Pull(kPlain);
        plain_->Card().Replace(Load(cardFile));
        layer_.Insert(kPlain, plain_);
    }
    void AnswerNextStatus(std::uint16_t sw) override { plain_->Card().AnswerNext(sw); }
    void AnswerNextRaw(const Bytes& response) override { plain_->raw_ = response; }
    std::vector<Bytes> Commands() override { return plain_->commands_; }

private:
    static constexpr const char* kSecondGen = "Todos eCode Connectable II 00 00";
    static constexpr const char* kSecondGenEmpty = "Todos eCode Connectable II 00 01";
    static constexpr const char* kPlain = "Plain Reader 00 00";
    static constexpr const char* kPlainEmpty = "Plain Reader 00 01";

    InMemoryCardLayer layer_;
    std::shared_ptr<WireCard> plain_;
    std::shared_ptr<WireCard> secondGen_;
};

}  // namespace

Bench& MemoryBench() {
    static Memory bench;
    return bench;
}

std::string CardFile(const std::string& name) { return std::string(KOVA_FISC_CARDS_DIR) + "/" + name; }

}  // namespace kova::bench
