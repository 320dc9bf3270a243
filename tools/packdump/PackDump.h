// packdump: lists what a resource pack holds, as the system's own pack
// reader sees it: the group count, then one line per group (its number, its
// item count and unpacked size in bytes) and one line per item (its number,
// kind, and for a sprite its size, depth and coding; for a raw item its
// size; for an information item its version text and entry count).
#pragma once
#include <cstdint>
#include <string>

namespace packdump {

// The listing, or an empty text with aError set to the code the pack
// reader left with (the file cannot be read, is not a pack, is damaged).
std::string DumpPack(const std::string& aPath, int32_t& aError);

} // namespace packdump
