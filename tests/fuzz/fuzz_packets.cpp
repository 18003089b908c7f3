#include "net/packet.h"

#include <string_view>

// Any bytes decode to a packet or to a fault, never a crash; a packet that decodes encodes to
// bytes that decode to the same packet, and the checks of its contents never crash either.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // A hello that decodes names its version in its first bytes.
    const auto version = net::HelloVersion(bytes);
    std::string fault;
    const auto p = net::Decode(bytes, fault);
    if (!p) {
        if (fault.empty()) __builtin_trap();
        return 0;
    }
    std::string again;
    const auto q = net::Decode(net::Encode(*p), again);
    if (!q || *q != *p) __builtin_trap();
    if (std::holds_alternative<net::Hello>(*p) && version != net::ProtocolVersion) __builtin_trap();
    net::SlotTable slots{};
    slots[1] = {2, 0, "a", {0x26, 0x28, 0x25, 0x27}};
    if (const auto* in = std::get_if<net::Input>(&*p)) net::CheckInput(*in, {2, in->tick, &slots});
    if (const auto* l = std::get_if<net::Lobby>(&*p)) net::CheckSlots(l->table, l->machines);
    if (const auto* h = std::get_if<net::Hello>(&*p))
        net::FirstDifference({{0, 1}, {3, 4}}, h->data);
    return 0;
}
