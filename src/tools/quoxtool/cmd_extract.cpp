// quoxtool extract: one archive entry into a file of its own.
#include "tools/quoxtool/command.h"

#include "core/archive.h"
#include "core/fileio.h"

namespace quoxtool {
namespace {

int Run(const Parsed& p) {
    const Args& args = p.args;
    const std::string& archive = args[0];
    const std::string& entry = args[1];
    const std::string& dest = args[2];
    core::ArchiveList(archive); // a missing or foreign file gets its own message
    // The archive functions stay silent by design; the command line says what went wrong.
    if (!core::ArchiveContains(archive, entry)) throw Failure(archive + ": no entry " + entry);
    core::ArchiveExtract(archive, entry, dest);
    if (core::FileSize(dest) < 0) throw Failure(dest + ": could not be written");
    return 0;
}

Registrar reg({"extract",
               "one entry of an archive into a file",
               {{"ARCHIVE", "the archive (.grpa)"},
                {"ENTRY", "the entry's name, as list shows it"},
                {"DEST", "the file to write"}},
               {},
               "quoxtool extract quoxel.grpa 'maps\\level01.qmf' level01.qmf",
               Run});

} // namespace
} // namespace quoxtool
