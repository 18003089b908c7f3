// The map dialog of "Choose...", run as the player meets it. Its own program: a modal dialog's
// event loop returns at once in a process where a test has already quit the game.
#include "apps/game/menuwindow.h"
#include "fixture.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QListView>
#include <QPushButton>
#include <QtTest>
#include <fstream>

using quoxel::TQuoxelMenu;

class ChooseTest : public QObject {
    Q_OBJECT
  private slots:
    void chooseHidesTheWorkFileAndCancelBringsTheMenuBack() {
        GameFixture f;
        TQuoxelMenu& m = *f.program->QuoxelMenu;
        for (const char* name : {"TEMP.QMF", "pond.qmf", "notes.txt"})
            std::ofstream(f.dir.filePath(name).toStdString()) << "x";
        const QString before = QDir::currentPath();
        QDir::setCurrent(f.dir.path()); // the dialog opens in the data folder
        m.Playing[1]->setChecked(true);
        m.ShowMenu();
        QStringList listed;
        bool cancelled = false;
        // Looks for the dialog until it is up (the map dialog blocks BrowseExternal).
        QTimer look;
        look.setInterval(20);
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            look.stop();
            auto* view = dialog->findChild<QListView*>("listView");
            auto names = [&] {
                QStringList shown;
                for (int row = 0; view && row < view->model()->rowCount(view->rootIndex()); ++row)
                    shown << view->model()->index(row, 0, view->rootIndex()).data().toString();
                return shown;
            };
            // The folder is read in the background: until the map shows, and a little more.
            for (int wait = 0; view && wait < 250 && !names().contains("pond.qmf"); ++wait)
                QTest::qWait(20);
            QTest::qWait(100);
            listed = names();
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QPushButton* cancel = buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr;
            if (cancel) QTest::mouseClick(cancel, Qt::LeftButton);
            cancelled = !dialog->isVisible();
            if (!cancelled) dialog->reject();
        });
        look.start();
        m.BrowseExternal();
        QDir::setCurrent(before);
        QCOMPARE(listed, QStringList{"pond.qmf"});
        QVERIFY(cancelled);
        QVERIFY(m.isVisible());
    }
};

QTEST_MAIN(ChooseTest)
#include "choose_test.moc"
