#pragma once
// A UDP relay on 127.0.0.1 between joiners and a host, for tests and benchmarks of a slow or
// lossy network: every datagram waits `delayMs` each way (and up to `jitterMs` more, so that
// datagrams overtake each other) and a share of them is dropped. Each client gets its own
// socket towards the host, so the host sees one peer per client.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <queue>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace nettest {

class UdpRelay {
  public:
    // Listens on a free port of 127.0.0.1 and forwards to 127.0.0.1:target.
    UdpRelay(uint16_t target, int delayMs, int dropPercent, uint32_t seed = 1, int jitterMs = 0)
        : delay_(delayMs), drop_(dropPercent), jitter_(jitterMs), random_(seed) {
        target_ = Loopback(target);
        listen_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a = Loopback(0);
        socklen_t len = sizeof a;
        if (listen_ >= 0 && ::bind(listen_, Sa(a), sizeof a) == 0 &&
            ::getsockname(listen_, Sa(a), &len) == 0)
            port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~UdpRelay() {
        stop_ = true;
        thread_.join();
        for (auto& [key, fd] : upstream_)
            ::close(fd);
        if (listen_ >= 0) ::close(listen_);
    }
    UdpRelay(const UdpRelay&) = delete;
    UdpRelay& operator=(const UdpRelay&) = delete;

    uint16_t port() const { return port_; } // 0 when it could not listen
    int dropped() const { return dropped_; }

  private:
    using Clock = std::chrono::steady_clock;
    struct Datagram {
        Clock::time_point due;
        int fd;
        sockaddr_in to;
        std::string bytes;
        bool operator>(const Datagram& o) const { return due > o.due; }
    };

    static sockaddr_in Loopback(uint16_t port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        return a;
    }
    static sockaddr* Sa(sockaddr_in& a) { return reinterpret_cast<sockaddr*>(&a); }

    uint32_t Random() {
        random_ = random_ * 1103515245u + 12345u;
        return random_ >> 16;
    }
    void Queue(int fd, const sockaddr_in& to, std::string bytes) {
        if (int(Random() % 100) < drop_) {
            ++dropped_;
            return;
        }
        const int ms = delay_ + (jitter_ > 0 ? int(Random() % uint32_t(jitter_ + 1)) : 0);
        queue_.push({Clock::now() + std::chrono::milliseconds(ms), fd, to, std::move(bytes)});
    }

    void Run() {
        std::vector<char> buffer(65536);
        while (!stop_) {
            std::vector<pollfd> fds{{listen_, POLLIN, 0}};
            std::vector<uint64_t> keys{0};
            for (auto& [key, fd] : upstream_) {
                fds.push_back({fd, POLLIN, 0});
                keys.push_back(key);
            }
            ::poll(fds.data(), fds.size(), 1);
            for (size_t i = 0; i < fds.size(); ++i) {
                if (!(fds[i].revents & POLLIN)) continue;
                sockaddr_in from{};
                socklen_t len = sizeof from;
                const ssize_t n =
                    ::recvfrom(fds[i].fd, buffer.data(), buffer.size(), 0, Sa(from), &len);
                if (n < 0) continue;
                std::string bytes(buffer.data(), size_t(n));
                if (i == 0) { // a client towards the host
                    const uint64_t key = (uint64_t(from.sin_addr.s_addr) << 16) | from.sin_port;
                    auto it = upstream_.find(key);
                    if (it == upstream_.end()) {
                        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
                        sockaddr_in any = Loopback(0);
                        ::bind(fd, Sa(any), sizeof any);
                        it = upstream_.emplace(key, fd).first;
                        clients_[fd] = from;
                    }
                    Queue(it->second, target_, std::move(bytes));
                } else { // the host back to that client
                    Queue(listen_, clients_[fds[i].fd], std::move(bytes));
                }
            }
            while (!queue_.empty() && queue_.top().due <= Clock::now()) {
                Datagram d = queue_.top();
                queue_.pop();
                ::sendto(d.fd, d.bytes.data(), d.bytes.size(), 0, Sa(d.to), sizeof d.to);
            }
        }
    }

    int listen_ = -1;
    uint16_t port_ = 0;
    sockaddr_in target_{};
    int delay_;
    int drop_;
    int jitter_;
    uint32_t random_;
    std::atomic<bool> stop_{false};
    std::atomic<int> dropped_{0};
    std::map<uint64_t, int> upstream_;   // client -> its socket towards the host
    std::map<int, sockaddr_in> clients_; // that socket -> the client
    std::priority_queue<Datagram, std::vector<Datagram>, std::greater<Datagram>> queue_;
    std::thread thread_;
};

} // namespace nettest
