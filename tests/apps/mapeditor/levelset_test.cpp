// File > Make level set... through the real menu and the dialog's buttons: a map with faults is
// refused with their list, then three sound maps in a chosen order become a set that the game's
// reader accepts, with the title and author typed in and the progress bar full.
#include "apps/mapeditor/levelsetdialog.h"
#include "core/fileio.h"
#include "core/levelset.h"
#include "core/mapfile.h"
#include "fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QtTest>

class LevelSetTest : public QObject {
    Q_OBJECT

    // Opens File > Make level set... with mouse clicks on the menu bar and the menu.
    static quoxedit::TLevelSetDialog* OpenDialog(EditorFixture& f) {
        QMenuBar* bar = f.main()->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(f.main()->FileMenu->menuAction()).center());
        QMenu* menu = f.main()->FileMenu;
        if (!QTest::qWaitForWindowExposed(menu)) return nullptr;
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->actionGeometry(f.main()->MakeLevelSetItem).center());
        auto* dialog = f.main()->findChild<quoxedit::TLevelSetDialog*>("LevelSetDialog");
        return dialog && QTest::qWaitForWindowExposed(dialog) ? dialog : nullptr;
    }

  private slots:
    void makesASetFromMapsInTheChosenOrder() {
        EditorFixture f;
        const QString autoplay = QStringLiteral(QUOX_TEST_DATA "/autoplay/levels/");
        // A new map has no worm starts: a set with it is refused.
        editor::New(f.s());
        const QString empty = f.Path("empty.qmf");
        core::WriteMapFile(empty.toStdString(), f.s().EditCells, *f.s().Tiles, "Empty");

        quoxedit::TLevelSetDialog* d = OpenDialog(f);
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QString("Make level set"));
        f.dialogs->setMaps = {autoplay + "level02.qmf", autoplay + "level01.qmf", empty};
        QTest::mouseClick(d->ButtonAdd, Qt::LeftButton);
        QCOMPARE(d->ListMaps->count(), 3);
        QTest::keyClicks(d->EditTitle, "Two Fields");
        QTest::keyClicks(d->EditAuthor, "Ann");
        const QString set = f.Path("levels/two.grpa");
        f.dialogs->files = {set};
        QTest::mouseClick(d->ButtonMake, Qt::LeftButton);
        QVERIFY(d->ListFaults->isVisible());
        QVERIFY(d->ListFaults->count() >= 1);
        QVERIFY(d->ListFaults->item(0)->text().startsWith(empty + ": "));
        QVERIFY(d->LabelStatus->text().startsWith("No set: the maps have"));
        QVERIFY(!QFile::exists(set));

        // Without the faulty map, and level01 moved up to be level 1.
        d->ListMaps->setCurrentRow(2);
        QTest::mouseClick(d->ButtonRemove, Qt::LeftButton);
        d->ListMaps->setCurrentRow(1);
        QTest::mouseClick(d->ButtonUp, Qt::LeftButton);
        QCOMPARE(d->ListMaps->item(0)->text(), QString("level01.qmf"));
        f.dialogs->files = {set};
        QTest::mouseClick(d->ButtonMake, Qt::LeftButton);
        QVERIFY2(QFile::exists(set), qPrintable(d->LabelStatus->text()));
        QVERIFY(!d->ListFaults->isVisible());
        QCOMPARE(d->ProgressSet->value(), 100);
        QVERIFY(d->LabelStatus->text().startsWith("Made two.grpa with 2 level(s)."));
        // What the dialog shows: the status line is drawn (text on the window's background).
        QVERIFY(d->LabelStatus->isVisible());
        const QImage status = d->grab(d->LabelStatus->geometry()).toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < status.height(); ++y)
            for (int x = 0; x < status.width(); ++x)
                colours.insert(status.pixel(x, y));
        QVERIFY(colours.size() > 2);

        const core::LevelSetContent content = core::ReadLevelSetFile(set.toStdString());
        QCOMPARE(content.Info, (core::LevelSetInfo{"Two Fields", "Ann"}));
        QCOMPARE(content.Levels, 2);
        const std::string level1 = core::ReadFileBytes((autoplay + "level01.qmf").toStdString());
        QCOMPARE(content.Sums.Checksums[1], core::MapChecksum(level1));

        // An empty title makes nothing and asks for no file.
        d->EditTitle->clear();
        f.dialogs->asked.clear();
        QTest::mouseClick(d->ButtonMake, Qt::LeftButton);
        QCOMPARE(d->LabelStatus->text(), QString("No set: the title is empty."));
        QVERIFY(!f.dialogs->asked.contains("level set"));
        QTest::mouseClick(d->ButtonClose, Qt::LeftButton);
        QVERIFY(!d->isVisible());
    }
};

QTEST_MAIN(LevelSetTest)
#include "levelset_test.moc"
