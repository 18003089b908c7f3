/*
 * Runs the sound player on SDL's dummy audio driver, with small wave files written into temporary
 * folders. As nothing can be heard, the tests go by what the player reports: whether a sound is
 * loaded and how often it was started. The driver is chosen by an environment variable that must
 * be set before Open. That variable and the signal handlers belong to the whole process, so a test
 * that changes them puts them back for the next one.
 */
#include "core/error.h"
#include "platform/sound.h"

#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <cstdlib>
#include <fstream>

namespace {
// A minimal 8-bit mono PCM WAV of `samples` samples.
void WriteWav(const std::string& path, int samples) {
    // WAV numbers are little-endian, so the lowest byte goes first: 2000, or 0x7D0, is written as
    // D0 07 00 00.
    auto u32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s.push_back(char((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [](std::string& s, uint16_t v) {
        s.push_back(char(v & 0xFF));
        s.push_back(char(v >> 8));
    };
    std::string w = "RIFF";
    // The size counts what follows this field: 4 bytes of WAVE, 24 of the format chunk, 8 of the
    // data header, then one byte per sample. For 2000 samples that is 2036.
    u32(w, uint32_t(36 + samples));
    w += "WAVEfmt ";
    u32(w, 16);
    u16(w, 1);     // PCM
    u16(w, 1);     // mono
    u32(w, 11025); // rate
    u32(w, 11025); // bytes per second
    u16(w, 1);     // block align
    u16(w, 8);     // bits
    w += "data";
    u32(w, uint32_t(samples));
    // 8-bit samples are unsigned with silence at 0x80, so these two values swing equally far to
    // either side.
    for (int i = 0; i < samples; ++i)
        w.push_back(char(i % 2 ? 0xC0 : 0x40));
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // player loads it.
    std::ofstream(path, std::ios::binary) << w;
}
} // namespace

class SoundTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { qputenv("SDL_AUDIODRIVER", "dummy"); }

    void loadsAndRestartsSounds() {
        QTemporaryDir dir;
        std::string wav = dir.filePath("coin.wav").toStdString();
        WriteWav(wav, 2000);
        platform::SoundPlayer player;
        QVERIFY(player.Open());
        player.Load(core::sounds::Coin, wav);
        QVERIFY(player.Loaded(core::sounds::Coin));
        QVERIFY(!player.Loaded(core::sounds::LastCoin));
        player.Play(core::sounds::Coin);
        player.Play(core::sounds::Coin); // restarts
        // The second Play counts as a start of its own.
        QCOMPARE(player.Starts(core::sounds::Coin), 2);
        player.Play(core::sounds::Coin, false); // sounds off: nothing
        player.Play(core::sounds::Count + 1);   // no such sound
        player.Play(0);
        // Still 2: the muted play adds nothing, and the two numbers outside the range of sounds
        // are ignored without an error.
        QCOMPARE(player.Starts(core::sounds::Coin), 2);
    }

    void signalsStillEndTheProgram() {
        // With the default handlers in place (the test runner has its own), opening the audio
        // must leave them: SDL would take over SIGTERM and SIGINT.
        const int sigs[2] = {SIGTERM, SIGINT};
        struct sigaction saved[2]{};
        for (int i = 0; i < 2; ++i) {
            struct sigaction dfl {};
            dfl.sa_handler = SIG_DFL;
            QCOMPARE(sigaction(sigs[i], &dfl, &saved[i]), 0);
        }
        bool kept = true;
        {
            platform::SoundPlayer player;
            player.Open();
            for (int i = 0; i < 2; ++i) {
                struct sigaction now {};
                // With no new action given, sigaction only reads the handler. It is read while the
                // player is still open.
                sigaction(sigs[i], nullptr, &now);
                kept = kept && now.sa_handler == SIG_DFL;
            }
        }
        // Restored before the check, because a failing QVERIFY returns at once and would leave the
        // runner without its handlers.
        for (int i = 0; i < 2; ++i)
            sigaction(sigs[i], &saved[i], nullptr);
        QVERIFY(kept);
    }

    void missingOrBrokenWaveStopsLoading() {
        QTemporaryDir dir;
        std::string bad = dir.filePath("boom.wav").toStdString();
        std::ofstream(bad) << "not a wave";
        platform::SoundPlayer player;
        player.Open();
        // A missing file and an unreadable one must fail alike, with the error naming the file at
        // fault.
        for (const std::string& path : {dir.filePath("none.wav").toStdString(), bad}) {
            try {
                player.Load(core::sounds::Death, path);
                QFAIL("expected an IoError");
            } catch (const core::IoError& e) {
                QCOMPARE(e.file(), path);
            }
        }
        QVERIFY(!player.Loaded(core::sounds::Death));
    }

    void withoutDeviceTheGameStaysSilent() {
        // A driver that cannot open: the player still loads files and takes plays.
        qputenv("SDL_AUDIODRIVER", "no-such-driver");
        QTemporaryDir dir;
        std::string wav = dir.filePath("drown.wav").toStdString();
        WriteWav(wav, 100);
        {
            platform::SoundPlayer player;
            QVERIFY(!player.Open());
            QVERIFY(!player.HasDevice());
            player.Load(core::sounds::Sinking, wav);
            player.Play(core::sounds::Sinking);
            // Starts are counted even without a device, so the count shows that the play was
            // accepted, not that it was heard.
            QCOMPARE(player.Starts(core::sounds::Sinking), 1);
        }
        qputenv("SDL_AUDIODRIVER", "dummy");
    }
};

QTEST_GUILESS_MAIN(SoundTest)
#include "sound_test.moc"
