// The headless game: one run of the play window's timer over a level or a map, driven by a key
// file, ending with one JSON object of the game's state and what it showed and played.
#include "tools/quoxtool/command.h"
#include "tools/quoxtool/netsim.h"

#include "core/codepage.h"
#include "core/error.h"
#include "core/fileio.h"
#include "core/leveltables.h"
#include "core/png.h"
#include "core/text.h"
#include "engine/digest.h"
#include "engine/headless.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace quoxtool {
namespace {

// Plays the game without a window and prints its final state as one line of JSON. Run first hands
// --host and --join to RunNetworkSim, lending it StateJson as the printer. Otherwise it settles
// paths and options, loads the data, then either plays a replay or starts a game and ticks it with
// the keys of a file. The order matters: paths become absolute before Load, and a password gets
// its level between Load and Start. The picture and the JSON come last, for both kinds of run.
std::vector<std::string> SplitPlayers(const std::string& list) {
    std::vector<std::string> parts;
    std::string rest = list;
    for (;;) {
        const size_t comma = rest.find(',');
        // With no comma left, find gives npos and substr takes the whole rest, so the last part is
        // stored before the return. "1,3" gives "1" and "3"; an empty list gives one empty part,
        // not none.
        parts.push_back(rest.substr(0, comma));
        if (comma == std::string::npos) return parts;
        rest.erase(0, comma + 1);
    }
}

// An option check: the text returned is the complaint about the first bad part, and an empty text
// means the list is good. Repeats pass, as "2,2" only sets the same player's flag twice.
std::string PlayersFault(const std::string& list) {
    for (const std::string& part : SplitPlayers(list)) {
        const std::string fault = NumberIn(1, 4)(part);
        if (!fault.empty()) return fault;
    }
    return "";
}

// Loading can make the data folder the current one, so relative paths must be fixed before that.
// An empty path stays empty because callers take it as "option not given".
std::string Absolute(const std::string& path) {
    return path.empty() ? path : std::filesystem::absolute(path).string();
}

// Keys stay in the order written, so the output reads like the state it shows; no spacing.
using Json = nlohmann::ordered_json;

// Texts are Windows-1252 bytes; JSON holds Unicode.
Json Text(const std::string& bytes) {
    // The JSON library's dump() throws on a string that is not valid UTF-8, so a raw byte such as
    // 0xE9 would stop the whole output.
    return core::CodePageToUtf8(bytes);
}

// No field names the kind of an event; a reader tells it by which key follows "step": sound,
// message, window or menuRequest.
Json Events(const std::vector<engine::ShellEvent>& events) {
    using Kind = engine::ShellEvent::Kind;
    // Made an array at once, so that a game without events prints [] and not null.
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

// Builds the object in print order. Players, segments, key kinds and cells are counted from 1 in
// the game's tables, while the JSON arrays start at 0, so player 1 is players[0].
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
        // Only the first Length entries are printed. Two numbers in braces become an array: a
        // segment at column 5, row 7 prints as [5,7].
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
    j["digest"] = engine::PlayDigestHex(g);
    Json controls = Json::array();
    for (int n = 1; n <= engine::MaxPlayers; ++n)
        controls.push_back(g.Controls[size_t(n)]);
    j["controls"] = controls;
    j["events"] = Events(shell.events);
    if (cells) {
        Json all = Json::array();
        // Column by column: cell (x, y) lands at index (x-1) * FieldRows + (y-1), so with 41 rows
        // cell (2, 1) is entry 41.
        for (int x = 1; x <= core::FieldColumns; ++x)
            for (int y = 1; y <= core::FieldRows; ++y) {
                const core::TCell& c = g.Cells[size_t(x)][size_t(y)];
                all.push_back({c.Sprite, c.Ground, c.Builds, c.Cover, c.HT, c.LT, c.ST});
            }
        j["cells"] = all;
    }
    return j.dump();
}

// The game the options describe: who plays, the settings, the level or map file.
engine::HeadlessOptions GameOptions(const Parsed& p) {
    engine::HeadlessOptions o;
    // The default options have worm 1 playing; without this, "--players 2" would start worm 1 as
    // well.
    o.playing.fill(false);
    for (const std::string& part : SplitPlayers(p.Value("--players")))
        o.playing[size_t(Number(part, "--players", 1, 4))] = true;
    // This option has no default, and splitting its empty value would still give one empty part to
    // turn into a number.
    if (p.Given("--computer"))
        for (const std::string& part : SplitPlayers(p.Value("--computer")))
            o.computer[size_t(Number(part, "--computer", 1, 4))] = 1;
    o.difficulty = p.Int("--difficulty");
    o.modes.ILmatch = p.Flag("--ilmatch");
    o.modes.Fight = p.Flag("--fight");
    o.modes.Sounds = p.Int("--sounds") != 0;
    o.seed = std::strtoull(p.Value("--seed").c_str(), nullptr, 10);
    // Level 1 is a placeholder when --password is used; Run puts the password's level in its place
    // before Start.
    o.level = p.Given("--level") ? p.Int("--level") : 1;
    o.map = Absolute(p.Value("--map"));
    o.record = p.Given("--record");
    return o;
}

// Asks Given and not Value, since options such as --players have a default and would look set on
// every run. Options about output or folders, such as --png and --data, stay allowed.
void CheckReplayAlone(const Parsed& p) {
    for (const char* own :
         {"--level", "--map", "--players", "--computer", "--difficulty", "--fight", "--ilmatch",
          "--sounds", "--seed", "--keys", "--record", "--password"})
        if (p.Given(own))
            throw UsageError(std::string("--replay plays the game its file holds: leave out ") +
                             own);
}

// The level a password opens, as the password window finds it.
int PasswordLevel(const engine::GameState& g, const std::string& password) {
    // Needs the password table in the state, so it can only be called after Load.
    const int level = core::MatchPassword(g.Passwords, password);
    if (level <= 0) throw Failure(password + " is the password of no level");
    return level;
}

int Run(const Parsed& p) {
    if (p.Given("--host") || p.Given("--join"))
        return RunNetworkSim(p, [&](const auto& g, const auto& shell, int steps) {
            return StateJson(g, shell, steps, p.Flag("--cells"));
        });
    const std::string replay = Absolute(p.Value("--replay"));
    const std::string record = Absolute(p.Value("--record"));
    const std::string png = Absolute(p.Value("--png"));
    if (!replay.empty()) CheckReplayAlone(p);
    // Counts the three ways to choose a level: none gives 0, --level with --map gives 2, and both
    // are refused.
    if (replay.empty() && int(p.Given("--level")) + p.Given("--map") + p.Given("--password") != 1)
        throw UsageError("sim needs one of --level N and --map FILE (or --password P)");
    int width = 0, height = 0;
    ParseSize(p.Value("--surface"), width, height);
    engine::HeadlessOptions options = GameOptions(p);
    const std::string keysFile = Absolute(p.Value("--keys"));
    const engine::KeyFile keys =
        keysFile.empty() ? engine::KeyFile{} : engine::ReadKeyFile(keysFile);

    engine::HeadlessGame game(width, height);
    game.Load(p.Value("--data"), p.Value("--set"));
    if (!replay.empty()) {
        // --steps has a default of 100 that would cut a longer replay short, so only a typed value
        // counts; -1 stands for no limit.
        game.PlayReplay(replay, p.Given("--steps") ? p.Int("--steps") : -1);
    } else {
        // The set's own passwords, once Load has read them.
        if (p.Given("--password"))
            options.level = PasswordLevel(game.state(), p.Value("--password"));
        game.Start(options);
        const int steps = p.Int("--steps");
        // Key steps count from 1, so the first tick, with ticks() still 0, takes the keys of step
        // 1. Tick does the work inside the condition, and a false result ends the run early. With
        // --steps 0 the state is printed as Start left it.
        while (game.ticks() < steps && game.Tick(keys.At(game.ticks() + 1))) {
        }
        if (!record.empty()) core::WriteFileAtomic(record, game.RecordedReplay());
    }
    const engine::PixelSurface& surface = *game.surface();
    if (!png.empty()) core::WritePng(png, surface.Width(), surface.Height(), surface.Pixels());
    // Reports the ticks really played, which can be fewer than --steps asked for.
    std::printf("%s\n",
                StateJson(game.state(), game.shell(), game.ticks(), p.Flag("--cells")).c_str());
    return 0;
}

// A nullptr in place of the value's name marks a plain flag, read with Flag. The text after the
// description is the default that Value returns when the option is left out.
Registrar reg(
    {"sim",
     "the game without a window: plays timer ticks and prints the state as JSON",
     {},
     {{"--data", "DIR", "the data folder (default: here)"},
      {"--level", "N", "play level N of the archive", "", NumberIn(1, 65535)},
      {"--map", "FILE.qmf", "play this map, as the menu's \"Choose...\" does"},
      {"--password", "P", "play the level whose password is P"},
      {"--set", "FILE.grpa", "play the levels of this level set"},
      {"--players", "1,2,3,4", "who plays", "1", PlayersFault},
      {"--computer", "1,2,3,4", "players the computer steers (they play too)", "", PlayersFault},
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
      {"--record", "FILE.qrp", "write the game played as a replay"},
      {"--host", "[ADDRESS:]PORT", "host a network game on this port"},
      {"--wait", "K", "machines to wait for before the start", "1", NumberIn(1, 3)},
      {"--timeout", "S", "seconds to wait for them", "30", NumberIn(1, 3600)},
      {"--join", "ADDRESS:PORT", "join the network game hosted there"},
      {"--input-delay", "N", "host: ticks a key waits on its own machine", "", NumberIn(0, 30)},
      {"--lockstep", nullptr, "play every tick only once every machine's input for it is in"}},
     "quoxtool sim --data build/data --level 1 --keys tests/data/levels/level01.keys "
     "--steps 400",
     Run});

} // namespace
} // namespace quoxtool
