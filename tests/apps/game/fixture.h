#pragma once
// A game program with all its windows but without start-up loading: the settings file lives in
// a temporary folder, nothing is loaded from an archive.
#include "apps/game/mainwindow.h"
#include "apps/game/program.h"
#include "platform/look.h"

#include <QStringList>
#include <QTemporaryDir>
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
