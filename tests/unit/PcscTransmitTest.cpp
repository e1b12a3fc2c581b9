// The engine's exchange: framing from hexadecimal texts, the receive length,
// status words, 66 02, and answers that are no response at all.
#include <gtest/gtest.h>

#include "engine/ResultCodes.h"
#include "layers/ForwardingCardLayer.h"
#include "pcsc/Transmit.h"
#include "tests/unit/CardFixture.h"

namespace kova {
namespace {

using test::Bytes;

constexpr const char* kReader = "Reader 0";

struct Exchange : ::testing::Test {
    void SetUp() override {
        t.card.AddReader(kReader);
        t.card.Insert(kReader, card);
        t.engine.ConnectDriver();
        t.Put("ReaderName", test::T(kReader));
        ASSERT_EQ(t.engine.ConnectCard(), 0);
        t.card.ClearCalls();
    }
    Bytes Response() const { return Bytes(t.engine.RecvBuffer.begin(), t.engine.RecvBuffer.begin() + t.engine.RecvLength); }

    std::shared_ptr<fisc::FiscCard> card = test::ModelCard();
    test::TestEngine t;
};

TEST_F(Exchange, FramesTheCommandFromItsTexts) {
    struct Case {
        const char* what;
        const char *cla, *ins, *p1, *p2, *lc, *data, *le;
        Bytes sent;
    };
    const Case cases[] = {
        {"Le only", "00", "B0", "00", "00", nullptr, nullptr, "10", {0x00, 0xB0, 0x00, 0x00, 0x10}},
        {"empty Lc, no Le", "00", "A4", "04", "00", "", nullptr, nullptr, {0x00, 0xA4, 0x04, 0x00, 0x00}},
        {"empty Le", "00", "B2", "01", "0C", nullptr, nullptr, "", {0x00, 0xB2, 0x01, 0x0C, 0x00}},
        {"header only", "80", "CA", "00", "00", nullptr, nullptr, nullptr, {0x80, 0xCA, 0x00, 0x00}},
        {"select the FISC application", "00", "A4", "04", "00", "08", "A000000172950001", "00",
         {0x00, 0xA4, 0x04, 0x00, 0x08, 0xA0, 0x00, 0x00, 0x01, 0x72, 0x95, 0x00, 0x01, 0x00}},
        {"data shorter than Lc", "00", "D6", "00", "00", "04", "1122", nullptr,
         {0x00, 0xD6, 0x00, 0x00, 0x04, 0x11, 0x22, 0x00, 0x00}},
        {"data absent", "00", "D6", "00", "00", "03", nullptr, "00", {0x00, 0xD6, 0x00, 0x00, 0x03, 0, 0, 0, 0x00}},
        {"data longer than Lc", "00", "D6", "00", "00", "01", "AABBCC", nullptr, {0x00, 0xD6, 0x00, 0x00, 0x01, 0xAA}},
        {"empty CLA, absent INS", "", nullptr, "00", "00", nullptr, nullptr, nullptr, {0x00, 0x00, 0x00, 0x00}},
        // The digit rule: c - '0' up to '9', c - '7' above, the closing NUL
        // as the partner of a lone digit.
        {"lower case", "0a", "a0", "ff", "00", nullptr, nullptr, nullptr, {0x2A, 0xA0, 0x1F, 0x00}},
        {"lone digit", "A", "0", "00", "00", nullptr, nullptr, nullptr, {0x70, 0xD0, 0x00, 0x00}},
        {"odd data", "00", "D6", "00", "00", "02", "12A", nullptr, {0x00, 0xD6, 0x00, 0x00, 0x02, 0x12, 0x70}},
        {"lower case, lone and empty header texts, a letter past F", "00", "a4", "0", "", "02", "1g", nullptr,
         {0x00, 0xA4, 0xD0, 0x00, 0x02, 0x40, 0x00}},
        {"an 8-bit character in the data", "00", "D2", "01", "04", "08", "12\xB1" "4", nullptr,
         {0x00, 0xD2, 0x01, 0x04, 0x08, 0x12, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"empty Lc and empty Le", "00", "B0", "00", "00", "", nullptr, "", {0x00, 0xB0, 0x00, 0x00, 0x00, 0x00}},
        {"lone last data digit, then Le", "00", "E2", "10", "80", "03", "ABC", "00",
         {0x00, 0xE2, 0x10, 0x80, 0x03, 0xAB, 0x90, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        t.card.ClearCalls();
        t.engine.Transmit(c.cla, c.ins, c.p1, c.p2, c.lc, c.data, c.le);
        ASSERT_EQ(t.card.SentApdus().size(), 1u) << c.what;
        EXPECT_EQ(t.card.SentApdus()[0], c.sent) << c.what;
        // SendBuffer holds nothing once sent: a command may carry a PIN block.
        EXPECT_TRUE(std::all_of(t.engine.SendBuffer.begin(), t.engine.SendBuffer.end(),
                                [](std::uint8_t b) { return b == 0; }))
            << c.what;
    }
}

TEST_F(Exchange, FullLengthCommandHas261Bytes) {
    const std::string data(510, 'C');
    t.engine.Transmit("00", "D6", "00", "00", "FF", data.c_str(), "00");
    ASSERT_EQ(t.card.SentApdus().size(), 1u);
    EXPECT_EQ(t.card.SentApdus()[0].size(), 261u);
    EXPECT_EQ(t.card.SentApdus()[0][259], 0xCC);

    // Lc FF with an empty data text: 255 zero bytes; a lone Le digit.
    t.card.ClearCalls();
    t.engine.Transmit("00", "E2", "10", "80", "FF", "", "0");
    ASSERT_EQ(t.card.SentApdus().size(), 1u);
    Bytes expected{0x00, 0xE2, 0x10, 0x80, 0xFF};
    expected.insert(expected.end(), 255, 0x00);
    expected.push_back(0xD0);
    EXPECT_EQ(t.card.SentApdus()[0], expected);
}

TEST_F(Exchange, SendsWithTheConnectionsProtocolAnd272Bytes) {
    t.engine.RecvLength = 5;
    t.engine.Transmit("00", "B0", "00", "00", nullptr, nullptr, "10");
    const auto calls = t.card.CallsOf("SCardTransmit");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].handle, t.process.CardHandle);
    EXPECT_EQ(calls[0].arg1, scard::kProtocolT1);  // the send header's protocol
    EXPECT_EQ(calls[0].arg2, 272u);                // the receive length offered
    EXPECT_EQ(t.engine.RecvLength, 18u);
}

TEST_F(Exchange, StatusWordsBecomeResultCodesAndShSW12) {
    struct Case {
        Bytes response;
        std::int32_t result;
        const char* sw;
        const char* text;  // nullptr: ErrorText untouched
    };
    const Case cases[] = {
        {{0x90, 0x00}, 0, "9000", "Command successful. (0)"},
        {{0x01, 0x02, 0x90, 0x00}, 0, "9000", "Command successful. (0)"},
        {{0x6A, 0x82}, 0x6A82, "6A82", "Other Error! (6a82)"},
        {{0x66, 0x08}, code::kPinError, "6608", "PIN Error. (5031)"},
        {{0x66, 0x10}, code::kPinNotVerified, "6610", "PIN is not verifyed. (5033)"},
        {{0x66, 0x20}, code::kFiscCardLocked, "6620", "FISC Card Locked (over error try 3 times). (5032)"},
        {{0x69, 0xF0}, code::kUserCancel, "69F0", "User Cancel to do Txn Tac. (5036)"},
        {{0x63, 0xC2}, 0x63C2, "63C2", "Other Error! (63c2)"},
        {{0x66, 0x02}, 0, "6602", nullptr},
        // 66 02 counts as success only as the status word: data that begin
        // with it are data.
        {{0x66, 0x02, 0x01, 0x6A, 0x82}, 0x6A82, "6A82", "Other Error! (6a82)"},
        {{0x66, 0x02, 0x66, 0x08}, code::kPinError, "6608", "PIN Error. (5031)"},
        {{0x12, 0x66, 0x02}, 0, "6602", nullptr},
    };
    for (const auto& c : cases) {
        card->AnswerNextRaw(c.response);
        WriteErrorText(t.process, "untouched");
        EXPECT_EQ(t.engine.Transmit("00", "B2", "01", "0C", nullptr, nullptr, "00"), c.result) << c.sw;
        EXPECT_EQ(t.GetText("shSW12"), c.sw);
        EXPECT_EQ(t.ErrorInfo(), c.text ? c.text : "untouched") << c.sw;
        EXPECT_EQ(Response(), c.response) << c.sw;
    }
}

TEST_F(Exchange, AFailedExchangeReturnsTheRawCodeAndTouchesNothing) {
    card->AnswerNextRaw({0x6A, 0x82});
    t.engine.Transmit("00", "B2", "01", "0C", nullptr, nullptr, "00");
    for (std::int32_t failure : {scard::kRemovedCard, scard::kResetCardWarning, scard::kInvalidHandleWin32}) {
        t.card.FailNext("SCardTransmit", failure);
        WriteErrorText(t.process, "untouched");
        EXPECT_EQ(t.engine.Transmit("00", "B2", "01", "0C", nullptr, nullptr, "00"), failure);
        EXPECT_EQ(t.GetText("shSW12"), "6A82");
        EXPECT_EQ(t.ErrorInfo(), "untouched");
        EXPECT_EQ(t.engine.RecvLength, 0u);
        EXPECT_FALSE(card::LastResponse(t.engine));
    }
}

TEST_F(Exchange, AResponseWithoutAStatusWordOrEndingIn0000IsACommunicationError) {
    constexpr std::int32_t kCommDataLost = static_cast<std::int32_t>(0x8010002Fu);
    card->AnswerNextRaw({0x6A, 0x82});
    t.engine.Transmit("00", "B2", "01", "0C", nullptr, nullptr, "00");
    for (const Bytes& response : {Bytes{}, Bytes{0x66}, Bytes{0x00, 0x00}, Bytes{0x5A, 0x90, 0x00, 0x00}}) {
        card->AnswerNextRaw(response);
        WriteErrorText(t.process, "untouched");
        EXPECT_EQ(t.engine.Transmit("00", "B2", "01", "0C", nullptr, nullptr, "00"), kCommDataLost);
        EXPECT_EQ(t.GetText("shSW12"), "6A82");
        EXPECT_EQ(t.ErrorInfo(), "untouched");
        EXPECT_EQ(t.engine.RecvLength, 0u);
        EXPECT_FALSE(card::LastResponse(t.engine));
        EXPECT_EQ(t.engine.MapResult(kCommDataLost), kCommDataLost);
        EXPECT_EQ(t.ErrorInfo(), "A communications error with the smart card has been detected. (8010002f)");
    }
}

TEST_F(Exchange, ResponsesUpTo272BytesFit) {
    Bytes full(270, 0x5A);
    full.insert(full.end(), {0x90, 0x00});
    card->AnswerNextRaw(full);
    EXPECT_EQ(t.engine.Transmit("00", "B2", "01", "0C", nullptr, nullptr, "00"), 0);
    EXPECT_EQ(Response(), full);

    const auto last = card::LastResponse(t.engine);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->data.size(), 270u);
    EXPECT_EQ(last->status, 0x9000);

    // Refused: nothing of it, nor of the answer before, is left to read.
    Bytes over(271, 0x5A);
    over.insert(over.end(), {0x90, 0x00});
    card->AnswerNextRaw(over);
    EXPECT_EQ(t.engine.Transmit("00", "B2", "01", "0C", nullptr, nullptr, "00"), scard::kInsufficientBuffer);
    EXPECT_EQ(t.engine.RecvLength, 0u);
    EXPECT_FALSE(card::LastResponse(t.engine));
    EXPECT_TRUE(card::ResponseData(t.engine).empty());
}

// A reader that claims to have written more than it was offered (here more
// than the whole receive buffer): the exchange refuses it and reads nothing
// past the buffer.
class OverlongReader final : public ForwardingCardLayer {
public:
    using ForwardingCardLayer::ForwardingCardLayer;
    std::uint32_t claimed = 4000;
    std::int32_t ListReaders(ScardContext c, char* b, std::uint32_t& l) override {
        const std::int32_t r = Inner().ListReaders(c, b, l);
        l = claimed;
        return r;
    }
    std::int32_t Transmit(ScardHandle h, const SendHeader& hd, const std::uint8_t* s, std::uint32_t sl,
                          std::uint8_t* r, std::uint32_t& rl) override {
        const std::int32_t result = Inner().Transmit(h, hd, s, sl, r, rl);
        rl = claimed;
        return result;
    }
    std::optional<SharedSessionBlock> ReadSharedSessionBlock() override { return std::nullopt; }
};

TEST(ExchangeOverAnOverlongReader, NeverReadsPastTheBuffers) {
    InMemoryCardLayer inner;
    inner.AddReader(kReader);
    inner.Insert(kReader, test::ModelCard());
    OverlongReader reader(inner);
    ScriptedDialogLayer dialogs;
    ProcessState process;
    CardEngine engine(reader, dialogs, process);
    engine.ConnectDriver();
    process.ReaderName = Text::Ascii(kReader);
    EXPECT_EQ(engine.ConnectCard(), scard::kInsufficientBuffer);
    for (std::uint32_t claimed : {273u, 1025u, 4000u}) {
        reader.claimed = claimed;
        engine.shSW12 = Text::Ascii("9000");
        EXPECT_EQ(engine.Transmit("00", "B0", "00", "00", nullptr, nullptr, "10"), scard::kInsufficientBuffer);
        EXPECT_EQ(engine.shSW12.Utf8(), "9000");
        EXPECT_EQ(engine.RecvLength, 0u);  // not the length the reader claimed
        EXPECT_FALSE(card::LastResponse(engine));
    }
    // The listing walks at most its 2000 characters: every NUL of the rest of
    // the buffer counts as one more (empty) name.
    reader.claimed = 100000;
    EXPECT_EQ(engine.ListReadersName(), 0);
    EXPECT_EQ(engine.ReaderCount, 2000 - 8 - 1);
    EXPECT_EQ(engine.Reader[0].Utf8(), kReader);
}

}  // namespace
}  // namespace kova
