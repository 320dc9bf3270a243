// Loading an MP3 library to its end and printing it: the counts, then every
// browse list with its items, cut the way the browse screens cut them.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

class TMP3Engine;

struct TLoadFigures {
    int32_t iSteps = 0;
    int64_t iLongestStepMs = 0;
    int64_t iTotalMs = 0;
};

// Calls LoadStep until it answers 101.
TLoadFigures LoadWholeLibrary(TMP3Engine& aEngine);

struct TListFilter {
    int32_t iKind;
    std::string iText;
};

void DumpLibrary(TMP3Engine& aEngine, std::ostream& aOut, const std::vector<TListFilter>& aFilters);
// A stored text as UTF-8 ("" for null).
std::string MusicTextUtf8(const char* aText);
