#pragma once
// The game's six sounds through SDL2's audio. Every sound is decoded from its WAV file at
// start-up into the device's format; a small mixer in the audio callback plays them, so one
// sound restarting does not cut the others.
#include "core/sounds.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class SoundPlayer {
  public:
    SoundPlayer();
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Opens the audio device. Without one (no sound card, no server) the player stays silent,
    // says so once on stderr and returns false; loading still checks the files.
    bool Open();
    bool HasDevice() const { return device_ != 0; }

    // Loads sound n (core::sounds) from a WAV file. Throws core::IoError naming the file when it is
    // missing or not a WAV that SDL can read.
    void Load(int n, const std::string& path);
    bool Loaded(int n) const;

    // Plays sound n from its beginning, restarting it if it is playing; nothing when `enabled`
    // is false, n is no sound or there is no device.
    void Play(int n, bool enabled = true);
    // How often sound n was started (counts plays without a device too).
    int Starts(int n) const;

  private:
    struct Voice {
        std::vector<int16_t> samples; // interleaved, device format
        size_t position = 0;
        bool playing = false;
        int starts = 0;
    };
    static void Callback(void* self, uint8_t* stream, int len);
    void Mix(int16_t* out, int count);

    uint32_t device_ = 0;
    bool audioInit_ = false;
    int frequency_ = 44100;
    int channels_ = 2;
    std::array<Voice, core::sounds::Count> voices_;
};

} // namespace platform
