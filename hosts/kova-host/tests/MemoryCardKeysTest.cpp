// The terminal keys of the in-memory reader pull out and put back the card
// of the first reader that holds one.
#include "hosts/kova-host/MemoryCardKeys.h"

#include <gtest/gtest.h>

#include "tools/fisc-card/FiscCard.h"

namespace kova::host {
namespace {

TEST(MemoryCardKeys, PullAndPutBackTheCardOfTheFirstReaderHoldingOne) {
    InMemoryCardLayer layer;
    layer.AddReader("Empty 0");
    layer.AddReader("Card 1");
    const auto card = fisc::FiscCard::FromFile(KOVA_FISC_CARDS_DIR "/normal.card");
    layer.Insert("Card 1", card);
    const std::vector<TerminalKey> keys = MemoryCardKeys(layer);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].key, 'p');
    EXPECT_EQ(keys[0].what, "pulls the card out of Card 1");
    EXPECT_EQ(keys[1].key, 'i');
    EXPECT_EQ(keys[1].what, "puts the card back into Card 1");

    keys[1].action();  // already in: nothing changes
    EXPECT_EQ(layer.CardIn("Card 1"), card);
    keys[0].action();
    EXPECT_EQ(layer.CardIn("Card 1"), nullptr);
    keys[0].action();
    keys[1].action();
    EXPECT_EQ(layer.CardIn("Card 1"), card);
    EXPECT_EQ(layer.CardIn("Empty 0"), nullptr);
}

TEST(MemoryCardKeys, NoCardNoKeys) {
    InMemoryCardLayer layer;
    layer.AddReader("Empty 0");
    EXPECT_TRUE(MemoryCardKeys(layer).empty());
}

}  // namespace
}  // namespace kova::host
