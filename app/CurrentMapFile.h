// "CurrentMap.dat" in the base path remembers the folder of the map loaded
// last, as a device path: a little-endian 32-bit byte count N (the text's
// NUL included), then the text, "/mnt/sdcard/" (the base path) or
// "/mnt/movinand/" (the second path) and the folder below that root with
// "/" between components, ending in a separator.
#pragma once
#include <cstdint>

class Tdes;

// The recorded folder as a desktop path in a new 261-byte block (SysFree),
// or null when the file is missing, short, has a count of 260 or more, or
// names neither root.
char* ReadCurrentMapFile();
// Records aFolder: the result of closing the file (0 on success); 0 also
// when it cannot be opened.
int32_t WriteCurrentMapFile(const Tdes& aFolder);
