#include "device/language/LanguageHandler.h"

#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>

#include "device/language/StringNames.h"
#include "foundation/active/Memory.h"
#include "foundation/text/Collation.h"
#include "foundation/text/Tdes.h"

namespace {

const char KEmptyText[] = "";

// The offset just past the NUL of the last of aCount texts from offset 4, or
// -1 when the image ends first. Images come from packs, which come from
// outside: nothing is read at or beyond aSize.
int32_t EndOfTexts(const uint8_t* aImage, int32_t aSize, int32_t aCount) {
    int32_t pos = 4;
    for (int32_t i = 0; i < aCount; ++i) {
        if (pos >= aSize) return -1;
        const void* nul = std::memchr(aImage + pos, 0, size_t(aSize - pos));
        if (!nul) return -1;
        pos = int32_t(static_cast<const uint8_t*>(nul) - aImage) + 1;
    }
    return pos;
}

void FreeTable(char**& aTable, char*& aBuffer, int32_t& aCount) {
    SysFree(aTable);
    SysFree(aBuffer);
    aTable = nullptr;
    aBuffer = nullptr;
    aCount = 0;
}

} // namespace

struct TLanguageHandler::TFoundTexts {
    static constexpr size_t KKept = 4096;
    std::unordered_map<std::string, int32_t> iByText;
};

int32_t LoadLanguageStrings(const uint8_t* aImage, int32_t aSize, char**& aTable, char*& aBuffer,
                            int32_t& aCount) {
    if (!aImage || aSize < 4 || aImage[0] != KLanguageImageVersion) return 0;
    const int32_t n = aImage[2] * 256 + aImage[3];
    const int32_t end = EndOfTexts(aImage, aSize, n);
    if (end < 0) return 0;  // a cut image is refused like a wrong version
    FreeTable(aTable, aBuffer, aCount);
    if (n == 0) return 0;
    char** table = static_cast<char**>(SysAllocZ(sizeof(char*) * size_t(n)));
    char* buffer = static_cast<char*>(SysAllocZ(size_t(end)));
    if (!table || !buffer) {
        SysFree(table);
        SysFree(buffer);
        return 0;
    }
    std::memcpy(buffer, aImage, size_t(end));
    int32_t pos = 4;
    for (int32_t i = 0; i < n; ++i) {
        table[i] = buffer + pos;
        pos += int32_t(std::strlen(buffer + pos)) + 1;
    }
    aTable = table;
    aBuffer = buffer;
    aCount = n;
    return n;
}

TLanguageHandler::TLanguageHandler() = default;

TLanguageHandler::~TLanguageHandler() {
    delete iFound;
    FreeTable(iMainTable, iMainBuffer, iMainCount);
    for (int32_t t = 0; t < 4; ++t) FreeTable(iExtraTables[t], iExtraBuffers[t], iExtraCounts[t]);
}

int32_t TLanguageHandler::Load(const void*, const uint8_t* aImage, int32_t aSize) {
    if (iFound) iFound->iByText.clear();  // the answers were the old table's
    int32_t n = LoadLanguageStrings(aImage, aSize, iMainTable, iMainBuffer, iMainCount);
    iLoaded = 1;
    return n;
}

const char* TLanguageHandler::String(int32_t aId) {
    if (aId < 0) return KEmptyText;
    if (const char* pooled = iPool.At(aId)) return pooled;
    if (aId < iMainCount) return iMainTable[aId];
    return KEmptyText;
}

int32_t TLanguageHandler::LoadExtra(int32_t aTable, const void* aSource, const uint8_t* aImage,
                                    int32_t aSize) {
    iExtraSources[aTable] = aSource;
    LoadLanguageStrings(aImage, aSize, iExtraTables[aTable], iExtraBuffers[aTable], iExtraCounts[aTable]);
    return iExtraCounts[aTable];
}

int32_t TLanguageHandler::LoadExtra0(const void* aSource, const uint8_t* aImage, int32_t aSize) {
    return LoadExtra(0, aSource, aImage, aSize);
}
int32_t TLanguageHandler::LoadExtra1(const void* aSource, const uint8_t* aImage, int32_t aSize) {
    return LoadExtra(1, aSource, aImage, aSize);
}
int32_t TLanguageHandler::LoadExtra2(const void* aSource, const uint8_t* aImage, int32_t aSize) {
    return LoadExtra(2, aSource, aImage, aSize);
}
int32_t TLanguageHandler::LoadExtra3(const void* aSource, const uint8_t* aImage, int32_t aSize) {
    return LoadExtra(3, aSource, aImage, aSize);
}

const char* TLanguageHandler::ExtraString(int32_t aTable, int32_t aIndex) const {
    if (aIndex < 0 || aIndex >= iExtraCounts[aTable] || !iExtraTables[aTable]) return KEmptyText;
    return iExtraTables[aTable][aIndex];
}

int32_t TLanguageHandler::ExtraCount(int32_t aTable) const {
    return aTable >= 0 && aTable < 4 ? iExtraCounts[aTable] : 0;
}

const void* TLanguageHandler::ExtraSource(int32_t aTable) const {
    return aTable >= 0 && aTable < 4 ? iExtraSources[aTable] : nullptr;
}

int32_t TLanguageHandler::SearchText(const char* aText) const {
    const Tptr text(aText);
    // Only the numbers that have names are searched, and only as far as the
    // loaded table reaches.
    const int32_t last = iMainCount < KStringNameCount ? iMainCount : KStringNameCount;
    for (int32_t i = 0; i < last; ++i) {
        if (CompareCaseless(Tptr(iMainTable[i]), text) == 0) return i;
    }
    return -1;
}

int32_t TLanguageHandler::FindStringIndex(const char* aText) const {
    if (!aText) return -1;
    // A described screen asks for every text it draws, in every frame it
    // draws: the same few dozen texts again and again, each a search of
    // thousands. The answers are kept by the text's bytes until the table
    // changes; a screen of changing texts (a clock, a distance) cannot make
    // the memo grow without bound. Out of memory, the search answers alone.
    try {
        if (!iFound) iFound = new TFoundTexts;
        std::unordered_map<std::string, int32_t>& kept = iFound->iByText;
        std::string key(aText);
        if (const auto at = kept.find(key); at != kept.end()) return at->second;
        const int32_t found = SearchText(aText);
        if (kept.size() >= TFoundTexts::KKept) kept.clear();
        kept.emplace(std::move(key), found);
        return found;
    } catch (const std::bad_alloc&) {
        return SearchText(aText);
    }
}

const char* TLanguageHandler::FindStringName(const char* aText) const {
    int32_t index = FindStringIndex(aText);
    return index < 0 ? nullptr : StringName(index);
}
