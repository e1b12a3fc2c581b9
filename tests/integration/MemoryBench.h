// The in-memory face of the bench: the in-memory reader with the FISC card
// model, the same readers as the real bench. The unit tests make one per
// test over their own in-memory card layer and reach what only this face
// has: the layer's call record and failures, and the card model itself.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/memory/InMemoryCardLayer.h"
#include "tests/integration/Bench.h"
#include "tools/fisc-card/FiscCard.h"

namespace kova::bench {

// The card that a card description's text describes; throws with the
// parser's errors when the text describes none.
fisc::CardDescription DescribedCard(const std::string& description);
// The same from a card description file.
fisc::CardDescription LoadedCard(const std::string& file);

class InMemoryBench final : public Bench {
public:
    static constexpr const char* kPlain = "Plain Reader 00 00";
    static constexpr const char* kPlainEmpty = "Plain Reader 00 01";
    static constexpr const char* kSecondGen = "Todos eCode Connectable II 00 00";
    static constexpr const char* kSecondGenEmpty = "Todos eCode Connectable II 00 01";

    // The bench's readers and cards go into `layer`, which outlives the bench.
    explicit InMemoryBench(InMemoryCardLayer& layer);

    const char* Name() const override { return "memory"; }
    CardLayer& Layer() override { return layer_; }
    std::vector<std::string> Readers() const override;
    std::string CardReader() const override { return cardReader_; }
    std::string EmptyReader() const override { return kPlainEmpty; }
    // A name another reader of the bench has is taken from it: that reader
    // leaves the listing until Reset.
    bool NameCardReader(const std::string& name) override;

    void Reset() override;
    void Pull() override { layer_.Pull(cardReader_); }
    void Insert() override { layer_.Insert(cardReader_, card_); }
    void PullAtExchange(std::size_t n) override;
    void PullAfterExchange(std::size_t n) override;
    void Swap(const std::string& cardFile) override;
    void SwapDescription(const std::string& description) override;

    std::string Steer(const std::string& line) override;
    void AnswerNextStatus(std::uint16_t sw) override { card_->AnswerNext(sw); }
    void AnswerNextRaw(const Bytes& response) override { card_->AnswerNextRaw(response); }
    std::string Log() override { return card_->LogDump(); }

    InMemoryCardLayer& Memory() { return layer_; }
    // The card of CardReader.
    fisc::FiscCard& Card() { return *card_; }

private:
    void PutReaders(const std::string& cardReader);
    void Replace(fisc::CardDescription card);

    InMemoryCardLayer& layer_;
    std::string cardReader_;
    std::vector<std::string> readers_;
    std::shared_ptr<fisc::FiscCard> card_;
    std::shared_ptr<fisc::FiscCard> secondGen_;
};

}  // namespace kova::bench
