// An engine with one reader holding a MiniFiscCard, connected the way
// ConnectCard leaves it (exclusive, T=1). With `secondGeneration` the card
// sits behind a SecondGenReader.
#pragma once

#include <memory>
#include <string>

#include "platform/linux/IconvCodec.h"
#include "tests/unit/MiniFiscCard.h"
#include "tests/unit/SecondGenReader.h"

namespace kova::test {

struct CardFixture {
    static constexpr const char* kReader = "Plain Reader 0";

    TestEngine t;
    std::shared_ptr<MiniFiscCard> card = std::make_shared<MiniFiscCard>();
    std::shared_ptr<SecondGenReader> reader;

    CardFixture() : CardFixture(kReader, false) {}
    CardFixture(const std::string& readerName, bool secondGeneration) {
        InstallPlatformCodec();
        t.card.AddReader(readerName);
        if (secondGeneration) reader = std::make_shared<SecondGenReader>(card);
        t.card.Insert(readerName, secondGeneration ? std::shared_ptr<SimCard>(reader) : card);
        t.card.EstablishContext(scard::kScopeUser, t.process.SCardContext);
        t.card.Connect(t.process.SCardContext, readerName, scard::kShareExclusive, scard::kProtocolT1,
                       t.process.CardHandle, t.engine.ActiveProtocol);
        t.process.ReaderName = Text::FromAnsi(readerName);
        card->seen.clear();
    }
    CardEngine& engine() { return t.engine; }
};

}  // namespace kova::test
