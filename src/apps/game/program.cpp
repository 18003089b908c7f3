#include "apps/game/program.h"

#include "apps/game/aboutbox.h"
#include "apps/game/choicewindow.h"
#include "apps/game/infowindow.h"
#include "apps/game/initwindow.h"
#include "apps/game/keyswindow.h"
#include "apps/game/mainwindow.h"
#include "apps/game/menuwindow.h"
#include "apps/game/passwordwindow.h"
#include "core/error.h"
#include "core/settings.h"
#include "platform/codepage.h"
#include "platform/datafolder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <cstdio>

namespace quoxel {

Options ParseOptions(const QStringList& arguments) {
    Options o;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if ((a == "--data" || a == "--surface") && i + 1 >= arguments.size()) {
            o.error = a + " needs a value";
            return o;
        }
        if (a == "--data") {
            o.dataDir = arguments[++i];
        } else if (a == "--surface") {
            if (!platform::ParseSurfaceSize(arguments[++i], o.surfaceWidth, o.surfaceHeight)) {
                o.error = "--surface takes WIDTHxHEIGHT, e.g. 800x600";
                return o;
            }
        } else {
            o.error = "unknown argument " + a;
            return o;
        }
    }
    return o;
}

Program::Program(const Options& options)
    : surface(
          std::make_unique<platform::ImageSurface>(options.surfaceWidth, options.surfaceHeight)) {
    state.game.surface = surface.get();
    state.game.shell = this;
}

Program::~Program() {
    // The engine must not reach windows that are going away.
    state.game.shell = nullptr;
    state.game.surface = nullptr;
}

bool Program::Create() {
    CreatePlayWindow();
    QuoxelMain->ShowMaximised();
    init_ = std::make_unique<TInitWindow>(*this);
    InitWindow = init_.get();
    if (!InitWindow->Init()) return false;
    CreateShellWindows();
    if (auto error = QuoxelMenu->LoadINI()) platform::ShowMessage(QuoxelMenu, *error);
    QuoxelMenu->ShowMenu();
    return true;
}

void Program::CreatePlayWindow() {
    main_ = std::make_unique<TQuoxelMain>(*this);
    QuoxelMain = main_.get();
    surface->onPresent = [this] { QuoxelMain->GroundImg->update(); };
}

void Program::CreateShellWindows() {
    info_ = std::make_unique<TInfoWindow>(*this);
    InfoWindow = info_.get();
    menu_ = std::make_unique<TQuoxelMenu>(*this);
    QuoxelMenu = menu_.get();
    choice_ = std::make_unique<TChoiceWindow>(*this);
    ChoiceWindow = choice_.get();
    about_ = std::make_unique<TAboutBox>(*this);
    AboutBox = about_.get();
    password_ = std::make_unique<TPasswordWindow>(*this);
    PasswordWindow = password_.get();
    keys_ = std::make_unique<TKeysWindow>(*this);
    KeysWindow = keys_.get();
}

void Program::Exit_() {
    engine::GameState& g = state.game;
    // The players' own keys are saved, not those a controls cell swapped.
    if (g.ControlsChanged) g.Controls = g.ControlsBackup;
    if (QuoxelMenu) {
        try {
            core::SaveSettingsFile(state.IniFile, QuoxelMenu->CurrentSettings());
        } catch (const core::IoError& e) {
            // The program stays open, so the player can make room and quit again; the old
            // file is still intact.
            platform::ShowIoError(QuoxelMenu, e);
            return;
        }
    }
    exited = true;
    if (QuoxelMain) QuoxelMain->Timer1->stop();
    if (QuoxelMenu) QuoxelMenu->SlideTimer->stop();
    QCoreApplication::exit(0);
}

void Program::ShowInfo(const engine::InfoMessage& message) {
    if (InfoWindow) InfoWindow->ShowMessage(message);
}

void Program::ShowQuitConfirmation() {
    if (ChoiceWindow) ChoiceWindow->ShowChoice();
}

void Program::PlaySound(int n) {
    sounds.Play(n, state.game.Sounds != 0);
}

void Program::SetPasswordEntry(const std::string& text) {
    if (PasswordWindow) PasswordWindow->SetEntryText(text);
}

bool Program::MenuPlayerChecked(int player) const {
    return QuoxelMenu && player >= 1 && player <= 4 && QuoxelMenu->Playing[player]->isChecked();
}

std::string Program::MenuPlayerName(int player) const {
    if (!QuoxelMenu || player < 1 || player > 4) return {};
    std::string name = platform::ToCodePage(QuoxelMenu->Edit_PlrName[player]->text());
    if (name.size() > 255) name.resize(255);
    return name;
}

void Program::SetStepInterval(int milliseconds) {
    if (QuoxelMain) QuoxelMain->Timer1->setInterval(milliseconds);
}

void Program::OpenHelp() {
    // The pages sit beside the data, or in the source tree next to a build.
    const QString exe = QCoreApplication::applicationDirPath();
    const QStringList candidates = {
        QDir::current().filePath("help/index.html"),
        exe + "/../share/quoxel/help/index.html",
        exe + "/../docs/help/index.html",
        exe + "/../../docs/help/index.html",
        exe + "/../../../docs/help/index.html",
    };
    for (const QString& c : candidates) {
        QFileInfo fi(c);
        if (fi.isFile()) {
            if (!QDesktopServices::openUrl(QUrl::fromLocalFile(fi.canonicalFilePath())))
                platform::ShowMessage(AboutBox, "No browser could open " + fi.canonicalFilePath());
            return;
        }
    }
    platform::ShowMessage(AboutBox, "The help pages (help/index.html) are missing.");
}

int RunGame(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("QUOXEL");
    Options options = ParseOptions(QApplication::arguments());
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "quoxel: %s\nusage: quoxel [--data DIR] [--surface WxH]\n",
                     options.error.toLocal8Bit().constData());
        return 2;
    }
    if (!platform::EnterDataFolder("quoxel", options.dataDir)) return 1;
    Program program(options);
    if (!program.Create()) return 1;
    return app.exec();
}

} // namespace quoxel
