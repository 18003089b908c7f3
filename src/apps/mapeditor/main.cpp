/*
 * Hands the command line to RunEditor and returns its result as exit code.
 */
#include "apps/mapeditor/program.h"

int main(int argc, char** argv) {
    return quoxedit::RunEditor(argc, argv);
}
