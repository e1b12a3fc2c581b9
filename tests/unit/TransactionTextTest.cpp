// A transaction's text from its layout and the TAC command that carries it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "platform/linux/IconvCodec.h"
#include "tac/TransactionText.h"
#include "tests/unit/TestEngine.h"

namespace kova::test {
namespace {

constexpr TextField kLayout[] = {{Input::PCode, 4}, {Input::FdId, 8}, {Input::IdNo, 10}};

std::vector<std::uint8_t> Bytes(const ApduText& command) {
    std::array<std::uint8_t, kMaxCommandApdu> out{};
    const std::uint32_t n = BuildCommandApdu(command, out);
    return std::vector<std::uint8_t>(out.begin(), out.begin() + n);
}

std::vector<std::uint8_t> Expected(std::uint8_t lc, const std::string& data) {
    // Sized first: an initializer-list vector grown by insert meets a false
    // -Warray-bounds of GCC 12 at -O3 (the release preset).
    std::vector<std::uint8_t> b(5 + data.size());
    b[0] = 0x00, b[1] = 0xE2, b[2] = 0x10, b[3] = 0x80, b[4] = lc;
    std::copy(data.begin(), data.end(), b.begin() + 5);
    b.push_back(0x00);
    return b;
}

class TransactionTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallPlatformCodec();
        t.engine.PCode = Text::Ascii("2500");
        t.engine.FdId = Text::Ascii("FD000001");
        t.engine.IdNo = Text::Ascii("A123456789");
    }
    TestEngine t;
};

TEST_F(TransactionTextTest, TheInputsInTheLayoutsOrder) {
    static_assert(LayoutWidth(kLayout) == 22);
    const std::string text = TransactionText(t.engine, kLayout);
    EXPECT_EQ(text, "2500FD000001A123456789");
    EXPECT_EQ(Bytes(TransactionTacCommand(kLayout, text)), Expected(22, "2500FD000001A123456789"));
}

// Eight Chinese characters pass the length check of FdId but are sixteen
// bytes: the command still carries the layout's 22 bytes.
TEST_F(TransactionTextTest, ATextLongerThanItsLayoutGivesTheLayoutsBytes) {
    t.engine.FdId = Text::FromUtf8("一二三四五六七八");
    const std::string text = TransactionText(t.engine, kLayout);
    ASSERT_EQ(text.size(), 30u);
    EXPECT_EQ(Bytes(TransactionTacCommand(kLayout, text)), Expected(22, text.substr(0, 22)));
}

}  // namespace
}  // namespace kova::test
