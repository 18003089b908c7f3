// Reading a map into the play field and the level sequence out of the archive.
#include "core/archive.h"
#include "core/fileio.h"
#include "core/leveltables.h"
#include "core/mapfile.h"
#include "core/sounds.h"
#include "core/sprites.h"
#include "core/text.h"
#include "engine/game.h"
#include "engine/replay.h"
#include "engine/rules.h"

namespace engine {

namespace sprites = core::sprites;

namespace {

// Work files in the current folder; on Linux "TEMP.QMF" and "temp.qmf" are this one file.
const char* const WorkMap = LevelWorkMap;
const char* const WorkChecksums = "TEMP.CHK";

// Has to run before the new map's special cells are read, because ReadSpecials only sets what it
// finds: a trigger or trailer that the new map lacks would otherwise keep the last map's values.
void ResetForMap(GameState& g) {
    if (!g.ControlsChanged) {
        // While no change of controls is in force the backup follows the current keys; otherwise
        // the backup is put back, so a change made on the last map does not carry over.
        g.ControlsBackup = g.Controls;
    } else {
        g.Controls = g.ControlsBackup;
        g.ControlsChanged = 0;
    }
    for (int n = 1; n <= MaxTrailers; ++n) {
        TTrailer& t = g.Trailers[size_t(n)];
        t.Active = 0;
        t.SecondX = t.SecondY = 1;
        t.HT = t.LT = t.ST = 0;
        t.Cover = 0;
        // A trailer of this map without a sprite cell carries none, whatever the last map said.
        t.Sprite = sprites::Plain;
    }
    for (TKey& k : g.KeyRing)
        k = TKey{};
    for (TTrigger& t : g.Triggers)
        t.Active = t.OneShot = 0;
    g.CoinFlees.fill(0);
}

void ClearTags(core::TCell& c) {
    c.HT = c.LT = c.ST = 0;
}

// One trigger or trailer may be described by several cells in any order, since each kind of marker
// writes fields of its own. Of two cells of the same kind and number, the later one in this
// column-by-column scan wins.
void ReadSpecials(GameState& g) {
    for (int x = 1; x <= core::FieldColumns; ++x)
        for (int y = 1; y <= core::FieldRows; ++y) {
            core::TCell& c = g.Cells[size_t(x)][size_t(y)];
            const int s = c.Sprite;
            if (sprites::IsCoinPlace(s)) {
                // LT indexes the array directly, so a coin place numbered outside 1..MaxTriggers
                // is left as it stands, sprite and tags included.
                if (c.LT >= 1 && c.LT <= MaxTriggers) {
                    TTrigger& t = g.Triggers[c.LT];
                    t.Active = 1;
                    t.Coin = sprites::CoinOfPlace(s);
                    // The tags change places here: a coin place with LT 3, HT 40 and ST 7 gives
                    // trigger 3 the Sprite 40 and the LT 7. The trigger's own HT and ST come from
                    // a TriggerParams cell.
                    t.Sprite = c.HT;
                    t.LT = c.ST;
                    c.Sprite = sprites::Inert;
                    ClearTags(c);
                }
            } else if (s == sprites::Inert) {
                if (c.HT == sprites::InertOneShot && c.LT >= 1 && c.LT <= MaxTriggers)
                    g.Triggers[c.LT].OneShot = 1;
                else if (c.HT == sprites::InertCoinFlees && c.ST >= 1 && c.ST <= 9)
                    g.CoinFlees[c.ST] = 1;
                ClearTags(c);
            } else if (s == sprites::TriggerParams) {
                if (c.LT >= 1 && c.LT <= MaxTriggers) {
                    g.Triggers[c.LT].HT = c.HT;
                    g.Triggers[c.LT].ST = c.ST;
                    c.Sprite = sprites::Inert;
                    ClearTags(c);
                }
            } else if (s == sprites::TrailerTrack) {
                if (c.LT < 1 || c.LT > MaxTrailers) continue; // no such trailer: ignored
                TTrailer& t = g.Trailers[c.LT];
                // HT selects the field and ST carries its value; for start and heading the cell's
                // position counts too. Unlike the trigger markers, these cells keep their sprite
                // and tags.
                switch (c.HT) {
                case sprites::TrailerStart:
                    t.Active = 1;
                    t.X = x, t.Y = y;
                    t.Builds = c.ST;
                    break;
                case sprites::TrailerHeading:
                    t.SecondX = x, t.SecondY = y;
                    t.Sprite = c.ST;
                    break;
                case sprites::TrailerHT:
                    t.HT = c.ST;
                    break;
                case sprites::TrailerLT:
                    t.LT = c.ST;
                    break;
                case sprites::TrailerST:
                    t.ST = c.ST;
                    break;
                case sprites::TrailerCover:
                    t.Cover = c.ST;
                    break;
                default:
                    break;
                }
            }
        }
    // Set up only after the whole scan, since a trailer's heading or tag cells may come after its
    // start cell.
    g.TrailersPresent = 0;
    for (int n = 1; n <= MaxTrailers; ++n) {
        if (!g.Trailers[size_t(n)].Active) continue;
        SetUpTrailer(g, n);
        g.TrailersPresent = 1;
    }
}

} // namespace

// The first match has the smallest x, then the smallest y; x and y stay untouched when there is
// none.
bool FindSprite(const GameState& g, int n, int& x, int& y) {
    for (int cx = 1; cx <= core::FieldColumns; ++cx)
        for (int cy = 1; cy <= core::FieldRows; ++cy)
            if (g.Cells[size_t(cx)][size_t(cy)].Sprite == n) {
                x = cx, y = cy;
                return true;
            }
    return false;
}

void PlaySound(GameState& g, int n) {
    // The planner's trial copies have Sounds at 0, so steps tried there stay silent.
    if (g.Sounds && g.shell && core::sounds::IsSound(n)) g.shell->PlaySound(n);
}

void ReadMapBytes(GameState& g, std::string_view bytes) {
    ResetForMap(g);
    core::ReadMapText(bytes, *g.Tiles, g.Cells, g.MapName, core::MapReader::Game);
    ReadSpecials(g);
}

void ReadMap(GameState& g, const std::string& fileName) {
    ResetForMap(g);
    const std::string bytes = core::ReadFileBytes(fileName);
    NoteMap(g, 0, bytes);
    core::ReadMapText(bytes, *g.Tiles, g.Cells, g.MapName, core::MapReader::Game);
    ReadSpecials(g);
}

void ClearField(GameState& g) {
    const uint16_t blank = core::FindTileByName(*g.Tiles, "---");
    for (int x = 1; x <= core::FieldColumns; ++x)
        for (int y = 1; y <= core::FieldRows; ++y) {
            core::TCell& c = g.Cells[size_t(x)][size_t(y)];
            ClearTags(c);
            c.Sprite = sprites::Plain;
            c.Occupant = OccupantNone;
            c.Ground = c.Builds = c.Cover = blank;
        }
}

// With `start` the map is noted, a new game begins and a checksum mismatch is reported; without it
// a good map is just read in.
void LoadLevel(GameState& g, int n, bool start) {
    // The tables hold levels 1..99 only; anything else counts as missing.
    if (n < 1 || n > MaxLevels) {
        if (start) NoteMap(g, n, {}, true);
        g.MenuRequest = 1;
        return;
    }
    // Level 7 becomes "maps\level07.qmf", level 42 "maps\level42.qmf".
    const std::string entry = "maps\\level" + core::PaddedLeft(core::IntToText(n), '0', 2) + ".qmf";
    if (!core::ArchiveContains(g.ArchiveName, entry)) {
        if (start) NoteMap(g, n, {}, true);
        g.MenuRequest = 1;
        return;
    }
    // Emptied only once the entry is known to exist: a missing level leaves the old field
    // standing, a checksum mismatch leaves a blank one.
    ClearField(g);
    core::ArchiveExtract(g.ArchiveName, entry, WorkMap);
    core::ArchiveExtract(g.ArchiveName, "maps\\chksum.dat", WorkChecksums);
    const std::string bytes = core::ReadFileBytes(WorkMap);
    if (start) NoteMap(g, n, bytes);
    if (core::MapChecksum(bytes) == g.Checksums[size_t(n)]) {
        ReadMapBytes(g, bytes);
        if (start) NewGame(g);
    } else if (start) {
        InfoBadChksum(g);
        g.Running = 0;
    }
}

} // namespace engine
