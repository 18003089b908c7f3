#pragma once
// tilepaint's start: options, the working folder, the one editor state and its window.
#include <QString>
#include <QStringList>

namespace tileeditor {

struct Options {
    QString dataDir; // --data DIR: work in DIR
    QString error;   // not empty: a bad command line
};
Options ParseOptions(const QStringList& arguments);

int RunTilePaint(int argc, char** argv);

} // namespace tileeditor
