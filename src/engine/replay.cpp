// Replays: recording a game where its keys, window choices and maps reach it, the record's
// text file, and playing a record back into a game.
#include "engine/replay.h"

#include "core/error.h"
#include "core/fileio.h"
#include "core/text.h"
#include "engine/levelset.h"
#include "engine/shell.h"
#include "engine/surface.h"
#include "engine/tick.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <memory>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

// ---- Hashes ---------------------------------------------------------------------------------

// FNV-1a: tells one version of a map from another; nobody is expected to forge one.
struct Fnv {
    // The standard 64-bit offset basis of FNV-1a, and so also the hash of no bytes at all.
    uint64_t h = 0xcbf29ce484222325ull;
    // The byte is mixed in before the multiplication, which is what makes this the 1a form. The
    // product wraps modulo 2^64, as unsigned arithmetic does.
    void Byte(uint8_t b) { h = (h ^ b) * 0x100000001b3ull; }
    void Bytes(std::string_view s) {
        for (char c : s)
            Byte(uint8_t(c));
    }
    // Takes the value as eight bytes, lowest first, by shifting, so the hash does not depend on
    // the machine's byte order or on how wide the field was before: -1 is always eight bytes of
    // 0xFF.
    void Number(int64_t v) {
        for (int i = 0; i < 8; ++i)
            Byte(uint8_t(uint64_t(v) >> (8 * i)));
    }
    std::string Hex() const {
        static const char digits[] = "0123456789abcdef";
        std::string s(16, '0');
        // Highest four bits first: i = 0 shifts by 60, i = 15 by 0. Leading zeros stay, so the
        // text always has the 16 digits IsHash asks for.
        for (int i = 0; i < 16; ++i)
            s[size_t(i)] = digits[(h >> (60 - 4 * i)) & 0xF];
        return s;
    }
};

