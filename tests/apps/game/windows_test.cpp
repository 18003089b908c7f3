/*
 * Drives the message, quit, password, key setup and about windows with simulated keys and clicks,
 * then reads back labels, painted pixels and engine state. Closing a message or answering the quit
 * question just queues a press, and the engine acts on it at the next tick, so those tests run a
 * tick between the answer and the checks. A password takes effect at once. Captured keys go into a
 * draft, from there into the controls on OK, and into the settings file when SaveSettingsAndQuit
 * runs. The pixel checks use fixed coordinates and hold for windows at their designed size.
 */
#include "apps/game/aboutbox.h"
#include "apps/game/choicewindow.h"
#include "apps/game/infowindow.h"
#include "apps/game/keyswindow.h"
#include "apps/game/menuwindow.h"
#include "apps/game/passwordwindow.h"
#include "core/leveltables.h"
#include "engine/tick.h"
#include "fixture.h"
#include "quox_version.h"

#include <QLabel>
#include <QListWidget>
#include <QtTest>

namespace {
// Rows of the message window's face that hold any light text pixel (inside the frames).
QSet<int> TextRows(const QImage& face) {
    // A pixel counts as text when its grey value is above 100. The ranges are not scaled, so the
    // face must be at factor 1 and at least 190 pixels wide, or the scan would read outside the
    // image or take in the frame.
    QSet<int> rows;
    for (int y = 5; y < face.height() - 5; ++y)
        for (int x = 8; x < 190; ++x)
            if (qGray(face.pixel(x, y)) > 100) rows.insert(y);
    return rows;
}
} // namespace

class WindowsTest : public QObject {
    Q_OBJECT
  private slots:
    // Each message with the flags it sets, and what closing it does with a player still alive
    // and with none.
    void messageWindowFlags_data() {
        // "resume" is the value expected in Running after the answer, and "menu" the one in
        // MenuRequest while a player is alive. The victory and the bad checksum end the game, so
        // they ask for the menu in either case.
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("resume");
        QTest::addColumn<bool>("menu");
        QTest::newRow("next level") << "InfoNextLevel" << true << false;
        QTest::newRow("resolution") << "InfoResolution" << true << false;
        QTest::newRow("dead players") << "ShowDeadPlayers" << true << false;
        QTest::newRow("victory") << "ShowVictorious" << false << true;
        QTest::newRow("bad checksum") << "InfoBadChksum" << false << true;
    }
    void messageWindowFlags() {
        QFETCH(QString, method);
        QFETCH(bool, resume);
        QFETCH(bool, menu);
        // With nobody alive, closing any of the messages asks for the menu, hence "menu || !alive"
        // below. Running still follows the message alone: after "next level" with no player alive,
        // both Running and MenuRequest are 1.
        for (bool alive : {true, false}) {
            GameFixture f;
            engine::GameState& g = f.g();
            g.Players[1].Name = "Ann";
            g.Players[1].Alive = alive;
            g.Running = 0;
            if (method == "InfoNextLevel")
                engine::InfoNextLevel(g, "12345678");
            else if (method == "InfoResolution")
                engine::InfoResolution(g);
            else if (method == "ShowDeadPlayers")
                engine::ShowDeadPlayers(g, "1");
            else if (method == "ShowVictorious")
                engine::ShowVictorious(g, "Ann");
            else
                engine::InfoBadChksum(g);
            quoxel::TInfoWindow& w = *f.program->InfoWindow;
            QVERIFY(w.isVisible());
            QCOMPARE(QString::fromStdString(w.Message().method), method);
            // The message is painted on the face image rather than put into these labels, so they
            // stay hidden and the pixels are checked instead.
            QVERIFY(!w.LabelPassword->isVisible() && !w.LabelMapNumber->isVisible());
            QVERIFY(!TextRows(w.Face->image).isEmpty());
            QTest::keyClick(&w, alive ? Qt::Key_Return : Qt::Key_Escape);
            QVERIFY(!w.isVisible());
            // The answer is queued for the next tick; here a tick that makes no step lands it.
            const std::vector<engine::TickPress> ok{{engine::TickPress::Kind::InfoOk}};
            QCOMPARE(f.program->state.Presses, ok);
            engine::TickInput answer;
            // The swap takes the press out of the program's queue, so it cannot be answered twice.
            // With stepLimit equal to StepsDone the tick has no step left to make, and what
            // changes in the flags comes from the press.
            answer.presses.swap(f.program->state.Presses);
            answer.stepLimit = g.StepsDone;
            engine::Tick(g, answer);
            QCOMPARE(bool(g.Running), resume);
            QCOMPARE(bool(g.MenuRequest), menu || !alive);
        }
    }

