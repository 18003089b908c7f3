#pragma once
// Network tests on 127.0.0.1: a free port from the system, and a pump that services sessions
// until a condition holds or a deadline passes (never a fixed sleep: the machine may be loaded).
#include "net/session.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace nettest {

// A UDP port nobody uses on 127.0.0.1 right now (the system's choice), so that tests running
// at once do not collide.
inline uint16_t FreeUdpPort() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    uint16_t port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    if (fd >= 0) ::close(fd);
    return port;
}

// Services every session (null ones are skipped) until `done` holds; false when `seconds`
// passed first.
inline bool PumpUntil(const std::vector<net::Session*>& sessions, const std::function<bool()>& done,
                      double seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        for (net::Session* s : sessions)
            if (s) s->Service(1);
    }
    return true;
}

// Whether one of the session's notices holds `part`.
inline bool HasNotice(const std::vector<std::string>& notices, const std::string& part) {
    return std::any_of(notices.begin(), notices.end(),
                       [&](const std::string& n) { return n.find(part) != std::string::npos; });
}

} // namespace nettest
