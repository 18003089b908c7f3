#pragma once
// An editor program with all its windows, a small tile table instead of a loaded catalogue,
// and dialogs that answer from lists instead of asking.
#include "apps/mapeditor/mainwindow.h"
#include "apps/mapeditor/palettewindow.h"
#include "apps/mapeditor/program.h"
#include "apps/mapeditor/smallwindows.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

struct ScriptedDialogs : quoxedit::Dialogs {
    QStringList files;           // answers of the file dialogs, in turn ("" cancels)
    QList<Answer> answers;       // answers to "Save changes to the map?"
    QStringList asked, messages; // what was asked and shown
    QString proposed;            // the name the last save dialog proposed
    QString Next() { return files.isEmpty() ? QString() : files.takeFirst(); }
    QString OpenMap(QWidget*) override { return asked << "open", Next(); }
    QString SaveMap(QWidget*, const QString& p) override {
        proposed = p;
        return asked << "save", Next();
    }
    QStringList OpenMaps(QWidget*) override {
        asked << "open maps";
        QStringList all = files;
        files.clear();
        return all;
    }
    QString SavePasswords(QWidget*) override { return asked << "passwords", Next(); }
    QStringList setMaps; // the answer of the level set dialog's "Add maps..."
    QStringList OpenSetMaps(QWidget*) override { return asked << "set maps", setMaps; }
    QString SaveLevelSet(QWidget*) override { return asked << "level set", Next(); }
    QString SaveTileAttributes(QWidget*) override { return asked << "tileattrs", Next(); }
    Answer AskSaveChanges(QWidget*) override {
        asked << "save changes";
        return answers.isEmpty() ? Answer::Cancel : answers.takeFirst();
    }
    void Message(QWidget*, const QString& text) override { messages << text; }
};

struct EditorFixture {
    QTemporaryDir dir;
    std::unique_ptr<quoxedit::Program> program = std::make_unique<quoxedit::Program>();
    ScriptedDialogs* dialogs = new ScriptedDialogs;

    // Tiles 1 "grass000", 2 "block000", 3.. "tN" in colours of their own; 40 sprites.
    explicit EditorFixture(int tileCount = 30) {
        program->dialogs.reset(dialogs);
        editor::EditorState& s = program->state;
        s.Tiles->TileCount = uint16_t(tileCount);
        for (int n = 1; n <= tileCount; ++n) {
            core::TTile& t = s.Tiles->Tiles[size_t(n)];
            t.Name = n == 1   ? "grass000"
                     : n == 2 ? "block000"
                              : std::string(1, 't').append(std::to_string(n));
            t.Pixels.fill(0x00100000u + uint32_t(n) * 0x010101u);
        }
        s.Sprites->SpriteCount = 40;
        for (int n = 1; n <= 40; ++n) {
            s.Sprites->SpriteImages[size_t(n)].Name = "sprite" + std::to_string(n);
            s.Sprites->SpriteImages[size_t(n)].Pixels.fill(0x00002000u + uint32_t(n));
        }
        // Never the user's own list of recent maps.
        program->recentMapsFile = dir.filePath("config/recent-maps");
        program->Create(false);
        program->EditMain->resize(820, 640);
        program->EditMain->show();
        program->FormPalette->show();
        program->TagEdit->show();
        QTest::qWait(20);
        program->ResizePicture(800, 580);
    }

    editor::EditorState& s() { return program->state; }
    quoxedit::TEditMain* main() { return program->EditMain; }
    // The pointer to the centre of cell (x, y) of the main window's picture.
    QPoint CellPoint(int x, int y) {
        const int t = s().TileSize;
        const double k = program->Zoom();
        return QPoint(int(((x - 1) * t + t / 2) * k),
                      int((editor::TopStrip + (y - 1) * t + t / 2) * k));
    }
    // A mouse move sent straight to the widget: QTest drops a move to where it moved last.
    void Move(QWidget* w, QPoint at, Qt::MouseButtons held = Qt::NoButton,
              Qt::KeyboardModifiers keys = Qt::NoModifier) {
        QMouseEvent e(QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::NoButton,
                      held, keys);
        QApplication::sendEvent(w, &e);
    }
    void Key(int key, bool down = true, Qt::KeyboardModifiers m = Qt::NoModifier) {
        if (down)
            QTest::keyPress(main(), Qt::Key(key), m);
        else
            QTest::keyRelease(main(), Qt::Key(key), m);
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
};
