#include "tools/fisc-emulator/VpcdLink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace kova::vpcd {
namespace {

bool ReadAll(int fd, std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        const ssize_t r = read(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

bool WriteAll(int fd, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

}  // namespace

Bytes AtrForVpcd(const Bytes& atr) { return atr.empty() ? Bytes{0x3B, 0x80, 0x80, 0x01, 0x01} : atr; }

VpcdLink::~VpcdLink() { Close(); }

bool VpcdLink::Connect(std::uint16_t port, std::string* error) {
    Close();
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        if (error) *error = std::strerror(errno);
        close(fd);
        return false;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fd_ = fd;
    seen_ = false;
    QuickAck();
    return true;
}

void VpcdLink::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

// vpcd writes the length and the payload separately with Nagle on; without
// an immediate ACK every message waits for the delayed-ACK timer. The flag
// does not stick, so it is set again after every receive.
void VpcdLink::QuickAck() {
    const int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
}

bool VpcdLink::ReadMessage(Bytes& payload) {
    std::uint8_t header[2];
    if (!ReadAll(fd_, header, 2)) return false;
    QuickAck();
    payload.resize(std::size_t{header[0]} << 8 | header[1]);
    if (!payload.empty() && !ReadAll(fd_, payload.data(), payload.size())) return false;
    QuickAck();
    return true;
}

bool VpcdLink::WriteMessage(std::span<const std::uint8_t> payload) {
    if (payload.size() > 0xFFFF) return false;
    Bytes frame;
    frame.reserve(payload.size() + 2);
    frame.push_back(static_cast<std::uint8_t>(payload.size() >> 8));
    frame.push_back(static_cast<std::uint8_t>(payload.size()));
    frame.insert(frame.end(), payload.begin(), payload.end());
    return WriteAll(fd_, frame.data(), frame.size());
}

bool VpcdLink::ServeOne(SimCard& card) {
    if (fd_ < 0) return false;
    Bytes message;
    if (!ReadMessage(message)) {
        Close();
        return false;
    }
    if (message.size() == 1) {
        bool ok = true;
        switch (static_cast<Control>(message[0])) {
            case Control::PowerOn: card.Reset(); break;
            case Control::Reset: card.Reset(); break;
            case Control::GetAtr:
                ok = WriteMessage(AtrForVpcd(card.Atr()));
                seen_ = true;
                break;
            case Control::PowerOff: break;
            default: break;  // unknown control bytes are ignored
        }
        if (!ok) Close();
        return ok;
    }

    Failure failure = Failure::None;
    if (failNext_ != Failure::None) {
        if (failAfter_ == 0)
            std::swap(failure, failNext_);
        else
            --failAfter_;
    }
    std::optional<Bytes> answer;
    if (failure != Failure::Close) answer = card.Exchange(message);
    if (failure == Failure::LoseAnswer) answer.reset();
    if (observer_) observer_(message, answer);
    if (!answer || !WriteMessage(*answer)) {
        Close();
        return false;
    }
    return true;
}

}  // namespace kova::vpcd
