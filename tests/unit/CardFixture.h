// An engine over the in-memory bench: the FISC card model that a card
// description gives in the bench's card reader, connected the way
// ConnectCard leaves it (exclusive, T=1, the FISC application selected),
// the card's log and the layer's call record cleared.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "layers/HexText.h"
#include "platform/linux/IconvCodec.h"
#include "tests/integration/MemoryBench.h"
#include "tests/unit/Hex.h"
#include "tests/unit/TestEngine.h"
#include "tools/fisc-card/Apdu.h"

namespace kova::test {

inline Bytes Chars(std::string_view s) { return Bytes(s.begin(), s.end()); }
inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// A record as the card holds it: two bytes the engine does not use, then the
// fields.
inline Bytes Record(std::initializer_list<Bytes> fields) { return Concat({Bytes{0x01, 0x02}, Concat(fields)}); }
// A card description line that lays down a whole record of EF `file`; no
// bytes: a record that answers 90 00 without data.
inline std::string RecordLine(const char* file, int record, const Bytes& bytes) {
    return "record " + std::string(file) + " " + std::to_string(record) + " " +
           (bytes.empty() ? std::string("none") : fisc::ToHex(bytes)) + "\n";
}

using bench::CardText;

// The FISC card model of `description`, for tests with readers of their own.
inline std::shared_ptr<fisc::FiscCard> ModelCard(const std::string& description = CardText()) {
    return std::make_shared<fisc::FiscCard>(bench::DescribedCard(description));
}

struct CardFixture {
    TestEngine t;
    bench::InMemoryBench bench{t.card};

    explicit CardFixture(const std::string& description = CardText(),
                         const std::string& readerName = bench::InMemoryBench::kPlain) {
        InstallPlatformCodec();
        bench.NameCardReader(readerName);
        SwapTo(description);
    }
    CardEngine& engine() { return t.engine; }
    fisc::FiscCard& card() { return bench.Card(); }

    // Another card in the reader, connected again, the log cleared.
    void SwapTo(const std::string& description) {
        bench.SwapDescription(description);
        t.card.EstablishContext(scard::kScopeUser, t.process.SCardContext);
        t.card.Connect(t.process.SCardContext, bench.CardReader(), scard::kShareExclusive, scard::kProtocolT1,
                       t.process.CardHandle, t.engine.ActiveProtocol);
        t.process.ReaderName = Text::FromAnsi(bench.CardReader());
        // ConnectCard's selection of the FISC application.
        const Bytes select = Hex("00A4040008A00000017295000100");
        std::uint8_t answer[272];
        std::uint32_t length = sizeof answer;
        t.card.Transmit(t.process.CardHandle, SendHeader{scard::kProtocolT1}, select.data(),
                        static_cast<std::uint32_t>(select.size()), answer, length);
        card().ClearLog();
        t.card.ClearCalls();
    }
    // The host's commands since the log was cleared, as hex.
    std::vector<std::string> Sent() { return AsHex(bench.Commands()); }
    // What a second-generation reader sent to the card on the host's behalf.
    std::vector<std::string> ReaderSent() { return AsHex(bench.ReaderCommands()); }
    std::string PinBlock() { return fisc::ToHex(card().Application().PinBlockValue()); }

private:
    static std::vector<std::string> AsHex(const std::vector<Bytes>& commands) {
        std::vector<std::string> out;
        for (const auto& c : commands) out.push_back(fisc::ToHex(c));
        return out;
    }
};

}  // namespace kova::test
