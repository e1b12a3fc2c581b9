// The transaction-time checks of the stored inputs: each row's requirement,
// measured in characters, and its code; CheckInputs stops at the first
// failing input of the order it is given.
#include <gtest/gtest.h>

#include <string>

#include "engine/ResultCodes.h"
#include "platform/linux/IconvCodec.h"
#include "tac/InputChecks.h"
#include "tests/unit/TestEngine.h"

namespace kova::test {
namespace {

struct Row {
    Input input;
    Requirement requirement;
    std::size_t length;
    std::int32_t code;
};

const Row kRows[] = {
    {Input::FdId, Requirement::Exactly, 8, 5044},        {Input::FdChkCode, Requirement::Exactly, 8, 5045},
    {Input::PCode, Requirement::Exactly, 4, 5047},       {Input::Amount, Requirement::Exactly, 14, 5051},
    {Input::ServerDateTime, Requirement::Exactly, 14, 5052}, {Input::InAccountNo, Requirement::Exactly, 16, 5050},
    {Input::AccountNo, Requirement::Exactly, 16, 5046},  {Input::InBankNo, Requirement::Exactly, 8, 5049},
    {Input::FeeType, Requirement::Exactly, 5, 5053},     {Input::FeeName, Requirement::AtLeast, 1, 5054},
    {Input::MerchantId, Requirement::Exactly, 30, 5057}, {Input::IdNo, Requirement::Exactly, 10, 5058},
    {Input::ID, Requirement::Exactly, 16, 6001},         {Input::CTelNo, Requirement::Exactly, 10, 6002},
    {Input::SessionKey, Requirement::Exactly, 32, 5043},
};

class InputChecksTest : public ::testing::Test {
protected:
    void SetUp() override { InstallPlatformCodec(); }
};

TEST_F(InputChecksTest, EveryInputHasItsRequirementAndCode) {
    ASSERT_EQ(InputChecks().size(), std::size(kRows));
    for (const auto& r : kRows) {
        const InputCheck& c = CheckOf(r.input);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.input, r.input);
        EXPECT_EQ(c.requirement, r.requirement);
        EXPECT_EQ(c.length, r.length);
        EXPECT_EQ(c.code, r.code);
    }
}

// The field behind each row, written directly as a transaction would find it.
Text& FieldOf(TestEngine& t, Input input) {
    CardEngine& e = t.engine;
    switch (input) {
        case Input::FdId: return e.FdId;
        case Input::FdChkCode: return e.FdChkCode;
        case Input::PCode: return e.PCode;
        case Input::Amount: return e.Amount;
        case Input::ServerDateTime: return e.ServerDateTime;
        case Input::InAccountNo: return e.InAccountNo;
        case Input::AccountNo: return e.AccountNo;
        case Input::InBankNo: return e.InBankNo;
        case Input::FeeType: return e.FeeType;
        case Input::FeeName: return e.FeeName;
        case Input::MerchantId: return e.MerchantId;
        case Input::IdNo: return e.IdNo;
        case Input::ID: return e.ID;
        case Input::CTelNo: return e.CTelNo;
        case Input::SessionKey: return t.process.SessionKey;
    }
    throw std::logic_error("no field");
}

std::string Chinese(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += "中";
    return s;
}

TEST_F(InputChecksTest, LengthsAreCountedInCharactersOfTheStoredText) {
    for (const auto& r : kRows) {
        const InputCheck& c = CheckOf(r.input);
        SCOPED_TRACE(c.name);
        struct Case {
            const char* name;
            Text value;
            bool passes;
        };
        const bool exact = r.requirement == Requirement::Exactly;
        const Case cases[] = {
            {"never set", Text::Null(), false},
            {"empty", Text::Ascii(""), false},
            {"one short", Text::Ascii(std::string(r.length - 1, '1')), false},
            {"exact", Text::Ascii(std::string(r.length, '1')), true},
            {"one over", Text::Ascii(std::string(r.length + 1, '1')), !exact},
            {"Chinese, exact in characters", Text::FromUtf8(Chinese(r.length)), true},
            {"300 characters", Text::Ascii(std::string(300, 'x')), !exact},
        };
        for (const auto& k : cases) {
            TestEngine t;
            FieldOf(t, r.input) = k.value;
            EXPECT_EQ(Meets(k.value, c), k.passes) << k.name;
            EXPECT_EQ(CheckInputs(t.engine, {r.input}), k.passes ? 0 : r.code) << k.name;
        }
    }
}

TEST_F(InputChecksTest, FirstFailingInputOfTheOrderGivesTheCode) {
    TestEngine t;
    t.Put("FdId", T("12345678"));
    t.Put("FdChkCode", T("ABCDEFGH"));
    t.Put("PCode", Text::Ascii(std::string(50, '2')));  // stored: within the setter's 50 bytes
    t.Put("Amount", T("1000"));
    EXPECT_EQ(CheckInputs(t.engine, {Input::FdId, Input::FdChkCode, Input::PCode, Input::Amount}), code::kPCodeInvalid);
    EXPECT_EQ(CheckInputs(t.engine, {Input::Amount, Input::ServerDateTime, Input::PCode}), code::kServerDateTimeInvalid);
    t.Put("PCode", T("2521"));
    EXPECT_EQ(CheckInputs(t.engine, {Input::FdId, Input::FdChkCode, Input::PCode, Input::Amount}), 0);
    EXPECT_EQ(CheckInputs(t.engine, {}), 0);

    // A 13-digit amount is stored as 15 characters and refused.
    t.Put("Amount", T("1234567890123"));
    EXPECT_EQ(CheckInputs(t.engine, {Input::Amount}), code::kAmountInvalid);
    // ID and CTelNo hold their width after any put.
    t.Put("ID", T("A123"));
    t.Put("CTelNo", T(""));
    EXPECT_EQ(CheckInputs(t.engine, {Input::ID, Input::CTelNo}), 0);
}

}  // namespace
}  // namespace kova::test
