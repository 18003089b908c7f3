#pragma once
// The one random stream of a program's state: small, fast and the same on every machine,
// so a seed replays a whole game.
#include <cstdint>

namespace core {

class Random {
  public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed) {
        state_ = seed ^ 0x9E3779B97F4A7C15ull;
        Next();
    }
    // splitmix64
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Where the stream stands: equal states give equal streams from here on.
    uint64_t State() const { return state_; }
    // 0 .. n-1 (0 when n <= 0).
    int32_t Below(int32_t n) { return n <= 0 ? 0 : int32_t(Next() % uint64_t(n)); }
    bool operator==(const Random&) const = default;

  private:
    uint64_t state_ = 0;
};

} // namespace core