    // The menu's default names: the victory line says "Player 3 won !!", with "Player" once,
    // and another name keeps the whole line.
    void victoryLineSaysPlayerOnce() {
        GameFixture f;
        quoxel::TInfoWindow& w = *f.program->InfoWindow;
        const QFont font = platform::ShellFont("Courier New", 12);
        for (const auto& [name, shown] :
             {std::pair<std::string, QString>{"Player 3", "Player 3 won !!"},
              {"Ann", "Player Ann won !!"}}) {
            engine::ShowVictorious(f.g(), name);
            QVERIFY(w.isVisible());
            // The rightmost light pixel of the line's band ends where the text's width says
            int right = 0;
            // Rows 21 to 35 are the band of the second line: lines start at y = 6 and follow every
            // 15 pixels. The five columns at the right edge are skipped to keep the frame out.
            for (int y = 21; y < 36; ++y)
                for (int x = 0; x < w.Face->image.width() - 5; ++x)
                    if (qGray(w.Face->image.pixel(x, y)) > 100) right = std::max(right, x);
            // The text starts at x = 10, so its right end is expected at 10 plus the measured
            // width.
            const int expected = 10 + QFontMetrics(font).horizontalAdvance(shown);
            // (within a character's width; "Player " twice would be seven more)
            QVERIFY2(std::abs(right - expected) <= 7, qPrintable(shown));
            QTest::mouseClick(w.ButtonOK, Qt::LeftButton);
        }
    }

    void deadPlayersLines() {
        GameFixture f;
        engine::GameState& g = f.g();
        g.Players[1].Name = "Ann";
        g.Players[3].Name = "Cy";
        // Both are alive, so the names shown come from the list given to ShowDeadPlayers and not
        // from these flags. Each digit of the list is a player number: "13" means players 1 and 3.
        g.Players[1].Alive = g.Players[3].Alive = 1;
        quoxel::TInfoWindow& w = *f.program->InfoWindow;
        struct Case {
            std::string list;
            std::vector<std::string> lines;
        };
        for (const Case& c :
             {Case{"3", {"Cy", "Is dead"}}, Case{"13", {"Ann", "Cy", "Are dead"}}}) {
            engine::ShowDeadPlayers(g, c.list);
            std::vector<std::string> shown;
            for (const auto& line : w.Message().lines)
                shown.push_back(line.text);
            QCOMPARE(shown, c.lines);
            // One line every 15 pixels from y = 6: the face holds text in as many bands.
            const QSet<int> rows = TextRows(w.Face->image);
            for (size_t i = 0; i < c.lines.size(); ++i) {
                bool inBand = false;
                // For i = 0, 1 and 2 the bands are rows 6 to 18, 21 to 33 and 36 to 48. One lit
                // row in a band is enough.
                for (int y = 6 + 15 * int(i); y < 6 + 15 * int(i) + 13; ++y)
                    inBand |= rows.contains(y);
                QVERIFY2(inBand, c.lines[i].c_str());
            }
            // Looks where one more line would stand: y = 40 after two lines, y = 55 after three. A
            // lit row there would mean a line too many.
            QVERIFY(!rows.contains(6 + 15 * int(c.lines.size()) + 4));
            w.CloseMessage();
        }
    }

