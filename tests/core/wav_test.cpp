// WAVE files: what the writer produces reads back, and damaged files are refused.
#include "core/wav.h"

#include <gtest/gtest.h>

namespace {

TEST(Wav, MonoPcmRoundTrip) {
    const std::vector<int16_t> samples{0, 1000, -32768, 32767, -1};
    const std::string bytes = core::WavBytes(samples, 22050);
    EXPECT_EQ(bytes.size(), 44u + 2 * samples.size());
    core::WavInfo info;
    ASSERT_TRUE(core::ReadWav(bytes, info));
    EXPECT_EQ(info.Format, 1);
    EXPECT_EQ(info.Channels, 1);
    EXPECT_EQ(info.SampleRate, 22050u);
    EXPECT_EQ(info.BitsPerSample, 16);
    EXPECT_EQ(info.DataBytes, 10u);
    EXPECT_EQ(info.Samples, samples);
}

TEST(Wav, RefusesDamagedFiles) {
    const std::string good = core::WavBytes({1, 2, 3}, 8000);
    std::string lying = good;
    lying[40] = char(0x7F); // the data chunk claims more bytes than there are
    std::string noFormat = good;
    noFormat.replace(12, 4, "junk"); // "fmt " renamed: data comes without a format
    const std::string cases[] = {"",    good.substr(0, 11), "RIFF\0\0\0\0AVI ",
                                 lying, noFormat,           good.substr(0, 36)};
    for (const auto& bytes : cases) {
        core::WavInfo info;
        EXPECT_FALSE(core::ReadWav(bytes, info)) << bytes.size();
    }
}

} // namespace