// Lower case only, as Hex writes it: hashes are compared as text, so an upper-case spelling of the
// same number would not match.
bool IsHash(std::string_view s) {
    return s.size() == 16 && s.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// ---- Reading --------------------------------------------------------------------------------

class Reader {
  public:
    // Splits the bytes into lines without copying them, so the bytes must outlive the Reader. A
    // final line end opens no further line: "a\nb\n" gives two lines. One carriage return before a
    // line end is dropped, so files with Windows line ends read the same.
    Reader(std::string_view bytes, std::string fileName)
        : cut_(!bytes.empty() && bytes.back() != '\n'), file_(std::move(fileName)) {
        size_t start = 0;
        while (start < bytes.size()) {
            size_t end = bytes.find('\n', start);
            if (end == std::string_view::npos) end = bytes.size();
            std::string_view line = bytes.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            lines_.push_back(line);
            // After a last line without an end this is one past the size, which ends the loop as
            // well.
            start = end + 1;
        }
    }

    // Throws with the number of the line last read, or without one while lineNo_ is 0. In a file
    // that was cut off, an error on the last line is put down to the cut, whatever the caller
    // found wrong. The first line is exempt, so a one-line file of another kind is still reported
    // as not being a replay.
    [[noreturn]] void Fail(std::string what) const {
        // Every line we write ends; a last line without one was cut off on its way to disk.
        if (cut_ && lineNo_ > 1 && size_t(lineNo_) == lines_.size())
            what = "the file ends early (it was cut short)";
        throw core::IoError(file_,
                            lineNo_ ? "line " + std::to_string(lineNo_) + ": " + what : what);
    }
    bool AtEnd() const { return next_ >= lines_.size(); }
    std::string_view Line() {
        if (AtEnd()) {
            // No line is to blame here, so the message goes out without a number.
            lineNo_ = 0;
            Fail("the file ends early (it was cut short)");
        }
        // Line numbers count from 1 while next_ is an index from 0, so after the increment the
        // current line is lines_[next_ - 1].
        lineNo_ = int(++next_);
        // A carriage return is a line end, never part of a name or a path.
        if (lines_[next_ - 1].find('\r') != std::string_view::npos)
            Fail("a carriage return inside the line");
        return lines_[next_ - 1];
    }

    // Cuts the next space-separated word off `rest`.
    std::string_view Word(std::string_view& rest) const {
        // Without a space the whole rest is the word and nothing remains. Two spaces in a row give
        // an empty word, which Number refuses; a name or path keeps its spaces because callers
        // take it from `rest` instead.
        const size_t space = rest.find(' ');
        const std::string_view w = rest.substr(0, space);
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        return w;
    }
    // The word must be digits from end to end: from_chars takes no sign for an unsigned type,
    // stops early at the x of "12x", and reports overflow in ec. The cast to T loses nothing only
    // as long as the caller's `high` fits T.
    template <class T> T Number(std::string_view w, uint64_t low, uint64_t high) const {
        uint64_t v = 0;
        const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        if (w.empty() || ec != std::errc() || end != w.data() + w.size() || v < low || v > high)
            Fail("expected a number from " + std::to_string(low) + " to " + std::to_string(high) +
                 ", found \"" + std::string(w.substr(0, 40)) + "\"");
        return T(v);
    }
    template <class T> T NumberWord(std::string_view& rest, uint64_t low, uint64_t high) const {
        return Number<T>(Word(rest), low, high);
    }
    // Called once a line's known parts are cut off, so that "120 ok 5" is an error and not quietly
    // read as "120 ok".
    void NoMore(std::string_view rest) const {
        if (!rest.empty()) Fail("unexpected \"" + std::string(rest.substr(0, 40)) + "\"");
    }

  private:
    // Views into the caller's bytes, not copies.
    std::vector<std::string_view> lines_;
    size_t next_ = 0;
    // Only for messages: the line last handed out, counted from 1, or 0 when an error belongs to
    // no line.
    int lineNo_ = 0;
    bool cut_;
    std::string file_;
};

// These words are the file format: ParseReplay compares against the same ones, so a new action
// needs its word in both places.
const char* ActionName(ReplayEvent::Action a) {
    switch (a) {
    case ReplayEvent::Action::Key:
        return "key";
    case ReplayEvent::Action::InfoOk:
        return "ok";
    case ReplayEvent::Action::QuitBack:
        return "back";
    case ReplayEvent::Action::QuitConfirm:
        return "quit";
    case ReplayEvent::Action::Leave:
        return "leave";
    }
    return "";
}

// What an earlier game left behind goes, so that a record starts from what it holds: the
// field, the worms' queues and pending points, triggers, trailers, the message line. Kept are
// the tiles and coin pictures of start-up and the settings the menu gave.
void ClearLeftovers(GameState& g) {
    // Starts from a default PlayState and copies over only what must survive, so a field added to
    // PlayState is reset here unless it gets a line of its own below.
    auto kept = std::make_unique<PlayState>(); // large: not on the stack
    PlayState& fresh = *kept;
    fresh.Tiles = g.Tiles;
    fresh.CoinSprites = g.CoinSprites;
    fresh.Computer = g.Computer;
    fresh.Controls = fresh.ControlsBackup = OwnControls(g);
    fresh.Difficulty = g.Difficulty;
    fresh.Level = g.Level;
    fresh.Random = g.Random;
    g.Play() = std::move(fresh);
    // Recorded events are stamped with this count and Due compares against it, so recording and
    // playback must both start from zero.
    g.StepsDone = 0;
}

} // namespace

// ---- Hashes ---------------------------------------------------------------------------------

std::string MapHash(std::string_view bytes) {
    // Hashes the bytes as they stand: a map in which only the line ends were changed already
    // counts as another version.
    Fnv f;
    f.Bytes(bytes);
    return f.Hex();
}

// Condenses the outcome of a game into one hash, which EndRecording stores and ReachedFinal
// compares. The choice of values and their order are part of the format: changing either makes the
// final hash of replays already saved fail to match.
std::string StateDigest(const PlayState& g) {
    Fnv f;
    // The menu request is left out: the play window consumes it as the game ends.
    for (int64_t v : {int64_t(g.Level), int64_t(g.CoinNumber), int64_t(g.CoinX), int64_t(g.CoinY),
                      int64_t(g.Running)})
        f.Number(v);
    for (int k = 1; k <= MaxPlayers; ++k) {
        const TPlayer& p = g.Players[size_t(k)];
        for (int64_t v : {int64_t(p.Alive), int64_t(p.Lives), int64_t(p.Points), int64_t(p.Coins),
                          int64_t(p.Length), int64_t(p.TargetLength), int64_t(p.DX), int64_t(p.DY)})
            f.Number(v);
        // Segments count from 1. Each goes in as one number with x above y: (3, 5) gives 3 * 65536
        // + 5 = 196613.
        for (int i = 1; i <= p.Length; ++i)
            f.Number(p.Segments[size_t(i)].x * 65536 + p.Segments[size_t(i)].y);
    }
    return f.Hex();
}

