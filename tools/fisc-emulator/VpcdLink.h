// The card side of one vpcd slot: a TCP client of the slot's port that
// speaks vpcd's protocol. Every message both ways is a 2-byte big-endian
// length and the payload; a 1-byte payload from vpcd is a control byte (00
// power off, 01 power on, 02 reset, 04 ATR request), anything longer a
// command APDU that the card answers with data + SW1 SW2.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/memory/SimCard.h"

namespace kova::vpcd {

using Bytes = std::vector<std::uint8_t>;

enum class Control : std::uint8_t { PowerOff = 0x00, PowerOn = 0x01, Reset = 0x02, GetAtr = 0x04 };

// What the link does with a command APDU instead of answering it.
enum class Failure {
    None,
    Close,       // close the connection without an answer (the card is pulled before it got the command)
    LoseAnswer,  // the card carries the command out, then the connection closes before the answer is sent
};

class VpcdLink {
public:
    VpcdLink() = default;
    ~VpcdLink();
    VpcdLink(const VpcdLink&) = delete;
    VpcdLink& operator=(const VpcdLink&) = delete;

    // Connects to 127.0.0.1:`port`; a connection is an insertion. False when
    // nothing listens there.
    bool Connect(std::uint16_t port, std::string* error = nullptr);
    void Close();
    bool Connected() const { return fd_ >= 0; }
    // pcscd has taken the card in since the connection: its poll read the
    // ATR (vpcd asks for it when it finds a card).
    bool SeenByReader() const { return seen_; }
    int Fd() const { return fd_; }

    // Reads one message from vpcd and answers it through `card`. False when
    // the connection ended (vpcd closed it, a read or write failed, or a
    // failure closed it); the link is closed then.
    bool ServeOne(SimCard& card);

    // The command APDU `after` commands from now (0: the next) gets
    // `failure`; the ones before it are answered as usual.
    void FailNext(Failure failure, std::size_t after = 0) {
        failNext_ = failure;
        failAfter_ = after;
    }
    // Called with every command that reached the link and what was sent
    // back (nullopt: no answer, the connection was closed).
    void SetObserver(std::function<void(const Bytes&, const std::optional<Bytes>&)> observer) {
        observer_ = std::move(observer);
    }

private:
    bool ReadMessage(Bytes& payload);
    bool WriteMessage(std::span<const std::uint8_t> payload);
    void QuickAck();

    int fd_ = -1;
    bool seen_ = false;
    Failure failNext_ = Failure::None;
    std::size_t failAfter_ = 0;
    std::function<void(const Bytes&, const std::optional<Bytes>&)> observer_;
};

// An ATR as sent to vpcd: never empty (an empty answer to the ATR request
// blocks the reader's polling thread in pcscd); a card without one gets
// 3B 80 80 01 01 (T=0 and T=1 offered).
Bytes AtrForVpcd(const Bytes& atr);

}  // namespace kova::vpcd
