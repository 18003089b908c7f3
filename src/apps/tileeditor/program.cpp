/*
 * Runs the painter from command line to event loop, and each early step can end the run with its
 * own exit code before a window exists.
 */
#include "apps/tileeditor/program.h"

#include "apps/tileeditor/mainwindow.h"
#include "tilepaint/tilepaint.h"

#include "platform/commandline.h"
#include "platform/datafolder.h"
#include "platform/icon.h"
#include "quox_version.h"

#include <QApplication>
#include <QDateTime>

namespace tileeditor {

int RunTilePaint(int argc, char** argv) {
    QCommandLineParser parser;
    const QCommandLineOption data("data", "Work in DIR, a folder of the game's data.", "DIR");
    const platform::CommandLine line = platform::ParseCommandLine(
        parser, "tilepaint", "The tile painter, palette editor and archive packer of quoxel.",
        {data}, "", argc, argv);
    // Zero or more is a finished run's exit code, returned before any QApplication is created; a
    // negative status means carry on.
    if (const int status = platform::AnswerCommandLine(line, "tilepaint"); status >= 0)
        return status;
    QApplication app(argc, argv);
    app.setApplicationName("tilepaint");
    platform::SetProgramIcon("org.quoxel.TilePaint");
    app.setApplicationVersion(QUOX_VERSION);
    if (!platform::EnterDataFolder("tilepaint", parser.value(data))) return 1;
    // The random generator is seeded from the clock at start.
    tilepaint::TileEditor editor{uint64_t(QDateTime::currentMSecsSinceEpoch())};
    // The window keeps a reference to the editor, so the editor is declared first and destroyed
    // last.
    TForm_Main window(editor);
    window.show();
    return app.exec();
}

} // namespace tileeditor