// ---- The file -------------------------------------------------------------------------------

std::string ReplayText(const Replay& r) {
    auto n = [](auto v) { return std::to_string(v); };
    // The format is one entry per line, so a line break inside a name or path would split its
    // entry and make the file unreadable.
    auto oneLine = [](std::string s) {
        std::erase_if(s, [](char c) { return c == '\r' || c == '\n'; });
        return s;
    };
    // The settings may come in any order for ParseReplay, but "events", the events, "steps",
    // "final" and "end" must follow in just this order.
    std::string t = std::string(ReplayHeader) + "\n";
    t += "seed " + n(r.Seed) + "\n";
    t += "difficulty " + n(int(r.Difficulty)) + "\n";
    t += "ilmatch " + n(int(r.ILmatch)) + "\n";
    t += "fight " + n(int(r.Fight)) + "\n";
    t += "sounds " + n(int(r.Sounds)) + "\n";
    t += "trainer " + n(int(r.Trainer)) + "\n";
    t += "level " + n(int(r.Level)) + "\n";
    // Free text such as a path or a name stands last on its line, because the parser takes all
    // that remains there, spaces included. Lines with nothing to say are left out, and the parser
    // then keeps the defaults.
    if (!r.MapPath.empty()) t += "map-file " + oneLine(r.MapPath) + "\n";
    if (!r.LevelSetFile.empty())
        t += "level-set " + r.LevelSetHash + " " + oneLine(r.LevelSetFile) + "\n";
    t += "resolution-notice " + n(int(r.ResolutionNotice)) + "\n";
    if (r.Ticks) t += "ticks 1\n";
    for (int k = 1; k <= MaxPlayers; ++k) {
        const size_t i = size_t(k);
        t += "player " + n(k) + " " + n(int(r.Playing[i])) + " " + oneLine(r.Names[i]) + "\n";
        t += "controls " + n(k);
        for (uint32_t code : r.Controls[i])
            t += " " + n(code);
        t += "\ncomputer " + n(k) + " " + n(int(r.Computer[i])) + "\n";
    }
    // In the order the maps were loaded, which playback checks, so a level loaded twice has two
    // lines. "-" stands for a map that was missing.
    for (const ReplayMap& m : r.Maps)
        t += "map " + n(m.level) + " " + (m.hash.empty() ? "-" : m.hash) + "\n";
    t += "events\n";
    // Only a key press and a leaving worm carry a number, as in "120 key 65" or "120 leave 2"; the
    // other actions end after their word, as in "120 ok".
    for (const ReplayEvent& e : r.Events) {
        t += n(e.step) + " " + ActionName(e.action);
        if (e.action == ReplayEvent::Action::Key || e.action == ReplayEvent::Action::Leave)
            t += " " + n(e.code);
        t += "\n";
    }
    t += "steps " + n(r.Steps) + "\n";
    t += "final " + (r.Final.empty() ? std::string("-") : r.Final) + "\n";
    t += "end\n";
    return t;
}

