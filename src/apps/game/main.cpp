/*
 * Hands the command line to RunGame and returns its result.
 */
#include "apps/game/program.h"

int main(int argc, char** argv) {
    return quoxel::RunGame(argc, argv);
}
