// The FISC card model answering the system's commands, byte for byte.
#include <gtest/gtest.h>

#include <random>

#include "tests/unit/FiscCardTestSupport.h"

namespace kova::fisc {
namespace {

using namespace test;

TEST(FiscCard, AnswersTheBasicDataRecordsAndTheCardNumberAsLaidOut) {
    FiscCard card(SampleCard("normal.card"));
    Connect(card);
    EXPECT_EQ(Send(card, "00 A4 02 00 02 10 01"), "90 00");
    EXPECT_EQ(Send(card, "00 B2 01 04 00"), "01 08 " + Text("00500000") + " 90 00");
    EXPECT_EQ(Send(card, "00 B2 02 04 00"), "02 1E " + Text("TEST CARD 01") + Zeros(18) + " 90 00");
    EXPECT_EQ(Send(card, "00 B2 03 04 00"), "03 10 " + Text("0050123456789012") + " 90 00");
    EXPECT_EQ(Send(card, "00 B2 04 04 00"), "04 10" + Zeros(16) + " 90 00");
    EXPECT_EQ(Send(card, "00 B2 05 04 00"), "05 10 " + Text("0050987654321098") + " 90 00");
    EXPECT_EQ(Send(card, "00 B2 0A 04 00"), "0A 10" + Zeros(16) + " 90 00");
    EXPECT_EQ(Send(card, "00 B2 0B 04 00"), "6A 83");
    EXPECT_EQ(Send(card, "00 B0 00 00 10"), Text("MASTER0000000001") + " 90 00");

    EXPECT_EQ(Send(card, "00 A4 02 00 02 10 02"), "90 00");
    EXPECT_EQ(Send(card, "00 B2 01 04 00"), "01 18 " + Text("008123450000111122223333") + " 90 00");
    EXPECT_EQ(Send(card, "00 B2 02 04 00"), "02 18" + Zeros(24) + " 90 00");
    EXPECT_EQ(Send(card, "00 B2 04 04 00"), "04 18 " + Text("007000000000444455556666") + " 90 00");
    // The card number answers whatever file is selected.
    EXPECT_EQ(Send(card, "00 B0 00 00 10"), Text("MASTER0000000001") + " 90 00");
    EXPECT_EQ(Send(card, "00 B0 00 0C 00"), Text("0001") + " 90 00");
}

TEST(FiscCard, TacLogRecordsAnswerWholeAndEmptySlotsAnswerWithoutData) {
    FiscCard card(SampleCard("normal.card"));
    Connect(card);
    ASSERT_EQ(Send(card, "00 A4 02 00 02 10 80"), "90 00");
    for (const char* n : {"01", "02", "03"}) {
        const std::string r = Send(card, std::string("00 B2 ") + n + " 04 00");
        EXPECT_EQ(r.size(), (kTacLogRecordLength + 2) * 3 - 1) << n;
    }
    EXPECT_EQ(Send(card, "00 B2 01 04 00").substr(0, 23), Text("00000041"));
    EXPECT_EQ(Send(card, "00 B2 04 04 00"), "90 00");
    EXPECT_EQ(Send(card, "00 B2 0A 04 00"), "90 00");
    EXPECT_EQ(Send(card, "00 B2 0B 04 00"), "6A 83");
}

// Each row: commands sent in order after the connection, and the answer
// the last one gets.
struct StatusCase {
    const char* name;
    std::vector<const char*> before;
    const char* command;
    const char* status;
};

const StatusCase kStatusCases[] = {
    {"unknown file", {}, "00 A4 02 00 02 12 34", "6A82"},
    {"other application", {}, "00 A4 04 00 08 A0 00 00 01 72 95 00 02 00", "6A82"},
    {"select with a one-byte file id", {}, "00 A4 02 00 01 10", "6700"},
    {"read record without a file", {}, "00 B2 01 04 00", "6986"},
    {"read record 0", {"00 A4 02 00 02 10 01"}, "00 B2 00 04 00", "6A86"},
    {"read record by another P2", {"00 A4 02 00 02 10 01"}, "00 B2 01 0C 00", "6A86"},
    {"read of the PIN file", {"00 A4 02 00 02 00 C2"}, "00 B2 01 04 00", "6982"},
    {"read binary past the number", {}, "00 B0 00 10 01", "6B00"},
    {"write without authentication", {"00 A4 02 00 02 10 01"},
     "00 D2 03 04 10 30 30 30 30 30 30 30 30 30 30 30 30 30 30 30 30", "6982"},
    {"write of the TAC log", {"00 A4 02 00 02 10 80"}, "00 D2 01 04 02 00 00", "6986"},
    {"PIN write without verification", {"00 A4 02 00 02 00 C2"}, "00 D2 01 04 08 56 78 FF FF FF FF FF FF", "6610"},
    {"TAC before the PIN", {}, kInquiryTac, "6610"},
    {"TAC with other P1 P2", {kVerify1234}, "00 E2 10 00 01 30 00", "6A86"},
    {"verify with a short block", {}, "00 20 00 10 04 12 34 FF FF", "6700"},
    {"verify with no data", {}, "00 20 00 10", "6700"},
    {"external authenticate without a random number", {}, "00 82 00 18 08 00 00 00 00 00 00 00 00", "6985"},
    {"random number of another length", {}, "00 86 00 00 04", "6700"},
    {"reset retry counter without authentication", {}, "00 2C 00 00 02 00 C2", "6982"},
    {"reset retry counter of another file", {}, "00 2C 00 00 02 10 01", "6A82"},
    {"unknown instruction", {}, "00 CA 00 00 00", "6D00"},
    {"reader class on the card", {}, "80 20 00 10", "6E00"},
};

TEST(FiscCard, RefusesWhatARealCardRefuses) {
    for (const auto& c : kStatusCases) {
        FiscCard card(SampleCard("normal.card"));
        Connect(card);
        for (const char* b : c.before) Send(card, b);
        EXPECT_EQ(Status(card, c.command), c.status) << c.name;
    }
}

TEST(FiscCard, NothingButTheApplicationAnswersBeforeItIsSelected) {
    FiscCard card(SampleCard("normal.card"));
    card.Reset();
    EXPECT_EQ(Status(card, "00 A4 02 00 02 10 01"), "6A82");
    EXPECT_EQ(Status(card, "00 B0 00 00 10"), "6985");
    EXPECT_EQ(Status(card, kVerify1234), "6985");
}

TEST(FiscCard, WrongPinsCountDownToTheLockAndARightPinGivesTheTriesBack) {
    FiscCard card(SampleCard("normal.card"));
    Connect(card);
    EXPECT_EQ(Status(card, kVerify9999), "6608");
    EXPECT_EQ(Status(card, kVerify1234), "9000");
    EXPECT_EQ(card.Application().TriesLeft(), 3);
    EXPECT_EQ(Status(card, kVerify9999), "6608");
    EXPECT_EQ(Status(card, kVerify9999), "6608");
    EXPECT_FALSE(card.Application().PinVerified());
    EXPECT_EQ(Status(card, kVerify9999), "6620");
    EXPECT_EQ(Status(card, kVerify1234), "6620");
    EXPECT_EQ(Status(card, "00 A4 02 00 02 00 C2"), "6620");
    // The lock outlives a reset.
    Connect(card);
    EXPECT_EQ(Status(card, kVerify1234), "6620");
}

TEST(FiscCard, AResetForgetsTheVerifiedPin) {
    FiscCard card(SampleCard("normal.card"));
    Connect(card);
    ASSERT_EQ(Status(card, kVerify1234), "9000");
    Connect(card);
    EXPECT_EQ(Status(card, kInquiryTac), "6610");
}

TEST(FiscCard, TacAnswerCarriesTheNextSequenceNumberAndTheTacAndLogsItNewestFirst) {
    FiscCard card(SampleCard("normal.card"));
    Connect(card);
    ASSERT_EQ(Status(card, kVerify1234), "9000");
    const auto data = *ParseHex(std::string(kInquiryTac).substr(15, 28 * 3 - 1));
    for (const char* seq : {"00000042", "00000043"}) {
        const Bytes r = card.Exchange(*ParseHex(kInquiryTac));
        ASSERT_EQ(r.size(), kTacResponseLength + 2) << seq;
        EXPECT_EQ(StatusOf(r), sw::kOk);
        EXPECT_EQ(std::string(r.begin() + 1, r.begin() + 9), seq);
        const Block8 tac = ComputeTac(SampleCard("normal.card").cardKey, seq, data);
        EXPECT_EQ(ToHex(std::span(r).subspan(11, 8)), ToHex(tac)) << seq;
    }
    EXPECT_EQ(card.Application().Sequence(), 43u);

    ASSERT_EQ(Status(card, "00 A4 02 00 02 10 80"), "9000");
    const std::string newest = Send(card, "00 B2 01 04 00");
    const Block8 tac = ComputeTac(SampleCard("normal.card").cardKey, "00000043", data);
    EXPECT_EQ(newest, Text("00000043") + " " + Text("250020240102") + " " +
                          ToHex(tac, true) + " 90 00");
    EXPECT_EQ(Send(card, "00 B2 02 04 00").substr(0, 23), Text("00000042"));
    // The three records of the description moved down two places.
    EXPECT_EQ(Send(card, "00 B2 03 04 00").substr(0, 23), Text("00000041"));
    EXPECT_EQ(Send(card, "00 B2 05 04 00").substr(0, 23), Text("00000039"));
    EXPECT_EQ(Send(card, "00 B2 06 04 00"), "90 00");
}

TEST(FiscCard, AFullTacLogDropsItsOldestRecord) {
    FiscCard card(SampleCard("full-log.card"));
    Connect(card);
    ASSERT_EQ(Status(card, "00 A4 02 00 02 10 80"), "9000");
    const std::string ninth = Send(card, "00 B2 09 04 00");
    ASSERT_EQ(Status(card, kVerify1234), "9000");
    ASSERT_EQ(Status(card, kInquiryTac), "9000");
    ASSERT_EQ(Status(card, "00 A4 02 00 02 10 80"), "9000");
    EXPECT_EQ(Send(card, "00 B2 01 04 00").substr(0, 23), Text("00000121"));
    EXPECT_EQ(Send(card, "00 B2 0A 04 00"), ninth);
}

TEST(FiscCard, ExternalAuthenticateAcceptsOnlyTheAnswerToTheLastRandomNumber) {
    const CardDescription desc = SampleCard("normal.card");
    FiscCard card(desc);
    Connect(card);
    const Bytes first = card.Exchange(*ParseHex("00 86 00 00 08"));
    ASSERT_EQ(first.size(), 10u);
    ASSERT_EQ(StatusOf(first), sw::kOk);
    const Bytes second = card.Exchange(*ParseHex("00 86 00 00 08"));
    ASSERT_NE(first, second);

    Block8 r1{}, r2{};
    std::copy_n(first.begin(), 8, r1.begin());
    std::copy_n(second.begin(), 8, r2.begin());
    const std::string auth = "00 82 00 18 08 ";
    // The answer to the earlier number no longer counts, and a wrong answer
    // uses the number up.
    EXPECT_EQ(Status(card, auth + ToHex(AuthAnswer(desc.cardKey, r1), true)), "6300");
    EXPECT_EQ(Status(card, auth + ToHex(AuthAnswer(desc.cardKey, r2), true)), "6985");
    EXPECT_FALSE(card.Application().Authenticated());

    const Bytes third = card.Exchange(*ParseHex("00 86 00 00 08"));
    Block8 r3{};
    std::copy_n(third.begin(), 8, r3.begin());
    EXPECT_EQ(Status(card, auth + ToHex(AuthAnswer(desc.cardKey, r3), true)), "9000");
    EXPECT_TRUE(card.Application().Authenticated());
    // Good for the next member too, until the next random number or a reset.
    EXPECT_EQ(Status(card, auth + ToHex(AuthAnswer(desc.cardKey, r3), true)), "9000");
    Connect(card);
    EXPECT_FALSE(card.Application().Authenticated());
    EXPECT_EQ(Status(card, auth + ToHex(AuthAnswer(desc.cardKey, r3), true)), "6985");
}

// The commands of the activation members, in their order, on a locked card.
TEST(FiscCard, ActivationUnblocksAndWritesThePinAndTheCardData) {
    const CardDescription desc = SampleCard("locked.card");
    FiscCard card(desc);
    Connect(card);
    card.Application().SetNextRandom({1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_EQ(Send(card, "00 86 00 00 08"), "01 02 03 04 05 06 07 08 90 00");
    ASSERT_EQ(Status(card, "00 82 00 18 08 " + ToHex(AuthAnswer(desc.cardKey, {1, 2, 3, 4, 5, 6, 7, 8}))), "9000");
    EXPECT_EQ(Status(card, "00 A4 02 00 02 00 C2"), "6620");
    EXPECT_EQ(Status(card, "00 2C 00 00 02 00 C2"), "9000");
    EXPECT_EQ(Status(card, "00 A4 02 00 02 00 C2"), "9000");
    EXPECT_EQ(Status(card, "00 D2 01 04 08 56 78 90 FF FF FF FF FF"), "9000");
    EXPECT_EQ(Status(card, "00 D2 01 04 07 56 78 90 FF FF FF FF"), "6700");

    EXPECT_EQ(Status(card, "00 A4 02 00 02 10 01"), "9000");
    EXPECT_EQ(Status(card, "00 D2 05 04 10 " + Text("0050999988887777")), "9000");
    EXPECT_EQ(Status(card, "00 D2 05 04 0F " + Text("005099998888777")), "6700");
    EXPECT_EQ(Status(card, "00 D2 0B 04 10 " + Text("0050999988887777")), "6A83");
    EXPECT_EQ(Status(card, "00 A4 02 00 02 10 02"), "9000");
    EXPECT_EQ(Status(card, "00 D2 08 04 18 " + Text("008000000000123412341234")), "9000");

    Connect(card);
    EXPECT_EQ(Status(card, "00 20 00 10 08 56 78 90 FF FF FF FF FF"), "9000");
    EXPECT_EQ(card.Application().TriesLeft(), 3);
    EXPECT_EQ(Status(card, "00 A4 02 00 02 10 01"), "9000");
    EXPECT_EQ(Send(card, "00 B2 05 04 00"), "05 10 " + Text("0050999988887777") + " 90 00");
    EXPECT_EQ(Status(card, "00 A4 02 00 02 10 02"), "9000");
    EXPECT_EQ(Send(card, "00 B2 08 04 00"), "08 18 " + Text("008000000000123412341234") + " 90 00");
}

TEST(FiscCard, AVerifiedHolderChangesThePin) {
    FiscCard card(SampleCard("normal.card"));
    Connect(card);
    ASSERT_EQ(Status(card, "00 A4 02 00 02 00 C2"), "9000");
    ASSERT_EQ(Status(card, kVerify1234), "9000");
    EXPECT_EQ(Status(card, "00 D2 01 04 08 99 99 FF FF FF FF FF FF"), "9000");
    Connect(card);
    EXPECT_EQ(Status(card, kVerify1234), "6608");
    EXPECT_EQ(Status(card, kVerify9999), "9000");
}

TEST(FiscCard, AnActivatedCardAnswers6602ToExternalAuthenticate) {
    CardDescription desc = SampleCard("normal.card");
    desc.activated = true;
    FiscCard card(desc);
    Connect(card);
    Send(card, "00 86 00 00 08");
    EXPECT_EQ(Send(card, "00 82 00 18 08 00 00 00 00 00 00 00 00"), "66 02");
    EXPECT_FALSE(card.Application().Authenticated());
}

TEST(FiscCard, AnswersEveryByteStringWithAStatusWord) {
    const char* malformed[] = {"", "00", "00 A4", "00 A4 02", "00 A4 02 00 00", "00 A4 02 00 02 10",
                               "00 A4 02 00 02 10 01 00 00", "00 B2 01 04 00 00"};
    FiscCard card(SampleCard("normal.card"));
    Connect(card);
    for (const char* m : malformed) EXPECT_EQ(Send(card, m), "67 00") << m;

    // Random byte strings, every length up to 300, over a second-generation
    // reader so that its paths are hit too.
    CardDescription desc = SampleCard("second-gen.card");
    FiscCard fuzzed(desc);
    std::mt19937 rng(7);
    for (int round = 0; round < 4000; ++round) {
        if (round % 50 == 0) Connect(fuzzed);
        Bytes apdu(rng() % 301);
        for (auto& b : apdu) b = static_cast<std::uint8_t>(rng());
        if (!apdu.empty() && rng() % 2) apdu[0] = 0x00;  // reach the card's own instructions
        if (apdu.size() > 1 && rng() % 2) apdu[1] = static_cast<std::uint8_t>("\xA4\xB2\xB0\xD2\x20\xE2\x86\x82\x2C"[rng() % 9]);
        if (apdu.size() > 4 && rng() % 2) apdu[4] = static_cast<std::uint8_t>(apdu.size() - 5 - rng() % 2);
        if (rng() % 3 == 0) fuzzed.ReaderUser().Queue(ReaderAction::Confirm("1234", "1234"));
        const Bytes r = fuzzed.Exchange(apdu);
        ASSERT_GE(r.size(), 2u);
        ASSERT_LE(r.size(), 258u);
    }
}

}  // namespace
}  // namespace kova::fisc
