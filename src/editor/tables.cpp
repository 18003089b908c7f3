// The "GRPA" menu: the level tables and the tile attribute record; and level sets.
#include "core/leveltables.h"
#include "core/text.h"
#include "core/tileattrs.h"
#include "editor/internal.h"

namespace editor {

// Links the editor's menu actions to the core writers, lending them the editor's tile table or
// random stream where they need one. Each function reports in its own way: checksums through an
// optional line callback, passwords as a finished sentence, a level set as a list of faults that
// is empty on success.
void MakeChecksums(EditorState&, const std::vector<std::string>& maps,
                   const std::function<void(const std::string&)>& line, const std::string& folder) {
    if (line) line("Creating chksums ...");
    const std::vector<core::MapSum> sums = core::SumMapFiles(maps);
    std::vector<int32_t> values;
    for (const core::MapSum& m : sums) {
        values.push_back(m.sum);
        if (line) line(m.name + " " + core::IntToText(m.sum));
    }
    // An empty folder must not reach the join, which would give "/" plus the name, a path at the
    // file system's root.
    core::WriteChecksumFile(folder.empty() ? ChecksumFileName : folder + "/" + ChecksumFileName,
                            values);
}

std::string MakePasswords(EditorState& s, const std::string& path) {
    core::WritePasswordFile(path, s.random);
    return "passwords were generated and saved to file " + path;
}

void MakeTileAttributes(EditorState& s, const std::string& path) {
    core::WriteTileAttributes(path, *s.Tiles);
}

std::vector<std::string> MakeLevelSet(EditorState& s, const std::string& out,
                                      const core::LevelSetInfo& info,
                                      const std::vector<std::string>& maps,
                                      const core::LevelSetProgressFn& progress) {
    // Every map is checked before anything is written: one fault is enough to skip the set.
    std::vector<std::string> faults = core::LevelSetMapFaults(maps, *s.Tiles);
    if (faults.empty()) core::MakeLevelSet(out, info, maps, s.random, progress);
    return faults;
}

} // namespace editor
