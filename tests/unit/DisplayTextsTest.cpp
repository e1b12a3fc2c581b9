// The texts the confirmation dialogs show: the paying account with its bank,
// the grouped amount and the two date forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/linux/IconvCodec.h"
#include "tac/DisplayTexts.h"

namespace kova {
namespace {

class DisplayTextsTest : public ::testing::Test {
protected:
    void SetUp() override { InstallPlatformCodec(); }
};

TEST_F(DisplayTextsTest, AmountsInGroupsOfThree) {
    const struct {
        std::int32_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {1500, "1,500"},
        {100000, "100,000"},
        {1234567, "1,234,567"},
        {-1500, "-1,500"},
        {std::numeric_limits<std::int32_t>::max(), "2,147,483,647"},
        {std::numeric_limits<std::int32_t>::min(), "-2,147,483,648"},
    };
    for (const auto& c : cases) EXPECT_EQ(GroupedAmountText(c.value), c.text) << c.value;
}

TEST_F(DisplayTextsTest, GregorianAndRepublicEraDates) {
    const struct {
        const char* serverDateTime;
        const char* gregorian;
        const char* republic;
    } cases[] = {
        {"20240315093005", "2024/03/15 09:30:05", "113/03/15 09:30:05"},
        {"20190101000000", "2019/01/01 00:00:00", "108/01/01 00:00:00"},
        {"19120229235959", "1912/02/29 23:59:59", "1/02/29 23:59:59"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GregorianDateText(Text::Ascii(c.serverDateTime)), c.gregorian);
        EXPECT_EQ(RepublicDateText(Text::Ascii(c.serverDateTime)), c.republic);
    }
}

TEST_F(DisplayTextsTest, OutAccountIsTheBanksFirstThreeCharactersAndTheAccount) {
    EXPECT_EQ(OutAccountText(Text::Ascii("00500000"), Text::Ascii("0050123456789012")), "005/0050123456789012");
    EXPECT_EQ(OutAccountText(Text::Ascii("95"), Text::Ascii("1")), "95/1");
}

TEST_F(DisplayTextsTest, InAccountIsTheReceivingBanksFirstThreeCharactersAndTheAccount) {
    EXPECT_EQ(InAccountText(Text::Ascii("00812345"), Text::Ascii("1234567890123579")), "008/1234567890123579");
    EXPECT_EQ(InAccountText(Text::Null(), Text::Ascii("1234567890123579")), "/1234567890123579");
}

}  // namespace
}  // namespace kova
