// Issuing a visit: the nono digits for the chosen indices, the token key
// they give, the session key and its token.
#include <gtest/gtest.h>

#include <set>

#include "bank/BankText.h"
#include "bank/Visit.h"
#include "bank/tests/BankTestSupport.h"

namespace kova::bank::test {
namespace {

// One visit's three forms: 16 indices into the key table, their 48 digits (three per index) and
// the 16 characters they select.
struct NonoCase {
    KeyIndices indices;
    const char* nono;
    const char* tokenKey;  // under TestSettings' table
};

// The exchange works on single digits, not on groups: the 48 digits are cut into halves of 24, and
// the digits at positions 0, 2, 4 and so on change places. The third groups of the first case, 002
// and 010, sit at positions 6 to 8; exchanging positions 6 and 8 turns them into 000 and 012. For
// the key, index 1 selects letter 31 of the test table's alphabet, f.
const NonoCase kNonoCases[] = {
    {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
     "008001000013002015004017000009012001014003016005",
     "AfKpUzeJoTydInSx"},
    {{999, 500, 123, 7, 42, 0, 1, 998, 250, 750, 333, 666, 100, 200, 300, 400},
     "290550323067140000300908959700133606002200001490",
     "wNTJCAfRGUhOhPxf"},
};

TEST(Nono, TheGroupsOfTheIndicesWithTheEvenPositionsOfTheHalvesExchanged) {
    for (const auto& c : kNonoCases) {
        EXPECT_EQ(NonoOf(c.indices), c.nono);
        // The exchange undoes itself, so reading the digits back must give the indices in their
        // first order.
        EXPECT_EQ(IndicesOf(c.nono), c.indices) << c.nono;
        EXPECT_EQ(TokenKeyOf(c.indices, TestSettings().keyTable), c.tokenKey);
    }
}

TEST(Issue, KnownAnswerForGivenDigitsAndSessionKey) {
    // With both the digits and the session key given, nothing is left to chance and the whole line
    // can be compared.
    const auto r = Bank({"issue", "--nono", kNonoCases[0].nono, "--session-key", kTestSession});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"command\":\"issue\",\"result\":\"issued\",\"nono\":\"008001000013002015004017000009012001014003016005\","
              "\"SessionKey\":\"0E05B93107B098DF13B95C5E67C0AB75\",\"sessionKey\":\"TEST0123456789AB\","
              "\"tokenKey\":\"AfKpUzeJoTydInSx\"}\n");
    EXPECT_EQ(r.err, "");

    const auto other = Bank({"issue", "--nono", kNonoCases[1].nono, "--session-key", "TESTSESSIONKEY00"});
    EXPECT_EQ(Field(other.out, "SessionKey"), "4533E8161B93386CA0DAACD0209255FB");
    EXPECT_EQ(Field(other.out, "tokenKey"), "wNTJCAfRGUhOhPxf");
}

TEST(Issue, TheSameSeedGivesTheSameVisitAndAnotherSeedAnotherOne) {
    const auto a = Bank({"issue", "--seed", "7"});
    const auto b = Bank({"issue", "--seed", "7"});
    const auto c = Bank({"issue", "--seed", "8"});
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(Field(a.out, "nono"), Field(c.out, "nono"));
    EXPECT_NE(Field(a.out, "sessionKey"), Field(c.out, "sessionKey"));
    // Without a seed the choices come from the system, so two runs must differ; 12 characters out
    // of 36 make an accidental repeat negligible.
    const auto unseeded1 = Bank({"issue"});
    const auto unseeded2 = Bank({"issue"});
    EXPECT_EQ(unseeded1.exitCode, 0);
    EXPECT_NE(Field(unseeded1.out, "sessionKey"), Field(unseeded2.out, "sessionKey"));
}

TEST(Issue, EveryVisitHasTheFormsThePageAndTheComponentNeed) {
    std::set<std::string> sessionKeys;
    for (int seed = 0; seed < 200; ++seed) {
        SCOPED_TRACE(seed);
        const auto r = Bank({"issue", "--seed", std::to_string(seed)});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string nono = Field(r.out, "nono"), token = Field(r.out, "SessionKey"),
                          key = Field(r.out, "sessionKey");
        EXPECT_EQ(nono.size(), 48u);
        EXPECT_TRUE(IsDecimalDigits(nono));
        EXPECT_EQ(token.size(), 32u);
        EXPECT_EQ(token.find_first_not_of("0123456789ABCDEF"), std::string::npos) << token;
        // ASSERT, because the checks below look at the key from its fifth character on.
        ASSERT_EQ(key.size(), 16u);
        EXPECT_EQ(key.substr(0, 4), "TEST");
        EXPECT_EQ(key.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ", 4), std::string::npos) << key;
        sessionKeys.insert(key);
    }
    // No two of the 200 seeds may lead to the same session key.
    EXPECT_EQ(sessionKeys.size(), 200u);
}

TEST(Issue, KeepsTheVisitsDigitsAndChoosesAFreshSessionKey) {
    const auto first = Bank({"issue", "--seed", "1"});
    // The seed still decides the session key when the digits are given, so a different seed is
    // needed to see a fresh one.
    const auto again = Bank({"issue", "--seed", "2", "--nono", Field(first.out, "nono")});
    EXPECT_EQ(Field(again.out, "nono"), Field(first.out, "nono"));
    EXPECT_EQ(Field(again.out, "tokenKey"), Field(first.out, "tokenKey"));
    EXPECT_NE(Field(again.out, "sessionKey"), Field(first.out, "sessionKey"));
}

// Every draw of the choices stays below its bound, and the system's source
// gives more than one value.
TEST(Choices, StayBelowTheirBound) {
    SeededChoices seeded(3);
    SystemChoices system;
    std::set<std::uint32_t> seen;
    for (int i = 0; i < 2000; ++i) {
        // 1000 is the size of the key table, 36 the number of letters and digits a session key
        // draws from.
        const std::uint32_t a = seeded.Below(1000), b = system.Below(36);
        EXPECT_LT(a, 1000u);
        EXPECT_LT(b, 36u);
        // Collects the system's draws alone; the seeded source is tested for its repeatability
        // above.
        seen.insert(b);
    }
    EXPECT_GT(seen.size(), 1u);
}

}  // namespace
}  // namespace kova::bank::test
