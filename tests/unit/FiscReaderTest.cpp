// The second-generation reader in front of the card and its simulated user,
// and the steering tests use: forced answers, the log, restoring the card.
#include <gtest/gtest.h>

#include "platform/memory/InMemoryCardLayer.h"
#include "tests/unit/FiscCardTestSupport.h"
#include "tools/fisc-card/Steering.h"

namespace kova::fisc {
namespace {

using namespace test;

const char* kPinEntryFF = "00 20 00 10 08 FF FF FF FF FF FF FF FF";
const char* kPinEntryShort = "80 20 00 10";
const char* kPinChange = "00 20 00 10 08 F0 F0 F0 F0 F0 F0 F0 F0";

struct ReaderCase {
    const char* name;
    const char* command;
    ReaderAction action;
    const char* status;
    bool verified;           // the card's PIN state afterwards
    std::uint64_t clockMs;   // simulated time the user took
};

ReaderAction Slow(ReaderAction a, std::uint32_t ms) {
    a.thinkMs = ms;
    return a;
}

const ReaderCase kReaderCases[] = {
    {"PIN typed on the keypad", kPinEntryFF, ReaderAction::Confirm("1234"), "9000", true, 0},
    {"short PIN command", kPinEntryShort, Slow(ReaderAction::Confirm("1234"), 5000), "9000", true, 5000},
    {"wrong PIN typed", kPinEntryShort, ReaderAction::Confirm("4321"), "6608", false, 0},
    {"user cancels", kPinEntryFF, Slow(ReaderAction::Cancel(), 3000), "69F0", false, 3000},
    {"user does nothing", kPinEntryFF, ReaderAction::Timeout(), "69F0", false, 60000},
    {"user too slow", kPinEntryFF, Slow(ReaderAction::Confirm("1234"), 60000), "69F0", false, 60000},
    {"user just in time", kPinEntryFF, Slow(ReaderAction::Confirm("1234"), 59999), "9000", true, 59999},
    {"TAC with the PIN asked on the reader", kInquiryTac, ReaderAction::Confirm("1234"), "9000", true, 0},
    {"TAC with a wrong PIN on the reader", kInquiryTac, ReaderAction::Confirm("1111"), "6608", false, 0},
    {"TAC without a PIN", kInquiryTac, ReaderAction::Confirm(), "6610", false, 0},
    {"TAC cancelled", kInquiryTac, ReaderAction::Cancel(), "69F0", false, 0},
};

TEST(SecondGenReader, AnswersAsItsUserActs) {
    for (const auto& c : kReaderCases) {
        FiscCard card(SampleCard("second-gen.card"));
        Connect(card);
        card.ReaderUser().Queue(c.action);
        EXPECT_EQ(Status(card, c.command), c.status) << c.name;
        EXPECT_EQ(card.Application().PinVerified(), c.verified) << c.name;
        EXPECT_EQ(card.ReaderUser().ClockMs(), c.clockMs) << c.name;
        EXPECT_EQ(card.ReaderUser().Pending(), 0u) << c.name;
    }
}

TEST(SecondGenReader, ACancelledTacNeverReachesTheCard) {
    FiscCard card(SampleCard("second-gen.card"));
    Connect(card);
    ASSERT_EQ(Status(card, kVerify1234), "9000");  // type 3: the engine sends the PIN block itself
    card.ReaderUser().Queue(ReaderAction::Cancel());
    EXPECT_EQ(Status(card, kInquiryTac), "69F0");
    EXPECT_EQ(card.Application().Sequence(), 41u);
    card.ReaderUser().Queue(ReaderAction::Confirm());
    EXPECT_EQ(Status(card, kInquiryTac), "9000");
    EXPECT_EQ(card.Application().Sequence(), 42u);
    // With nobody at the reader it times out.
    EXPECT_EQ(Status(card, kInquiryTac), "69F0");
    EXPECT_EQ(card.ReaderUser().ClockMs(), 60000u);
}

TEST(SecondGenReader, ChangesThePinWithTheOldOneFirst) {
    FiscCard card(SampleCard("second-gen.card"));
    Connect(card);
    ASSERT_EQ(Status(card, "00 A4 02 00 02 00 C2"), "9000");
    card.ReaderUser().Queue(ReaderAction::Confirm("9999", "5678"));
    EXPECT_EQ(Status(card, kPinChange), "6608");
    card.ReaderUser().Queue(ReaderAction::Confirm("1234", "5678"));
    EXPECT_EQ(Status(card, kPinChange), "9000");
    const std::string log = card.LogDump();
    EXPECT_NE(log.find("> 00 20 00 10 08 F0 F0 F0 F0 F0 F0 F0 F0\n< 90 00\n"
                       "reader> 00 20 00 10 08 12 34 FF FF FF FF FF FF\nreader< 90 00\n"
                       "reader> 00 D2 01 04 08 56 78 FF FF FF FF FF FF\nreader< 90 00\n"),
              std::string::npos)
        << log;
    Connect(card);
    EXPECT_EQ(Status(card, "00 20 00 10 08 56 78 FF FF FF FF FF FF"), "9000");
}

TEST(SecondGenReader, APlainReaderPassesThePinEntryCommandsToTheCard) {
    FiscCard card(SampleCard("normal.card"));
    Connect(card);
    card.ReaderUser().Queue(ReaderAction::Confirm("1234"));
    EXPECT_EQ(Status(card, kPinEntryFF), "6608");  // the all-F block is a wrong PIN to the card
    EXPECT_EQ(Status(card, kPinEntryShort), "6E00");
    EXPECT_EQ(card.ReaderUser().Pending(), 1u);
    EXPECT_EQ(card.Application().TriesLeft(), 2);
}

TEST(FiscCardSteering, ForcedAnswersWaitForTheirCommandAndNeverReachTheCard) {
    FiscCard card(SampleCard("normal.card"));
    Connect(card);
    card.AnswerNext(0x6A82, {.ins = 0xB2, .p1 = 0x05});
    card.AnswerNext(0x6608, {.ins = 0x20});
    card.AnswerNext(0x6F00);
    EXPECT_EQ(Status(card, "00 A4 02 00 02 10 01"), "6F00");  // the any-command rule is third but fits first
    EXPECT_EQ(Status(card, "00 A4 02 00 02 10 01"), "9000");
    EXPECT_EQ(Status(card, "00 B2 03 04 00"), "9000");
    EXPECT_EQ(Status(card, "00 B2 05 04 00"), "6A82");
    EXPECT_EQ(Status(card, "00 B2 05 04 00"), "9000");
    EXPECT_EQ(Status(card, kVerify1234), "6608");
    EXPECT_EQ(card.Application().TriesLeft(), 3);
    EXPECT_FALSE(card.Application().PinVerified());
    EXPECT_EQ(card.PendingAnswers(), 0u);

    ASSERT_GE(card.Log().size(), 3u);
    EXPECT_EQ(Dump(card.Log()[card.Log().size() - 1]), "> " + std::string(kVerify1234) + "\n< 66 08 (injected)\n");
    EXPECT_FALSE(card.Log()[card.Log().size() - 2].injected);
}

// A rule with a pass count lets that many fitting commands reach the card;
// the commands it lets by are still looked at by the rules after it.
TEST(FiscCardSteering, APassCountLetsFittingCommandsByFirst) {
    FiscCard card(SampleCard("normal.card"));
    Connect(card);
    card.AnswerNext(0x6581, {.ins = 0xB2, .p1 = 0x03, .pass = 2});
    card.AnswerNext(0x6A82, {.ins = 0xB2});
    EXPECT_EQ(Status(card, "00 A4 02 00 02 10 01"), "9000");
    EXPECT_EQ(Status(card, "00 B2 03 04 00"), "6A82");  // passed by the first rule, taken by the second
    EXPECT_EQ(Status(card, "00 B2 03 04 00"), "9000");
    EXPECT_EQ(Status(card, "00 B2 04 04 00"), "9000");
    EXPECT_EQ(Status(card, "00 B2 03 04 00"), "6581");
    EXPECT_EQ(Status(card, "00 B2 03 04 00"), "9000");
    EXPECT_EQ(card.PendingAnswers(), 0u);
}

TEST(FiscCardSteering, RawAnswersAreGivenExactlyAndWaitInLineWithStatusWords) {
    FiscCard card(SampleCard("second-gen.card"));
    Connect(card);
    card.AnswerNextRaw({0xCA, 0xFE, 0x90, 0x00}, {.ins = 0xB0});
    card.AnswerNextRaw({}, {.ins = 0xB2, .p1 = 0x03});
    card.AnswerNext(0x6A83, {.ins = 0xB2});
    card.AnswerNextRaw({0x66}, {.ins = 0xE2});
    EXPECT_EQ(Send(card, "00 B2 04 04 00"), "6A 83");  // the status rule fits first
    EXPECT_EQ(Send(card, "00 B2 03 04 00"), "");
    EXPECT_EQ(Send(card, "00 B0 00 00 10"), "CA FE 90 00");
    // A forced answer comes before the reader: its user is never asked.
    card.ReaderUser().Queue(ReaderAction::Confirm("1234"));
    EXPECT_EQ(Send(card, kInquiryTac), "66");
    EXPECT_EQ(card.ReaderUser().Pending(), 1u);
    EXPECT_EQ(card.PendingAnswers(), 0u);
    EXPECT_EQ(Send(card, "00 B0 00 00 10"), Text("MASTER0000000001") + " 90 00");
    EXPECT_EQ(Dump(card.Log()[card.Log().size() - 3]), "> 00 B0 00 00 10\n< CA FE 90 00 (injected)\n");
}

TEST(FiscCardSteering, RestoreAndReplaceGiveTheDescribedCardBack) {
    FiscCard card(SampleCard("normal.card"));
    Connect(card);
    Send(card, kVerify9999);
    Send(card, kVerify1234);
    Send(card, kInquiryTac);
    card.SetReader(ReaderKind::SecondGen);
    card.AnswerNext(0x6A82);
    const std::size_t logged = card.Log().size();
    card.Restore();
    EXPECT_EQ(card.Application().Sequence(), 41u);
    EXPECT_EQ(card.Reader(), ReaderKind::Plain);
    EXPECT_EQ(card.PendingAnswers(), 0u);
    EXPECT_FALSE(card.Application().ApplicationSelected());
    EXPECT_EQ(card.Log().size(), logged);

    card.Replace(SampleCard("other.card"));
    Connect(card);
    EXPECT_EQ(Send(card, "00 B0 00 00 10"), Text("OTHER00000000002") + " 90 00");
}

// Command line in, first line of the reply out.
struct SteerCase {
    const char* line;
    const char* reply;
};

const SteerCase kSteerCases[] = {
    {"answer-next 6A82 ins=B2 p1=05", "OK"},
    {"answer-next 6A82 ins=D2 p1=01 pass=2", "OK"},
    {"answer-next 6A82 pass=two", "ERR 'two' is not a count"},
    {"answer-next 6A8", "ERR '6A8' is not a status word (4 hex digits)"},
    {"answer-next 6A82 le=00", "ERR unexpected 'le=00'"},
    {"answer-next 6A82 ins=B", "ERR 'B' is not one hex byte"},
    {"answer-next-raw CA FE 90 00 ins=B0 p1=00", "OK"},
    {"answer-next-raw 6", "ERR answer-next-raw needs the answer's bytes in hex"},
    {"answer-next-raw ins=B0", "ERR answer-next-raw needs the answer's bytes in hex"},
    {"answer-next-raw 9000 le=00", "ERR unexpected 'le=00'"},
    {"user confirm pin=1234 new-pin=5678 after=2000", "OK"},
    {"user confirm pin=12x4", "ERR a PIN is at most 16 decimal digits"},
    {"user cancel after=soon", "ERR 'soon' is not a number of milliseconds"},
    {"user timeout", "OK"},
    {"user dance", "ERR unknown action 'dance'"},
    {"user default confirm pin=1234", "OK"},
    {"user clear", "OK"},
    {"reader second-gen", "OK"},
    {"reader usb", "ERR say reader plain or reader second-gen"},
    {"random 0102030405060708", "OK"},
    {"random 01", "ERR random needs 16 hex digits"},
    {"clear-answers", "OK"},
    {"clear-log", "OK"},
    {"restore", "OK"},
    {"restore now", "ERR unexpected 'now'"},
    {"", "ERR empty command"},
    {"pull", "ERR unknown command 'pull'"},
};

TEST(FiscCardSteering, TextCommandsForTheControlChannel) {
    FiscCard card(SampleCard("normal.card"));
    for (const auto& c : kSteerCases) {
        const std::string reply = Steer(card, c.line);
        EXPECT_EQ(reply.substr(0, reply.find('\n')), c.reply) << c.line;
    }
}

TEST(FiscCardSteering, TextCommandsSteerTheCard) {
    FiscCard card(SampleCard("normal.card"));
    Connect(card);
    ASSERT_EQ(Steer(card, "reader second-gen"), "OK");
    ASSERT_EQ(Steer(card, "user confirm pin=1234 after=1500"), "OK");
    ASSERT_EQ(Steer(card, "answer-next 6A82 ins=A4"), "OK");
    ASSERT_EQ(Steer(card, "answer-next-raw 0102 9000 ins=B2 p1=01"), "OK");
    ASSERT_EQ(Steer(card, "random 0102030405060708"), "OK");
    EXPECT_EQ(Status(card, "00 A4 02 00 02 10 01"), "6A82");
    EXPECT_EQ(Send(card, "00 B2 01 04 00"), "01 02 90 00");
    EXPECT_EQ(Status(card, kPinEntryShort), "9000");
    EXPECT_EQ(Send(card, "00 86 00 00 08"), "01 02 03 04 05 06 07 08 90 00");

    const std::string state = Steer(card, "state");
    EXPECT_NE(state.find("\ntries-left 3\npin-verified yes\n"), std::string::npos) << state;
    EXPECT_NE(state.find("\nreader-clock-ms 1500\n"), std::string::npos) << state;
    EXPECT_EQ(state.find("1234"), std::string::npos) << "the PIN is never shown";

    const std::string log = Steer(card, "log");
    EXPECT_EQ(log.substr(0, log.find('\n', 3) + 1), "OK\n> 00 A4 04 00 08 A0 00 00 01 72 95 00 01 00\n");
    EXPECT_NE(log.find("> 00 A4 02 00 02 10 01\n< 6A 82 (injected)\n> 00 B2 01 04 00\n< 01 02 90 00 (injected)\n"
                       "> 80 20 00 10\n< 90 00\n"
                       "reader> 00 20 00 10 08 12 34 FF FF FF FF FF FF\nreader< 90 00\n"),
              std::string::npos)
        << log;
}

// The card behind the in-memory reader: the connection's reset reaches it.
TEST(FiscCardInMemoryReader, AResetDisconnectForgetsTheVerifiedPin) {
    auto card = std::make_shared<FiscCard>(SampleCard("normal.card"));
    InMemoryCardLayer reader;
    reader.AddReader("Reader0");
    reader.Insert("Reader0", card);
    ScardContext context = 0;
    ASSERT_EQ(reader.EstablishContext(scard::kScopeUser, context), 0);
    const auto connect = [&] {
        ScardHandle handle = 0;
        std::uint32_t protocol = 0;
        EXPECT_EQ(reader.Connect(context, "Reader0", scard::kShareExclusive, scard::kProtocolT1, handle, protocol), 0);
        return handle;
    };
    const auto transmit = [&](ScardHandle handle, const char* hex) {
        const Bytes apdu = *ParseHex(hex);
        std::uint8_t recv[272];
        std::uint32_t length = sizeof recv;
        EXPECT_EQ(reader.Transmit(handle, SendHeader{scard::kProtocolT1}, apdu.data(),
                                  static_cast<std::uint32_t>(apdu.size()), recv, length), 0);
        return ToHex(std::span(recv, length), true);
    };
    ScardHandle h = connect();
    EXPECT_EQ(transmit(h, "00 A4 04 00 08 A0 00 00 01 72 95 00 01 00"), "90 00");
    EXPECT_EQ(transmit(h, kVerify1234), "90 00");
    EXPECT_EQ(reader.Disconnect(h, scard::kResetCard), 0);
    h = connect();
    EXPECT_EQ(transmit(h, "00 A4 04 00 08 A0 00 00 01 72 95 00 01 00"), "90 00");
    EXPECT_EQ(transmit(h, kInquiryTac), "66 10");
    EXPECT_EQ(card->Log().size(), 4u);
}

}  // namespace
}  // namespace kova::fisc
