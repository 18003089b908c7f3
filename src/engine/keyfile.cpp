/*
 * Turns key file text into key codes grouped by step, and presses back into such text. ReadKeyFile
 * only adds the file read to ParseKeyFile, passing the path on as the name in errors. At looks up
 * one step of the result.
 */
#include "engine/keyfile.h"

#include "core/error.h"
#include "core/fileio.h"
#include "core/text.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace engine {

const std::vector<uint32_t>& KeyFile::At(int step) const {
    // The returned reference needs an object that outlives the call; keys[step] would insert an
    // entry, which a const method cannot do.
    static const std::vector<uint32_t> none;
    const auto it = keys.find(step);
    return it == keys.end() ? none : it->second;
}

KeyFile ParseKeyFile(std::string_view bytes, const std::string& fileName) {
    KeyFile file;
    int lineNo = 0;
    for (const std::string& raw : core::SplitLines(bytes)) {
        ++lineNo;
        const std::string line = core::TrimLeadingSpaces(core::TrimTrailingSpaces(raw));
        if (line.empty()) continue;
        if (line[0] == '#') {
            // Skips the 8 characters of "--steps ", so "# sim --steps 500" gives 500. A later
            // comment with the option replaces the number.
            if (const size_t at = line.find("--steps "); at != std::string::npos)
                file.steps = std::atoi(line.c_str() + at + 8);
            continue;
        }
        unsigned step = 0, code = 0;
        // Catches a third item: "12 65 x" makes sscanf return 3 and is refused, "12 65" returns 2.
        char extra = 0;
        // %u would take "-2" as a huge step: a step is digits only.
        if (!std::isdigit(static_cast<unsigned char>(line[0])) ||
            std::sscanf(line.c_str(), "%u %u %c", &step, &code, &extra) != 2 || step < 1 ||
            step > 10000000 || code > 255)
            throw core::IoError(fileName + ":" + std::to_string(lineNo),
                                "expected \"STEP KEYCODE\"");
        file.keys[int(step)].push_back(code);
        ++file.presses;
    }
    return file;
}

KeyFile ReadKeyFile(const std::string& path) {
    return ParseKeyFile(core::ReadFileBytes(path), path);
}

std::string KeyFileText(const std::vector<std::string>& comments,
                        const std::vector<KeyPress>& presses) {
    std::string text;
    for (const std::string& c : comments)
        text += "# " + c + "\n";
    for (const KeyPress& p : presses)
        text += std::to_string(p.step) + " " + std::to_string(p.code) + "\n";
    return text;
}

} // namespace engine
