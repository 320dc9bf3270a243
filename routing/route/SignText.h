// The signpost text of a route node: byte 0 the highlighted entry (1-based,
// 255 none), then per entry a control character (entry kind + 1) and the
// entry's name, optionally "|" and its road number.
#pragma once
#include <cstdint>
#include <string>

namespace SignText {
// Reads the entry at aPosition (0 starts at the first) and moves past it: 1
// while an entry was read; 0 at the end or for an empty entry (the position
// still moves). With aNumberPart the part after "|" (0 when there is none).
int32_t NextEntry(const char* aText, int32_t& aPosition, std::string& aEntry, int32_t& aKind, bool aNumberPart);
} // namespace SignText
