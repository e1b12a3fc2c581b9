// A run of commands sent back to back ends as the same commands sent one by
// one with Send: the same exchanges, the same result, the same answers used,
// and RecvBuffer, RecvLength and shSW12 left alike, whatever the card or the
// reader answers at any place of the run.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "card/wire/CardCommands.h"
#include "layers/ForwardingCardLayer.h"
#include "pcsc/CommandRun.h"
#include "pcsc/Transmit.h"
#include "tests/unit/CardFixture.h"

namespace kova {
namespace {

using test::Bytes;

constexpr const char* kReader = "Reader 0";
constexpr std::size_t kCommands = kMaxRunCommands;

// What the reader does at one exchange: a PC/SC code, or the answer bytes
// with the length it claims (0: the bytes' own).
struct Step {
    std::int32_t result = 0;
    Bytes answer;
    std::uint32_t claimed = 0;
};

Step Answer(Bytes data, std::uint16_t status) {
    data.push_back(static_cast<std::uint8_t>(status >> 8));
    data.push_back(static_cast<std::uint8_t>(status));
    return {0, std::move(data)};
}
Bytes Filled(std::size_t n, std::uint8_t first) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(first + i);
    return b;
}

std::vector<Step> Then(std::vector<Step> steps, Step last) {
    steps.push_back(std::move(last));
    return steps;
}

// Answers exchange k with steps[k]; past the steps, 90 00 with four bytes.
class ScriptedReader final : public ForwardingCardLayer {
public:
    using ForwardingCardLayer::ForwardingCardLayer;
    std::vector<Step> steps;
    std::vector<Bytes> sent;

    std::int32_t Transmit(ScardHandle, const SendHeader&, const std::uint8_t* send, std::uint32_t sendLength,
                          std::uint8_t* recv, std::uint32_t& recvLength) override {
        const std::size_t k = sent.size();
        sent.emplace_back(send, send + sendLength);
        const Step step = k < steps.size() ? steps[k] : Answer(Filled(4, static_cast<std::uint8_t>(16 * k)), 0x9000);
        if (step.result != 0) return step.result;
        std::copy_n(step.answer.begin(), std::min<std::size_t>(step.answer.size(), recvLength), recv);
        recvLength = step.claimed ? step.claimed : static_cast<std::uint32_t>(step.answer.size());
        return 0;
    }
};

// An engine connected over its own scripted reader.
struct Side {
    explicit Side(const std::vector<Step>& steps) {
        inner.AddReader(kReader);
        inner.Insert(kReader, test::ModelCard());
        engine.ConnectDriver();
        engine.PutReaderName(Text::FromUtf8(kReader));
        EXPECT_EQ(engine.ConnectCard(), 0);
        reader.steps = steps;
        reader.sent.clear();
    }
    InMemoryCardLayer inner;
    ScriptedReader reader{inner};
    ScriptedDialogLayer dialogs;
    ProcessState process;
    CardEngine engine{reader, dialogs, process};
};

struct Outcome {
    std::int32_t result = 0;
    std::vector<std::optional<Bytes>> used;  // the data each command's answer gave, if any
    std::vector<Bytes> sent;
    Bytes recv;
    std::string status;
};

void Finish(Outcome& o, Side& side) {
    o.sent = side.reader.sent;
    o.recv.assign(side.engine.RecvBuffer.begin(), side.engine.RecvBuffer.begin() + side.engine.RecvLength);
    o.status = side.engine.shSW12.Utf8();
}

std::vector<ApduText> Commands() {
    std::vector<ApduText> commands{card::SelectFile(card::kBasicDataFile)};
    for (int k = 1; k < static_cast<int>(kCommands); ++k) commands.push_back(card::ReadRecord(k));
    return commands;
}

// The commands with Send, one by one, as the readers sent them before runs.
Outcome OneByOne(const std::vector<Step>& steps) {
    Side side(steps);
    Outcome o;
    o.used.assign(kCommands, std::nullopt);
    const std::vector<ApduText> commands = Commands();
    for (std::size_t k = 0; k < kCommands; ++k) {
        o.result = card::Send(side.engine, commands[k]);
        if (o.result != 0) break;
        const auto answer = card::LastResponse(side.engine);
        if (answer && !answer->data.empty()) o.used[k] = Bytes(answer->data.begin(), answer->data.end());
    }
    Finish(o, side);
    return o;
}

Outcome AsRun(const std::vector<Step>& steps) {
    Side side(steps);
    card::CommandList<kCommands> list;
    for (const ApduText& command : Commands()) list.Add(command);
    const card::RunAnswers run(side.engine, list);
    Outcome o;
    o.result = run.Result();
    o.used.assign(kCommands, std::nullopt);
    for (std::size_t k = 0; k < kCommands; ++k)
        run.Use(k, [&](auto data) { o.used[k] = Bytes(data.begin(), data.end()); });
    Finish(o, side);
    return o;
}

TEST(CommandRun, EndsAsTheSameCommandsSentOneByOne) {
    constexpr std::int32_t kRemoved = static_cast<std::int32_t>(0x80100069);
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    std::vector<Step> longest;
    for (std::size_t k = 0; k < kCommands; ++k)
        longest.push_back(Answer(Filled(270, static_cast<std::uint8_t>(k)), 0x9000));
    const Case cases[] = {
        {"every command answered", {}},
        {"the longest answers, each", longest},
        {"records answered 90 00 alone", {Answer({}, 0x9000), Answer({}, 0x9000), Answer({1, 2}, 0x9000)}},
        {"66 02 counts as success, its data used", {Answer({}, 0x9000), Answer({7, 7}, 0x6602)}},
        {"66 02 last", Then(std::vector<Step>(kCommands - 1, Answer({5}, 0x9000)), Answer({6}, 0x6602))},
        {"a card error stops the run", {Answer({}, 0x9000), Answer({1}, 0x9000), Answer({9, 9}, 0x6A83)}},
        {"a card error after 66 02", {Answer({}, 0x6602), Answer({9}, 0x6982)}},
        {"a card error first", {Answer({}, 0x6A82)}},
        {"the card pulled first", {{kRemoved, {}}}},
        {"the card pulled at the fourth", {Answer({}, 0x9000), Answer({1}, 0x9000), Answer({2}, 0x6602), {kRemoved, {}}}},
        {"the card pulled at the last", Then(std::vector<Step>(kCommands - 1, Answer({3}, 0x9000)), {kRemoved, {}})},
        {"an answer ending 00 00", {Answer({}, 0x9000), Answer({1}, 0x0000)}},
        {"an answer of one byte", {Answer({}, 0x9000), {0, {0x90}}}},
        {"an answer longer than offered", {Answer({}, 0x9000), {0, Answer({1}, 0x9000).answer, 273}}},
    };
    for (const Case& c : cases) {
        const Outcome expected = OneByOne(c.steps), got = AsRun(c.steps);
        EXPECT_EQ(got.result, expected.result) << c.what;
        EXPECT_EQ(got.sent, expected.sent) << c.what;
        EXPECT_EQ(got.used, expected.used) << c.what;
        EXPECT_EQ(got.recv, expected.recv) << c.what;
        EXPECT_EQ(got.status, expected.status) << c.what;
    }
}

}  // namespace
}  // namespace kova