// Reads what ReplayText writes and throws core::IoError at the first thing that does not fit, so a
// caller gets a complete replay or none. Strings are copied out of `bytes`, so the result does not
// depend on them.
Replay ParseReplay(std::string_view bytes, const std::string& fileName) {
    Reader in(bytes, fileName);
    Replay r;
    // AtEnd is asked first so that an empty file is reported as not being a replay; Line would say
    // it was cut short.
    if (in.AtEnd() || in.Line() != ReplayHeader)
        in.Fail(std::string("not a replay (its first line must be \"") + ReplayHeader + "\")");

    // Settings: each name once, players' lines once per player, maps in order.
    std::vector<std::string> seen;
    // Called with the bare name for a setting and with the worm's number added for a player's
    // line, such as "controls 2". Map lines skip it, since a game may load the same level again.
    // The same list shows afterwards which required lines are missing.
    auto once = [&](const std::string& key) {
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            in.Fail("\"" + key + "\" comes twice");
        seen.push_back(key);
    };
    for (;;) {
        std::string_view rest = in.Line();
        const std::string key(in.Word(rest));
        if (key == "events") {
            in.NoMore(rest);
            break;
        }
        if (key == "seed") {
            once(key);
            r.Seed = in.NumberWord<uint64_t>(rest, 0, UINT64_MAX);
        } else if (key == "difficulty") {
            once(key);
            r.Difficulty = in.NumberWord<uint8_t>(rest, 1, 5);
        } else if (key == "ilmatch" || key == "fight" || key == "sounds" || key == "trainer" ||
                   key == "resolution-notice") {
            once(key);
            // The chain of conditionals below names a member, not a value, so the assignment at
            // its end writes to the one field the key picked.
            const uint8_t v = in.NumberWord<uint8_t>(rest, 0, 1);
            (key == "ilmatch"   ? r.ILmatch
             : key == "fight"   ? r.Fight
             : key == "sounds"  ? r.Sounds
             : key == "trainer" ? r.Trainer
                                : r.ResolutionNotice) = v;
        } else if (key == "ticks") {
            once(key);
            r.Ticks = in.NumberWord<uint8_t>(rest, 1, 1);
        } else if (key == "level") {
            once(key);
            r.Level = in.NumberWord<uint16_t>(rest, 0, UINT16_MAX);
        } else if (key == "map-file") {
            once(key);
            if (rest.empty()) in.Fail("\"map-file\" names no file");
            r.MapPath = std::string(rest);
            // The whole rest was the path; left in place, it would be refused by NoMore below.
            rest = {};
        } else if (key == "level-set") {
            once(key);
            const std::string_view hash = in.Word(rest);
            if (!IsHash(hash)) in.Fail("a level set's hash must be 16 hex digits");
            // Only a plain name of the "levels" folder: a replay never points elsewhere.
            if (!IsLevelSetFileName(rest)) in.Fail("\"level-set\" names no level set file");
            r.LevelSetHash = std::string(hash);
            r.LevelSetFile = std::string(rest);
            rest = {};
        } else if (key == "player" || key == "controls" || key == "computer") {
            // The worm's number is read before the check for repeats, because it is part of the
            // key that may come only once.
            const int k = in.NumberWord<int>(rest, 1, MaxPlayers);
            once(key + " " + std::to_string(k));
            const size_t i = size_t(k);
            if (key == "player") {
                r.Playing[i] = in.NumberWord<uint8_t>(rest, 0, 1);
                // The same limit BeginRecording cuts names to, so a recorded name fits when it is
                // read back.
                if (rest.size() > 255) in.Fail("the name is longer than 255 characters");
                r.Names[i] = std::string(rest);
                rest = {};
            } else if (key == "controls") {
                // Wants exactly as many codes as the array holds: a missing one is an empty word
                // that Number refuses, a surplus one is caught by NoMore.
                for (uint32_t& code : r.Controls[i])
                    code = in.NumberWord<uint32_t>(rest, 0, UINT32_MAX);
            } else {
                r.Computer[i] = in.NumberWord<uint8_t>(rest, 0, 1);
            }
        } else if (key == "map") {
            ReplayMap m;
            m.level = in.NumberWord<int32_t>(rest, 0, UINT16_MAX);
            const std::string_view hash = in.Word(rest);
            if (hash != "-" && !IsHash(hash))
                in.Fail("a map's hash must be 16 hex digits or \"-\"");
            // "map 3 -" leaves the hash empty, just as NoteMap describes a missing map, so the two
            // compare equal during playback.
            if (hash != "-") m.hash = std::string(hash);
            r.Maps.push_back(std::move(m));
        } else {
            in.Fail("unknown line \"" + key.substr(0, 40) + "\"");
        }
        in.NoMore(rest);
    }
    // "ticks", "map-file", "level-set" and the map lines are not asked for, since a valid record
    // can do without them.
    for (const char* key : {"seed", "difficulty", "ilmatch", "fight", "sounds", "trainer", "level",
                            "resolution-notice"})
        if (std::find(seen.begin(), seen.end(), key) == seen.end())
            in.Fail(std::string("\"") + key + "\" is missing");
    for (const char* key : {"player", "controls", "computer"})
        for (int k = 1; k <= MaxPlayers; ++k)
            if (std::find(seen.begin(), seen.end(), key + (" " + std::to_string(k))) == seen.end())
                in.Fail(std::string("\"") + key + " " + std::to_string(k) + "\" is missing");

    // Events, in the order they came: their steps never go back.
    int32_t last = 0;
    for (;;) {
        std::string_view rest = in.Line();
        // The first word is either a step number or "steps", which closes the list of events.
        std::string_view first = in.Word(rest);
        if (first == "steps") {
            r.Steps = in.NumberWord<int32_t>(rest, 0, INT32_MAX);
            in.NoMore(rest);
            break;
        }
        ReplayEvent e;
        e.step = in.Number<int32_t>(first, 0, INT32_MAX);
        // Equal steps are fine, since several presses may fall between two steps: 10, 10, 12
        // passes, 12, 10 does not. Due looks only at the next event, so one out of order would be
        // held up behind a later one.
        if (e.step < last) in.Fail("the events go back in time");
        last = e.step;
        const std::string_view action = in.Word(rest);
        if (action == "key") {
            e.action = ReplayEvent::Action::Key;
            e.code = in.NumberWord<uint32_t>(rest, 0, UINT32_MAX);
        } else if (action == "ok") {
            e.action = ReplayEvent::Action::InfoOk;
        } else if (action == "back") {
            e.action = ReplayEvent::Action::QuitBack;
        } else if (action == "quit") {
            e.action = ReplayEvent::Action::QuitConfirm;
        } else if (action == "leave") {
            e.action = ReplayEvent::Action::Leave;
            // For this action the code is a worm's number, not a key.
            e.code = in.NumberWord<uint32_t>(rest, 1, MaxPlayers);
        } else {
            in.Fail("expected \"STEP key CODE\", \"STEP ok\", \"STEP back\", \"STEP quit\" or "
                    "\"STEP leave WORM\"");
        }
        in.NoMore(rest);
        r.Events.push_back(e);
    }
    // An event at exactly r.Steps is allowed: a press made after the last step carries that same
    // count.
    if (last > r.Steps) in.Fail("an event comes after the last step");
    {
        std::string_view rest = in.Line();
        if (in.Word(rest) != "final") in.Fail("expected \"final HASH\"");
        const std::string_view hash = in.Word(rest);
        if (hash != "-" && !IsHash(hash)) in.Fail("the final hash must be 16 hex digits or \"-\"");
        // "-" leaves Final empty, and ReachedFinal then accepts whatever state the game ends in.
        if (hash != "-") r.Final = std::string(hash);
        in.NoMore(rest);
    }
    if (in.Line() != "end") in.Fail("expected \"end\"");
    // Blank lines after "end" are let through, anything else is not.
    while (!in.AtEnd())
        if (!in.Line().empty()) in.Fail("text after \"end\"");
    return r;
}

