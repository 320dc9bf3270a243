// The small key files a deployment puts into the user's data folder: the
// keys it shares with its servers, one a line ("servicekey.txt"), and the
// trip logs' export key as hex digits ("tripexport.key"). The program holds
// no key of its own.
#pragma once
#include <cstdint>

class Tdes;

// The longest key line: a longer line gives no key (rather than its first
// part, with the rest taken for the next line's key).
constexpr int32_t KMaxKeyLineBytes = 64;

// Line aLine (from 0) of a key file without its line end; empty when the
// file, the line or its text is missing, or the line is too long.
void ReadKeyFileLine(const Tdes& aPath, int32_t aLine, Tdes& aOut);

// The export key from the first line's hex digits: 1 with its 4 bytes in
// aOut, 0 when the file holds none.
int32_t ReadExportKeyFile(const Tdes& aPath, uint8_t* aOut);
