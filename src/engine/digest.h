#pragma once
// A hash of everything the next step reads: two games with the same digest go on alike. Copies
// of a game stepped apart (a rollback, a second machine) are compared by it.
#include "engine/state.h"

#include <cstdint>
#include <string>

namespace engine {

uint64_t PlayDigest(const PlayState& g);
// The same as 16 hexadecimal digits.
std::string PlayDigestHex(const PlayState& g);

} // namespace engine