Replay ReadReplay(const std::string& path) {
    return ParseReplay(core::ReadFileBytes(path), path);
}

// ---- The replays folder ------------------------------------------------------------------------

std::string ReplayFileName(std::time_t when) {
    // Local time with the year first and each part padded with zeros, so sorting by name sorts by
    // time. ListReplays and the clearing out in SaveReplay rely on that.
    std::tm t{};
    localtime_r(&when, &t);
    char name[32];
    std::strftime(name, sizeof name, "%Y-%m-%d_%H%M%S", &t);
    return std::string(name) + ReplayExtension;
}

std::vector<std::string> ListReplays(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    // With an error code given, a folder that is missing or cannot be opened yields no entries
    // instead of an exception, and the list comes back empty.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const fs::path& p = entry.path();
        // Only our own names: the user's other files in the folder are left alone.
        const std::string name = p.filename().string();
        // The length is tested before name[4] and name[10] are looked at, which a shorter name
        // would not have.
        if (p.extension() == ReplayExtension && name.size() >= 21 && name[4] == '-' &&
            name[10] == '_' && entry.is_regular_file(ec))
            found.push_back(p.string());
    }
    // Oldest first. A plain name comes before the same name with "_2", because "." sorts before
    // "_".
    std::sort(found.begin(), found.end());
    return found;
}

