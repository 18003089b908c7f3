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
#include <tuple>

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

// A bell-like tone by frequency modulation: the modulator at `ratio` times the pitch, its depth
// `index` fading with the note so the attack rings and the tail is nearly a pure sine.
double Bell(double t, double freq, double ratio, double index) {
    return std::sin(2 * Pi * freq * t + index * std::sin(2 * Pi * freq * ratio * t));
}

void Note(Buffer& b, double start, double length, double freq, double volume, double decay,
          double ratio = 2.0, double brightness = 1.5) {
    const size_t first = size_t(start * Rate);
    for (size_t i = first; i < b.s.size(); ++i) {
        const double t = double(i - first) / Rate;
        if (t >= length) break;
        const double e = Envelope(t, length, 0.003, decay, 0.03);
        b.s[i] += volume * e * Bell(t, freq, ratio, brightness * e);
    }
}

// A soft room: two feedback echoes, so notes end in a short tail instead of stopping dead.
void Room(Buffer& b, double mix) {
    const size_t a = size_t(0.043 * Rate), c = size_t(0.067 * Rate);
    for (size_t i = c; i < b.s.size(); ++i)
        b.s[i] += mix * (0.6 * b.s[i - a] + 0.4 * b.s[i - c]);
}

// Takes the edge off: a gentle one-pole low-pass, run forwards.
void Soften(Buffer& b, double cutoff) {
    const double k = 1 - std::exp(-2 * Pi * cutoff / Rate);
    double y = 0;
    for (double& v : b.s)
        v = y += k * (v - y);
}

// All sounds meet at one loudness: the loudest 50 ms of each is scaled to the same RMS, so a
// short click is as easy to hear as a long chime and none jumps out above the others. Low
// sounds seem quieter to the ear at the same level: `lift` gives them back what they lose.
std::vector<int16_t> Finish(Buffer b, double lift = 1.0) {
    constexpr double TargetRms = 0.30;
    const size_t window = Rate / 20;
    double loudest = 0, sum = 0;
    for (size_t i = 0; i < b.s.size(); ++i) {
        sum += b.s[i] * b.s[i];
        if (i >= window) sum -= b.s[i - window] * b.s[i - window];
        loudest = std::max(loudest, sum);
    }
    const double rms = std::sqrt(loudest / double(std::min(window, b.s.size())));
    const double gain = rms > 0 ? lift * TargetRms / rms : 1;
    std::vector<int16_t> out;
    out.reserve(b.s.size());
    const size_t fade = Rate / 200; // 5 ms at both ends, whatever the recipe did
    for (size_t i = 0; i < b.s.size(); ++i) {
        double v = b.s[i] * gain;
        if (i < fade) v *= double(i) / fade;
        if (i + fade >= b.s.size()) v *= double(b.s.size() - 1 - i) / fade;
        v = std::tanh(v); // soft limit instead of hard clipping
        out.push_back(int16_t(std::lround(v * 26000)));
    }
    return out;
}

double Noise(core::Random& random) {
    return double(random.Below(20001) - 10000) / 10000;
}

// Coin: a bright two-note chime, a fourth up.
std::vector<int16_t> Coin() {
    Buffer b(0.36);
    Note(b, 0.00, 0.10, 1174.7, 0.5, 14);
    Note(b, 0.055, 0.26, 1568.0, 0.6, 11);
    Soften(b, 5000);
    Room(b, 0.25);
    return Finish(b);
}

// Last coin: a rising major arpeggio that ends on a held chord.
std::vector<int16_t> LastCoin() {
    Buffer b(1.0);
    const double notes[] = {783.99, 987.77, 1174.7, 1568.0};
    for (int i = 0; i < 4; ++i)
        Note(b, 0.075 * i, 0.14, notes[i], 0.45, 10);
    for (int i = 1; i < 4; ++i)
        Note(b, 0.30, 0.66, notes[i], 0.3, 3.2, 1.0, 0.8);
    Soften(b, 5000);
    Room(b, 0.3);
    return Finish(b);
}

// Death: a low thump falling in pitch under a burst of darkening noise.
std::vector<int16_t> Boom() {
    Buffer b(0.70);
    core::Random random(1701);
    double low = 0, phase = 0;
    for (size_t i = 0; i < b.s.size(); ++i) {
        const double t = double(i) / Rate;
        const double freq = 45 + 120 * std::exp(-7 * t);
        phase += 2 * Pi * freq / Rate;
        const double cutoff = 0.015 + 0.16 * std::exp(-9 * t); // one-pole low-pass, closing
        low += cutoff * (Noise(random) - low);
        b.s[i] = Envelope(t, 0.70, 0.004, 5, 0.12) * (1.0 * std::sin(phase) + 1.4 * low);
    }
    Soften(b, 1800);
    return Finish(b, 1.5);
}

// Switch: a lever snapping over, a tick and a wooden clunk with a short ring.
std::vector<int16_t> Switcher() {
    Buffer b(0.20);
    core::Random random(77);
    for (const auto& [start, freq, volume] :
         {std::tuple{0.0, 1900.0, 0.5}, std::tuple{0.045, 620.0, 0.9}}) {
        const size_t first = size_t(start * Rate);
        double low = 0;
        for (size_t i = first; i < b.s.size(); ++i) {
            const double t = double(i - first) / Rate;
            if (t >= 0.14) break;
            low += 0.3 * (Noise(random) - low);
            b.s[i] += volume * Envelope(t, 0.14, 0.001, 45, 0.03) *
                      (0.7 * std::sin(2 * Pi * freq * t) +
                       0.35 * std::sin(2 * Pi * freq * 2.7 * t) + 0.5 * low * std::exp(-120 * t));
        }
    }
    Soften(b, 4500);
    return Finish(b);
}

// Teleport: a shimmering sweep upwards with a sparkle on top.
std::vector<int16_t> Teleport() {
    Buffer b(0.50);
    double phase = 0, phase2 = 0;
    for (size_t i = 0; i < b.s.size(); ++i) {
        const double t = double(i) / Rate;
        const double freq = 280 * std::pow(5.0, t / 0.42);
        phase += 2 * Pi * freq / Rate;
        phase2 += 2 * Pi * freq * 1.503 / Rate; // a fifth, a little out of tune: it shimmers
        const double shimmer = 0.65 + 0.35 * std::sin(2 * Pi * 18 * t);
        const double env = std::min(1.0, t / 0.04) * std::max(0.0, std::min(1.0, (0.5 - t) / 0.16));
        b.s[i] = 0.5 * env * shimmer * (std::sin(phase) + 0.45 * std::sin(phase2));
    }
    Note(b, 0.30, 0.18, 2349.3, 0.18, 16, 1.0, 0.4);
    Soften(b, 4500);
    Room(b, 0.2);
    return Finish(b);
}

// Sinking block: a heavy gurgle, bubbles rising while the pitch sinks.
std::vector<int16_t> Drown() {
    Buffer b(0.80);
    core::Random random(4242);
    double phase = 0, low = 0;
    for (size_t i = 0; i < b.s.size(); ++i) {
        const double t = double(i) / Rate;
        const double bubble = std::sin(2 * Pi * 12 * t); // bubbles, twelve a second
        const double freq = (360 - 240 * t / 0.8) * (1 + 0.3 * bubble * bubble);
        phase += 2 * Pi * freq / Rate;
        low += 0.04 * (Noise(random) - low);
        b.s[i] = Envelope(t, 0.80, 0.02, 1.8, 0.2) * (0.7 * std::sin(phase) + 1.0 * low);
    }
    Soften(b, 2500);
    return Finish(b, 1.3);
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
