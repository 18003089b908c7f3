// quoxtool pack: the grouper's "Create group" from a script file.
#include "tools/quoxtool/command.h"

#include "core/grouper.h"

#include <algorithm>

namespace quoxtool {
namespace {

// "Seek relative" proposes the whole line for a one-file script (or for identical lines), which
// would pack nothing; a command line user expects the file itself, so step back to its folder.
std::string DefaultRelative(const std::vector<std::string>& script) {
    std::string relative = core::SeekRelative(script);
    bool anyFile = std::any_of(script.begin(), script.end(), core::IsFileLine);
    bool anyEntry = std::any_of(script.begin(), script.end(), [&](const std::string& line) {
        return core::EntryName(line, relative).has_value();
    });
    if (anyFile && !anyEntry) {
        size_t cut = relative.find_last_of("/\\");
        relative.erase(cut == std::string::npos ? 0 : cut + 1);
    }
    return relative;
}

int Run(const Parsed& p) {
    const Args& args = p.args;
    const bool given = p.Given("--relative");
    std::string relative = p.Value("--relative");
    std::vector<std::string> script = core::LoadGroupScript(args[0]);
    if (!given) relative = DefaultRelative(script);
    core::CreateGroup(script, relative, args[1]);
    return 0;
}

Registrar
    reg({"pack",
         "builds an archive from a grouper script (one path a line), as \"Create group\" does",
         {{"SCRIPT.grs", "the grouper script"}, {"OUT.grpa", "the archive to write"}},
         {{"--relative", "NAME",
           "cut from the front of each path to give the entry names (default: the common "
           "leading part of the paths, cut back to its last folder when it would leave no "
           "entry)"}},
         "quoxtool pack quoxel.grs quoxel.grpa --relative data-stage/",
         Run});

} // namespace
} // namespace quoxtool