// Writes the replay under the first free name for its time, then removes the oldest files beyond
// ReplaysKept, and returns the path written. The new file is written first, so if that throws, no
// older replay has been removed.
std::string SaveReplay(const Replay& r, const std::string& folder, std::time_t when) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw core::IoError(folder, ec.message());
    const std::string base = ReplayFileName(when);
    const std::string stem = base.substr(0, base.size() - std::string(ReplayExtension).size());
    fs::path path = fs::path(folder) / base;
    // A second replay saved within the same second gets "_2", the next "_3", and so on, so no
    // earlier one is overwritten.
    for (int n = 2; fs::exists(path, ec); ++n)
        path = fs::path(folder) / (stem + "_" + std::to_string(n) + ReplayExtension);
    core::WriteFileAtomic(path.string(), ReplayText(r));
    std::vector<std::string> all = ListReplays(folder);
    // Removes from the front, where the oldest are: with two files more than ReplaysKept, i = 0
    // and i = 1 go. Adding on the left avoids a subtraction that would wrap around while there are
    // fewer files than that.
    for (size_t i = 0; i + ReplaysKept < all.size(); ++i)
        fs::remove(all[i], ec); // one that will not go is tried again next time
    return path.string();
}

// ---- Recording --------------------------------------------------------------------------------

void BeginRecording(GameState& g, Replay& r, const GameSetup& setup, const std::string& mapPath) {
    const GameModeBoxes& boxes = setup.Modes;
    // Playback clears the game the same way in ReplayPlayer::Start, so both begin from the same
    // state. Difficulty and Level survive it and are read from g below.
    ClearLeftovers(g);
    g.Random.Seed(setup.Seed);
    r = Replay{};
    r.Seed = setup.Seed;
    r.Difficulty = g.Difficulty;
    r.ILmatch = boxes.ILmatch;
    r.Fight = boxes.Fight;
    r.Sounds = boxes.Sounds;
    r.Trainer = boxes.Trainer;
    r.Level = g.Level;
    r.MapPath = mapPath;
    // A single map does not depend on the level set, so the set is noted only for a game on
    // levels; Start likewise checks it only then.
    if (mapPath.empty()) {
        r.LevelSetFile = g.LevelSetFile;
        r.LevelSetHash = g.LevelSetHash;
    }
    // The surface is tested before its width is read; a game without a surface records no notice.
    r.ResolutionNotice = !g.ResolutionChecked && g.surface && g.surface->Width() < 780;
    for (int k = 1; k <= MaxPlayers; ++k) {
        const size_t i = size_t(k);
        r.Playing[i] = setup.Playing[i];
        std::string name = setup.Names[i];
        // Done here as well as in ReplayText, so the record in memory holds the same name as the
        // one read back from the file.
        std::erase_if(name, [](char c) { return c == '\r' || c == '\n'; });
        r.Names[i] = name.substr(0, 255);
        r.Controls[i] = setup.Controls[i];
        // Brought down to 0 or 1, the only values the parser accepts.
        r.Computer[i] = setup.Computer[i] ? 1 : 0;
    }
    // From here on RecordEvent and NoteMap write into r, so r must stay alive and in place until
    // EndRecording. The first map has to be loaded after this, or the record would lack it and
    // playback would stop there.
    g.Recording = &r;
}

// Carries over what GameSetup holds; Difficulty and Level are not in it, so Start puts those into
// the game itself.
GameSetup SetupOf(const Replay& r) {
    GameSetup setup;
    setup.Modes.ILmatch = r.ILmatch;
    setup.Modes.Fight = r.Fight;
    setup.Modes.Sounds = r.Sounds;
    setup.Modes.Trainer = r.Trainer;
    for (size_t k = 1; k <= MaxPlayers; ++k) {
        setup.Playing[k] = r.Playing[k] != 0;
        setup.Names[k] = r.Names[k];
        setup.Computer[k] = r.Computer[k];
    }
    setup.Controls = r.Controls;
    setup.Seed = r.Seed;
    return setup;
}

