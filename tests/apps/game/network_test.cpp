// The menu's "Network...": hosting a lobby that shows the machine that joins, starting the game,
// waiting for a machine that lags, a message window's OK and the keys travelling over
// 127.0.0.1, a joiner leaving, and the end recorded as a replay. The other machine is a
// session in this process, or a second program with its own windows on the same display.
#include "apps/game/choicewindow.h"
#include "apps/game/infowindow.h"
#include "apps/game/keyswindow.h"
#include "apps/game/menuwindow.h"
#include "apps/game/networkwindow.h"
#include "core/archive.h"
#include "core/fileio.h"
#include "core/levelset.h"
#include "core/leveltables.h"
#include "core/mapfile.h"
#include "core/random.h"
#include "core/sprites.h"
#include "core/tiles.h"
#include "engine/fielddraw.h"
#include "engine/replay.h"
#include "fixture.h"
#include "net/netgame.h"
#include "platform/imagesurface.h"

#include "../../net/net_fixture.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <chrono>
#include <functional>

namespace {

// Bare ground; worm 1 starts at (10, 10) and worm 2 at (30, 10), both heading down.
std::string TwoWormLevel() {
    core::CellGrid cells{};
    cells[10][10].Sprite = core::sprites::WormStart(1);
    cells[10][9].Sprite = core::sprites::WormDirection(1);
    cells[30][10].Sprite = core::sprites::WormStart(2);
    cells[30][9].Sprite = core::sprites::WormDirection(2);
    core::TileTable tiles;
    return core::MapText(cells, tiles, "Meadow");
}

// The worms' tiles: one colour each, so that the field shows where each worm is.
constexpr uint32_t WormColours[3] = {0, 0x20E020, 0xFF8040};

// What the play window shows: the surface's picture as the field presents it.
QImage Shown(quoxel::Program& p) {
    quoxel::GroundView* ground = p.QuoxelMain->GroundImg;
    return ground->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(ground->ImageRect());
}

// The colour the play window shows in the middle of field cell `cell`.
QRgb CellShown(quoxel::Program& p, engine::TPos cell) {
    const QImage shot = Shown(p);
    const int t = p.state.game.TileSize;
    const int x = (cell.x - 1) * t + t / 2, y = engine::TitleHeight + (cell.y - 1) * t + t / 2;
    return shot.pixel(x * shot.width() / p.surface->Width(),
                      y * shot.height() / p.surface->Height());
}

bool HasYellow(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(Qt::yellow)) return true;
    return false;
}

// Whether a button's face shows the shell's green, as an enabled one does; a disabled one is
// grey.
bool ShowsGreen(QWidget* button) {
    const QImage face = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x) {
            const QRgb c = face.pixel(x, y);
            if (qGreen(c) > 100 && qGreen(c) > 2 * qRed(c) + 20) return true;
        }
    return false;
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

class NetworkTest : public QObject {
    Q_OBJECT
    QString previous_ = QDir::currentPath();

    // The level of two worms in the fixture's archive, player 1 ticked in the menu.
    static void TwoWormData(GameFixture& f) {
        engine::GameState& g = f.g();
        g.ArchiveName = f.dir.filePath("quoxel.grpa").toStdString();
        core::WriteFileAtomic(g.ArchiveName,
                              core::EncodeArchive({{"maps\\level01.qmf", TwoWormLevel()},
                                                   {"maps\\chksum.dat", "sums"}}));
        g.Checksums[1] = core::MapChecksum(TwoWormLevel());
        f.program->QuoxelMenu->Playing[1]->setChecked(true);
    }
    // The worms' tiles in the tile table, each of one colour (every machine needs the same).
    static void WormTiles(GameFixture& f) {
        core::TileTable& tiles = *f.g().Tiles;
        for (int n = 1; n <= 2; ++n) {
            const uint16_t t =
                core::RegisterCachedTile(tiles, "worm" + std::to_string(n) + "00", "");
            tiles.Tiles[t].Pixels.fill(WormColours[n]);
        }
    }
    // Opens the Network window from the menu with the mouse, types the port (and for a joiner
    // the address) and connects.
    static void ConnectThroughTheWindow(quoxel::Program& p, bool host, uint16_t port) {
        p.QuoxelMenu->ShowMenu();
        QTest::mouseClick(p.QuoxelMenu->ButtonNetwork, Qt::LeftButton);
        quoxel::TNetworkWindow& w = *p.NetworkWindow;
        if (!host) {
            QTest::mouseClick(w.JoinButton, Qt::LeftButton);
            QTest::keyClicks(w.AddressEdit, "127.0.0.1");
        }
        w.PortSpin->selectAll();
        QTest::keyClicks(w.PortSpin, QString::number(port));
        QTest::mouseClick(w.ButtonConnect, Qt::LeftButton);
    }
    // The host's program on the two-worm level with a bare session, "friend", as the joiner:
    // Start() hosts through the Network window, lets the joiner in and starts with the mouse,
    // leaving the game begun on both, the message window open and the play window shown.
    struct HostedGame : GameFixture {
        std::unique_ptr<net::Session> joiner;

