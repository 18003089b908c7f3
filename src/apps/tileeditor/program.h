#pragma once
// tilepaint's start: options, the working folder, the one editor state and its window.

namespace tileeditor {

int RunTilePaint(int argc, char** argv);

} // namespace tileeditor