void EndRecording(GameState& g) {
    if (!g.Recording) return;
    // In a record that counts ticks, Steps is a number of ticks, so the count of steps done must
    // not replace it.
    if (!g.Recording->Ticks) g.Recording->Steps = g.StepsDone;
    g.Recording->Final = StateDigest(g);
    // Also makes a second call do nothing, so the final hash stays that of the first.
    g.Recording = nullptr;
}

void RecordEvent(GameState& g, ReplayEvent::Action action, uint32_t code) {
    // Stamped with the steps already done: a press after ten steps gets 10 and is applied in
    // playback before the eleventh.
    if (g.Recording) g.Recording->Events.push_back({g.StepsDone, action, code});
}

// Called with each map as it is loaded. A recording takes down its level and hash; a playback
// compares them with the next entry of its record and throws ReplayMismatch when they differ,
// since the recorded keys only make sense on the same field.
void NoteMap(GameState& g, int level, std::string_view bytes, bool missing) {
    const ReplayMap map{level, missing ? std::string() : MapHash(bytes)};
    if (g.Recording) g.Recording->Maps.push_back(map);
    if (!g.Playback) return;
    ReplayPlayer& p = *g.Playback;
    const auto& maps = p.replay_.Maps;
    // Level and hash must both agree, and the order counts. A load beyond the end of the list is a
    // mismatch too.
    if (p.nextMap_ < maps.size() && maps[p.nextMap_] == map) {
        ++p.nextMap_;
        return;
    }
    // Level 0 stands for a map file chosen by its path.
    const std::string which =
        level == 0 ? "the map " + p.replay_.MapPath : "level " + std::to_string(level);
    if (missing) throw ReplayMismatch("This replay cannot be played: " + which + " is missing.");
    throw ReplayMismatch("This replay was recorded on a different version of " + which +
                         ", so it cannot be played.");
}

// ---- Playing back ------------------------------------------------------------------------------

ReplayPlayer::~ReplayPlayer() {
    // The game may have been handed to another player since, whose pointer must stay. The game
    // itself must outlive this object, as it is read here.
    if (game_ && game_->Playback == this) game_->Playback = nullptr;
}

void ReplayPlayer::Start(GameState& g) {
    const Replay& r = replay_;
    // The sets are compared by hash, not by file name, so a renamed copy of the same set already
    // in use will do.
    if (r.MapPath.empty() && r.LevelSetHash != g.LevelSetHash) {
        const std::string which = r.LevelSetFile.empty() ? std::string("the game's own levels")
                                                         : "the level set " + r.LevelSetFile;
        if (r.LevelSetFile.empty())
            throw ReplayMismatch("This replay was recorded on " + which +
                                 ": choose them in the menu to play it.");
        LevelSet set;
        try {
            // Read into a local set first and checked against the hash, so the game keeps its
            // present levels if the set is damaged or differs.
            set = ReadNamedLevelSet("", r.LevelSetFile);
        } catch (const core::IoError& e) {
            throw ReplayMismatch("This replay cannot be played: " + which + " is missing or " +
                                 "damaged (" + e.what() + ").");
        }
        if (set.Hash != r.LevelSetHash)
            throw ReplayMismatch("This replay was recorded on a different version of " + which +
                                 ", so it cannot be played.");
        UseLevelSet(g, set);
    }
    // The header is the game's set-up; the computer's keys are in the record.
    GameSetup setup = SetupOf(r);
    // With the computer players left on, the planner would press keys on top of the recorded ones.
    setup.Computer.fill(0);
    // Set before ClearLeftovers, which carries both over from g into the fresh state.
    g.Difficulty = r.Difficulty;
    g.Level = r.Level;
    ClearLeftovers(g); // the players, keys and seed come with the set-up
    // The notice about a narrow surface is shown below when the record had it, whatever
    // surface plays it back.
    g.ResolutionChecked = 1;
    g.Recording = nullptr;
    // Must be set before the game starts: NoteMap checks the first map during StartGame or
    // StartChosenMap and does so only with a Playback in place. The counters below are reset
    // before that for the same reason.
    g.Playback = this;
    game_ = &g;
    next_ = nextMap_ = 0;
    ticks_ = 0;

    try {
        if (r.MapPath.empty()) {
            StartGame(g, setup);
        } else {
            std::error_code ec;
            if (!fs::exists(r.MapPath, ec))
                throw ReplayMismatch("This replay cannot be played: the map " + r.MapPath +
                                     " is missing.");
            StartChosenMap(g, setup, r.MapPath);
            if (r.ResolutionNotice) {
                // With Running at 0, Steps lets no step through while the notice stands.
                g.Running = 0;
                InfoResolution(g);
            }
        }
    } catch (...) {
        // A start that failed leaves the game stopped and detached from this player, so later map
        // loads are not checked against its record.
        g.Playback = nullptr;
        g.Running = 0;
        throw;
    }
}

