// The headless game: one run of the play window's timer over a level or a map, driven by a key
// file, ending with one JSON object of the game's state and what it showed and played.
#include "tools/quoxtool/command.h"

#include "core/error.h"
#include "core/fileio.h"
#include "core/png.h"
#include "core/text.h"
#include "engine/game.h"
#include "engine/scriptedshell.h"
#include "engine/startup.h"
#include "engine/state.h"
#include "engine/surface.h"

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

// A deterministic JSON writer: keys in the order written, integers only, no spacing.
class Json {
  public:
    std::string out;
    void Open(char c) {
        Sep();
        out += c;
        first_ = true;
    }
    void Close(char c) {
        out += c;
        first_ = false;
    }
    void Key(const char* k) {
        Sep();
        Str(k);
        out += ':';
        first_ = true;
    }
    void Int(long long v) {
        Sep();
        out += std::to_string(v);
    }
    void Bool(bool v) {
        Sep();
        out += v ? "true" : "false";
    }
    void Text(const std::string& s) {
        Sep();
        Str(s);
    }

  private:
    void Sep() {
        if (!first_) out += ',';
        first_ = false;
    }
    void Str(const std::string& s) {
        out += '"';
        for (unsigned char c : s) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += char(c);
            } else if (c < 0x20 || c >= 0x7F) {
                // Texts are 8-bit Windows code page bytes; each byte stands for one character.
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += char(c);
            }
        }
        out += '"';
    }
    bool first_ = true;
};

void WriteEvents(Json& j, const std::vector<engine::ShellEvent>& events) {
    using Kind = engine::ShellEvent::Kind;
    j.Key("events");
    j.Open('[');
    for (const auto& e : events) {
        j.Open('{');
        j.Key("step");
        j.Int(e.step);
        switch (e.kind) {
        case Kind::Sound:
            j.Key("sound");
            j.Int(e.number);
            break;
        case Kind::Message:
            j.Key("message");
            j.Text(e.text);
            j.Key("colour");
            j.Int(e.colour);
            break;
        case Kind::Window:
        case Kind::Quit:
            j.Key("window");
            j.Text(e.text);
            j.Key("lines");
            j.Open('[');
            for (const auto& l : e.lines)
                j.Text(l);
            j.Close(']');
            break;
        case Kind::Menu:
            j.Key("menuRequest");
            j.Bool(true);
            break;
        }
        j.Close('}');
    }
    j.Close(']');
}

std::string StateJson(const engine::GameState& g, const engine::ScriptedShell& shell, int steps,
                      bool cells) {
    Json j;
    j.Open('{');
    j.Key("steps");
    j.Int(steps);
    j.Key("level");
    j.Int(g.Level);
    j.Key("levelSequence");
    j.Bool(g.LevelSequence != 0);
    j.Key("running");
    j.Bool(g.Running != 0);
    j.Key("menuRequest");
    j.Bool(g.MenuRequest != 0);
    j.Key("mapName");
    j.Text(g.MapName);
    j.Key("tileSize");
    j.Int(g.TileSize);
    j.Key("coin");
    j.Open('{');
    j.Key("number");
    j.Int(g.CoinNumber);
    j.Key("x");
    j.Int(g.CoinX);
    j.Key("y");
    j.Int(g.CoinY);
    j.Close('}');
    j.Key("players");
    j.Open('[');
    for (int n = 1; n <= engine::MaxPlayers; ++n) {
        const engine::TPlayer& p = g.Players[size_t(n)];
        j.Open('{');
        j.Key("number");
        j.Int(n);
        j.Key("alive");
        j.Bool(p.Alive != 0);
        j.Key("lives");
        j.Int(p.Lives);
        j.Key("points");
        j.Int(p.Points);
        j.Key("coins");
        j.Int(p.Coins);
        j.Key("length");
        j.Int(p.Length);
        j.Key("targetLength");
        j.Int(p.TargetLength);
        j.Key("dx");
        j.Int(p.DX);
        j.Key("dy");
        j.Int(p.DY);
        j.Key("segments");
        j.Open('[');
        for (int i = 1; i <= p.Length; ++i) {
            j.Open('[');
            j.Int(p.Segments[size_t(i)].x);
            j.Int(p.Segments[size_t(i)].y);
            j.Close(']');
        }
        j.Close(']');
        j.Close('}');
    }
    j.Close(']');
    j.Key("keyRing");
    j.Open('[');
    for (int k = 1; k <= engine::KeyKinds; ++k)
        j.Int(g.KeyRing[size_t(k)].Count);
    j.Close(']');
    j.Key("controls");
    j.Open('[');
    for (int n = 1; n <= engine::MaxPlayers; ++n) {
        j.Open('[');
        for (uint32_t code : g.Controls[size_t(n)])
            j.Int(code);
        j.Close(']');
    }
    j.Close(']');
    WriteEvents(j, shell.events);
    if (cells) {
        j.Key("cells");
        j.Open('[');
        for (int x = 1; x <= core::FieldColumns; ++x)
            for (int y = 1; y <= core::FieldRows; ++y) {
                const core::TCell& c = g.Cells[size_t(x)][size_t(y)];
                j.Open('[');
                for (int v : {c.Sprite, c.Ground, c.Builds, c.Cover, c.HT, c.LT, c.ST})
                    j.Int(v);
                j.Close(']');
            }
        j.Close(']');
    }
    j.Close('}');
    return j.out;
}

