/*
 * Turns location codes into map nodes with two files of the map's folder, and finds nodes for
 * incidents. LoadFrom reads the table codes and then opens the code table, for which only the
 * first key of each page is held in memory. A look-up picks the page from that index, reads it
 * unless it is the current one, and searches it by halves. WalkChain repeats look-ups along a
 * chain or a list of keys, sharing the same single page buffer. The entry size must be set before
 * the table is opened, because page sizes and offsets depend on it.
 */
#include "traffic/location/TmcMapManager.h"

#include <algorithm>
#include <cstring>

#include "DataCore/Database/spatial/AreaResolver.h"
#include "DataCore/Database/views/TrafficMap.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/text/Tdes.h"

namespace {

constexpr int32_t KLineRoom = 256;
constexpr int32_t KNearestNodeRadius = 250;
constexpr int32_t KFirstPlaceClass = 4;  // the map's place nodes (4 to 12) carry no roads

uint32_t Word(const uint8_t* aBytes) {
    return uint32_t(aBytes[0]) | uint32_t(aBytes[1]) << 8 | uint32_t(aBytes[2]) << 16 | uint32_t(aBytes[3]) << 24;
}

int32_t OpenFile(RGameFile& aFile, const std::string& aPath) {
    Tbuf<1024> path;
    path.CopyZ(aPath.c_str());
    return aFile.Open(path);
}

}  // namespace

CTMCMapManager::CTMCMapManager(MTrafficMap* aMap) : iMap(aMap) {}

CTMCMapManager::~CTMCMapManager() { CloseCodeTable(); }

// The buffer is reused for each line, so after the loop it holds the third one. A third line of
// blanks only passes the empty test and leaves an empty code list, with which no table code is
// found.
int32_t CTMCMapManager::ReadLines(const std::string& aFolder) {
    RGameFile file;
    if (OpenFile(file, aFolder + "traffic.dat") != 0) return 0;
    char line[KLineRoom];
    int32_t ok = 1;
    for (int32_t i = 0; i < 3 && ok; ++i) {
        const int32_t n = file.ReadLine(line, KLineRoom - 1);
        // A line holding only its line end is empty too.
        int32_t length = n > 0 ? int32_t(std::strlen(line)) : 0;
        while (length > 0 && (line[length - 1] == '\r' || line[length - 1] == '\n')) --length;
        if (n <= 0 || length == 0) ok = 0;
    }
    file.Close();
    if (!ok) return 0;
    // The third line: line ends removed, blanks and tabs trimmed.
    int32_t n = int32_t(std::strlen(line));
    while (n > 0 && (line[n - 1] == '\r' || line[n - 1] == '\n')) --n;
    while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\t')) --n;
    int32_t first = 0;
    while (first < n && (line[first] == ' ' || line[first] == '\t')) ++first;
    // Cut to 255 characters, room for 85 codes. Table indexes thus end at 84, and a key built from
    // one stays positive as an int32_t.
    const int32_t length = std::min(n - first, int32_t(sizeof iTableCodes) - 1);
    std::memcpy(iTableCodes, line + first, size_t(std::max(length, 0)));
    iTableCodes[std::max(length, 0)] = 0;
    return 1;
}

int32_t CTMCMapManager::Load() {
    if (!iMap) return 0;
    const std::string folder = iMap->FolderPath();
    if (folder.empty()) return 0;
    return LoadFrom(folder, iMap->HasTmcChainKeys());
}

// The folder is joined to the file names as it stands, so it must end in a separator. The old
// table and codes are dropped first and stay dropped if reading fails.
int32_t CTMCMapManager::LoadFrom(const std::string& aFolder, int32_t aChainKeys) {
    CloseCodeTable();
    iTableCodes[0] = 0;
    // A page is 256 entries, so 3072 bytes with three words and 5120 with five.
    iEntryWords = aChainKeys ? 5 : 3;
    if (!ReadLines(aFolder)) return 0;
    OpenCodeTable(aFolder + "tmccodes.dat");
    return 1;
}

void CTMCMapManager::OpenCodeTable(const std::string& aPath) {
    CloseCodeTable();
    iPage.assign(size_t(KTmcEntriesPerPage * iEntryWords), 0);
    iPageOffset = -1;
    if (OpenFile(iFile, aPath) != 0) return;
    iFileSize = std::max(iFile.Size(), 0);
    const int32_t pageBytes = KTmcEntriesPerPage * iEntryWords * 4;
    // Rounds up so that a short last page counts: 7200 bytes of three-word entries make 3 pages,
    // the last with 88 entries.
    const int32_t pages = (iFileSize + pageBytes - 1) / pageBytes;
    // The key of every page's first entry.
    for (int32_t p = 0; p < pages; ++p) {
        uint8_t bytes[4];
        // A failed read ends the index early; keys beyond it are then sought in the last indexed
        // page and not found.
        if (iFile.Seek(p * pageBytes) != 0 || iFile.Read(bytes, 4) != 4) break;
        iPageIndex.push_back(Word(bytes) & ~KTmcKeyFlags);
    }
}

