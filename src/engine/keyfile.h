#pragma once
// Key files: the keys a headless game presses, one "STEP KEYCODE" line each, in the order they
// are pressed. Lines starting with "#" are comments; a walkthrough's first comment is the
// "quoxtool sim" command that replays it, whose "--steps N" says how long it takes.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// One key pressed on the tick `step` (counted from 1).
struct KeyPress {
    int step = 0;
    uint32_t code = 0;
    bool operator==(const KeyPress&) const = default;
};

struct KeyFile {
    std::map<int, std::vector<uint32_t>> keys; // by step, in file order
    int presses = 0;
    int steps = 0; // the "--steps N" a comment names; 0 when none does

    // The keys of tick `step` (none: an empty list).
    const std::vector<uint32_t>& At(int step) const;
};

// Reads a key file's text; blank lines are skipped. Throws core::IoError naming `fileName`
// and the line ("FILE:LINE") for a line that is not "STEP KEYCODE" with a step of 1 or more and
// a code up to 255 (steps beyond 10 000 000 too: no game plays that long); never anything else.
KeyFile ParseKeyFile(std::string_view bytes, const std::string& fileName);
KeyFile ReadKeyFile(const std::string& path); // throws core::IoError

// The text of a key file: each of `comments` as a "# " line, then one line per press.
std::string KeyFileText(const std::vector<std::string>& comments,
                        const std::vector<KeyPress>& presses);

} // namespace engine
