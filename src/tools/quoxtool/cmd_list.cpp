// quoxtool list: one line per archive entry, "name<TAB>size<TAB>offset".
#include "tools/quoxtool/command.h"

#include "core/archive.h"

#include <cstdio>

namespace quoxtool {
namespace {

int Run(const Args& args) {
    ExpectPositional(args, 1, "list ARCHIVE");
    for (const auto& e : core::ArchiveList(args[0]))
        std::printf("%s\t%d\t%d\n", e.Name.c_str(), int(e.Size), int(e.Offset));
    return 0;
}

Registrar reg({"list", "ARCHIVE", Run});

} // namespace
} // namespace quoxtool
