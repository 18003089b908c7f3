#include "apps/tileeditor/program.h"

#include "apps/tileeditor/mainwindow.h"
#include "tilepaint/tilepaint.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <cstdio>

namespace tileeditor {

Options ParseOptions(const QStringList& arguments) {
    Options o;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--data" && i + 1 < arguments.size()) {
            o.dataDir = arguments[++i];
        } else {
            o.error = arguments[i] == "--data" ? "--data needs a folder"
                                               : "unknown argument " + arguments[i];
            return o;
        }
    }
    return o;
}

int RunTilePaint(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName("tilepaint");
    const Options options = ParseOptions(app.arguments());
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "tilepaint: %s\nusage: tilepaint [--data DIR]\n",
                     qPrintable(options.error));
        return 1;
    }
    if (!options.dataDir.isEmpty() && !QDir::setCurrent(options.dataDir)) {
        std::fprintf(stderr, "tilepaint: cannot work in %s\n", qPrintable(options.dataDir));
        return 1;
    }
    // The random generator is seeded from the clock at start.
    tilepaint::TileEditor editor(uint64_t(QDateTime::currentMSecsSinceEpoch()));
    TForm_Main window(editor);
    window.show();
    return app.exec();
}

} // namespace tileeditor
