#pragma once
// Strangers at a host's port on 127.0.0.1 (and other addresses of 127/8, so that the host sees
// them come from elsewhere): a raw ENet peer that speaks our packets, or garbage, or nothing,
// and a thread that forges ENet connect requests from a plain UDP socket.
#include "net/packet.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

class RawPeer {
  public:
    // Connects to 127.0.0.1:port from `from` (nullptr: the system's choice) with `data` as
    // ENet's connect data.
    explicit RawPeer(uint16_t port, uint32_t data = net::ConnectData(),
                     const char* from = nullptr) {
        ENetAddress local{};
        if (from) enet_address_set_host_ip(&local, from);
        host_ = enet_host_create(from ? &local : nullptr, 1, 1, 0, 0);
        ENetAddress a{};
        enet_address_set_host_ip(&a, "127.0.0.1");
        a.port = port;
        if (host_) peer_ = enet_host_connect(host_, &a, 1, data);
    }
    ~RawPeer() {
        if (host_) enet_host_destroy(host_);
    }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    // Handles what arrived, without waiting.
    void Service() {
        ENetEvent ev{};
        while (host_ && enet_host_service(host_, &ev, 0) > 0) {
            if (ev.type == ENET_EVENT_TYPE_CONNECT) connected = true;
            if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
                gone = true;
                bye = ev.data;
            }
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                std::string fault;
                if (auto p = net::Decode(std::string_view(reinterpret_cast<char*>(ev.packet->data),
                                                          ev.packet->dataLength),
                                         fault))
                    received.push_back(*p);
                enet_packet_destroy(ev.packet);
            }
        }
    }
    void SendBytes(const std::string& bytes) {
        ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
        if (enet_peer_send(peer_, 0, p) != 0) enet_packet_destroy(p);
        enet_host_flush(host_);
    }
    void Send(const net::Packet& p) { SendBytes(net::Encode(p)); }
    // The last packet of kind T that came.
    template <class T> std::optional<T> Last() const {
        for (auto it = received.rbegin(); it != received.rend(); ++it)
            if (const T* t = std::get_if<T>(&*it)) return *t;
        return std::nullopt;
    }

    bool connected = false, gone = false;
    uint32_t bye = 0; // the disconnect's data
    std::vector<net::Packet> received;

  private:
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
};

// Forged ENet connect requests (a protocol header and one connect command, 52 bytes) to
// 127.0.0.1:port at `perSecond`, from `sources` addresses 127.0.1.1, 127.0.1.2, ... in turn, each
// with a new connect id and carrying our connect data: nobody ever completes the handshake.
class ConnectFlood {
  public:
    ConnectFlood(uint16_t port, int perSecond, int sources) {
        for (int n = 0; n < sources; ++n) {
            const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(0x7f000100u + uint32_t(1 + n % 254));
            if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
                fds_.push_back(fd);
            else if (fd >= 0)
                ::close(fd);
        }
        thread_ = std::thread([this, port, perSecond] { Run(port, perSecond); });
    }
    ~ConnectFlood() {
        stop_ = true;
        thread_.join();
        for (int fd : fds_)
            ::close(fd);
    }
    ConnectFlood(const ConnectFlood&) = delete;
    ConnectFlood& operator=(const ConnectFlood&) = delete;
    size_t Sources() const { return fds_.size(); }
    long Sent() const { return sent_; }

  private:
    void Run(uint16_t port, int perSecond) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        std::mt19937 random(7);
        const auto start = std::chrono::steady_clock::now();
        size_t next = 0;
        while (!stop_ && !fds_.empty()) {
            // Keep to the rate on average, in slices of 10 ms.
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            while (sent_ < long(seconds * perSecond)) {
                const std::string d = Datagram(random);
                ::sendto(fds_[next++ % fds_.size()], d.data(), d.size(), 0,
                         reinterpret_cast<const sockaddr*>(&to), sizeof to);
                ++sent_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    static std::string Datagram(std::mt19937& random) {
        std::string d;
        auto u8 = [&](uint32_t v) { d.push_back(char(uint8_t(v))); };
        auto u16 = [&](uint32_t v) { u8(v >> 8), u8(v); };
        auto u32 = [&](uint32_t v) { u16(v >> 16), u16(v); };
        u16(uint32_t(ENET_PROTOCOL_MAXIMUM_PEER_ID) | ENET_PROTOCOL_HEADER_FLAG_SENT_TIME);
        u16(uint16_t(random()));
        u8(uint32_t(ENET_PROTOCOL_COMMAND_CONNECT) | ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE);
        u8(0xff);                                      // channel
        u16(1);                                        // reliable sequence number
        u16(random() % ENET_PROTOCOL_MAXIMUM_PEER_ID); // the forger's peer id
        u8(0xff), u8(0xff);                            // session ids
        u32(1400);                                     // MTU
        u32(ENET_PROTOCOL_MAXIMUM_WINDOW_SIZE);
        u32(1); // channels
        u32(0), u32(0);
        u32(ENET_PEER_PACKET_THROTTLE_INTERVAL), u32(2), u32(2);
        u32(uint32_t(random())); // connect id
        u32(net::ConnectData());
        return d;
    }

    std::vector<int> fds_;
    std::atomic<bool> stop_{false};
    std::atomic<long> sent_{0};
    std::thread thread_;
};

} // namespace nettest
