// The shell-side rules both the game's windows and the headless tools share: the messages of
// the message window and what closing them does, the quit confirmation, the play window's keys
// and the menu's ways of starting a game.
#include "core/text.h"
#include "engine/game.h"
#include "engine/keys.h"
#include "engine/render.h"
#include "engine/replay.h"
#include "engine/rules.h"
#include "engine/shell.h"

namespace engine {

namespace {

void Show(GameState& g, InfoMessage message) {
    g.Info = std::move(message);
    g.InfoShown = 1;
    if (g.Record || g.shell) Emit(g, ShowWindow{g.Info});
}

// The two flags decide what CloseInfo does: resume sets Running, menu sets MenuRequest.
InfoMessage Message(const char* method, bool resume, bool menu) {
    InfoMessage m;
    m.method = method;
    m.resumeOnClose = resume;
    m.menuOnClose = menu;
    return m;
}

} // namespace

void InfoNextLevel(GameState& g, const std::string& password) {
    InfoMessage m = Message("InfoNextLevel", true, false);
    m.lines = {{21, "Level number " + core::IntToText(g.Level)}, {36, "Password: " + password}};
    Show(g, std::move(m));
}

void InfoResolution(GameState& g) {
    InfoMessage m = Message("InfoResolution", true, false);
    m.lines = {{6, "This game was created to be played"},
               {21, "at screen with resolution of 800x600."},
               {36, "Quoxel will look worse on lower reso-"},
               {51, "lution."}};
    Show(g, std::move(m));
}

// The list holds player digits, one line each at 15 pixel steps. "13" puts the names at 6 and 21
// and "Are dead" at 36; a character that is no valid player gives an empty line.
void ShowDeadPlayers(GameState& g, const std::string& list) {
    InfoMessage m = Message("ShowDeadPlayers", true, false);
    int y = 6;
    for (char c : list) {
        const int n = c - '0';
        m.lines.push_back({y, detail::ValidPlayer(n) ? g.Players[size_t(n)].Name : std::string()});
        y += 15;
    }
    m.lines.push_back({y, std::string(list.size() == 1 ? "Is" : "Are") + " dead"});
    // Cleared before Show: if a shell closed the window inside ShowInfo, clearing it afterwards
    // would undo the resume.
    g.Running = 0;
    Show(g, std::move(m));
}

void ShowVictorious(GameState& g, const std::string& name) {
    InfoMessage m = Message("ShowVictorious", false, true);
    m.lines = {{21, "Player " + name + " won !!"}, {40, "Congratulations !!"}};
    g.Running = 0;
    Show(g, std::move(m));
}

void InfoBadChksum(GameState& g) {
    InfoMessage m = Message("InfoBadChksum", false, true);
    m.lines = {{6, "Level " + core::IntToText(g.Level) + ":"},
               {21, "This map file has bad chksum info and"},
               {36, "so it cannot be played."}};
    Show(g, std::move(m));
}

// Expects the message that was shown, since its flags choose the outcome. With no player alive the
// menu is requested whatever the flags say, which is how the message about the last dead worms
// ends the game although it also resumes.
void CloseInfo(GameState& g, const InfoMessage& message) {
    RecordEvent(g, ReplayEvent::Action::InfoOk);
    g.InfoShown = 0;
    if (message.resumeOnClose) g.Running = 1;
    if (message.menuOnClose) g.MenuRequest = 1;
    bool anyAlive = false;
    for (int k = 1; k <= MaxPlayers; ++k)
        anyAlive = anyAlive || g.Players[size_t(k)].Alive;
    if (!anyAlive) g.MenuRequest = 1;
}

void QuitBack(GameState& g) {
    RecordEvent(g, ReplayEvent::Action::QuitBack);
    g.QuitShown = 0;
    g.Running = 1;
}

void QuitConfirm(GameState& g) {
    RecordEvent(g, ReplayEvent::Action::QuitConfirm);
    g.QuitShown = 0;
    g.MenuRequest = 1;
}

void RemoveWorm(GameState& g, int number) {
    if (number < 1 || number > MaxPlayers) return;
    TPlayer& p = g.Players[size_t(number)];
    if (!p.Alive) return;
    RecordEvent(g, ReplayEvent::Action::Leave, uint32_t(number));
    EraseWorm(g, number, 1, p.Length);
    p.Alive = 0;
    p.Lives = 0;
    p.Length = p.TargetLength = 0;
    p.Commands.fill(0);
    DrawStatus(g, number);
    int alive = 0, last = 0;
    for (int k = 1; k <= MaxPlayers; ++k)
        if (g.Players[size_t(k)].Alive) ++alive, last = k;
    if (alive == 0)
        g.MenuRequest = 1;
    else if (g.Fight && alive == 1 && g.Running)
        ShowVictorious(g, g.Players[size_t(last)].Name);
}

void KeyDown(GameState& g, uint32_t virtualKey) {
    // While a window holds the game and decides how it goes on, the game behind it takes no
    // keys: Pause would set the worms running under it and turns would queue into a level not
    // yet begun. Such keys are not recorded either, so a replay never holds them.
    if (!g.Running && (g.InfoShown || g.QuitShown)) return;
    static const char commands[4] = {'w', 's', 'a', 'd'};
    RecordEvent(g, ReplayEvent::Action::Key, virtualKey);
    for (int k = 1; k <= MaxPlayers; ++k)
        for (int j = 0; j < 4; ++j)
            if (g.Controls[size_t(k)][size_t(j)] == virtualKey) {
                QueueCommand(g, k, commands[j]);
                break;
            }
    if (virtualKey == keys::Pause) {
        g.Running = g.Running ? 0 : 1;
        ShowGameMessage(g, "Game paused", g.Running ? Black : Red);
    }
    if (virtualKey == keys::Escape) {
        g.Running = 0;
        g.QuitShown = 1;
        if (g.Record || g.shell) Emit(g, ShowQuitWindow{});
    }
}

const ControlTable& OwnControls(const PlayState& g) {
    return g.ControlsChanged ? g.ControlsBackup : g.Controls;
}

void SetPlayers(GameState& g, const GameSetup& setup) {
    for (int n = 1; n <= MaxPlayers; ++n) {
        TPlayer& p = g.Players[size_t(n)];
        const std::string& name = setup.Names[size_t(n)];
        p.Name = name.size() > 255 ? name.substr(0, 255) : name;
        p.Alive = setup.Playing[size_t(n)] ? 1 : 0;
    }
    g.Computer = setup.Computer;
}

// Counts the Alive flags, so SetPlayers must run first. Fight stays off with fewer than two
// players, even when its box is ticked.
void SetGameMode(GameState& g, const GameModeBoxes& boxes) {
    int alive = 0;
    for (int n = 1; n <= MaxPlayers; ++n)
        alive += g.Players[size_t(n)].Alive ? 1 : 0;
    g.Sounds = boxes.Sounds;
    g.Fight = boxes.Fight && alive >= 2;
    g.ILmatch = boxes.ILmatch;
    g.Trainer = boxes.Trainer;
    for (int n = 1; n <= MaxPlayers; ++n) {
        TPlayer& p = g.Players[size_t(n)];
        p.Lives = g.ILmatch ? 1 : 3;
        p.Points = 0;
        p.Coins = 0;
    }
}

namespace {

// What of the set-up every start takes alike. The drawing geometry is taken from the surface
// here, before the game: the rules read it from the state, never the surface.
void TakeSetup(GameState& g, const GameSetup& setup) {
    ScaleTiles(g);
    SetPlayers(g, setup);
    g.Controls = g.ControlsBackup = setup.Controls;
    g.ControlsChanged = 0;
    g.Random.Seed(setup.Seed);
}

} // namespace

void NewGame(GameState& g, const GameSetup& setup) {
    TakeSetup(g, setup);
    NewGame(g);
}

void StartGame(GameState& g, const GameSetup& setup) {
    g.MenuRequest = 0;
    g.LevelSequence = 1;
    TakeSetup(g, setup);
    SetGameMode(g, setup.Modes);
    LoadLevel(g, g.Level, true);
}

void StartChosenMap(GameState& g, const GameSetup& setup, const std::string& path) {
    TakeSetup(g, setup);
    SetGameMode(g, setup.Modes);
    g.LevelSequence = 0;
    g.MapPath = path;
    ClearField(g);
    ReadMap(g, path);
    g.MenuRequest = 0;
    NewGame(g);
}

} // namespace engine
