// The card side of vpcd's protocol against a stand-in for vpcd: a listening
// socket of the test that sends framed messages and reads the answers.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tools/fisc-emulator/VpcdLink.h"

namespace kova::vpcd {
namespace {

// A card with canned replies: each command gets the same answer, and the link's calls are kept so
// that a test can check what reached the card. Tests change atr or answer before they let the link
// serve a message.
class CountingCard final : public SimCard {
public:
    Bytes atr = {0x3B, 0x02, 0x14, 0x50};
    Bytes answer = {0x90, 0x00};
    int resets = 0;
    std::vector<Bytes> commands;
    std::vector<std::uint8_t> Atr() const override { return atr; }
    void Reset() override { ++resets; }
    // The span does not own its bytes, so the command is copied to stay valid for the checks after
    // the call.
    std::vector<std::uint8_t> Exchange(std::span<const std::uint8_t> apdu) override {
        commands.emplace_back(apdu.begin(), apdu.end());
        return answer;
    }
};

// The listening end of one connection. The constructor already listens, so the order is Connect on
// the link, then Accept, then Send and Received; Send and Received work on peer_, which is -1
// until Accept.
class FakeVpcd {
public:
    FakeVpcd() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        // The port stays 0, so the kernel picks a free one; getsockname below reads back which,
        // for Port().
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(listener_, 1);
        socklen_t size = sizeof addr;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &size);
        port_ = ntohs(addr.sin_port);
    }
    ~FakeVpcd() {
        if (peer_ >= 0) close(peer_);
        close(listener_);
    }
    std::uint16_t Port() const { return port_; }
    void Accept() { peer_ = accept(listener_, nullptr, nullptr); }
    void Hangup() {
        close(peer_);
        // The destructor skips a negative descriptor, so the socket is not closed twice.
        peer_ = -1;
    }
    // Puts the payload's length in front as two bytes, high byte first: 261 bytes go out behind 01
    // 05. Two bytes hold lengths up to 65535.
    void Send(const Bytes& payload) {
        Bytes frame = {static_cast<std::uint8_t>(payload.size() >> 8), static_cast<std::uint8_t>(payload.size())};
        frame.insert(frame.end(), payload.begin(), payload.end());
        ASSERT_EQ(write(peer_, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
    }
    // Everything the card sent so far (waits briefly for the first byte).
    Bytes Received(int waitMs = 200) {
        Bytes out;
        pollfd p{peer_, POLLIN, 0};
        // Waits up to waitMs for the first bytes; after that, 20 ms of silence ends the answer. An
        // empty result means either silence or a closed connection, which closed_ tells apart.
        while (poll(&p, 1, out.empty() ? waitMs : 20) > 0) {
            std::uint8_t buffer[1024];
            const ssize_t r = read(peer_, buffer, sizeof buffer);
            // A closed connection keeps polling as readable, so without the break the loop would
            // never end.
            if (r <= 0) {
                closed_ = true;
                break;
            }
            out.insert(out.end(), buffer, buffer + r);
        }
        return out;
    }
    // Reads and drops whatever is still pending, so an answer that matters has to be fetched with
    // Received first.
    bool Closed() {
        Received(50);
        return closed_;
    }

private:
    int listener_ = -1;
    int peer_ = -1;
    std::uint16_t port_ = 0;
    bool closed_ = false;
};

struct Link : ::testing::Test {
    void SetUp() override {
        // The kernel completes the connection from the listen backlog, so Connect can return
        // before Accept runs and one thread is enough.
        ASSERT_TRUE(link.Connect(vpcd.Port()));
        vpcd.Accept();
    }
    FakeVpcd vpcd;
    VpcdLink link;
    CountingCard card;
};

TEST_F(Link, AnswersTheControlBytes) {
    vpcd.Send({0x04});
    ASSERT_TRUE(link.ServeOne(card));
    EXPECT_EQ(vpcd.Received(), (Bytes{0x00, 0x04, 0x3B, 0x02, 0x14, 0x50}));
    EXPECT_TRUE(link.SeenByReader());

    // ServeOne takes one message per call. Of these three bytes, 00 leaves the reset count alone.
    for (std::uint8_t control : {0x00, 0x01, 0x02}) {
        vpcd.Send({control});
        ASSERT_TRUE(link.ServeOne(card));
        EXPECT_TRUE(vpcd.Received(50).empty()) << int(control);  // no answer to power and reset
    }
    EXPECT_EQ(card.resets, 2);  // power on and reset
}

// A card with an empty ATR still gets a reply: the link puts a five-byte ATR of its own in place.
TEST_F(Link, NeverAnswersTheAtrRequestWithNothing) {
    card.atr.clear();
    vpcd.Send({0x04});
    ASSERT_TRUE(link.ServeOne(card));
    EXPECT_EQ(vpcd.Received(), (Bytes{0x00, 0x05, 0x3B, 0x80, 0x80, 0x01, 0x01}));
}

TEST_F(Link, FramesCommandsAndAnswersWithABigEndianLength) {
    // Both sizes exceed 255, so both length bytes count: 300 is 0x012C, sent as 01 2C, and 302
    // bytes arrive in all.
    card.answer = Bytes(300, 0x5A);
    const Bytes command(261, 0xC3);
    vpcd.Send(command);
    ASSERT_TRUE(link.ServeOne(card));
    const Bytes got = vpcd.Received();
    ASSERT_EQ(got.size(), 302u);
    EXPECT_EQ(got[0], 0x01);
    EXPECT_EQ(got[1], 0x2C);
    EXPECT_EQ(card.commands, std::vector<Bytes>{command});
}

// Odd answers are the card model's (its forced raw answers); the link
// frames whatever the card gives, one byte included.
TEST_F(Link, AOneByteAnswerIsFramedAsItIs) {
    card.answer = {0x66};
    vpcd.Send({0x00, 0xB0, 0x00, 0x00, 0x10});
    ASSERT_TRUE(link.ServeOne(card));
    EXPECT_EQ(vpcd.Received(), (Bytes{0x00, 0x01, 0x66}));
    EXPECT_EQ(card.commands, (std::vector<Bytes>{{0x00, 0xB0, 0x00, 0x00, 0x10}}));
}

TEST_F(Link, AFailureClosesTheConnectionInsteadOfAnswering) {
    std::vector<std::optional<Bytes>> seen;
    // The observer is also called for the failed command, with no answer in the optional.
    link.SetObserver([&](const Bytes&, const std::optional<Bytes>& answer) { seen.push_back(answer); });
    link.FailNext(Failure::Close);
    vpcd.Send({0x00, 0xB0, 0x00, 0x00, 0x10});
    EXPECT_FALSE(link.ServeOne(card));
    EXPECT_FALSE(link.Connected());
    EXPECT_TRUE(vpcd.Closed());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].has_value());
}

