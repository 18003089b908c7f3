// quoxtool pack: the grouper's "Create group" from a script file.
#include "tools/quoxtool/command.h"

#include "core/grouper.h"

#include <algorithm>

namespace quoxtool {
namespace {

constexpr const char* Usage = "pack SCRIPT.grs OUT.grpa [--relative NAME]";
constexpr const char* Help =
    "SCRIPT.grs OUT.grpa [--relative NAME]  (default NAME: the common leading part of the "
    "listed paths, cut back to its last folder when it would leave no entry)";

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

int Run(const Args& a) {
    Args args = a;
    const bool given = std::find(args.begin(), args.end(), "--relative") != args.end();
    std::string relative = TakeOption(args, "--relative");
    ExpectPositional(args, 2, Usage);
    std::vector<std::string> script = core::LoadGroupScript(args[0]);
    if (!given) relative = DefaultRelative(script);
    core::CreateGroup(script, relative, args[1]);
    return 0;
}

Registrar reg({"pack", Help, Run});

} // namespace
} // namespace quoxtool