// Whether the next event's time has come, counted in ticks or in steps as the record does. Earlier
// times count as due too, so an event is never passed over.
bool ReplayPlayer::Due(const GameState& g) const {
    return next_ < replay_.Events.size() &&
           replay_.Events[next_].step <= (replay_.Ticks ? ticks_ : g.StepsDone);
}

namespace {

// The press a recorded event stands for: a replay's events are the ticks' presses.
TickPress PressOf(const ReplayEvent& e) {
    switch (e.action) {
    case ReplayEvent::Action::Key:
        return {TickPress::Kind::Key, e.code};
    case ReplayEvent::Action::InfoOk:
        return {TickPress::Kind::InfoOk, 0};
    case ReplayEvent::Action::QuitBack:
        return {TickPress::Kind::QuitBack, 0};
    case ReplayEvent::Action::QuitConfirm:
        return {TickPress::Kind::QuitConfirm, 0};
    case ReplayEvent::Action::Leave:
        return {TickPress::Kind::Leave, e.code};
    }
    return {TickPress::Kind::Key, e.code};
}

} // namespace

void ReplayPlayer::ApplyNext(GameState& g) {
    // The position moves on before the press is carried out, so an event whose press throws is not
    // applied a second time.
    const ReplayEvent e = replay_.Events[next_++];
    ApplyPress(g, PressOf(e));
}

bool ReplayPlayer::Steps(const GameState& g) const {
    // As in the play window, a step comes before a menu request is looked at; the recorded
    // number of steps ends the game where it ended.
    if (replay_.Ticks) return g.Running && ticks_ < replay_.Steps;
    return g.Running && g.StepsDone < replay_.Steps;
}

// In a record that counts steps, a game that stands still with no event due is finished: with 40
// steps done and the next event at 41, nothing could bring the count to 41 any more.
bool ReplayPlayer::Done(const GameState& g) const {
    // Ticks go on while the game stands still, up to the last one recorded.
    if (replay_.Ticks) return !Due(g) && ticks_ >= replay_.Steps;
    return !Due(g) && !Steps(g);
}

// Plays one tick: gathers the presses that are due, carries them out together with the step, and
// returns whether there is more to play.
bool ReplayPlayer::Tick(GameState& g) {
    TickInput in = StepInput();
    // Every event due now is of this tick: the steps count does not move before the step.
    for (; Due(g); ++next_)
        in.presses.push_back(PressOf(replay_.Events[next_]));
    TickAndCarryOut(g, in);
    TickDone();
    return !Done(g);
}

// What a playback tick starts from, before its presses are added. With Steps at 500, a record that
// counts ticks gets the limit -1 up to ticks_ = 499 and 0 from 500 on; one that counts steps gets
// 500 each time.
TickInput ReplayPlayer::StepInput() const {
    TickInput in;
    in.computer = false; // the computer players' presses are in the file
    // A record that counts ticks stops stepping at its last tick, whatever the steps done.
    in.stepLimit = replay_.Ticks ? (ticks_ < replay_.Steps ? -1 : 0) : replay_.Steps;
    return in;
}

// Tells whether playback came out as the recorded game did. It means something only once Done
// holds, because the digest changes as the worms move.
bool ReplayPlayer::ReachedFinal(const GameState& g) const {
    return replay_.Final.empty() || StateDigest(g) == replay_.Final;
}

} // namespace engine
