// The menu's level set box through real clicks: the sets of the folder "levels" are offered
// beside the game's own; choosing one makes New Game and Password play its levels with its own
// passwords; a damaged set says why and leaves the menu as it was; the choice is kept in
// quoxel.ini.
#include "apps/game/infowindow.h"
#include "apps/game/menuwindow.h"
#include "apps/game/passwordwindow.h"
#include "core/fileio.h"
#include "core/levelset.h"
#include "fixture.h"
#include "platform/look.h"

#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

class LevelSetTest : public QObject {
    Q_OBJECT
    QString previous_;

  private slots:
    void init() { previous_ = QDir::currentPath(); }
    void cleanup() { QDir::setCurrent(previous_); }

    void choosingASetPlaysItsLevelsAndIsKept() {
        GameFixture f;
        QVERIFY(QDir::setCurrent(f.dir.path()));
        const std::string maps = QUOX_TEST_DATA "/autoplay/levels/";
        core::Random random(5);
        core::MakeLevelSet("levels/mine.grpa", {"My Levels", "Ann"},
                           {maps + "level02.qmf", maps + "level01.qmf"}, random);
        const std::string whole = core::ReadFileBytes("levels/mine.grpa");
        core::WriteFileAtomic("levels/broken.grpa", whole.substr(0, whole.size() - 30));
        engine::GameState& g = f.g();
        quoxel::TQuoxelMenu& m = *f.program->QuoxelMenu;
        m.ShowMenu();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        QCOMPARE(m.ComboLevelSet->currentText(), QString("Quoxel"));
        QCOMPARE(m.ComboLevelSet->count(), 3); // the game's own, broken.grpa, My Levels
        QCOMPARE(m.ComboLevelSet->itemText(1), QString("broken.grpa"));

        const QImage own = m.ComboLevelSet->grab().toImage();
        QVERIFY(Pick(m.ComboLevelSet, "My Levels"));
        QTRY_COMPARE(g.LevelSetTitle, std::string("My Levels"));
        QCOMPARE(g.LevelSetFile, std::string("mine.grpa"));
        QCOMPARE(m.ComboLevelSet->currentText(), QString("My Levels"));
        // The box shows the new title: white text on black, other than before.
        const QImage chosen = m.ComboLevelSet->grab().toImage();
        int white = 0;
        for (int y = 0; y < chosen.height(); ++y)
            for (int x = 0; x < chosen.width(); ++x)
                white += qGray(chosen.pixel(x, y)) > 200;
        QVERIFY(white > 10);
        QVERIFY(chosen != own);
        QVERIFY(f.messages.isEmpty());

        // A damaged set: its fault in a message box, closed with a click on its OK; the choice
        // and the game stay as they were.
        platform::SetMessageHook({});
        QString shown;
        QTimer closer;
        closer.setInterval(50);
        connect(&closer, &QTimer::timeout, this, [&shown] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            shown = box->text();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        closer.start();
        QVERIFY(Pick(m.ComboLevelSet, "broken.grpa"));
        QTRY_VERIFY(!shown.isEmpty());
        closer.stop();
        platform::SetMessageHook([&f](const QString& text) { f.messages << text; });
        QVERIFY2(shown.contains("broken.grpa") && shown.contains("damaged"), qPrintable(shown));
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(m.ComboLevelSet->currentText(), QString("My Levels"));
        QCOMPARE(g.LevelSetFile, std::string("mine.grpa"));
        QVERIFY(m.isVisible() && m.ButtonNewGame->isEnabled());

        // New Game: level 1 of the set (the autoplay level 2, "Open field").
        QTest::mouseClick(m.Playing[1], Qt::LeftButton);
        QTest::mouseClick(m.ButtonNewGame, Qt::LeftButton);
        quoxel::TInfoWindow& info = *f.program->InfoWindow;
        QTRY_VERIFY(info.isVisible());
        QCOMPARE(info.Message().lines.at(0).text, std::string("Level number 1"));
        QCOMPARE(g.MapName, std::string("Open field"));
        const core::LevelSetContent set = core::ReadLevelSetFile("levels/mine.grpa");
        QCOMPARE(info.Message().lines.at(1).text,
                 "Password: " + core::PasswordText(set.Passwords[1]));

        // Password: level 2 of the set from its own password.
        info.hide();
        m.ShowMenu();
        QTest::mouseClick(m.ButtonPassword, Qt::LeftButton);
        quoxel::TPasswordWindow& w = *f.program->PasswordWindow;
        QTRY_VERIFY(w.isVisible());
        w.EditPassword->clear();
        w.EditPassword->setCursorPosition(0);
        QTest::keyClicks(w.EditPassword,
                         QString::fromStdString(core::PasswordText(set.Passwords[2])));
        QTest::keyClick(w.EditPassword, Qt::Key_Return);
        QTRY_COMPARE(int(g.Level), 2);
        QCOMPARE(g.MapName, std::string("Wall and pond"));

        // Kept in the settings as a line after the others, and read back by a new menu.
        info.hide();
        m.ShowMenu();
        f.program->SaveSettingsAndQuit();
        const std::string ini = f.ReadIni();
        QVERIFY2(ini.ends_with("\r\n[FULLSCREEN]=1\r\n[LEVELSET]=mine.grpa\r\n"), ini.c_str());
        GameFixture again;
        again.program->QuoxelMenu->ApplyINIText(ini);
        QCOMPARE(again.g().LevelSetTitle, std::string("My Levels"));
        QCOMPARE(again.program->QuoxelMenu->ComboLevelSet->currentText(), QString("My Levels"));
        // Back to the game's own levels.
        QVERIFY(Pick(again.program->QuoxelMenu->ComboLevelSet, "Quoxel"));
        QTRY_COMPARE(again.g().LevelSetFile, std::string());
        QCOMPARE(again.g().ArchiveName, std::string("quoxel.grpa"));
    }
};

QTEST_MAIN(LevelSetTest)
#include "levelset_test.moc"