void CTMCMapManager::CloseCodeTable() {
    iPage.clear();
    iPageIndex.clear();
    iPageEntries = 0;
    iPageOffset = -1;
    iFileSize = 0;
    if (iFile.IsOpen()) iFile.Close();
}

// With first keys 100, 900 and 1700 in three-word form, key 900 gives page 1, offset 3072, and key
// 50 gives -1. The key must come without its flag bits, as the index is stored without them.
int32_t CTMCMapManager::FindPage(uint32_t aKey) const {
    if (iPageIndex.empty() || aKey < iPageIndex.front()) return -1;
    const int32_t pageBytes = KTmcEntriesPerPage * iEntryWords * 4;
    // The last page whose first key is at most the key.
    const auto it = std::upper_bound(iPageIndex.begin(), iPageIndex.end(), aKey);
    return int32_t(it - iPageIndex.begin() - 1) * pageBytes;
}

// The next keys are written for five-word entries only; otherwise aOut keeps what the caller had
// there.
void CTMCMapManager::Convert(const uint32_t* aWords, TLocationCodeEntry& aOut) const {
    const uint32_t w0 = aWords[0];
    const int32_t w1 = int32_t(aWords[1]), w2 = int32_t(aWords[2]);
    const int32_t positiveEnd = (w0 & KTmcChainEndPositive) ? int32_t(KTmcNodeChainEnd) : 0;
    const int32_t negativeEnd = (w0 & KTmcChainEndNegative) ? int32_t(KTmcNodeChainEnd) : 0;
    aOut.iKey = w0 & ~KTmcKeyFlags;
    aOut.iPositive = aOut.iNegative = -1;
    // A positive node of -1 lets the negative one stand in for both.
    if (w1 == -1 && w2 >= 0) {
        // Words of -1 and 500 with the positive end flag give a positive reference of 0x300001F4.
        // The negative one is set again below for any node above 0, as a plain 500.
        aOut.iPositive = w2 | positiveEnd | int32_t(KTmcNodeStandIn);
        aOut.iNegative = w2 | negativeEnd | int32_t(KTmcNodeStandIn);
    }
    if (w1 >= 0) aOut.iPositive = w1 | positiveEnd;
    if (w2 > 0) aOut.iNegative = w2 | negativeEnd;
    if (iEntryWords == 5) {
        aOut.iNextNegative = aWords[3];
        aOut.iNextPositive = aWords[4];
    }
}

int32_t CTMCMapManager::Lookup(uint32_t aKey, TLocationCodeEntry& aOut) {
    const uint32_t key = aKey & ~KTmcKeyFlags;
    const int32_t offset = FindPage(key);
    if (offset < 0) return 0;
    if (offset != iPageOffset) {
        // Noted before the read, with the entry count at 0, so a failed read leaves an empty page
        // rather than the entries of the previous one.
        iPageOffset = offset;
        iPageEntries = 0;
        if (offset < iFileSize && iFile.Seek(offset) == 0) {
            const int32_t bytes = iFile.Read(iPage.data(), int32_t(iPage.size() * 4));
            // An entry cut off by the end of the file is not counted.
            iPageEntries = std::max(bytes, 0) / (iEntryWords * 4);
            ++iPagesRead;
            // The file is little-endian whatever the machine.
            auto* raw = reinterpret_cast<uint8_t*>(iPage.data());
            // Works in place because each word is read from the very four bytes it is then written
            // to.
            for (int32_t i = 0; i < iPageEntries * iEntryWords; ++i) iPage[size_t(i)] = Word(raw + i * 4);
        }
    }
    int32_t low = 0, high = iPageEntries - 1;
    while (low <= high) {
        const int32_t mid = (low + high) / 2;
        const uint32_t* words = iPage.data() + size_t(mid) * size_t(iEntryWords);
        const uint32_t k = words[0] & ~KTmcKeyFlags;
        if (k == key) {
            Convert(words, aOut);
            return 1;
        }
        if (k < key) low = mid + 1;
        else high = mid - 1;
    }
    // A miss leaves aOut untouched, which WalkChain relies on.
    return 0;
}

// With the codes "AB1MC1", table "MC1" has index 1, and number 77 becomes 0x0100004D. Only the
// first three characters of aTableCode are compared.
int32_t CTMCMapManager::LocationKey(const char* aTableCode, int32_t aNumber) const {
    if (!aTableCode || std::strlen(aTableCode) < 3) return -1;
    const int32_t n = int32_t(std::strlen(iTableCodes));
    for (int32_t i = 0; i + 3 <= n; i += 3)
        if (std::memcmp(iTableCodes + i, aTableCode, 3) == 0) return aNumber + (i / 3 << 24);
    return -1;
}

