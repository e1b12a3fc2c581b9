// The card bench of the unit tests: the in-memory reader with the FISC card
// model in it.
#pragma once

#include <stdexcept>

#include "platform/memory/InMemoryCardLayer.h"
#include "tests/unit/CardBench.h"
#include "tools/fisc-card/FiscCard.h"
#include "tools/fisc-card/Steering.h"

namespace kova::test {

class InMemoryCardBench final : public CardBench {
public:
    explicit InMemoryCardBench(std::string readerName) : reader_(std::move(readerName)) { layer_.AddReader(reader_); }

    CardLayer& Layer() override { return layer_; }
    std::string ReaderName() const override { return reader_; }
    void InsertCard(const std::string& description) override {
        fisc::DescriptionResult r = fisc::ParseCardDescription(description);
        if (!r.card) throw std::invalid_argument(r.ErrorText("card"));
        card_ = std::make_shared<fisc::FiscCard>(*r.card);
        layer_.Insert(reader_, card_);
    }
    std::string Steer(const std::string& line) override {
        if (!card_) return "ERR no card";
        return fisc::Steer(*card_, line);
    }

private:
    std::string reader_;
    InMemoryCardLayer layer_;
    std::shared_ptr<fisc::FiscCard> card_;
};

inline std::unique_ptr<CardBench> MakeInMemoryCardBench(const std::string& readerName) {
    return std::make_unique<InMemoryCardBench>(readerName);
}

}  // namespace kova::test
