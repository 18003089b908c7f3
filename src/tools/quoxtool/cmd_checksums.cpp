// The editor's "Chksums": sums the given maps in name order and writes "chksum.dat" here.
#include "tools/quoxtool/command.h"

#include "core/leveltables.h"

#include <cstdio>

namespace quoxtool {
namespace {

int Run(const Parsed& p) {
    const Args& args = p.args;
    const std::vector<core::MapSum> sums = core::SumMapFiles(args);
    std::vector<int32_t> values;
    for (const auto& s : sums)
        values.push_back(s.sum);
    core::WriteChecksumFile("chksum.dat", values);
    for (const auto& s : sums)
        std::printf("%s %d\n", s.name.c_str(), s.sum);
    return 0;
}

Registrar reg({"checksums",
               "writes the level checksum table chksum.dat here, for the maps in file-name order",
               {{"MAP", "the level maps (.qmf)", true}},
               {},
               "quoxtool checksums maps/level*.qmf",
               Run});

} // namespace
} // namespace quoxtool
