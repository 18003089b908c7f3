#include "map_fuzz.h"

// The game's reader over any bytes: nothing outside the 61 x 41 field may change.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mapfuzz::ReadOverSentinels(data, size, core::MapReader::Game);
    return 0;
}
