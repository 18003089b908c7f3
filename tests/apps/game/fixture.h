#pragma once
// A game program with all its windows but without start-up loading: the settings file lives in
// a temporary folder, nothing is loaded from an archive.
#include "apps/game/mainwindow.h"
#include "apps/game/program.h"
#include "platform/look.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// quoxel::ParseOptions over these arguments, as main gets them after the program's name.
inline quoxel::Options ParseArguments(const QStringList& arguments) {
    QList<QByteArray> bytes{"quoxel"};
    for (const QString& a : arguments)
        bytes << a.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    return quoxel::ParseOptions(int(argv.size()), argv.data());
}

// Opens the box with a click and clicks the item showing `text` in its list, as a player picks.
inline bool Pick(QComboBox* box, const QString& text) {
    QTest::mouseClick(box, Qt::LeftButton);
    QAbstractItemView* view = box->view();
    if (!QTest::qWaitForWindowExposed(view->window())) return false;
    const int row = box->findText(text);
    if (row < 0) return false;
    // The item may reach past a narrow list: its visible part takes the click.
    const QRect item =
        view->visualRect(box->model()->index(row, 0)).intersected(view->viewport()->rect());
    // The list takes no click for a moment after it opens (so that the opening click's release
    // picks nothing): click until it closes.
    QElapsedTimer waited;
    waited.start();
    while (view->isVisible() && waited.elapsed() < 5000) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
        QTest::qWait(50);
    }
    return !view->isVisible();
}

struct GameFixture {
    QTemporaryDir dir;
    std::unique_ptr<quoxel::Program> program;
    QStringList messages; // message boxes shown

    explicit GameFixture(const quoxel::Options& options = {}) {
        platform::SetMessageHook([this](const QString& text) { messages << text; });
        program = std::make_unique<quoxel::Program>(options);
        program->state.IniFile = IniPath();
        program->state.ScoresFile = dir.filePath("scores.txt").toStdString();
        program->CreatePlayWindow();
        program->CreateShellWindows();
        program->QuoxelMain->StepTimer->stop(); // steps are driven by the tests
    }
    ~GameFixture() { platform::SetMessageHook({}); }

    std::string IniPath() const { return dir.filePath("quoxel.ini").toStdString(); }
    void WriteIni(const std::string& text) const {
        std::ofstream(IniPath(), std::ios::binary) << text;
    }
    std::string ReadIni() const {
        std::ifstream in(IniPath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    engine::GameState& g() { return program->state.game; }
};
