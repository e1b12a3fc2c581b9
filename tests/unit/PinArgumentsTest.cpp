// A PIN lives only as long as the call that uses it: the PIN members take a
// PinText, the member table reads arguments in place, the codec measures a
// PIN without handing out its 8-bit form.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "card/wire/PinBlock.h"
#include "engine/PinText.h"
#include "engine/ResultCodes.h"
#include "platform/linux/IconvCodec.h"
#include "tests/unit/CardFixture.h"
#include "tests/unit/FreedMemoryWatch.h"

namespace kova::test {
namespace {

// ---- The PIN type ----

template <typename T>
concept HasEightBitForm = requires(const T& t) { t.Ansi(); } || requires(const T& t) { t.AnsiLength(); };

static_assert(HasEightBitForm<Text>);
static_assert(!HasEightBitForm<PinText>, "a PIN must have no 8-bit form that could be cached");
static_assert(!std::is_convertible_v<PinText, Text>, "a PIN must not turn into a Text");

bool Holds(const unsigned char* storage, std::size_t size, const std::string& pattern) {
    return std::search(storage, storage + size, pattern.begin(), pattern.end()) != storage + size;
}

// A short PIN sits inside the object itself; the object is built in a buffer
// of the test, which can be read after the PIN was moved away or destroyed.
TEST(PinText, MovedFromOrDestroyedItsStorageHoldsNoCharacter) {
    const std::string six = Utf16Bytes(u"135792");
    alignas(PinText) unsigned char storage[sizeof(PinText)];

    auto* pin = new (storage) PinText(std::u16string_view(u"135792"));
    ASSERT_TRUE(Holds(storage, sizeof storage, six));  // the text is inline: the check can see it
    PinText moved(std::move(*pin));
    EXPECT_FALSE(Holds(storage, sizeof storage, six));
    EXPECT_EQ(moved.Wide(), u"135792");
    pin->~PinText();

    pin = new (storage) PinText(std::u16string_view(u"135792"));
    PinText assigned;
    assigned = std::move(*pin);
    EXPECT_FALSE(Holds(storage, sizeof storage, six));
    pin->~PinText();

    pin = new (storage) PinText(std::u16string_view(u"135792"));
    pin->~PinText();
    EXPECT_FALSE(Holds(storage, sizeof storage, six));
}

TEST(PinText, TakingAStringWipesWhatTheStringLeaves) {
    const std::string six = Utf16Bytes(u"135792");
    alignas(std::u16string) unsigned char storage[sizeof(std::u16string)];
    auto* source = new (storage) std::u16string(u"135792");
    ASSERT_TRUE(Holds(storage, sizeof storage, six));
    const PinText pin(std::move(*source));
    EXPECT_FALSE(Holds(storage, sizeof storage, six));
    EXPECT_EQ(pin.Wide(), u"135792");
    source->~basic_string();
}

TEST(FreedMemoryWatch, SeesATextFreedUnwiped) {
    FreedMemoryWatch watch(u"1234567890123456");
    delete new std::u16string(u"1234567890123456");
    EXPECT_TRUE(watch.Seen());
}

TEST(PinText, AFreedLongPinLeavesNothingInTheHeap) {
    FreedMemoryWatch watch(u"1234567890123456");
    {
        PinText pin(std::u16string_view(u"1234567890123456"));
        PinText copy = pin;
        copy = PinText(std::u16string_view(u"99"));
    }
    EXPECT_GT(watch.BlocksLookedInto(), 0u);
    EXPECT_FALSE(watch.Seen());
}

// ---- The members ----

class PinMemberTest : public ::testing::Test, public CardFixture {
protected:
    void SetUp() override { engine().ReaderType = 1; }
};

// The arguments are the caller's; during the call no copy of the PIN's wide
// text may be freed unwiped, whether the PIN came as a PinText or a Text.
TEST_F(PinMemberTest, NoCopyOfThePinIsFreedUnwipedDuringTheCall) {
    struct Case {
        const char* member;
        std::vector<Value> args;
        std::int32_t result;
    };
    const std::u16string pin = u"1234567890123456";
    SwapTo(CardText("", "1234567890123456"));
    const Case cases[] = {
        {"VerifyPIN", {Text::Wide(pin)}, 0},
        {"VerifyPIN", {PinText(pin)}, 0},
        {"VerifyPIN", {Text::Wide(pin + u"7")}, code::kParaInputError},
        {"ChangePIN", {Text::Wide(pin), Text::Wide(u"1234567890123456")}, 0},
        {"ChangePIN", {PinText(pin), PinText(pin)}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        const Member* member = FindMember(c.member, MemberKind::Method);
        ASSERT_NE(member, nullptr);
        FreedMemoryWatch watch(pin);
        EXPECT_EQ(Invoke(engine(), *member, c.args), Value(c.result));
        EXPECT_FALSE(watch.Seen());
    }
}

TEST(PinParameters, EveryPinParameterIsMarkedAndNoOther) {
    const std::map<std::string, std::vector<std::string>> expected = {
        {"VerifyPIN", {"PIN"}},     {"ChangePIN", {"oldPIN", "newPIN"}}, {"DoInquiryTAC", {"PIN"}},
        {"DoTransferTAC", {"PIN"}}, {"DoNBTransferTAC", {"PIN"}},        {"DoPayTaxTAC", {"PIN"}},
        {"DoPayFeeTAC", {"PIN"}},   {"DoPayMoneyTAC", {"PIN"}},          {"DoApplyTAC", {"PIN"}},
    };
    std::map<std::string, std::vector<std::string>> marked;
    for (const Member& m : Members())
        for (std::size_t i = 0; i < m.paramCount; ++i)
            if (m.params[i].pin) {
                EXPECT_EQ(m.params[i].type, ValueType::String) << m.name;
                marked[m.name].push_back(m.params[i].name);
            }
    EXPECT_EQ(marked, expected);
}

// ---- Measuring a PIN ----

TEST(PinLength, IconvMeasuresThroughAScratchBufferItLeavesZero) {
    const IconvCodec codec("CP950");
    struct Case {
        std::u16string wide;
        std::size_t scratch;
        std::size_t bytes;
    };
    const Case cases[] = {
        {u"\uFF11\uFF12\uFF13\uFF14", 256, 8},          // full-width digits: two bytes each
        {std::u16string(300, u'\u4E00'), 16, 600},      // many passes through a small buffer
        {u"12\u00E9", 256, 3},                          // a character 950 lacks becomes '?'
    };
    for (const auto& c : cases) {
        std::vector<char> scratch(c.scratch, '\x5A');
        EXPECT_EQ(codec.AnsiLength(c.wide, scratch), c.bytes);
        EXPECT_TRUE(std::all_of(scratch.begin(), scratch.end(), [](char b) { return b == 0; }));
    }
    EXPECT_EQ(codec.AnsiLength(u"\uFF11\uFF12\uFF13\uFF14"), 8u);
}

// A codec that fails the test when anything asks it for an 8-bit text.
class MeasuringOnlyCodec final : public AnsiCodec {
public:
    std::string ToAnsi(std::u16string_view) const override {
        ADD_FAILURE() << "a PIN was converted to 8-bit text";
        return {};
    }
    std::size_t AnsiLength(std::u16string_view wide) const override {
        measured = std::u16string(wide);
        return 2 * wide.size();
    }
    std::u16string FromAnsi(std::string_view) const override { return {}; }
    mutable std::u16string measured;
};

TEST(PinLength, ANonAsciiPinIsMeasuredNeverConverted) {
    MeasuringOnlyCodec codec;
    SetAnsiCodec(&codec);
    EXPECT_EQ(PinAnsiLength(std::u16string_view(u"\u4E00\u4E8C3\u00004")), 6u);  // what the codec says
    EXPECT_EQ(codec.measured, u"\u4E00\u4E8C3");  // up to the NUL
    EXPECT_EQ(PinAnsiLength(std::u16string_view(u"1234")), 4u);
    EXPECT_EQ(codec.measured, u"\u4E00\u4E8C3");  // ASCII is never handed to the codec
    InstallPlatformCodec();
}

}  // namespace
}  // namespace kova::test
