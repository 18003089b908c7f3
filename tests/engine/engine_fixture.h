#pragma once
// A small game for the engine's tests: the headless game on an 800 x 600 pixel surface, a shell
// that records what the game shows as the engine handed it over, and a handful of solid tiles
// made in code.
#include "core/sounds.h"
#include "core/sprites.h"
#include "engine/game.h"
#include "engine/headless.h"
#include "engine/render.h"
#include "engine/steprecord.h"
#include "engine/surface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace sprites = core::sprites;
namespace sounds = core::sounds;

namespace enginetest {

class RecordingShell : public engine::Shell {
  public:
    void ShowInfo(const engine::InfoMessage& m) override { infos.push_back(m); }
    void ShowQuitConfirmation() override { ++quits; }
    void PlaySound(int n) override { sounds.push_back(n); }
    void SetPasswordEntry(const std::string& text) override { password = text; }
    void SetStepInterval(int ms) override { interval = ms; }

    int Count(int sound) const {
        int n = 0;
        for (int s : sounds)
            n += s == sound;
        return n;
    }

    std::vector<engine::InfoMessage> infos;
    std::vector<int> sounds;
    int quits = 0;
    std::string password;
    int interval = 0;
    std::array<bool, 5> checked{false, true, false, false, false};
    std::array<std::string, 5> names{"", "Ann", "Bob", "Cid", "Dee"};
};

struct Game {
    explicit Game(int w = 800, int h = 600) : headless(w, h) {
        g.shell = &shell;
        floor = Tile("floor", 0x101010);
        wall = Tile("wall", 0x808080, "KILL");
        water = Tile("water", 0xFF0000, "KILL");
        ice = Tile("ice", 0xEEEEEE, "NOCTRL");
        for (int k = 1; k <= 4; ++k) {
            worm[k] = Tile("worm" + std::to_string(k) + "00", 0x0000A0u + uint32_t(k));
            g.Players[size_t(k)].WormTile = worm[k];
        }
        for (int n = 1; n <= 9; ++n)
            g.CoinSprites[size_t(n)] = Tile("coin" + std::to_string(n), 0x00C000u + uint32_t(n));
        for (int q = 1; q <= 4; ++q) {
            push[q] = Tile("block" + std::to_string(q), 0x404000u + uint32_t(q),
                           "PUSH" + std::to_string(q));
            floating[q] = Tile("raft" + std::to_string(q), 0x505000u + uint32_t(q),
                               "FLOAT" + std::to_string(q));
        }
        key = Tile("key", 0x00FFFF);
        for (int x = 1; x <= core::FieldColumns; ++x)
            for (int y = 1; y <= core::FieldRows; ++y)
                g.Cells[size_t(x)][size_t(y)].Ground = floor;
        engine::ScaleTiles(g);
    }

    // A solid tile of one colour.
    uint16_t Tile(const std::string& name, uint32_t colour, const std::string& attrs = "") {
        auto& table = *g.Tiles;
        const uint16_t n = core::RegisterCachedTile(table, name, attrs);
        table.Tiles[n].Pixels.fill(colour);
        return n;
    }

    // A map's cells, all floor: the start of a map file made in a test.
    core::CellGrid FloorCells() const {
        core::CellGrid cells{};
        for (int x = 1; x <= core::FieldColumns; ++x)
            for (int y = 1; y <= core::FieldRows; ++y)
                cells[size_t(x)][size_t(y)].Ground = floor;
        return cells;
    }

    core::TCell& C(int x, int y) { return g.Cells[size_t(x)][size_t(y)]; }
    engine::TPlayer& P(int k) { return g.Players[size_t(k)]; }

    // Worm k at (x, y) heading (dx, dy), `length` segments straight behind it, alive.
    void Worm(int k, int x, int y, int dx, int dy, int length = 3, int lives = 3) {
        engine::PlacePlayer(g, k, x, y, dx, dy, length);
        P(k).Lives = uint8_t(lives);
        P(k).Name = shell.names[size_t(k)];
    }

    void Sprite(int x, int y, int sprite, int ht = 0, int lt = 0, int st = 0) {
        core::TCell& c = C(x, y);
        c.Sprite = uint16_t(sprite);
        c.HT = uint16_t(ht);
        c.LT = uint16_t(lt);
        c.ST = uint16_t(st);
    }

    // The set-up of the shell's player boxes, the computer flags and keys the game has, these
    // modes and seed: what a menu with these boxes would start.
    engine::GameSetup Setup(const engine::GameModeBoxes& modes = {}, uint64_t seed = 1) const {
        engine::GameSetup s;
        s.Modes = modes;
        s.Computer = g.Computer;
        s.Controls = engine::OwnControls(g);
        s.Seed = seed;
        for (size_t k = 1; k <= engine::MaxPlayers; ++k) {
            s.Playing[k] = shell.checked[k];
            s.Names[k] = shell.names[k];
        }
        return s;
    }

    // Steps as a tick does: each step's record (its drawing, sounds, windows and a level to
    // load) carried out after the step.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) {
            engine::StepRecord record;
            g.Record = &record;
            engine::OneGameStep(g);
            g.Record = nullptr;
            engine::CarryOut(g, record);
        }
    }

    engine::HeadlessGame headless;
    engine::GameState& g = headless.state();
    engine::PixelSurface& surface = *headless.surface();
    RecordingShell shell;
    uint16_t floor, wall, water, ice, key;
    uint16_t worm[5]{}, push[5]{}, floating[5]{};
};

// Runs each test inside a fresh folder of its own: level loading, replays and the score table
// write their files in the current folder.
class InFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        dir_ = std::filesystem::temp_directory_path() /
               ("quox_engine_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path old_, dir_;
};

} // namespace enginetest
