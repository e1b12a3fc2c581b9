#include "tests/integration/MemoryBench.h"

#include <algorithm>
#include <stdexcept>

#include "tools/fisc-card/Steering.h"

namespace kova::bench {
fisc::CardDescription DescribedCard(const std::string& description) {
    fisc::DescriptionResult r = fisc::ParseCardDescription(description);
    if (!r.card) throw std::invalid_argument(r.ErrorText("card"));
    return std::move(*r.card);
}

fisc::CardDescription LoadedCard(const std::string& file) {
    fisc::DescriptionResult r = fisc::LoadCardDescription(file);
    if (!r.card) throw std::runtime_error(r.ErrorText(file));
    return std::move(*r.card);
}

InMemoryBench::InMemoryBench(InMemoryCardLayer& layer)
    : layer_(layer),
      card_(std::make_shared<fisc::FiscCard>(LoadedCard(CardFile("normal.card")))),
      secondGen_(std::make_shared<fisc::FiscCard>(LoadedCard(CardFile("second-gen.card")))) {
    PutReaders(kPlain);
}

void InMemoryBench::PutReaders(const std::string& cardReader) {
    for (const auto& name : readers_) layer_.RemoveReader(name);
    cardReader_ = cardReader;
    readers_ = {cardReader_};
    for (const char* other : {kPlainEmpty, kSecondGen, kSecondGenEmpty})
        if (other != cardReader_) readers_.push_back(other);
    for (const auto& name : readers_) layer_.AddReader(name);
    if (cardReader_ != kSecondGen) layer_.Insert(kSecondGen, secondGen_);
    layer_.Insert(cardReader_, card_);
}

std::vector<std::string> InMemoryBench::Readers() const { return readers_; }

bool InMemoryBench::NameCardReader(const std::string& name) {
    if (name != cardReader_) PutReaders(name);
    return true;
}

void InMemoryBench::Reset() {
    layer_.BeforeCall("", 0, nullptr);
    layer_.AfterExchange(0, nullptr);
    if (cardReader_ != kPlain) PutReaders(kPlain);
    card_->Replace(LoadedCard(CardFile("normal.card")));
    card_->ClearLog();
    layer_.Insert(cardReader_, card_);
}

void InMemoryBench::Replace(fisc::CardDescription card) {
    layer_.Pull(cardReader_);
    card_->Replace(std::move(card));
    layer_.Insert(cardReader_, card_);
}

void InMemoryBench::Swap(const std::string& cardFile) { Replace(LoadedCard(cardFile)); }
void InMemoryBench::SwapDescription(const std::string& description) { Replace(DescribedCard(description)); }

void InMemoryBench::PullAtExchange(std::size_t n) {
    layer_.BeforeCall("SCardTransmit", n, [this] { Pull(); });
}

void InMemoryBench::PullAfterExchange(std::size_t n) {
    layer_.AfterExchange(n, [this] { Pull(); });
}

std::string InMemoryBench::Steer(const std::string& line) { return fisc::Steer(*card_, line); }

Bench& MemoryBench() {
    static InMemoryCardLayer layer;
    static InMemoryBench bench(layer);
    return bench;
}

}  // namespace kova::bench
