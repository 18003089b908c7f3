/*
 * Shows a small window while the start-up data loads and reports whether the game can begin. Init
 * puts the window up, seeds the random generator and hands the loader a callback, so each progress
 * text goes through SetLabel. On success the names the loader found are kept in the program's
 * state and the sounds are loaded from them.
 */
#include "apps/game/initwindow.h"

#include "apps/game/program.h"
#include "core/error.h"
#include "engine/startup.h"
#include "platform/codepage.h"
#include "platform/imagesurface.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <chrono>

namespace quoxel {

TInitWindow::TInitWindow(Program& program)
    : platform::ShellWindow("InitWindow", 346, 50), program_(program) {
    LabelStatus = platform::WhiteLabel(this, "Label1", QString(),
                                       platform::ShellFont("Courier", 12), QRect(8, 24, 330, 16));
}

void TInitWindow::SetLabel(const QString& text) {
    // Archive entries and catalogue lines name their files with "\"; on this system a path
    // reads with "/".
    LabelStatus->setText(QString(text).replace(QLatin1Char('\\'), QLatin1Char('/')));
    // The load runs without returning to the event loop, so the label has to paint itself now or
    // its text would not appear.
    LabelStatus->repaint();
}

bool TInitWindow::Init() {
    Face->PaintItBlack();
    Face->WriteText(10, 6, "Init ...", platform::ShellFont("Courier", 12));
    ShowCentred();
    repaint();
    QApplication::processEvents();

    engine::GameState& g = program_.state.game;
    g.Random.Seed(program_.FixedSeed().value_or(
        uint64_t(std::chrono::system_clock::now().time_since_epoch().count())));
    try {
        engine::StartupResult r = engine::LoadStartup(
            g, "", [this](const std::string& text) { SetLabel(platform::FromCodePage(text)); });
        // A failed check comes back in r, while a file error throws past the rest; both paths
        // return false with the window still up.
        if (!r.ok) {
            SetLabel(platform::FromCodePage(r.label));
            repaint();
            platform::ShowMessage(this, QString::fromLatin1(engine::InitProblemsText));
            return false;
        }
        program_.state.IniFile = r.IniFile;
        program_.state.SoundFiles = r.SoundFiles;
        // Without an audio device the game plays silently; a missing wave still stops here.
        program_.sounds.Open();
        // Sounds count from 1, so entry 0 of SoundFiles is not used here.
        for (int n = 1; n <= core::sounds::Count; ++n)
            program_.sounds.Load(n, r.SoundFiles[size_t(n)]);
    } catch (const core::IoError& e) {
        platform::ShowIoError(this, e);
        return false;
    }
    hide();
    return true;
}

} // namespace quoxel
