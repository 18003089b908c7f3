/*
 * Plays numbered sounds through one SDL output device. Open starts the device and stores its rate
 * and channel count; Load converts a WAV file to that format, so Open belongs before Load. Play
 * only rewinds and marks a voice, and SDL's audio thread then pulls the samples through Callback
 * into Mix. The voices are shared with that thread, so Load and Play change them under the device
 * lock.
 */
#include "platform/sound.h"

#include "core/error.h"

#include <SDL.h>
#include <cstdio>
#include <cstring>

namespace platform {

SoundPlayer::SoundPlayer() = default;

SoundPlayer::~SoundPlayer() {
    // Closing the device ends the callbacks, which still use the voices, before those are
    // destroyed.
    if (device_) SDL_CloseAudioDevice(device_);
    if (audioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SoundPlayer::Open() {
    if (device_) return true;
    if (!audioInit_) {
        // SDL would otherwise turn SIGINT and SIGTERM into events nobody reads here, and the
        // game could no longer be stopped by a signal.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "quoxel: no audio (%s); playing without sound\n", SDL_GetError());
            return false;
        }
        // Remembered apart from the device, so a retry after a failed device open does not
        // initialise audio again.
        audioInit_ = true;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // Counted per channel: 1024 stereo frames are 2048 values or 4096 bytes, about 23 ms at 44100
    // Hz.
    want.samples = 1024;
    want.callback = &SoundPlayer::Callback;
    want.userdata = this;
    // The last 0 allows no format changes; SDL converts for the hardware where needed.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        std::fprintf(stderr, "quoxel: no audio device (%s); playing without sound\n",
                     SDL_GetError());
        return false;
    }
    frequency_ = have.freq;
    channels_ = have.channels;
    // A newly opened device is paused until this call.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SoundPlayer::Load(int n, const std::string& path) {
    if (!core::sounds::IsSound(n)) return;
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &buffer, &length))
        throw core::IoError(path, SDL_GetError());
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS,
                          Uint8(channels_), frequency_) < 0) {
        SDL_FreeWAV(buffer);
        throw core::IoError(path, SDL_GetError());
    }
    // The conversion works in place and may grow the data, so the buffer is len_mult times the
    // file's length.
    std::vector<uint8_t> work(size_t(length) * size_t(cvt.len_mult > 0 ? cvt.len_mult : 1));
    std::memcpy(work.data(), buffer, length);
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = int(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) throw core::IoError(path, SDL_GetError());
    size_t bytes = cvt.needed ? size_t(cvt.len_cvt) : size_t(length);
    std::vector<int16_t> samples(bytes / sizeof(int16_t));
    std::memcpy(samples.data(), work.data(), samples.size() * sizeof(int16_t));

    // Loading and converting happen before the lock, so the audio thread waits only for the swap.
    // A load that throws leaves the old sound untouched.
    if (device_) SDL_LockAudioDevice(device_);
    voices_[n - 1].samples = std::move(samples);
    voices_[n - 1].position = 0;
    voices_[n - 1].playing = false;
    if (device_) SDL_UnlockAudioDevice(device_);
}

bool SoundPlayer::Loaded(int n) const {
    return core::sounds::IsSound(n) && !voices_[n - 1].samples.empty();
}

void SoundPlayer::Play(int n, bool enabled) {
    if (!enabled || !core::sounds::IsSound(n)) return;
    Voice& v = voices_[n - 1];
    if (device_) SDL_LockAudioDevice(device_);
    // Counts every enabled request for a valid number, even with no device or samples.
    ++v.starts;
    v.position = 0; // a sound still playing starts over
    v.playing = device_ != 0 && !v.samples.empty();
    if (device_) SDL_UnlockAudioDevice(device_);
}

int SoundPlayer::Starts(int n) const {
    return core::sounds::IsSound(n) ? voices_[n - 1].starts : 0;
}

void SoundPlayer::Callback(void* self, uint8_t* stream, int len) {
    static_cast<SoundPlayer*>(self)->Mix(reinterpret_cast<int16_t*>(stream),
                                         len / int(sizeof(int16_t)));
}

void SoundPlayer::Mix(int16_t* out, int count) {
    // Sums are 32-bit so that loud voices don't wrap: 20000 + 20000 gives 40000, clipped to 32767
    // at the end.
    std::vector<int32_t> acc(size_t(count), 0);
    for (Voice& v : voices_) {
        if (!v.playing) continue;
        size_t left = v.samples.size() - v.position;
        // A voice with 500 samples left fills 500 of 2048 places, adds nothing to the rest and
        // stops.
        size_t take = left < size_t(count) ? left : size_t(count);
        for (size_t i = 0; i < take; ++i)
            acc[i] += v.samples[v.position + i];
        v.position += take;
        if (v.position >= v.samples.size()) v.playing = false;
    }
    for (int i = 0; i < count; ++i)
        out[i] = int16_t(acc[size_t(i)] > 32767    ? 32767
                         : acc[size_t(i)] < -32768 ? -32768
                                                   : acc[size_t(i)]);
}

} // namespace platform
