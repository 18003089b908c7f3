// quoxtool list: one line per archive entry, "name<TAB>size<TAB>offset".
#include "tools/quoxtool/command.h"

#include "core/archive.h"

#include <cstdio>

namespace quoxtool {
namespace {

// Each entry is printed as it comes, in the order core::ArchiveList returns them; the casts to int
// match printf's %d, which needs an int whatever type the fields have.
int Run(const Parsed& p) {
    const Args& args = p.args;
    for (const auto& e : core::ArchiveList(args[0]))
        std::printf("%s\t%d\t%d\n", e.Name.c_str(), int(e.Size), int(e.Offset));
    return 0;
}

Registrar reg({"list",
               "the entries of an archive: name, size, offset",
               {{"ARCHIVE", "the archive (.grpa)"}},
               {},
               "quoxtool list quoxel.grpa",
               Run});

} // namespace
} // namespace quoxtool
