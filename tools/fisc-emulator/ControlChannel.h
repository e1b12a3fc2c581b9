// The emulator's control channel: a local (UNIX) stream socket. A client
// connects, sends one command line, and reads the reply until the emulator
// closes the connection.
#pragma once

#include <optional>
#include <string>

namespace kova::emulator {

class ControlServer {
public:
    ControlServer() = default;
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    // Listens on `path` (a stale socket file there is replaced).
    bool Listen(const std::string& path, std::string* error);
    int Fd() const { return fd_; }
    // Accepts one client, reads its line, answers with `handle(line)` and
    // closes it.
    template <typename Handler>
    void ServeOne(Handler&& handle) {
        int client = -1;
        std::optional<std::string> line = Accept(client);
        if (line) Reply(client, handle(*line));
        CloseClient(client);
    }

private:
    std::optional<std::string> Accept(int& client);
    static void Reply(int client, const std::string& reply);
    static void CloseClient(int client);

    int fd_ = -1;
    std::string path_;
};

// Sends `line` to the emulator listening on `path` and returns its reply;
// nullopt with `error` set when there is no emulator there.
std::optional<std::string> SendControl(const std::string& path, const std::string& line, std::string* error,
                                       int timeoutMs = 10000);

}  // namespace kova::emulator
