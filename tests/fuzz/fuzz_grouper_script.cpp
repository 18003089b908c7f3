#include "core/archive.h"
#include "core/error.h"
#include "core/fileio.h"
#include "core/grouper.h"
#include "core/text.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A private folder of small files the scripts may name; nothing outside it is ever read.
struct PrivateFolder {
    std::string path;
    PrivateFolder()
        : path((fs::temp_directory_path() / ("fuzz_grouper_script_" + std::to_string(::getpid())))
                   .string()) {
        fs::create_directories(path + "/maps");
        core::WriteFileAtomic(path + "/a", "");
        core::WriteFileAtomic(path + "/b", "bbb");
        core::WriteFileAtomic(path + "/maps/c", std::string(16385, 'c'));
    }
    ~PrivateFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

const std::string& Folder() {
    static const PrivateFolder folder;
    return folder.path;
}

} // namespace

// Script text -> entry names, Seek relative and Create group: names obey the format's rules and
// a written archive lists exactly the script's entry lines.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = Folder();
    std::vector<std::string> lines =
        core::SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
    if (lines.size() > 64) lines.resize(64);

    const std::string proposed = core::SeekRelative(lines);
    if (!proposed.empty()) {
        auto first = std::find_if(lines.begin(), lines.end(), core::IsFileLine);
        if (first == lines.end() || first->compare(0, proposed.size(), proposed) != 0)
            __builtin_trap();
    }
    for (const auto& line : lines) {
        auto name = core::EntryName(line, proposed);
        if (name && (name->empty() || name->front() == '\\' || name->front() == '#' ||
                     name->front() == ';' || name->find('/') != std::string::npos))
            __builtin_trap();
    }

    // The same lines as paths inside the private folder (no way up out of it).
    std::vector<std::string> script;
    for (const auto& line : lines) {
        std::string safe = line;
        for (size_t p; (p = safe.find("..")) != std::string::npos;)
            safe.erase(p, 2);
        script.push_back(core::IsFileLine(safe) ? folder + "/" + safe : safe);
    }
    const std::string relative = core::SeekRelative(script);
    size_t entries = 0;
    for (const auto& line : script)
        entries += core::EntryName(line, relative).has_value();

    const std::string archive = folder + "/out.grpa";
    try {
        core::CreateGroup(script, relative, archive);
    } catch (const core::IoError&) {
        ::unlink(archive.c_str());
        return 0;
    }
    if (core::ArchiveList(archive).size() != entries) __builtin_trap();
    ::unlink(archive.c_str());
    return 0;
}
