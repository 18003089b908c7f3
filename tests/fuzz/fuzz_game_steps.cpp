// Any map, played: four worms steered by the input's bytes for a few hundred steps. The engine
// may touch no cell outside the field but the trigger cell, whatever the map's sprites and tags.
#include "core/mapfile.h"
#include "engine/game.h"
#include "engine/shell.h"
#include "engine/surface.h"

#include <memory>

namespace {

// Plays one input to its end without a window and traps if a cell around the field was written.
// The same bytes serve three times: all of them as the map, the last one as the game modes, and
// each in turn as a possible key press. The shell drops every request the engine makes, so only
// the game state and the pixel surface carry anything from step to step.
class QuietShell : public engine::Shell {
  public:
    void ShowInfo(const engine::InfoMessage&) override {}
    void ShowQuitConfirmation() override {}
    void PlaySound(int) override {}
    void SetPasswordEntry(const std::string&) override {}
    void SetStepInterval(int) override {}
};

void MakeTiles(core::TileTable& tiles) {
    const std::pair<const char*, const char*> defs[] = {
        {"floor", ""},       {"wall", "KILL"},     {"water", "KILL"},   {"ice", "NOCTRL"},
        {"lever", "SWITCH"}, {"lever2", "SWITCH"}, {"block1", "PUSH1"}, {"block2", "PUSH2"},
        {"block3", "PUSH3"}, {"block4", "PUSH4"},  {"raft1", "FLOAT1"}, {"raft2", "FLOAT2"},
        {"raft3", "FLOAT3"}, {"raft4", "FLOAT4"},  {"worm100", ""},     {"worm200", ""},
        {"worm300", ""},     {"worm400", ""},      {"key", ""},         {"glass", ""},
    };
    for (const auto& [name, attrs] : defs) {
        const uint16_t n = core::RegisterCachedTile(tiles, name, attrs);
        // Each tile gets one flat colour from its number, so tile 3 is filled with 0x030303; glass
        // then has every second pixel made transparent.
        tiles.Tiles[n].Pixels.fill(0x010101u * n);
        if (std::string(name) == "glass")
            for (int i = 0; i < core::TilePixels; i += 2)
                tiles.Tiles[n].Pixels[size_t(i)] = core::TransparentColour;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::PixelSurface surface(320, 240);
    QuietShell shell;
    auto g = std::make_unique<engine::GameState>();
    MakeTiles(*g->Tiles);
    g->surface = &surface;
    g->shell = &shell;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    engine::ReadMapBytes(*g, bytes);
    // The last input byte picks the modes, so every rule gets its turn.
    const uint8_t modes = size ? data[size - 1] : 0;
    // Bit 0 sets ILmatch, bit 1 Fight, and the rest a difficulty from 1 to 5: 0x0B gives 1, 1 and
    // 1 + 2 % 5 = 3.
    g->ILmatch = modes & 1;
    g->Fight = (modes >> 1) & 1;
    g->Difficulty = uint8_t(1 + (modes >> 2) % 5);
    for (int k = 1; k <= 4; ++k)
        g->Players[size_t(k)].Lives = 3;
    engine::GameSetup everybody;
    for (int k = 1; k <= 4; ++k) {
        everybody.Playing[size_t(k)] = true;
        everybody.Names[size_t(k)] = "P" + std::to_string(k);
    }
    engine::NewGame(*g, everybody);
    static const uint32_t keys[] = {0x26, 0x28, 0x25, 0x27, 'W',  'S',  'A',  'D',
                                    'I',  'K',  'J',  'L',  0x68, 0x65, 0x64, 0x66};
    for (int step = 0; step < 300 && !g->MenuRequest; ++step) {
        // Short inputs repeat: with 5 bytes, step 7 reads data[2]. An empty input gives 0, which
        // presses nothing.
        const uint8_t b = size ? data[size_t(step) % size] : 0;
        // The high bit decides whether a key is pressed and the low four bits which: 0x85 presses
        // keys[5], 'S'.
        if (b & 0x80) engine::KeyDown(*g, keys[b % 16]);
        engine::OneGameStep(*g);
        // The surface is static and outlives this run, so its recorded texts would otherwise pile
        // up over steps and inputs.
        surface.texts.clear();
        bool anyAlive = false;
        for (int k = 1; k <= 4; ++k)
            anyAlive = anyAlive || g->Players[size_t(k)].Alive;
        if (!anyAlive) break;
    }
    for (int x = 0; x <= core::FieldColumns + 1; ++x)
        for (int y = 0; y <= core::FieldRows + 1; ++y) {
            if (core::InField(x, y) || (x == engine::TriggerX && y == engine::TriggerY)) continue;
            if (!(g->Cells[size_t(x)][size_t(y)] == core::TCell{})) __builtin_trap();
        }
    return 0;
}