        bool Start() {
            if (!QDir::setCurrent(dir.path())) return false;
            TwoWormData(*this);
            quoxel::Program& p = *program;
            const uint16_t port = nettest::FreeUdpPort();
            ConnectThroughTheWindow(p, true, port);
            quoxel::TNetworkWindow& w = *p.NetworkWindow;
            joiner = net::Session::Join("127.0.0.1", port, "friend", {{"Bob", false, 0}},
                                        net::DataManifest(g()));
            if (!QTest::qWaitFor(
                    [&] {
                        joiner->Service(0);
                        return w.MachineList->count() == 2;
                    },
                    20000))
                return false;
            QTest::mouseClick(w.ButtonStart, Qt::LeftButton);
            if (!QTest::qWaitFor(
                    [&] {
                        joiner->Service(0);
                        return joiner->phase() == net::Phase::Playing;
                    },
                    20000))
                return false;
            p.QuoxelMain->ShowPlayWindow();
            return true;
        }
    };
    // Clicks the play window where the button shows: the window passes the click on to the
    // widget under the pointer, as it does a player's.
    static bool ClickOnField(QWidget* window, QWidget* button) {
        const QPoint at = button->geometry().center();
        if (!button->isVisible() || window->childAt(at) != button || !window->windowHandle())
            return false;
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
        return true;
    }