// A failure further on: the commands before it reach the card and are
// answered, the one it falls on closes the connection; a lost answer is
// carried out by the card first.
TEST_F(Link, AFailureAfterSomeCommandsFallsOnTheOneItCounts) {
    const struct {
        Failure failure;
        std::size_t cardGets;  // of the three commands sent
    } cases[] = {{Failure::Close, 2}, {Failure::LoseAnswer, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cardGets);
        VpcdLink fresh;
        FakeVpcd reader;
        ASSERT_TRUE(fresh.Connect(reader.Port()));
        reader.Accept();
        CountingCard counting;
        std::vector<std::optional<Bytes>> seen;
        fresh.SetObserver([&](const Bytes&, const std::optional<Bytes>& answer) { seen.push_back(answer); });
        // The 2 lets two commands through, and the failure falls on the third.
        fresh.FailNext(c.failure, 2);
        for (std::uint8_t n = 1; n <= 2; ++n) {
            reader.Send({0x00, 0xB2, n, 0x04, 0x00});
            ASSERT_TRUE(fresh.ServeOne(counting)) << int(n);
            EXPECT_EQ(reader.Received(), (Bytes{0x00, 0x02, 0x90, 0x00})) << int(n);
        }
        reader.Send({0x00, 0xB2, 0x03, 0x04, 0x00});
        EXPECT_FALSE(fresh.ServeOne(counting));
        EXPECT_FALSE(fresh.Connected());
        EXPECT_TRUE(reader.Closed());
        // The observer sees the same in both cases, so the card's own count is what separates
        // them: Close stops the third command before the card, LoseAnswer after it.
        EXPECT_EQ(counting.commands.size(), c.cardGets);
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_TRUE(seen[1].has_value());
        EXPECT_FALSE(seen[2].has_value());
    }
}

TEST_F(Link, AReaderThatHangsUpEndsTheLink) {
    vpcd.Hangup();
    EXPECT_FALSE(link.ServeOne(card));
    EXPECT_FALSE(link.Connected());
}

TEST(LinkWithoutReader, ConnectFailsWhereNothingListens) {
    std::uint16_t port = 0;
    {
        // The inner scope closes the listener before Connect runs, which leaves a port number with
        // no one behind it.
        FakeVpcd gone;  // a port that was free a moment ago
        port = gone.Port();
    }
    VpcdLink link;
    std::string error;
    EXPECT_FALSE(link.Connect(port, &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace kova::vpcd
