#include "core/error.h"
#include "engine/replay.h"

#include <string_view>

// Any bytes are read or refused with an IoError; a record that reads writes back to text that
// reads to the same record.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Replay r;
    try {
        r = engine::ParseReplay(std::string_view(reinterpret_cast<const char*>(data), size), "f");
    } catch (const core::IoError&) {
        return 0;
    }
    if (engine::ParseReplay(engine::ReplayText(r), "f") != r) __builtin_trap();
    return 0;
}
