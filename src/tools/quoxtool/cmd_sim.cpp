// The headless game: one run of the play window's timer over a level or a map, driven by a key
// file, ending with one JSON object of the game's state and what it showed and played.
#include "tools/quoxtool/command.h"

#include "core/codepage.h"
#include "core/error.h"
#include "core/fileio.h"
#include "core/leveltables.h"
#include "core/png.h"
#include "core/text.h"
#include "engine/computer.h"
#include "engine/game.h"
#include "engine/levelset.h"
#include "engine/replay.h"
#include "engine/scriptedshell.h"
#include "engine/startup.h"
#include "engine/state.h"
#include "engine/surface.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quoxtool {
namespace {

std::vector<std::string> SplitPlayers(const std::string& list) {
    std::vector<std::string> parts;
    std::string rest = list;
    for (;;) {
        const size_t comma = rest.find(',');
        parts.push_back(rest.substr(0, comma));
        if (comma == std::string::npos) return parts;
        rest.erase(0, comma + 1);
    }
}

std::string PlayersFault(const std::string& list) {
    for (const std::string& part : SplitPlayers(list)) {
        const std::string fault = NumberIn(1, 4)(part);
        if (!fault.empty()) return fault;
    }
    return "";
}

std::string Absolute(const std::string& path) {
    return path.empty() ? path : std::filesystem::absolute(path).string();
}

// Key presses by step, in file order. A line is "step code"; blank and "#" lines are skipped.
std::map<int, std::vector<uint32_t>> ReadKeys(const std::string& path) {
    std::map<int, std::vector<uint32_t>> keys;
    if (path.empty()) return keys;
    int lineNo = 0;
    for (const std::string& raw : core::SplitLines(core::ReadFileBytes(path))) {
        ++lineNo;
        const std::string line = core::TrimLeadingSpaces(core::TrimTrailingSpaces(raw));
        if (line.empty() || line[0] == '#') continue;
        unsigned step = 0, code = 0;
        char extra = 0;
        if (std::sscanf(line.c_str(), "%u %u %c", &step, &code, &extra) != 2 || step < 1 ||
            code > 255)
            throw Failure(path + ":" + std::to_string(lineNo) + ": expected \"STEP KEYCODE\"");
        keys[int(step)].push_back(code);
    }
    return keys;
}

// Keys stay in the order written, so the output reads like the state it shows; no spacing.
using Json = nlohmann::ordered_json;

// Texts are Windows-1252 bytes; JSON holds Unicode.
Json Text(const std::string& bytes) {
    return core::CodePageToUtf8(bytes);
}

Json Events(const std::vector<engine::ShellEvent>& events) {
    using Kind = engine::ShellEvent::Kind;
    Json list = Json::array();
    for (const auto& e : events) {
        Json j;
        j["step"] = e.step;
        switch (e.kind) {
        case Kind::Sound:
            j["sound"] = e.number;
            break;
        case Kind::Message:
            j["message"] = Text(e.text);
            j["colour"] = e.colour;
            break;
        case Kind::Window:
        case Kind::Quit: {
            j["window"] = Text(e.text);
            Json lines = Json::array();
            for (const auto& l : e.lines)
                lines.push_back(Text(l));
            j["lines"] = lines;
            break;
        }
        case Kind::Menu:
            j["menuRequest"] = true;
            break;
        }
        list.push_back(j);
    }
    return list;
}

std::string StateJson(const engine::GameState& g, const engine::ScriptedShell& shell, int steps,
                      bool cells) {
    Json j;
    j["steps"] = steps;
    j["level"] = g.Level;
    j["levelSequence"] = g.LevelSequence != 0;
    j["running"] = g.Running != 0;
    j["menuRequest"] = g.MenuRequest != 0;
    j["mapName"] = Text(g.MapName);
    j["tileSize"] = g.TileSize;
    j["coin"] = {{"number", g.CoinNumber}, {"x", g.CoinX}, {"y", g.CoinY}};
    Json players = Json::array();
    for (int n = 1; n <= engine::MaxPlayers; ++n) {
        const engine::TPlayer& p = g.Players[size_t(n)];
        Json segments = Json::array();
        for (int i = 1; i <= p.Length; ++i)
            segments.push_back({p.Segments[size_t(i)].x, p.Segments[size_t(i)].y});
        players.push_back({{"number", n},
                           {"alive", p.Alive != 0},
                           {"lives", p.Lives},
                           {"points", p.Points},
                           {"coins", p.Coins},
                           {"length", p.Length},
                           {"targetLength", p.TargetLength},
                           {"dx", int(p.DX)},
                           {"dy", int(p.DY)},
                           {"segments", segments}});
    }
    j["players"] = players;
    Json keyRing = Json::array();
    for (int k = 1; k <= engine::KeyKinds; ++k)
        keyRing.push_back(g.KeyRing[size_t(k)].Count);
    j["keyRing"] = keyRing;
    Json controls = Json::array();
    for (int n = 1; n <= engine::MaxPlayers; ++n)
        controls.push_back(g.Controls[size_t(n)]);
    j["controls"] = controls;
    j["events"] = Events(shell.events);
    if (cells) {
        Json all = Json::array();
        for (int x = 1; x <= core::FieldColumns; ++x)
            for (int y = 1; y <= core::FieldRows; ++y) {
                const core::TCell& c = g.Cells[size_t(x)][size_t(y)];
                all.push_back({c.Sprite, c.Ground, c.Builds, c.Cover, c.HT, c.LT, c.ST});
            }
        j["cells"] = all;
    }
    return j.dump();
}

// Plays a replay file into g, one timer tick at a time, at most `limit` ticks (all when < 0).
// Returns the ticks played.
int PlayReplay(engine::GameState& g, engine::ScriptedShell& shell,
               const engine::PixelSurface& surface, const std::string& path, int limit) {
    engine::ReplayPlayer player(engine::ReadReplay(path));
    int done = 0;
    try {
        player.Start(g);
        shell.CollectMessages(surface);
        while (!player.Done(g) && (limit < 0 || done < limit)) {
            shell.step = ++done;
            player.Tick(g);
            shell.CollectMessages(surface);
        }
    } catch (const engine::ReplayMismatch& e) {
        throw Failure(path + ": " + e.what());
    }
    if (player.Done(g) && !player.ReachedFinal(g))
        throw Failure(path + ": the replay did not reach the state it recorded at its end");
    if (g.MenuRequest) shell.RecordMenuRequest();
    return done;
}

// The level a password opens, as the password window finds it.
int PasswordLevel(const engine::GameState& g, const std::string& password) {
    const int level = core::MatchPassword(g.Passwords, password);
    if (level <= 0) throw Failure(password + " is the password of no level");
    return level;
}

int Run(const Parsed& p) {
    const std::string& data = p.Value("--data");
    const std::string replay = Absolute(p.Value("--replay"));
    const std::string record = Absolute(p.Value("--record"));
    if (!replay.empty()) {
        for (const char* own :
             {"--level", "--map", "--players", "--computer", "--difficulty", "--fight", "--ilmatch",
              "--sounds", "--seed", "--keys", "--record", "--password"})
            if (p.Given(own))
                throw UsageError(std::string("--replay plays the game its file holds: leave out ") +
                                 own);
    }
    const std::string map = Absolute(p.Value("--map"));
    const int difficulty = p.Int("--difficulty");
    const bool fight = p.Flag("--fight");
    const bool ilmatch = p.Flag("--ilmatch");
    const int sounds = p.Int("--sounds");
    const int steps = p.Int("--steps");
    const std::string keysFile = Absolute(p.Value("--keys"));
    const bool cells = p.Flag("--cells");
    const std::string png = Absolute(p.Value("--png"));
    const std::string set = Absolute(p.Value("--set"));
    if (replay.empty() && int(p.Given("--level")) + p.Given("--map") + p.Given("--password") != 1)
        throw UsageError("sim needs one of --level N and --map FILE (or --password P)");
    const int first = p.Given("--level") ? p.Int("--level") : 1;
    int width = 0, height = 0;
    ParseSize(p.Value("--surface"), width, height);
    const unsigned long long seed = std::strtoull(p.Value("--seed").c_str(), nullptr, 10);

    engine::ScriptedShell shell;
    shell.playing.fill(false);
    for (const std::string& part : SplitPlayers(p.Value("--players")))
        shell.playing[size_t(Number(part, "--players", 1, 4))] = true;
    // A computer player plays, whether or not --players names it.
    std::array<uint8_t, engine::MaxPlayers + 1> computer{};
    if (p.Given("--computer"))
        for (const std::string& part : SplitPlayers(p.Value("--computer"))) {
            const int n = Number(part, "--computer", 1, 4);
            computer[size_t(n)] = 1;
            shell.playing[size_t(n)] = true;
        }
    const auto keys = ReadKeys(keysFile);

    if (!data.empty()) {
        std::error_code ec;
        std::filesystem::current_path(data, ec);
        if (ec) throw core::IoError(data, ec.message());
    }

    auto g = std::make_unique<engine::GameState>();
    engine::PixelSurface surface(width, height);
    g->surface = &surface;
    g->shell = &shell;
    shell.surface = &surface;
    const engine::StartupResult start = engine::LoadStartup(*g);
    if (!start.ok) throw Failure(start.label + " " + engine::InitProblemsText);
    if (!set.empty()) engine::UseLevelSet(*g, engine::ReadLevelSet(set));
    const int level = p.Given("--password") ? PasswordLevel(*g, p.Value("--password")) : first;
    int done = 0;
    if (!replay.empty()) {
        done = PlayReplay(*g, shell, surface, replay, p.Given("--steps") ? steps : -1);
        if (!png.empty()) core::WritePng(png, surface.Width(), surface.Height(), surface.Pixels());
        std::printf("%s\n", StateJson(*g, shell, done, cells).c_str());
        return 0;
    }
    g->Random.Seed(seed);
    g->Difficulty = uint8_t(difficulty);
    g->Computer = computer;

    engine::GameModeBoxes boxes;
    boxes.ILmatch = ilmatch;
    boxes.Fight = fight;
    boxes.Sounds = sounds != 0;
    engine::Replay recorded;
    g->Level = uint16_t(level); // before the record takes its first level
    if (!record.empty()) engine::BeginRecording(*g, recorded, seed, boxes, map);
    if (map.empty()) {
        engine::StartGame(*g, boxes);
    } else {
        engine::StartChosenMap(*g, boxes, map);
    }
    shell.CollectMessages(surface);

    for (int s = 1; s <= steps; ++s) {
        done = s;
        shell.step = s;
        // One tick of the play window's timer, with what the player did since the last one.
        shell.CloseWindows(*g);
        if (auto it = keys.find(s); it != keys.end())
            for (uint32_t code : it->second)
                engine::KeyDown(*g, code);
        if (g->Running) {
            engine::PressComputerKeys(*g);
            engine::OneGameStep(*g);
        }
        shell.CollectMessages(surface);
        if (g->MenuRequest) {
            shell.RecordMenuRequest();
            break;
        }
    }

    if (!record.empty()) {
        engine::EndRecording(*g);
        core::WriteFileAtomic(record, engine::ReplayText(recorded));
    }
    if (!png.empty()) core::WritePng(png, surface.Width(), surface.Height(), surface.Pixels());
    const std::string json = StateJson(*g, shell, done, cells);
    std::printf("%s\n", json.c_str());
    return 0;
}

Registrar reg({"sim",
               "the game without a window: plays timer ticks and prints the state as JSON",
               {},
               {{"--data", "DIR", "the data folder (default: here)"},
                {"--level", "N", "play level N of the archive", "", NumberIn(1, 65535)},
                {"--map", "FILE.qmf", "play this map, as the menu's \"Choose...\" does"},
                {"--password", "P", "play the level whose password is P"},
                {"--set", "FILE.grpa", "play the levels of this level set"},
                {"--players", "1,2,3,4", "who plays", "1", PlayersFault},
                {"--computer", "1,2,3,4", "players the computer steers (they play too)", "",
                 PlayersFault},
                {"--difficulty", "D", "1 (Easiest) to 5 (Inhuman)", "3", NumberIn(1, 5)},
                {"--fight", nullptr, "fight mode"},
                {"--ilmatch", nullptr, "trail mode"},
                {"--sounds", "0|1", "sounds on or off", "1", NumberIn(0, 1)},
                {"--seed", "S", "the game's random seed", "1", Unsigned()},
                {"--steps", "N", "timer ticks to play", "100", NumberIn(0, 10000000)},
                {"--keys", "FILE", "key presses, lines \"STEP KEYCODE\""},
                {"--surface", "WxH", "the surface's size", "800x600", SizeText()},
                {"--cells", nullptr, "print every cell too"},
                {"--png", "OUT.png", "write the last picture"},
                {"--replay", "FILE.qrp", "play this replay (its own game, to its end)"},
                {"--record", "FILE.qrp", "write the game played as a replay"}},
               "quoxtool sim --data build/data --level 1 --keys tests/data/levels/level01.keys "
               "--steps 400",
               Run});

} // namespace
} // namespace quoxtool