    void quitConfirmationKeys() {
        GameFixture f;
        engine::GameState& g = f.g();
        quoxel::TChoiceWindow& w = *f.program->ChoiceWindow;
        g.Running = 1;
        engine::KeyDown(g, 27); // Escape in the play window
        QVERIFY(w.isVisible());
        // The pause comes at once with the key, unlike the answer to the question, which waits for
        // a tick.
        QCOMPARE(int(g.Running), 0);
        QTest::keyClick(&w, Qt::Key_Space); // other keys do nothing
        QTest::keyClick(&w, Qt::Key_Q);
        QVERIFY(w.isVisible());
        QTest::keyClick(&w, Qt::Key_Escape); // Back
        QVERIFY(!w.isVisible());
        f.program->QuoxelMain->StepTimerTimer(); // the answer lands at the next tick
        QCOMPARE(int(g.Running), 1);
        QCOMPARE(int(g.MenuRequest), 0);
        engine::KeyDown(g, 27);
        QTest::keyClick(&w, Qt::Key_Return); // Quit
        QVERIFY(!w.isVisible());
        QCOMPARE(int(g.MenuRequest), 0);
        f.program->QuoxelMain->StepTimerTimer(); // the next tick ends the game, shows the menu
        QVERIFY(f.program->QuoxelMenu->isVisible());
        // The tick raises the request and the same timer call serves it by showing the menu, so it
        // is 0 again here. The visible menu is the proof that Quit arrived.
        QCOMPARE(int(g.MenuRequest), 0);
    }

    // Controls carry names that say what they are, and keep their forms' names as objectName.
    void controlsKeepTheirFormNames() {
        GameFixture f;
        quoxel::Program& p = *f.program;
        const quoxel::TQuoxelMenu& m = *p.QuoxelMenu;
        // The form names repeat from window to window, as "Panel1" does, so the controls are
        // reached through their members and not looked up by name.
        const std::pair<const QObject*, const char*> controls[] = {
            {p.QuoxelMain->StepTimer, "Timer1"},
            {m.Face, "Image1"},
            {m.ImageTitle, "Image2"},
            {m.ButtonMinimise, "SpeedButton6"},
            {m.ButtonClose, "SpeedButton7"},
            {m.PanelPlayers, "Panel1"},
            {m.PanelSettings, "Panel2"},
            {m.LabelSettings, "StaticText2"},
            {m.PanelCommands, "Panel3"},
            {m.ButtonNewGame, "SpeedButton1"},
            {m.ButtonPassword, "SpeedButton2"},
            {m.ButtonChoose, "SpeedButton3"},
            {m.ButtonAbout, "SpeedButton4"},
            {m.ButtonQuit, "SpeedButton5"},
            {p.InfoWindow->LabelPassword, "Label1"},
            {p.InfoWindow->LabelMapNumber, "Label2"},
            {p.InfoWindow->PanelButtons, "Panel1"},
            {p.InfoWindow->ButtonOK, "Button1"},
            {p.ChoiceWindow->LabelQuestion, "StaticText1"},
            {p.ChoiceWindow->PanelButtons, "Panel1"},
            {p.AboutBox->LabelTitle, "StaticText1"},
            {p.AboutBox->ListAbout, "ListBox1"},
            {p.AboutBox->PanelButtons, "Panel1"},
            {p.PasswordWindow->EditPassword, "MaskEdit1"},
            {p.PasswordWindow->PanelButtons, "Panel1"},
            {p.KeysWindow->LabelTitle, "StaticText1"},
            {p.KeysWindow->PanelKeys, "Panel2"},
            {p.KeysWindow->PanelButtons, "Panel1"},
        };
        for (const auto& [control, name] : controls) {
            // Comes first because the next line dereferences the pointer; a null control then
            // fails with its form name as the message.
            QVERIFY2(control, name);
            QCOMPARE(control->objectName(), QString(name));
        }
    }

    void quitQuestionIsTwelvePixelsAndFitsItsBox() {
        GameFixture f;
        QLabel& text = *f.program->ChoiceWindow->LabelQuestion;
        QCOMPARE(text.font().pixelSize(), 12);
        QCOMPARE(text.width(), 263);
        QVERIFY(QFontMetricsF(text.font()).horizontalAdvance(text.text()) <= 263);
        // Drawn: lit pixels on both sides of the middle, none on the box's outer columns.
        QImage shot = text.grab().toImage();
        // The start values lie outside the image on the wrong sides. With no lit pixel at all,
        // left stays at the width and fails the check below instead of passing unseen.
        int left = shot.width(), right = -1;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (qGray(shot.pixel(x, y)) > 100) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        QVERIFY2(left > 0 && left < 20, qPrintable(QString::number(left)));
        // Text that is cut off would reach the outermost column, and text that is too short or off
        // centre would leave more than about 20 columns dark on one side.
        QVERIFY2(right < shot.width() - 1 && right > shot.width() - 20,
                 qPrintable(QString::number(right)));
    }

