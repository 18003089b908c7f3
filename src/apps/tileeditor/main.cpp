/*
 * Runs the tile editor and returns its result as the exit code.
 */
#include "apps/tileeditor/program.h"

int main(int argc, char** argv) {
    return tileeditor::RunTilePaint(argc, argv);
}
