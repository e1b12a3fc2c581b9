#include "tools/fisc-emulator/ControlChannel.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kova::emulator {
namespace {

constexpr std::size_t kMaxLine = 4096;
constexpr int kClientReadTimeoutMs = 2000;

bool Address(const std::string& path, sockaddr_un& addr, std::string* error) {
    addr = {};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) {
        if (error) *error = "socket path too long: " + path;
        return false;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Reads until EOF, `stopAt` or `limit` bytes, each wait at most `timeoutMs`.
std::optional<std::string> ReadText(int fd, int timeoutMs, char stopAt, std::size_t limit) {
    std::string text;
    char buffer[512];
    while (text.size() < limit) {
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        const ssize_t r = read(fd, buffer, sizeof buffer);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return std::nullopt;
        if (r == 0) break;
        text.append(buffer, static_cast<std::size_t>(r));
        if (stopAt && text.find(stopAt) != std::string::npos) break;
    }
    return text;
}

bool WriteText(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t w = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<std::size_t>(w);
    }
    return true;
}

}  // namespace

ControlServer::~ControlServer() {
    if (fd_ >= 0) {
        close(fd_);
        unlink(path_.c_str());
    }
}

bool ControlServer::Listen(const std::string& path, std::string* error) {
    sockaddr_un addr;
    if (!Address(path, addr, error)) return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 8) != 0) {
        if (error) *error = path + ": " + std::strerror(errno);
        close(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    return true;
}

std::optional<std::string> ControlServer::Accept(int& client) {
    client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return std::nullopt;
    std::optional<std::string> text = ReadText(client, kClientReadTimeoutMs, '\n', kMaxLine);
    if (!text) return std::nullopt;
    if (const auto nl = text->find('\n'); nl != std::string::npos) text->resize(nl);
    if (!text->empty() && text->back() == '\r') text->pop_back();
    return text;
}

void ControlServer::Reply(int client, const std::string& reply) {
    WriteText(client, reply.empty() || reply.back() != '\n' ? reply + "\n" : reply);
}

void ControlServer::CloseClient(int client) {
    if (client >= 0) close(client);
}

std::optional<std::string> SendControl(const std::string& path, const std::string& line, std::string* error,
                                       int timeoutMs) {
    sockaddr_un addr;
    if (!Address(path, addr, error)) return std::nullopt;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return std::nullopt;
    }
    std::optional<std::string> reply;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        if (error) *error = path + ": " + std::strerror(errno);
    } else if (!WriteText(fd, line + "\n")) {
        if (error) *error = path + ": the emulator closed the channel";
    } else {
        shutdown(fd, SHUT_WR);
        reply = ReadText(fd, timeoutMs, '\0', 1 << 24);
        if (!reply && error) *error = path + ": no reply";
    }
    close(fd);
    return reply;
}

}  // namespace kova::emulator