    void passwordEntry_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("level");
        QTest::newRow("level 7") << "40000007" << 7;
        QTest::newRow("shared by 12 and 30: the higher") << "51234567" << 30;
        QTest::newRow("seven digits") << "4000000" << 0;
        QTest::newRow("no such password") << "88888888" << 0;
    }
    void passwordEntry() {
        QFETCH(QString, typed);
        QFETCH(int, level);
        GameFixture f;
        engine::GameState& g = f.g();
        // The index is the level number, so level 7 has 40000007. Levels 12 and 30 are then given
        // one password between them, and the search must settle on 30.
        for (int l = 1; l <= 99; ++l)
            g.Passwords[size_t(l)] = 40000000 + l;
        g.Passwords[12] = g.Passwords[30] = 51234567;
        // A level that none of the rows asks for, so a refused password can be told by Level still
        // being 3.
        g.Level = 3;
        f.program->QuoxelMenu->Playing[1]->setChecked(true);
        quoxel::TPasswordWindow& w = *f.program->PasswordWindow;
        f.program->QuoxelMenu->PasswordClick();
        QVERIFY(!f.program->QuoxelMenu->isVisible());
        QVERIFY(w.isVisible());
        // The field has an input mask, and typed digits go in at the cursor, so it is emptied and
        // the cursor put at the start.
        w.EditPassword->clear();
        w.EditPassword->setCursorPosition(0);
        QTest::keyClicks(w.EditPassword, typed + "x"); // a letter is refused by the mask
        QTest::keyClick(w.EditPassword, Qt::Key_Return);
        QVERIFY(!w.isVisible());
        QCOMPARE(int(g.Level), level ? level : 3);
        // No match says so and brings the menu back; a match has started the game (the level
        // is missing from this folder's archive, so the game asks for the menu at the next tick).
        QCOMPARE(f.program->QuoxelMenu->isVisible(), level == 0);
        QCOMPARE(f.messages, level ? QStringList() : QStringList{"Wrong password"});
        QCOMPARE(int(g.LevelSequence), level ? 1 : 0);
    }

    void passwordTypedReplacesTheLastLevelsPassword() {
        GameFixture f;
        engine::GameState& g = f.g();
        g.Passwords[7] = 40000007;
        quoxel::TQuoxelMenu& m = *f.program->QuoxelMenu;
        m.Playing[1]->setChecked(true);
        // The field now holds an old password. Unlike passwordEntry, this test does not clear it,
        // so the digits typed must replace the old ones by themselves.
        f.program->SetPasswordEntry("12345678"); // level 1 has begun before
        m.ShowMenu();
        QTest::mouseClick(m.ButtonPassword, Qt::LeftButton);
        quoxel::TPasswordWindow& w = *f.program->PasswordWindow;
        // Qt reports a focus widget once one of its windows is active. Without this wait
        // focusWidget() could be null, and the keys below go to whatever it returns.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(QApplication::focusWidget(), w.EditPassword);
        QTest::keyClicks(QApplication::focusWidget(), "40000007");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(int(g.Level), 7);
        QCOMPARE(int(g.LevelSequence), 1);
    }

    void passwordCancelAndEscape() {
        GameFixture f;
        quoxel::TPasswordWindow& w = *f.program->PasswordWindow;
        quoxel::TQuoxelMenu& m = *f.program->QuoxelMenu;
        // The leading zero must survive, so the entry is compared as text and not as a number.
        f.program->SetPasswordEntry("01234567"); // a level has begun
        m.PasswordClick();
        QCOMPARE(w.EntryText(), std::string("01234567"));
        w.ButtonCancel->click();
        QVERIFY(!w.isVisible());
        QVERIFY(m.isVisible());
        m.PasswordClick();
        // Escape closes the window but leaves the menu hidden, whereas Cancel brings the menu
        // back.
        QTest::keyClick(w.EditPassword, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QVERIFY(!m.isVisible());
    }

    void keyCaptureNames_data() {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        // "code" is the Windows virtual-key code kept in the draft. A key without a name is shown
        // as "?" and its code in three digits, so 92 gives "?092" and Tab, 9, gives "?009".
        QTest::newRow("Q") << int(Qt::Key_Q) << 81 << "Q";
        QTest::newRow("right Windows key") << int(Qt::Key_Super_R) << 92 << "?092";
        QTest::newRow("Escape is taken too") << int(Qt::Key_Escape) << 27 << "ESC";
        QTest::newRow("Tab is taken too") << int(Qt::Key_Tab) << 9 << "?009";
    }
    void keyCaptureNames() {
        QFETCH(int, qtKey);
        QFETCH(int, code);
        QFETCH(QString, name);
        GameFixture f;
        quoxel::TKeysWindow& w = *f.program->KeysWindow;
        w.SetKeys(2);
        QCOMPARE(w.EditUp->text(), QString("W"));
        QCOMPARE(w.EditRight->text(), QString("D"));
        // Escape would normally close a dialog and Tab would move the focus. The box has to take
        // both as keys, which is why the window must still be visible at the end.
        QTest::keyClick(w.EditUp, Qt::Key(qtKey));
        QCOMPARE(w.EditUp->text(), name);
        QCOMPARE(int(f.program->state.KeysDraft[0]), code);
        QVERIFY(w.isVisible());
    }

    void keySetupTakesKeysByPlaceAndRefusesKeysWithoutACode() {
        GameFixture f;
        quoxel::TKeysWindow& w = *f.program->KeysWindow;
        w.SetKeys(2);
        // "ö" of a German keyboard sits where a US keyboard has ";".
        QKeyEvent umlaut(QEvent::KeyPress, Qt::Key_Odiaeresis, Qt::NoModifier, 47, 0, 0, "ö");
        QApplication::sendEvent(w.EditUp, &umlaut);
        QCOMPARE(w.EditUp->text(), QString(";"));
        QCOMPARE(int(f.program->state.KeysDraft[0]), 186);
        // A key known neither way leaves the box and the draft as they were.
        QKeyEvent unknown(QEvent::KeyPress, Qt::Key_VolumeUp, Qt::NoModifier, 0, 0, 0);
        QApplication::sendEvent(w.EditDown, &unknown);
        QCOMPARE(w.EditDown->text(), QString("S"));
        QCOMPARE(int(f.program->state.KeysDraft[1]), 83);
        w.ButtonOK->click();
        // A row holds up, down, left and right in that order. OK takes over the whole draft, with
        // the refused key leaving down at 83.
        QCOMPARE(f.program->state.Controls[2], (engine::ControlRow{186, 83, 65, 68}));
    }

    // The key setup names its player and says when a key pressed is another player's too.
    void keySetupNamesItsPlayerAndWarnsOfSharedKeys() {
        GameFixture f;
        quoxel::Program& p = *f.program;
        p.QuoxelMenu->Edit_PlrName[3]->setText("Cy");
        p.QuoxelMenu->ShowMenu();
        quoxel::TKeysWindow& w = *p.KeysWindow;
        QTest::mouseClick(p.QuoxelMenu->Keys[2], Qt::LeftButton);
        QVERIFY(w.isVisible());
        QCOMPARE(w.LabelPlayer->text(), QString("Player 2"));
        QCOMPARE(w.LabelWarning->text(), QString());
        QTest::keyClick(w.EditUp, Qt::Key_I); // player 3's up
        QCOMPARE(w.LabelWarning->text(), QString("I is Cy's up key too"));
        // Two keys now clash. The warning spells out the first, up, and counts the rest, so the
        // text ends in "(and 1 more)". Once up moves to Q below, the clash of the down key is the
        // one spelled out.
        QTest::keyClick(w.EditDown, Qt::Key_Left); // player 1's left
        QCOMPARE(w.LabelWarning->text(), QString("I is Cy's up key too (and 1 more)"));
        QTest::keyClick(w.EditUp, Qt::Key_Q);
        QCOMPARE(w.LabelWarning->text(), QString("LFARROW is Player 1's left key too"));
        // What the window shows: yellow text in the strip under the buttons.
        const QImage face = w.grab().toImage();
        int yellow = 0;
        // Scans the label's rows across the whole window, since a label can have the right text
        // and still be covered or drawn in the wrong colour.
        for (int y = w.LabelWarning->y(); y < w.LabelWarning->geometry().bottom(); ++y)
            for (int x = 0; x < face.width(); ++x) {
                const QRgb c = face.pixel(x, y);
                yellow += qRed(c) > 200 && qGreen(c) > 180 && qBlue(c) < 80;
            }
        QVERIFY(yellow > 20);
        QTest::mouseClick(w.ButtonCancel, Qt::LeftButton);
        QTest::mouseClick(p.QuoxelMenu->Keys[3], Qt::LeftButton);
        QCOMPARE(w.LabelPlayer->text(), QString("Player 3: Cy"));
        QCOMPARE(w.LabelWarning->text(), QString());
    }

    void keySetupOkAndCancel() {
        GameFixture f;
        // A reference, so the checks after Cancel and after OK read the live table and not a copy
        // from the start.
        const engine::ControlTable& keys = f.program->state.Controls; // the menu's
        quoxel::TKeysWindow& w = *f.program->KeysWindow;
        w.SetKeys(2);
        QTest::keyClick(w.EditUp, Qt::Key_Q);
        w.ButtonCancel->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(keys[2], (engine::ControlRow{87, 83, 65, 68}));
        w.SetKeys(2); // starts from the keys again, not from the dropped draft
        QCOMPARE(w.EditUp->text(), QString("W"));
        QTest::keyClick(w.EditUp, Qt::Key_Q);
        QTest::keyClick(w.EditLeft, Qt::Key_Left);
        w.ButtonOK->click();
        QVERIFY(!w.isVisible());
        // 0x25 is 37, the left arrow, and the settings file writes it in decimal.
        QCOMPARE(keys[2], (engine::ControlRow{81, 83, 0x25, 68}));
        f.program->SaveSettingsAndQuit();
        QVERIFY(f.ReadIni().find("[C2]=81,83,37,68\r\n") != std::string::npos);
    }

    void aboutBoxCloseAndLosingTheFocus() {
        GameFixture f;
        quoxel::TQuoxelMenu& m = *f.program->QuoxelMenu;
        quoxel::TAboutBox& about = *f.program->AboutBox;
        m.ButtonAbout->click(); // "?"
        QVERIFY(!m.isVisible());
        QVERIFY(about.isVisible());
        QCOMPARE(about.ListAbout->findItems("Version " QUOX_VERSION, Qt::MatchExactly).size(), 1);
        auto* icon = about.findChild<QLabel*>("ProgramIcon");
        QVERIFY(icon && !icon->pixmap().isNull());
        about.ButtonClose->click();
        QVERIFY(!about.isVisible());
        QVERIFY(m.isVisible());
        m.ButtonAbout->click();
        // Activation is set from the program, without waiting for the window system, so that the
        // box has a focus to lose when the play window is activated below.
        QApplication::setActiveWindow(&about);
        QVERIFY(about.isVisible());
        // Another of the program's windows becomes active: the box goes, the menu stays away.
        f.program->QuoxelMain->show();
        QApplication::setActiveWindow(f.program->QuoxelMain);
        QVERIFY(!about.isVisible());
        QVERIFY(!m.isVisible());
    }

    void keySetupAfterAControlsCellKeepsTheNewKeys() {
        GameFixture f;
        engine::GameState& g = f.g();
        // The backup has to be copied before the swap, since it holds the players' own keys while
        // ControlsChanged is set. Copied later, it would hold the swapped ones.
        g.ControlsBackup = g.Controls;
        std::swap(g.Controls[1], g.Controls[2]); // a controls cell swapped the keys
        g.ControlsChanged = 1;
        quoxel::TKeysWindow& w = *f.program->KeysWindow;
        w.SetKeys(2);
        QCOMPARE(w.EditUp->text(), QString("W")); // the player's own keys
        QTest::keyClick(w.EditUp, Qt::Key_Q);
        w.ButtonOK->click();
        f.program->SaveSettingsAndQuit();
        const std::string ini = f.ReadIni();
        // Had the swapped keys been saved, [C1] would hold player 2's 87,83,65,68. Player 1 keeps
        // the arrows, and in [C2] just the up key changes, from 87 to 81.
        QVERIFY(ini.find("[C1]=38,40,37,39\r\n") != std::string::npos);
        QVERIFY(ini.find("[C2]=81,83,65,68\r\n") != std::string::npos);
    }
};

QTEST_MAIN(WindowsTest)
#include "windows_test.moc"