int Run(const Parsed& p) {
    const std::string& data = p.Value("--data");
    const std::string map = Absolute(p.Value("--map"));
    const int difficulty = p.Int("--difficulty");
    const bool fight = p.Flag("--fight");
    const bool ilmatch = p.Flag("--ilmatch");
    const int sounds = p.Int("--sounds");
    const int steps = p.Int("--steps");
    const std::string keysFile = Absolute(p.Value("--keys"));
    const bool cells = p.Flag("--cells");
    const std::string png = Absolute(p.Value("--png"));
    if (p.Given("--level") == p.Given("--map"))
        throw UsageError("sim needs one of --level N and --map FILE");
    const int level = p.Given("--level") ? p.Int("--level") : 1;
    int width = 0, height = 0;
    ParseSize(p.Value("--surface"), width, height);
    const unsigned long long seed = std::strtoull(p.Value("--seed").c_str(), nullptr, 10);

    engine::ScriptedShell shell;
    shell.playing.fill(false);
    for (const std::string& part : SplitPlayers(p.Value("--players")))
        shell.playing[size_t(Number(part, "--players", 1, 4))] = true;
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
    g->Random.Seed(seed);
    g->Difficulty = uint8_t(difficulty);

    engine::GameModeBoxes boxes;
    boxes.ILmatch = ilmatch;
    boxes.Fight = fight;
    boxes.Sounds = sounds != 0;
    if (map.empty()) {
        g->Level = uint16_t(level);
        engine::StartGame(*g, boxes);
    } else {
        engine::StartChosenMap(*g, boxes, map);
    }
    shell.CollectMessages(surface);

    int done = 0;
    for (int s = 1; s <= steps; ++s) {
        done = s;
        shell.step = s;
        // One tick of the play window's timer, with what the player did since the last one.
        shell.CloseWindows(*g);
        if (auto it = keys.find(s); it != keys.end())
            for (uint32_t code : it->second)
                engine::KeyDown(*g, code);
        if (g->Running) engine::OneGameStep(*g);
        shell.CollectMessages(surface);
        if (g->MenuRequest) {
            shell.RecordMenuRequest();
            break;
        }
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
                {"--players", "1,2,3,4", "who plays", "1", PlayersFault},
                {"--difficulty", "D", "1 (Easiest) to 5 (Inhuman)", "3", NumberIn(1, 5)},
                {"--fight", nullptr, "fight mode"},
                {"--ilmatch", nullptr, "trail mode"},
                {"--sounds", "0|1", "sounds on or off", "1", NumberIn(0, 1)},
                {"--seed", "S", "the game's random seed", "1", Unsigned()},
                {"--steps", "N", "timer ticks to play", "100", NumberIn(0, 10000000)},
                {"--keys", "FILE", "key presses, lines \"STEP KEYCODE\""},
                {"--surface", "WxH", "the surface's size", "800x600", SizeText()},
                {"--cells", nullptr, "print every cell too"},
                {"--png", "OUT.png", "write the last picture"}},
               "quoxtool sim --data build/data --level 1 --keys tests/data/levels/level01.keys "
               "--steps 400",
               Run});

} // namespace
} // namespace quoxtool
