#include "core/error.h"
#include "core/levelset.h"

#include <string_view>

// A level set comes from other people: whatever its bytes, reading it either gives a set whose
// title and author may be shown and whose levels start at 1, or throws IoError; nothing else.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const core::LevelSetContent set = core::ReadLevelSetBytes(bytes, "set.grpa");
        if (!core::LevelSetTextFault(set.Info.Title, "title", true).empty()) __builtin_trap();
        if (!core::LevelSetTextFault(set.Info.Author, "author", false).empty()) __builtin_trap();
        if (set.Levels < 1 || set.Levels > core::MaxLevels) __builtin_trap();
    } catch (const core::IoError&) {
    }
    // The same bytes as a levelset.ini on their own.
    try {
        const core::LevelSetInfo info = core::ParseLevelSetInfo(bytes, "set.grpa");
        if (info.Title.empty() || info.Title.size() > core::LevelSetTextLimit) __builtin_trap();
    } catch (const core::IoError&) {
    }
    return 0;
}