// Reading stops at the first character that is not a digit, and text without digits after the
// table code gives number 0. Nine digits cannot overflow 32 bits.
int32_t CTMCMapManager::LocationKeyFromText(const char* aText) const {
    if (!aText || std::strlen(aText) < 3) return -1;
    // At most nine digits; a number beyond a location number would spill
    // into the chain-end bits and the table index, so it names nothing.
    uint32_t number = 0;
    for (int32_t i = 3; i < 12 && aText[i] >= '0' && aText[i] <= '9'; ++i) number = number * 10 + uint32_t(aText[i] - '0');
    if (number > KTmcMaxLocationNumber) return -1;
    return LocationKey(aText, int32_t(number));
}

// The outputs are written only when a node is found. Among equally near nodes the first one
// scanned wins.
int32_t CTMCMapManager::FindNearestNode(const TPoint& aPoint, int64_t& aSquaredDistance, int32_t& aNode) {
    if (!iMap) return 0;
    MRoadGraph& graph = iMap->Graph();
    CAreaResolver* resolver = graph.NewAreaResolver();
    if (!resolver) return 0;
    TRect box;
    BoundingBoxAround(box, aPoint, KNearestNodeRadius);
    int32_t found = 0;
    if (graph.BeginNodeScan(box, 0, std::max(0, graph.MaxNodeLevel()), *resolver) == 0) {
        while (const TNodeRec* node = graph.NextNodeInArea(*resolver)) {
            if (node->iClass >= KFirstPlaceClass) continue;
            // Widened first, as the squares outgrow 32 bits: a difference of 50000 already gives
            // 2500000000.
            const int64_t dx = int64_t(node->iX) - aPoint.x, dy = int64_t(node->iY) - aPoint.y;
            const int64_t d = dx * dx + dy * dy;
            if (found && d >= aSquaredDistance) continue;
            aSquaredDistance = d;
            aNode = node->iId;
            found = 1;
        }
    }
    delete resolver;
    return found;
}

// Collects bare node ids and goes on past a full aOut, so the last key is still tracked. That key
// is the last one found in the table, even if its node was not collected; aLastKey is untouched
// when none was found.
int32_t CTMCMapManager::WalkChain(const TChainQuery& aQuery, int32_t aFarEnd, int32_t* aOut, int32_t aCapacity,
                                  uint32_t* aLastKey) {
    // The next keys start at 0: a three-word table cannot advance.
    TLocationCodeEntry entry;
    int32_t count = 0;
    bool collecting = true, found = false;
    uint32_t lastKey = 0;
    const bool list = aQuery.iExtent == -1;
    for (int32_t i = 0; i < aQuery.iCount; ++i) {
        uint32_t key;
        if (list) key = aQuery.iKeys ? aQuery.iKeys[i] : 0;
        else if (i == 0) key = aQuery.iStartLocation;
        else key = aQuery.iDirection >= 1 ? entry.iNextPositive : entry.iNextNegative;
        // In a chain the entry keeps its old next keys after a miss, so the walk cannot get past a
        // missing link; in a list the other keys are still tried.
        if (!Lookup(key, entry)) continue;
        found = true;
        lastKey = key;
        const int32_t reference = aQuery.iDirection < 0 ? entry.iNegative : entry.iPositive;
        if (reference == -1) continue;
        // An end mark on the first location is ignored. If the second of three is marked, only the
        // first node is collected; the last key is the second's without aFarEnd, and with it the
        // third's if that is found.
        if (i > 0 && (uint32_t(reference) & KTmcNodeChainEnd)) {
            if (!aFarEnd) break;
            collecting = false;
            continue;
        }
        if (collecting && count < aCapacity) aOut[count++] = reference & 0x0FFFFFFF;
    }
    if (aLastKey && found) *aLastKey = lastKey;
    return count;
}

const TLineRec* CTrafficIncidentLinesCache::FindByFromNode(int32_t aNode) const {
    for (int32_t i = 0; i < iCount; ++i)
        if (iLines[i].iFrom == aNode) return &iLines[i];
    return nullptr;
}

// Passes over the newest aSkip records: with 10 held and a skip of 2 the search starts at index 7.
// A skip of the whole count or more finds nothing.
const TLineRec* CTrafficIncidentLinesCache::FindByFromNodeBackwards(int32_t aNode, int32_t aSkip) const {
    for (int32_t i = iCount - 1 - aSkip; i >= 0; --i)
        if (iLines[i].iFrom == aNode) return &iLines[i];
    return nullptr;
}

// Pointers from the find methods lead into this array, so after Clear new lines overwrite what
// they point to.
void CTrafficIncidentLinesCache::Append(const TLineRec& aLine) {
    if (iCount >= KCapacity) return;
    TLineRec& held = iLines[iCount++];
    held = aLine;
    // Only the record: its buffers belong to the reader that filled it.
    held.iData = nullptr;
    held.iPointAttrs = nullptr;
}
