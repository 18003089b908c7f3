#pragma once
// RIFF WAVE files of 16-bit PCM: the game's six sounds are written in this form.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// A mono 16-bit PCM WAVE file of the samples at the given rate.
std::string WavBytes(const std::vector<int16_t>& samples, uint32_t sampleRate);

struct WavInfo {
    uint16_t Format = 0; // 1 = PCM
    uint16_t Channels = 0;
    uint32_t SampleRate = 0;
    uint16_t BitsPerSample = 0;
    uint32_t DataBytes = 0;
    std::vector<int16_t> Samples; // only for 16-bit PCM
};

// Reads the "fmt " and "data" chunks of a RIFF WAVE file. False for anything else, including a
// data chunk that claims more bytes than the file holds.
bool ReadWav(std::string_view bytes, WavInfo& info);

} // namespace core