    // Runs the play window's timer and the joiner until the host has played `ticks` more
    // ticks; the joiner's ticks go into `log`.
    static bool Play(quoxel::Program& p, net::Session* joiner, uint32_t ticks,
                     std::vector<net::TickInput>& log) {
        const uint32_t goal = p.netSession ? p.netSession->Tick() + ticks : 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (p.netSession && p.netSession->Tick() < goal) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            p.QuoxelMain->StepTimerTimer();
            if (joiner) {
                joiner->Service(1);
                net::TickInput in;
                while (joiner->Tick() < goal && joiner->TryAdvance(in))
                    log.push_back(in);
            }
            QTest::qWait(1);
        }
        return true;
    }

    // Two programs on one display, each with the two-worm level and the worms' colours: the
    // host's hosts through its Network window, the joiner's joins through its own, and the host
    // starts with the mouse. Start() leaves the game begun on both, the message window open,
    // the play windows shown and their timers stopped: the test plays each tick.
    struct TwoWindows {
        GameFixture host, joiner;
        quoxel::Program& h = *host.program;
        quoxel::Program& j = *joiner.program;

        bool Start() {
            if (!QDir::setCurrent(host.dir.path())) return false;
            for (GameFixture* f : {&host, &joiner}) {
                TwoWormData(*f);
                WormTiles(*f);
            }
            const uint16_t port = nettest::FreeUdpPort();
            ConnectThroughTheWindow(h, true, port);
            ConnectThroughTheWindow(j, false, port);
            if (!QTest::qWaitFor([&] { return h.NetworkWindow->MachineList->count() == 2; }, 20000))
                return false;
            QTest::mouseClick(h.NetworkWindow->ButtonStart, Qt::LeftButton);
            if (!QTest::qWaitFor([&] { return h.InNetworkGame() && j.InNetworkGame(); }, 20000))
                return false;
            for (quoxel::Program* p : {&h, &j}) {
                p->QuoxelMain->StepTimer->stop();
                p->QuoxelMain->ShowPlayWindow();
            }
            return true;
        }
    };
    // Runs both play windows' timers, a tick each in turn, until `done` (at most 30 s).
    static bool PlayBoth(quoxel::Program& a, quoxel::Program& b,
                         const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline || !a.InNetworkGame() ||
                !b.InNetworkGame())
                return false;
            a.QuoxelMain->StepTimerTimer();
            b.QuoxelMain->StepTimerTimer();
            QTest::qWait(1);
        }
        return true;
    }
    // Brings both machines to one tick with every input of it in: the one behind plays on, the
    // one ahead takes in what comes.
    static bool Settle(quoxel::Program& a, quoxel::Program& b) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            if (std::chrono::steady_clock::now() > deadline || !a.InNetworkGame() ||
                !b.InNetworkGame())
                return false;
            a.netSession->Service(0);
            b.netSession->Service(0);
            const bool inA = a.netGame->Settle(), inB = b.netGame->Settle();
            const uint32_t atA = a.netGame->Present(), atB = b.netGame->Present();
            if (atA == atB && inA && inB) return true;
            if (atA < atB) a.QuoxelMain->StepTimerTimer();
            if (atB < atA) b.QuoxelMain->StepTimerTimer();
            QTest::qWait(1);
        }
    }

  private slots:
    void cleanup() { QDir::setCurrent(previous_); }

    void hostsAGameThatAJoinerPlaysAlong() {
        GameFixture f;
        QVERIFY(QDir::setCurrent(f.dir.path()));
        engine::GameState& g = f.g();
        quoxel::Program& p = *f.program;
        TwoWormData(f);
        p.QuoxelMenu->ShowMenu();

        QTest::mouseClick(p.QuoxelMenu->ButtonNetwork, Qt::LeftButton);
        quoxel::TNetworkWindow& w = *p.NetworkWindow;
        QVERIFY(w.isVisible());
        QVERIFY(!p.QuoxelMenu->isVisible());
        const uint16_t port = nettest::FreeUdpPort();
        w.PortSpin->selectAll();
        QTest::keyClicks(w.PortSpin, QString::number(port));
        QCOMPARE(w.PortSpin->value(), int(port));
        QTest::mouseClick(w.ButtonConnect, Qt::LeftButton);
        QVERIFY2(p.netSession, qPrintable(f.messages.join("; ")));
        QCOMPARE(w.LabelStatus->text(),
                 QString("Waiting for machines on port %1 (UDP).").arg(port));

        auto joiner = net::Session::Join("127.0.0.1", port, "friend", {{"Bob", false, 0}},
                                         net::DataManifest(g));
        QTRY_COMPARE_WITH_TIMEOUT((joiner->Service(0), joiner->phase() == net::Phase::Lobby &&
                                                           w.MachineList->count() == 2),
                                  true, 20000);
        QVERIFY(w.MachineList->item(0)->text().contains("(host): 1 Player 1"));
        QVERIFY(w.MachineList->item(1)->text().startsWith("friend: 2 Bob, "));
        QVERIFY(w.LabelSettings->text().startsWith("Level 1, Moderate"));
        QCOMPARE(joiner->Settings().difficulty, g.Difficulty);
        QVERIFY(!w.grab().toImage().isNull());

        QTest::mouseClick(w.ButtonStart, Qt::LeftButton);
        QVERIFY(p.InNetworkGame());
        QVERIFY(!w.isVisible());
        QVERIFY(p.InfoWindow->isVisible()); // the level's password, on every machine
        QTRY_COMPARE_WITH_TIMEOUT((joiner->Service(0), joiner->phase()), net::Phase::Playing,
                                  20000);
        const uint32_t d = joiner->Started().delay;

        // The joiner lags: after the first D ticks the host waits for it, and after a second
        // says so.
        for (uint32_t t = 0; t <= d; ++t)
            p.QuoxelMain->StepTimerTimer();
        QCOMPARE(p.netSession->Tick(), d);
        QCOMPARE(p.netWaiting, QString());
        QTRY_COMPARE_WITH_TIMEOUT((p.QuoxelMain->StepTimerTimer(), p.netWaiting),
                                  QString("Waiting for Bob..."), 20000);
        QCOMPARE(p.netSession->Tick(), d);
        QVERIFY(HasYellow(p.QuoxelMain->GroundImg->grab().toImage()));

        // OK goes to every machine; the window closes when it lands, and the game runs.
        std::vector<net::TickInput> log;
        QTest::mouseClick(p.InfoWindow->ButtonOK, Qt::LeftButton);
        QVERIFY(p.InfoWindow->isVisible());
        QVERIFY(Play(p, joiner.get(), d + 2, log));
        QVERIFY(!p.InfoWindow->isVisible());
        QVERIFY(g.Running);
        QCOMPARE(p.netWaiting, QString());

        // A key of the host's player reaches the joiner as a key of player 1.
        QTest::keyClick(p.QuoxelMain, Qt::Key_Right);
        QVERIFY(Play(p, joiner.get(), d + 2, log));
        const net::Event right{net::Action::Key, 1, 0x27};
        QVERIFY(std::any_of(log.begin(), log.end(), [&](const net::TickInput& t) {
            return std::find(t.events.begin(), t.events.end(), right) != t.events.end();
        }));
        QCOMPARE(int(g.Players[1].DX), 1);
        QVERIFY(g.Players[2].Alive);

        // The joiner pauses and resumes: the host's field names the player who did.
        joiner->Queue({net::Action::Pause, 0, 0});
        QVERIFY(Play(p, joiner.get(), d + 2, log));
        QCOMPARE(p.netNotice, QString("Bob paused"));
        QVERIFY(!g.Running);
        joiner->Queue({net::Action::Pause, 0, 0});
        QVERIFY(Play(p, joiner.get(), d + 2, log));
        QCOMPARE(p.netNotice, QString("Bob resumed"));
        QVERIFY(g.Running);

        // The joiner leaves: its worm leaves the field and the host plays on.
        joiner.reset();
        QVERIFY(Play(p, nullptr, 5, log));
        QVERIFY(!g.Players[2].Alive);
        QVERIFY(g.Players[1].Alive);
        QVERIFY2(p.netNotice.startsWith("Bob left the game"), qPrintable(p.netNotice));

        // Escape asks on every machine; Quit ends the game, kept as a replay.
        QTest::keyClick(p.QuoxelMain, Qt::Key_Escape);
        QVERIFY(Play(p, nullptr, d + 1, log));
        QVERIFY(p.ChoiceWindow->isVisible());
        QTest::mouseClick(p.ChoiceWindow->ButtonQuit, Qt::LeftButton);
        QVERIFY(Play(p, nullptr, d + 1, log));
        QVERIFY(!p.InNetworkGame());
        QVERIFY(p.QuoxelMenu->isVisible());
        QCOMPARE(f.messages, QStringList{"Player 1 ended the game."});
        const std::vector<std::string> saved = engine::ListReplays("replays");
        QCOMPARE(saved.size(), size_t(1));
        QCOMPARE(engine::ReadReplay(saved[0]).Playing[2], uint8_t(1));
    }

    void aStalledGameSaysWhomItWaitsForAndTheHostDropsItWithTheMouse() {
        HostedGame f;
        QVERIFY(f.Start());
        quoxel::Program& p = *f.program;
        std::unique_ptr<net::Session>& joiner = f.joiner;
        // The joiner answers ENet but plays no tick: after a second the host shows the banner
        // with its buttons, and the game stays where it is.
        QTRY_VERIFY_WITH_TIMEOUT((p.QuoxelMain->StepTimerTimer(), joiner->Service(0),
                                  p.QuoxelMain->ButtonDrop->isVisible()),
                                 20000);
        QCOMPARE(p.netWaiting, QString("Waiting for Bob..."));
        QCOMPARE(p.QuoxelMain->ButtonDrop->text(), QString("Drop Bob"));
        QVERIFY(p.QuoxelMain->ButtonLeave->isVisible());
        QVERIFY(HasYellow(p.QuoxelMain->grab().toImage()));
        const uint32_t stuck = p.netSession->Tick();

        QVERIFY(ClickOnField(p.QuoxelMain, p.QuoxelMain->ButtonDrop));
        std::vector<net::TickInput> log;
        QVERIFY(Play(p, nullptr, 5, log));
        QVERIFY(p.netSession->Tick() > stuck);
        QCOMPARE(p.netWaiting, QString());
        QVERIFY(!p.QuoxelMain->ButtonDrop->isVisible());
        QVERIFY(!p.QuoxelMain->ButtonLeave->isVisible());
        QVERIFY2(p.netNotice.startsWith("The host dropped Bob"), qPrintable(p.netNotice));
        QVERIFY(!f.g().Players[2].Alive);
        net::TickInput in;
        QTRY_COMPARE_WITH_TIMEOUT((joiner->Service(0), joiner->TryAdvance(in), joiner->phase()),
                                  net::Phase::Ended, 20000);
        QCOMPARE(joiner->EndMessage(),
                 std::string("You were removed: the host dropped this machine."));
    }

    void aJoinerLeavesAStalledGameWithTheMouseAndTheBannerGoes() {
        GameFixture f;
        QVERIFY(QDir::setCurrent(f.dir.path()));
        quoxel::Program& p = *f.program;
        TwoWormData(f);
        const uint16_t port = nettest::FreeUdpPort();
        auto host = net::Session::Host("127.0.0.1", port, "host", {{"Ann", false, 2}},
                                       engine::DefaultControls(), net::DataManifest(f.g()));
        ConnectThroughTheWindow(p, false, port);
        QTRY_COMPARE_WITH_TIMEOUT((host->Service(0), host->Machines().size()), size_t(2), 20000);
        host->StartGame({});
        // The host plays no tick after the start: this machine waits for it.
        QTRY_VERIFY_WITH_TIMEOUT((host->Service(0), p.InNetworkGame()), 20000);
        p.QuoxelMain->ShowPlayWindow();
        QTRY_VERIFY_WITH_TIMEOUT((p.QuoxelMain->StepTimerTimer(), host->Service(0),
                                  p.QuoxelMain->ButtonLeave->isVisible()),
                                 20000);
        QCOMPARE(p.netWaiting, QString("Waiting for Ann..."));
        QVERIFY(!p.QuoxelMain->ButtonDrop->isVisible()); // only the host drops machines
        QVERIFY(HasYellow(p.QuoxelMain->GroundImg->grab().toImage()));

        QCoreApplication::processEvents();
        PaintCounter painted;
        p.QuoxelMain->GroundImg->installEventFilter(&painted);
        QVERIFY(ClickOnField(p.QuoxelMain, p.QuoxelMain->ButtonLeave));
        QVERIFY(!p.InNetworkGame());
        QVERIFY(p.QuoxelMenu->isVisible());
        QVERIFY(!p.QuoxelMain->ButtonLeave->isVisible());
        // The field on screen is drawn again without the banner.
        QTRY_VERIFY(painted.paints > 0);
        QVERIFY(!HasYellow(p.QuoxelMain->GroundImg->grab().toImage()));
        QTRY_VERIFY_WITH_TIMEOUT((host->Service(0), p.netSession == nullptr &&
                                                        host->Machines().size() == 2 &&
                                                        host->Tick() == 0),
                                 20000);
        std::vector<std::string> notices;
        QVERIFY(QTest::qWaitFor(
            [&] {
                host->Service(0);
                for (const std::string& n : host->TakeNotices())
                    notices.push_back(n);
                return std::any_of(notices.begin(), notices.end(), [](const std::string& n) {
                    return n.find(" left the game") != std::string::npos;
                });
            },
            20000));
        QCOMPARE(f.messages, QStringList());
    }

    // A joiner plays the host's game with the host's difficulty and keys table; leaving it,
    // the menu has its own players, names, keys and difficulty, and its next game plays them.
    void afterANetworkGameTheMenuKeepsItsOwnSetUp() {
        GameFixture f;
        QVERIFY(QDir::setCurrent(f.dir.path()));
        engine::GameState& g = f.g();
        quoxel::Program& p = *f.program;
        quoxel::TQuoxelMenu& menu = *p.QuoxelMenu;
        TwoWormData(f);
        menu.ShowMenu();
        menu.Edit_PlrName[1]->clear();
        QTest::keyClicks(menu.Edit_PlrName[1], "Zed");
        QTest::mouseClick(menu.DifficultyButton[2], Qt::LeftButton);
        quoxel::TKeysWindow& keys = *p.KeysWindow;
        QTest::mouseClick(menu.Keys[1], Qt::LeftButton);
        QTest::keyClick(keys.EditUp, Qt::Key_Q);
        QTest::mouseClick(keys.ButtonOK, Qt::LeftButton);

        const uint16_t port = nettest::FreeUdpPort();
        engine::ControlTable hostKeys = engine::DefaultControls();
        hostKeys[2][engine::CtrlUp] = 'Y';
        auto host = net::Session::Host("127.0.0.1", port, "host", {{"Ann", false, 1}}, hostKeys,
                                       net::DataManifest(g));
        ConnectThroughTheWindow(p, false, port);
        QTRY_COMPARE_WITH_TIMEOUT((host->Service(0), host->Machines().size()), size_t(2), 20000);
        net::GameSettings settings;
        settings.difficulty = 5;
        host->StartGame(settings);
        QTRY_VERIFY_WITH_TIMEOUT((host->Service(0), p.InNetworkGame()), 20000);
        QCOMPARE(int(g.Difficulty), 5);
        QCOMPARE(g.Controls[2][engine::CtrlUp], uint32_t('Y'));
        QCOMPARE(g.Players[1].Name, std::string("Ann"));
        QVERIFY(g.Players[2].Alive);
        // The host plays no tick: this machine leaves with the mouse.
        p.QuoxelMain->ShowPlayWindow();
        QTRY_VERIFY_WITH_TIMEOUT((p.QuoxelMain->StepTimerTimer(), host->Service(0),
                                  p.QuoxelMain->ButtonLeave->isVisible()),
                                 20000);
        QVERIFY(ClickOnField(p.QuoxelMain, p.QuoxelMain->ButtonLeave));
        QVERIFY(!p.InNetworkGame());
        QVERIFY(menu.isVisible());

        QVERIFY(menu.Playing[1]->isChecked() && !menu.Playing[2]->isChecked());
        QCOMPARE(menu.Edit_PlrName[1]->text(), QString("Zed"));
        QVERIFY(menu.DifficultyButton[2]->isChecked());
        QTest::mouseClick(menu.Keys[1], Qt::LeftButton);
        QCOMPARE(keys.EditUp->text(), QString("Q"));
        QTest::mouseClick(keys.ButtonCancel, Qt::LeftButton);
        QTest::mouseClick(menu.ButtonNewGame, Qt::LeftButton);
        QCOMPARE(int(g.Difficulty), 2);
        QCOMPARE(g.Controls[1][engine::CtrlUp], uint32_t('Q'));
        QCOMPARE(g.Players[1].Name, std::string("Zed"));
        QVERIFY(g.Players[1].Alive && !g.Players[2].Alive);
    }

    void thePlayWindowTakesTheKeysOnlyWhenItIsActivated() {
        HostedGame f;
        QVERIFY(f.Start());
        quoxel::Program& p = *f.program;
        std::unique_ptr<net::Session>& joiner = f.joiner;
        const uint32_t d = joiner->Started().delay;
        std::vector<net::TickInput> log;
        QTest::mouseClick(p.InfoWindow->ButtonOK, Qt::LeftButton);
        QVERIFY(Play(p, joiner.get(), d + 2, log));
        QVERIFY(!p.InfoWindow->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), p.QuoxelMain); // the window closed: keys back

        // Another window the player turns to keeps the keyboard while the game goes on.
        QWidget other;
        other.setObjectName("other");
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(Play(p, joiner.get(), 20, log));
        QTest::qWait(20);
        QCOMPARE(QApplication::activeWindow(), &other);
    }

    // A key on a play window turns its machine's worm on the very next tick, drawn in that
    // window, while the other machine's keys for that tick have not come: each machine plays
    // ahead of the other's. The other window shows the turn once the key has come.
    void aKeyTurnsItsWormOnTheNextTickInItsOwnWindowBeforeTheOthersKeysCome() {
        TwoWindows game;
        QVERIFY(game.Start());
        quoxel::Program& host = game.h;
        quoxel::Program& joiner = game.j;
        QCOMPARE(int(host.netSession->Started().delay), 0); // a loopback round trip needs none
        QVERIFY(joiner.InfoWindow->isVisible());
        QTest::mouseClick(host.InfoWindow->ButtonOK, Qt::LeftButton);
        QVERIFY(PlayBoth(host, joiner, [&] {
            return !host.InfoWindow->isVisible() && !joiner.InfoWindow->isVisible() &&
                   host.state.game.Running && joiner.state.game.Running;
        }));

        struct Side {
            quoxel::Program* me;
            quoxel::Program* other;
            int worm;
        };
        for (const Side& s : {Side{&host, &joiner, 1}, Side{&joiner, &host, 2}}) {
            QVERIFY(Settle(*s.me, *s.other));
            const engine::TPlayer& worm = s.me->state.game.Players[size_t(s.worm)];
            QCOMPARE(int(worm.DY), 1); // heading down
            const engine::TPos head = worm.Segments[1];
            const engine::TPos right{uint16_t(head.x + 1), head.y};
            const engine::TPos below{head.x, uint16_t(head.y + 1)};
            const QRgb colour = platform::ToQRgb(WormColours[s.worm]), ground = qRgb(0, 0, 0);
            QCOMPARE(Shown(*s.me), Shown(*s.other)); // one game on both screens
            QCOMPARE(CellShown(*s.me, head), colour);
            QCOMPARE(CellShown(*s.me, right), ground);

            // The player turns to this window and presses Right.
            s.me->QuoxelMain->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(s.me->QuoxelMain));
            QCOMPARE(QApplication::focusWidget(), s.me->QuoxelMain);
            const uint32_t present = s.me->netGame->Present();
            const uint32_t confirmed = s.me->netGame->Confirmed();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
            s.me->QuoxelMain->StepTimerTimer();
            QCOMPARE(s.me->netGame->Present(), present + 1);
            QCOMPARE(s.me->netGame->Confirmed(), confirmed); // the other's keys have not come
            QCOMPARE(int(worm.DX), 1);
            QCOMPARE(worm.Segments[1], right);
            QCOMPARE(CellShown(*s.me, right), colour); // the head, in the turned direction
            QCOMPARE(CellShown(*s.me, below), ground);
            QCOMPARE(CellShown(*s.other, right), ground); // not played there yet

            // When the key reaches the other machine, its window shows the turn; here the guess
            // was right: nothing is played again.
            QVERIFY(
                PlayBoth(*s.me, *s.other, [&] { return s.other->netGame->Confirmed() > present; }));
            const engine::TPlayer& there = s.other->state.game.Players[size_t(s.worm)];
            QCOMPARE(int(there.DX), 1);
            QCOMPARE(CellShown(*s.other, right), colour);
            QCOMPARE(CellShown(*s.other, below), ground);
            QCOMPARE(s.me->netGame->Rollbacks(), uint64_t(0));
        }
        QVERIFY(Settle(host, joiner));
        QCOMPARE(Shown(host), Shown(joiner));
    }

    void joiningWhereNobodyListensSaysSoAndCanBeCancelled() {
        GameFixture f;
        quoxel::Program& p = *f.program;
        const uint16_t port = nettest::FreeUdpPort();
        ConnectThroughTheWindow(p, false, port);
        quoxel::TNetworkWindow& w = *p.NetworkWindow;
        QVERIFY(p.netSession);
        QCOMPARE(w.LabelStatus->text(), QString("Connecting..."));
        QCOMPARE(w.LabelSettings->text(), QString()); // no host has said what it plays
        QCOMPARE(w.ButtonClose->text(), QString("Cancel"));

        QTest::mouseClick(w.ButtonClose, Qt::LeftButton);
        QVERIFY(!p.netSession);
        QVERIFY(w.isVisible()); // the address may be typed again
        QVERIFY(w.ButtonConnect->isEnabled());
        QCOMPARE(w.ButtonClose->text(), QString("Close"));

        QTest::mouseClick(w.ButtonConnect, Qt::LeftButton);
        QVERIFY(p.netSession);
        const QString none = QString("No host answered at 127.0.0.1:%1").arg(port);
        QTRY_COMPARE_WITH_TIMEOUT(w.LabelStatus->text(), none, 30000);
        QVERIFY(!p.netSession);
        QCOMPARE(w.LabelSettings->text(), QString());
        QCOMPARE(w.ButtonClose->text(), QString("Close"));
    }

    void theHostsLevelSetStartsAtTheLevelOfAPasswordAndTheJoinerSeesIt() {
        GameFixture f;
        QVERIFY(QDir::setCurrent(f.dir.path()));
        quoxel::Program& p = *f.program;
        engine::GameState& g = f.g();
        TwoWormData(f);
        core::WriteFileAtomic("a.qmf", TwoWormLevel());
        core::WriteFileAtomic("b.qmf", TwoWormLevel());
        core::Random random(3);
        core::MakeLevelSet("levels/pair.grpa", {"Pair", "Ann"}, {"a.qmf", "b.qmf"}, random);
        QVERIFY(p.SelectLevelSet("pair.grpa", true));
        p.QuoxelMenu->ShowMenu();
        QTest::mouseClick(p.QuoxelMenu->ButtonNetwork, Qt::LeftButton);
        quoxel::TNetworkWindow& w = *p.NetworkWindow;
        // Buttons that do nothing now look it: Start before there is a lobby, Connect in one.
        QVERIFY(!w.ButtonStart->isEnabled() && !ShowsGreen(w.ButtonStart));
        QVERIFY(ShowsGreen(w.ButtonConnect));
        const uint16_t port = nettest::FreeUdpPort();
        w.PortSpin->selectAll();
        QTest::keyClicks(w.PortSpin, QString::number(port));
        QTest::mouseClick(w.ButtonConnect, Qt::LeftButton);
        QVERIFY(p.netSession);
        QVERIFY(!w.ButtonConnect->isEnabled() && !ShowsGreen(w.ButtonConnect));
        QVERIFY(w.ButtonStart->isEnabled() && ShowsGreen(w.ButtonStart));
        QVERIFY(w.PasswordEdit->isVisible() && w.PasswordEdit->isEnabled());

        // A password no level of the set has starts nothing; level 2's does, there.
        QTest::mouseClick(w.PasswordEdit, Qt::LeftButton);
        QTest::keyClicks(w.PasswordEdit, "11111111");
        QTRY_COMPARE(w.LabelSettings->text(), QString("No level has this password."));
        QVERIFY(!w.ButtonStart->isEnabled() && !ShowsGreen(w.ButtonStart));
        w.PasswordEdit->selectAll();
        QTest::keyClicks(w.PasswordEdit,
                         QString::fromStdString(core::PasswordText(g.Passwords[2])));
        QTRY_VERIFY(w.LabelSettings->text().startsWith("Level 2, Moderate, Pair"));
        QVERIFY(w.ButtonStart->isEnabled());

        auto joiner =
            net::Session::Join("127.0.0.1", port, "friend", {{"Bob", false, 0}},
                               net::DataManifest(g), net::ProtocolVersion, net::LevelSetOffers());
        QTRY_VERIFY_WITH_TIMEOUT((joiner->Service(0), joiner->phase() == net::Phase::Lobby &&
                                                          joiner->Settings().level == 2),
                                 20000);
        QCOMPARE(joiner->Settings().setTitle, std::string("Pair"));
        QCOMPARE(joiner->Settings().setFile, std::string("pair.grpa"));
        QTest::mouseClick(w.ButtonStart, Qt::LeftButton);
        QVERIFY(p.InNetworkGame());
        QCOMPARE(int(g.Level), 2);
        QCOMPARE(g.LevelSetFile, std::string("pair.grpa"));
        QTRY_COMPARE_WITH_TIMEOUT((joiner->Service(0), joiner->phase()), net::Phase::Playing,
                                  20000);
        QCOMPARE(joiner->Started().settings.level, uint16_t(2));
    }

    void aRefusedJoinSaysWhy() {
        GameFixture f;
        quoxel::Program& p = *f.program;
        const uint16_t port = nettest::FreeUdpPort();
        // A host whose data differ from this machine's in level 1.
        auto host = net::Session::Host("127.0.0.1", port, "host", {}, engine::DefaultControls(),
                                       {{0, 1}, {1, 2}});
        p.QuoxelMenu->ShowMenu();
        QTest::mouseClick(p.QuoxelMenu->ButtonNetwork, Qt::LeftButton);
        quoxel::TNetworkWindow& w = *p.NetworkWindow;
        QTest::mouseClick(w.JoinButton, Qt::LeftButton);
        QVERIFY(w.AddressEdit->isEnabled());
        QTest::keyClicks(w.AddressEdit, "127.0.0.1");
        w.PortSpin->selectAll();
        QTest::keyClicks(w.PortSpin, QString::number(port));
        QTest::mouseClick(w.ButtonConnect, Qt::LeftButton);
        QVERIFY(p.netSession);
        QVERIFY(!w.ButtonStart->isVisible()); // only the host starts
        QTRY_COMPARE_WITH_TIMEOUT((host->Service(0), p.netSession == nullptr), true, 20000);
        QVERIFY2(w.LabelStatus->text().contains("differs from the host's"),
                 qPrintable(w.LabelStatus->text()));
        QVERIFY(w.ButtonConnect->isEnabled()); // and may try again
        QTest::mouseClick(w.ButtonClose, Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QVERIFY(p.QuoxelMenu->isVisible());
    }
};

QTEST_MAIN(NetworkTest)
#include "network_test.moc"
