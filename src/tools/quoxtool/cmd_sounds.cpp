// quoxtool sounds OUT_DIR: synthesises the game's six sounds as WAVE files.
// Every sound is built from fixed recipes and a fixed noise seed, so each build gives the same
// bytes. All sounds start and end at silence through short fades: no clicks.
#include "tools/quoxtool/command.h"

#include "core/fileio.h"
#include "core/random.h"
#include "core/wav.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

namespace quoxtool {
namespace {

constexpr uint32_t Rate = 22050;
constexpr double Pi = 3.14159265358979323846;

// A mono buffer in -1..1, mixed into and then turned into 16-bit samples.
struct Buffer {
    std::vector<double> s;
    explicit Buffer(double seconds) : s(size_t(seconds * Rate), 0.0) {}
};

// Attack-decay envelope: a short linear rise, then an exponential fall of `decay` per second,
// then a linear release over the last `release` seconds of the note.
double Envelope(double t, double length, double attack, double decay, double release) {
    if (t < 0 || t >= length) return 0;
    double e = t < attack ? t / attack : std::exp(-decay * (t - attack));
    if (t > length - release) e *= (length - t) / release;
    return e;
}

// A soft square-ish tone: the fundamental and two odd harmonics.
double Tone(double phase) {
    return std::sin(phase) + 0.3 * std::sin(3 * phase) + 0.12 * std::sin(5 * phase);
}

void Note(Buffer& b, double start, double length, double freq, double volume, double decay) {
    const size_t first = size_t(start * Rate);
    for (size_t i = first; i < b.s.size(); ++i) {
        const double t = double(i - first) / Rate;
        if (t >= length) break;
        b.s[i] += volume * Envelope(t, length, 0.004, decay, 0.02) * Tone(2 * Pi * freq * t);
    }
}

std::vector<int16_t> Finish(const Buffer& b, double gain) {
    std::vector<int16_t> out;
    out.reserve(b.s.size());
    const size_t fade = Rate / 200; // 5 ms at both ends, whatever the recipe did
    for (size_t i = 0; i < b.s.size(); ++i) {
        double v = b.s[i] * gain;
        if (i < fade) v *= double(i) / fade;
        if (i + fade >= b.s.size()) v *= double(b.s.size() - 1 - i) / fade;
        v = std::tanh(v); // soft limit instead of hard clipping
        out.push_back(int16_t(std::lround(v * 30000)));
    }
    return out;
}

// Coin: a bright two-note chime.
std::vector<int16_t> Coin() {
    Buffer b(0.30);
    Note(b, 0.00, 0.08, 987.8, 0.5, 12);
    Note(b, 0.06, 0.24, 1318.5, 0.6, 10);
    return Finish(b, 0.8);
}

// Last coin: a rising major arpeggio with a held top note.
std::vector<int16_t> LastCoin() {
    Buffer b(0.85);
    const double notes[] = {1046.5, 1318.5, 1568.0};
    for (int i = 0; i < 3; ++i)
        Note(b, 0.09 * i, 0.16, notes[i], 0.45, 9);
    const size_t first = size_t(0.27 * Rate);
    for (size_t i = first; i < b.s.size(); ++i) {
        const double t = double(i - first) / Rate;
        const double vibrato = 1 + 0.006 * std::sin(2 * Pi * 6 * t);
        b.s[i] += 0.5 * Envelope(t, 0.58, 0.01, 3.5, 0.12) * Tone(2 * Pi * 2093.0 * vibrato * t);
    }
    return Finish(b, 0.8);
}

// Death: a low thump falling in pitch under a burst of darkening noise.
std::vector<int16_t> Boom() {
    Buffer b(0.70);
    core::Random random(1701);
    double low = 0, phase = 0;
    for (size_t i = 0; i < b.s.size(); ++i) {
        const double t = double(i) / Rate;
        const double freq = 40 + 110 * std::exp(-6 * t);
        phase += 2 * Pi * freq / Rate;
        const double noise = double(random.Below(20001) - 10000) / 10000;
        const double cutoff = 0.02 + 0.25 * std::exp(-7 * t); // one-pole low-pass, closing
        low += cutoff * (noise - low);
        b.s[i] = Envelope(t, 0.70, 0.003, 5, 0.1) * (0.9 * std::sin(phase) + 1.6 * low);
    }
    return Finish(b, 1.2);
}

// Switch: a click and a lower clack, like a lever snapping over.
std::vector<int16_t> Switcher() {
    Buffer b(0.18);
    core::Random random(77);
    for (const auto& [start, freq] : {std::pair{0.0, 1400.0}, std::pair{0.07, 900.0}}) {
        const size_t first = size_t(start * Rate);
        for (size_t i = first; i < b.s.size(); ++i) {
            const double t = double(i - first) / Rate;
            if (t >= 0.1) break;
            const double noise = double(random.Below(20001) - 10000) / 10000;
            b.s[i] += Envelope(t, 0.1, 0.001, 60, 0.02) *
                      (0.6 * std::sin(2 * Pi * freq * t) + 0.25 * noise);
        }
    }
    return Finish(b, 1.0);
}

// Teleport: a shimmering sweep upwards.
std::vector<int16_t> Teleport() {
    Buffer b(0.45);
    double phase = 0, phase2 = 0;
    for (size_t i = 0; i < b.s.size(); ++i) {
        const double t = double(i) / Rate;
        const double freq = 300 * std::pow(6.0, t / 0.45);
        phase += 2 * Pi * freq / Rate;
        phase2 += 2 * Pi * freq * 1.5 / Rate;
        const double shimmer = 0.6 + 0.4 * std::sin(2 * Pi * 24 * t);
        const double env = std::min(1.0, t / 0.05) * std::min(1.0, (0.45 - t) / 0.12);
        b.s[i] = 0.5 * env * shimmer * (std::sin(phase) + 0.4 * std::sin(phase2));
    }
    return Finish(b, 1.0);
}

// Sinking block: a heavy gurgle, bubbles rising while the pitch sinks.
std::vector<int16_t> Drown() {
    Buffer b(0.80);
    core::Random random(4242);
    double phase = 0, low = 0;
    for (size_t i = 0; i < b.s.size(); ++i) {
        const double t = double(i) / Rate;
        const double bubble = std::sin(2 * Pi * 14 * t); // bubbles, fourteen a second
        const double freq = (380 - 260 * t / 0.8) * (1 + 0.25 * bubble * bubble);
        phase += 2 * Pi * freq / Rate;
        const double noise = double(random.Below(20001) - 10000) / 10000;
        low += 0.05 * (noise - low);
        b.s[i] = Envelope(t, 0.80, 0.02, 1.8, 0.2) * (0.6 * std::sin(phase) + 1.2 * low);
    }
    return Finish(b, 1.0);
}

struct Recipe {
    const char* file;
    std::function<std::vector<int16_t>()> make;
};

int Run(const Parsed& p) {
    const Args& args = p.args;
    const std::filesystem::path dir = std::filesystem::path(args[0]) / "sounds";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const Recipe recipes[] = {{"coin.wav", Coin},         {"coin9.wav", LastCoin},
                              {"boom.wav", Boom},         {"switcher.wav", Switcher},
                              {"teleport.wav", Teleport}, {"drown.wav", Drown}};
    for (const auto& r : recipes)
        core::WriteFileAtomic((dir / r.file).string(), core::WavBytes(r.make(), Rate));
    return 0;
}

Registrar reg({"sounds",
               "synthesises the six sounds into OUT_DIR/sounds/*.wav",
               {{"OUT_DIR", "the data folder"}},
               {},
               "quoxtool sounds build/data",
               Run});

} // namespace
} // namespace quoxtool
