#include "tools/mapwriter/MapBuilder.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <random>
#include <thread>
#include <unordered_map>

#ifdef __linux__
#include <sched.h>
#endif

#include "DataCore/Database/records/Faces.h"
#include "DataCore/Database/records/MapInfo.h"
#include "DataCore/Database/records/MapTables.h"
#include "foundation/text/Tdes.h"
#include "tools/mapwriter/AddressIndexWriter.h"
#include "tools/mapwriter/CellIndexWriter.h"
#include "tools/mapwriter/CityTableWriter.h"
#include "tools/mapwriter/FaceWriter.h"
#include "tools/mapwriter/HouseNumberWriter.h"
#include "tools/mapwriter/HouseRanges.h"
#include "tools/mapwriter/HuffmanWriter.h"
#include "tools/mapwriter/Lanes.h"
#include "tools/mapwriter/LineWriter.h"
#include "tools/mapwriter/MapAssembly.h"
#include "tools/mapwriter/MapInfoWriter.h"
#include "tools/mapwriter/DividedRoads.h"
#include "tools/mapwriter/FaceSquares.h"
#include "tools/mapwriter/NameWriter.h"
#include "tools/mapwriter/NodeWriter.h"
#include "tools/mapwriter/RoadNumberWriter.h"
#include "tools/mapwriter/ScratchSpace.h"
#include "tools/mapwriter/TurnRestrictions.h"
#include "tools/mapwriter/WayStore.h"


namespace mapwriter {

namespace {

namespace fs = std::filesystem;

constexpr int32_t KMaxLinesAtNode = 14;
constexpr int32_t KFormatMaxLineLength = 65535;  // metres a line record holds
constexpr int32_t KBlockShift = 6;
// Kind 1 with the extra block, a speed per line, names in two-byte text
// where they need it.
constexpr uint32_t KFeatures = 0x80000001u | 0x100u | 0x100000u;
// Extra flag: each line record carries a second group of turn-restriction
// codes, read from the path's first line.
constexpr uint32_t KExtraSecondTurnCodes = 0x80000000u;
// The map's own connector flags, in a flag word with a table of its own.
constexpr uint32_t KFeatureConnectorFlags = 0x10000u;
// A flag word with a table of its own and nothing else: the bits beyond the
// seven the class word holds (unpaved, access-only).
constexpr uint32_t KFeatureLineFlagsTable = 0x8000u;
constexpr uint32_t KWideWayFlags = KWayUnpaved | KWayAccessOnly;
// One level byte per point of a line (bridges and tunnels).
constexpr uint32_t KFeaturePointLevels = 0x800u;
// A profile speed per line (the source's speed limits).
constexpr uint32_t KFeatureProfileSpeeds = 0x200u;
// Lane tables in the line records (Lanes.h), with both junction-view ids.
constexpr uint32_t KFeatureJunctionLanes = 0x10000000u;
constexpr uint32_t KExtraSecondJunctionValue = 0x40000000u;
constexpr int32_t KLowestLevel = -1, KHighestLevel = 16;

// Of two levels the one farther from the ground; of a bridge and a tunnel
// as far, the bridge.
int32_t FartherFromGround(int32_t aA, int32_t aB) {
    if (std::abs(aA) != std::abs(aB)) return std::abs(aA) > std::abs(aB) ? aA : aB;
    return std::max(aA, aB);
}

// ---- texts

std::vector<uint32_t> CodePoints(const std::string& aUtf8) {
    std::vector<uint32_t> out;
    const auto* p = reinterpret_cast<const uint8_t*>(aUtf8.data());
    const auto* end = p + aUtf8.size();
    while (p < end) {
        uint32_t c = *p++;
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (c >= 0x80 && c < 0xC0) continue;  // stray continuation byte
        c &= more == 3 ? 0x07 : more == 2 ? 0x0F : more == 1 ? 0x1F : 0x7F;
        for (; more > 0 && p < end && (*p & 0xC0) == 0x80; --more) c = c << 6 | (*p++ & 0x3F);
        if (more == 0) out.push_back(c);
    }
    return out;
}

uint32_t LowerCase(uint32_t aCode) {
    if ((aCode >= 'A' && aCode <= 'Z') || (aCode >= 0xC0 && aCode <= 0xDE && aCode != 0xD7)) return aCode + 32;
    if (aCode >= 0x100 && aCode <= 0x17F) {
        // Latin Extended-A pairs: upper case even, except in two runs where it is odd.
        const bool oddRun = (aCode >= 0x139 && aCode <= 0x148) || (aCode >= 0x179 && aCode <= 0x17E);
        if (aCode == 0x130 || aCode == 0x131 || aCode == 0x138 || aCode == 0x149 || aCode == 0x178 || aCode == 0x17F)
            return aCode == 0x130 ? 'i' : aCode == 0x178 ? 0xFF : aCode;
        if (oddRun ? (aCode & 1) : !(aCode & 1)) return aCode + 1;
    }
    return aCode;
}

// The characters of a name as stored: no control characters, no ">>" at
// the start (which would switch the reader to pair mode); lower case with
// aLower.
std::vector<uint32_t> NameCodes(const std::string& aUtf8, bool aLower) {
    std::vector<uint32_t> codes;
    for (uint32_t c : CodePoints(aUtf8))
        if (c >= 32) codes.push_back(aLower ? LowerCase(c) : c);
    while (codes.size() >= 2 && codes[0] == '>' && codes[1] == '>') codes.erase(codes.begin());
    return codes;
}

} // namespace

std::string MapNameUtf8(const std::string& aUtf8) {
    std::string out;
    for (uint32_t c : NameCodes(aUtf8, false)) {
        c = DecodeWideChar(EncodeWideChar(c));
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | c >> 6));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xE0 | c >> 12));
            out.push_back(char(0x80 | (c >> 6 & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string MapNameText(const std::string& aUtf8, bool aLower) {
    const std::vector<uint32_t> codes = NameCodes(aUtf8, aLower);
    std::vector<uint16_t> stored;
    bool wide = false;
    for (uint32_t c : codes) {
        const uint16_t code = EncodeWideChar(c);
        stored.push_back(code);
        if ((code >> 8) != 0x21) wide = true;
    }
    std::string out;
    if (wide) out = ">>";
    for (uint16_t code : stored) {
        out.push_back(char(code & 0xFF));
        if (wide) out.push_back(char(code >> 8));
    }
    return out;
}

std::string MapNameKey(const std::string& aUtf8) { return MapNameText(aUtf8, true); }

int32_t DefaultLevelOfClass(int32_t aClass) { return aClass <= 2 ? 0 : aClass <= 4 ? 1 : 2; }

namespace {

// ---- geometry

using TXY = std::pair<int32_t, int32_t>;

// Metres between two points in full precision, on the system's model of
// distance (a unit of latitude is 10/9 m, a unit of longitude that times the
// cosine of the mean latitude). Lengths sum these and are rounded once: whole
// metres per piece would make a street of many short pieces metres short.
double Distance(const TXY& aA, const TXY& aB) {
    const double lat = (double(aA.second) + double(aB.second)) / 2.0 / 100000.0 * M_PI / 180.0;
    const double dx = double(aB.first - aA.first) * std::cos(lat);
    const double dy = double(aB.second - aA.second);
    return std::hypot(dx, dy) * 10.0 / 9.0;
}

// Heading from aA towards aB in 45-degree sectors, 0 = north, clockwise.
uint8_t Sector(const TXY& aA, const TXY& aB) {
    const double lat = aA.second / 100000.0 * M_PI / 180.0;
    const double dx = double(aB.first - aA.first) * std::cos(lat);
    const double dy = double(aB.second - aA.second);
    if (dx == 0 && dy == 0) return 0;
    double heading = std::atan2(dx, dy) * 180.0 / M_PI;
    if (heading < 0) heading += 360.0;
    return uint8_t(int32_t(std::floor((heading + 22.5) / 45.0)) & 7);
}

// The faces as written: repeated and closing points taken out, rings of
// fewer than three points left out (an outline that short drops the face),
// holes beyond what a face holds dropped and counted in aDropped.
std::vector<TFaceDesc> FacesOfAreas(const std::vector<TAreaDesc>& aAreas, int32_t& aDropped) {
    std::vector<TFaceDesc> faces;
    for (const TAreaDesc& area : aAreas) {
        TFaceDesc face;
        face.iKind = area.iKind;
        for (const auto& points : area.iRings) {
            std::vector<TFacePoint> ring;
            for (const auto& xy : points)
                if (ring.empty() || !(ring.back() == TFacePoint{xy.first, xy.second})) ring.push_back({xy.first, xy.second});
            if (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
            if (ring.size() < 3) {
                if (face.iRings.empty()) break;
                continue;
            }
            if (face.iRings.size() == size_t(KMaxFaceRings)) {
                ++aDropped;
                continue;
            }
            face.iRings.push_back(std::move(ring));
        }
        if (!face.iRings.empty()) faces.push_back(std::move(face));
    }
    return faces;
}

// A set of point pairs (the two ends of a line, in either order), kept at
// the lower point: for each point the last pair added there, and each pair
// the one added there before it. A pair is looked for among the few of its
// point, which the ways that use the point have added, mostly just before:
// an open table of all pairs was read at random, a miss of the cache (and,
// spilled, of the resident pages) at nearly every look once the map is
// large.
class CPairSet {
public:
    // Points up to aPoints to begin with (more as they come).
    CPairSet(CScratchSpace* aSpace, size_t aPoints) : iLast(aSpace, aPoints, -1), iPairs(aSpace) {}
    bool Contains(int32_t aA, int32_t aB) const {
        const uint32_t low = std::min(uint32_t(aA), uint32_t(aB)), high = std::max(uint32_t(aA), uint32_t(aB));
        if (low >= iLast.size()) return false;
        for (int32_t k = iLast[low]; k >= 0; k = iPairs[size_t(k)].iBefore)
            if (iPairs[size_t(k)].iHigh == high) return true;
        return false;
    }
    // Adds a pair that is not there yet.
    void Insert(int32_t aA, int32_t aB) {
        const uint32_t low = std::min(uint32_t(aA), uint32_t(aB)), high = std::max(uint32_t(aA), uint32_t(aB));
        if (iPairs.size() >= size_t(INT32_MAX)) throw std::length_error("too many lines");
        if (low >= iLast.size()) iLast.resize(std::max<size_t>(size_t(low) + 1, iLast.size() * 2), -1);
        iPairs.push_back(TPair{high, iLast[low]});
        iLast[low] = int32_t(iPairs.size()) - 1;
    }
    void Release() {
        iLast.Release();
        iPairs.Release();
    }

private:
    struct TPair {
        uint32_t iHigh = 0;    // the higher point
        int32_t iBefore = -1;  // the pair added before at the lower point, -1 none
    };
    CScratchVector<int32_t> iLast;  // by point: the last pair there, -1 none
    CScratchVector<TPair> iPairs;
};

struct TRawLine {
    std::vector<int32_t> iPoints;  // first and last are nodes
    int32_t iWay = 0;
};

// A line as the builder keeps it, read back.
struct TLineRef {
    std::span<const int32_t> iPoints;  // first and last are nodes
    int32_t iWay = 0;
};

// The lines of a map: a large one has millions, most of two points, so
// their points are kept one after the other in one array.
class CLineStore {
public:
    explicit CLineStore(CScratchSpace* aSpace) : iPoints(aSpace), iWays(aSpace) {}
    void Add(const TRawLine& aLine) {
        iPoints.Add(aLine.iPoints.begin(), aLine.iPoints.end());
        iWays.push_back(aLine.iWay);
    }
    size_t size() const { return iWays.size(); }
    TLineRef operator[](size_t aLine) const {
        return TLineRef{std::span<const int32_t>(iPoints.Begin(aLine), iPoints.Count(aLine)), iWays[aLine]};
    }
    class TIterator {
    public:
        TIterator(const CLineStore& aStore, size_t aLine) : iStore(&aStore), iLine(aLine) {}
        TLineRef operator*() const { return (*iStore)[iLine]; }
        TIterator& operator++() {
            ++iLine;
            return *this;
        }
        bool operator!=(const TIterator& aOther) const { return iLine != aOther.iLine; }

    private:
        const CLineStore* iStore;
        size_t iLine;
    };
    TIterator begin() const { return TIterator(*this, 0); }
    TIterator end() const { return TIterator(*this, size()); }

private:
    CScratchLists<int32_t> iPoints;
    CScratchVector<int32_t> iWays;
};

// The points of each way as its lines will run, one array for all; the
// few ways that houses cut keep a list of their own.
class CWayPointLists {
public:
    explicit CWayPointLists(CScratchSpace* aSpace) : iLists(aSpace) {}
    void Add(const std::vector<int32_t>& aPoints) { iLists.Add(aPoints.begin(), aPoints.end()); }
    size_t size() const { return iLists.size(); }
    std::span<const int32_t> operator[](size_t aWay) const {
        if (!iChanged.empty()) {
            const auto changed = iChanged.find(aWay);
            if (changed != iChanged.end()) return changed->second;
        }
        return std::span<const int32_t>(iLists.Begin(aWay), iLists.Count(aWay));
    }
    void Change(size_t aWay, std::vector<int32_t> aPoints) { iChanged[aWay] = std::move(aPoints); }
    void Release() {
        iLists.Release();
        iChanged.clear();
    }

private:
    CScratchLists<int32_t> iLists;
    std::unordered_map<size_t, std::vector<int32_t>> iChanged;
};

// Writes a file; throws on failure.
void PutFile(const fs::path& aPath, const TBytes& aBytes, int64_t& aTotal) {
    std::ofstream out(aPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(aBytes.data()), std::streamsize(aBytes.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + aPath.string());
    aTotal += int64_t(aBytes.size());
}

void PutText(const fs::path& aPath, const std::string& aText, int64_t& aTotal) {
    PutFile(aPath, TBytes(aText.begin(), aText.end()), aTotal);
}

// How many runs of nodes to share among threads: one per processor the
// process may use, at most 8, and none shorter than 256 nodes.
size_t NodeRuns(size_t aNodes) {
    size_t processors = std::max(1u, std::thread::hardware_concurrency());
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) processors = size_t(std::max(1, CPU_COUNT(&set)));
#endif
    return std::clamp<size_t>(std::min(processors, aNodes / 256), 1, 8);
}

// Work on a thread of its own. Every task of the build starts here, so that
// the thread's and the future's machinery is compiled once, not once a task.
std::future<void> StartBeside(std::function<void()> aWork) {
    return std::async(std::launch::async, std::move(aWork));
}

// A result made on a thread of its own: Get() waits for it and hands on its
// failure, as a future's get() does; going out of scope waits for the work.
template <class T> class CBeside {
public:
    CBeside() = default;
    CBeside(const CBeside&) = delete;
    CBeside& operator=(const CBeside&) = delete;
    void Start(std::function<T()> aWork) {
        iDone = StartBeside([this, work = std::move(aWork)] { iResult.emplace(work()); });
    }
    bool Valid() const { return iDone.valid(); }
    T Get() {
        iDone.get();
        return std::move(*iResult);
    }

private:
    std::optional<T> iResult;
    std::future<void> iDone;  // last, so that it waits before the result goes
};

// aWork(aBegin, aEnd, aRun) over aRuns runs of nodes, the last on the
// calling thread; a failure is handed on as the first failing run's, as
// going node by node would have met it.
void ForNodeRuns(size_t aNodes, size_t aRuns, const std::function<void(size_t, size_t, size_t)>& aWork) {
    const auto begin = [&](size_t aRun) { return aNodes * aRun / aRuns; };
    std::vector<std::future<void>> others;
    for (size_t r = 0; r + 1 < aRuns; ++r) others.push_back(StartBeside([&, r] { aWork(begin(r), begin(r + 1), r); }));
    std::exception_ptr last;
    try {
        aWork(begin(aRuns - 1), aNodes, aRuns - 1);
    } catch (...) {
        last = std::current_exception();
    }
    for (std::future<void>& run : others) run.get();  // the earliest failure first
    if (last) std::rethrow_exception(last);
}

} // namespace

// The four codes of the house-number sections that maps before version 790
// carry in their line lists.
struct THouseSectionCodes {
    THuffmanCode iCount, iFlags, iStart, iEnd;
    explicit THouseSectionCodes(const CSymbolCounts& aSymbols)
        : iCount(CodeForCounts(aSymbols.Of(&TLineSymbols::iHouseNumberCount))),
          iFlags(CodeForCounts(aSymbols.Of(&TLineSymbols::iHouseNumberFlags))),
          iStart(CodeForCounts(aSymbols.Of(&TLineSymbols::iHouseNumberStart))),
          iEnd(CodeForCounts(aSymbols.Of(&TLineSymbols::iHouseNumberEnd))) {}
    void Use(TLineCodes& aCodes) const {
        aCodes.iHouseNumberCount = &iCount;
        aCodes.iHouseNumberFlags = &iFlags;
        aCodes.iHouseNumberStart = &iStart;
        aCodes.iHouseNumberEnd = &iEnd;
    }
    void Put(TMapInfoDesc& aDesc) const {
        aDesc.iHuffmanTables[EHouseNumberCountTable] = iCount.TableBytes();
        aDesc.iHuffmanTables[EHouseNumberFlagsTable] = iFlags.TableBytes();
        aDesc.iHuffmanTables[EHouseNumberStartTable] = iStart.TableBytes();
        aDesc.iHuffmanTables[EHouseNumberEndTable] = iEnd.TableBytes();
    }
};

// The five codes of the junction-lane sections.
struct TLaneSectionCodes {
    THuffmanCode iCount, iFrom, iTo, iValue, iExtra;
    // (A list without symbols gets the code of a lone 0, as every code does.)
    explicit TLaneSectionCodes(const CSymbolCounts& aSymbols)
        : iCount(CodeForCounts(aSymbols.Of(&TLineSymbols::iJunctionLaneCount))),
          iFrom(CodeForCounts(aSymbols.Of(&TLineSymbols::iJunctionLaneFrom))),
          iTo(CodeForCounts(aSymbols.Of(&TLineSymbols::iJunctionLaneTo))),
          iValue(CodeForCounts(aSymbols.Of(&TLineSymbols::iJunctionLaneValue))),
          iExtra(CodeForCounts(aSymbols.Of(&TLineSymbols::iJunctionLaneExtra))) {}
    void Use(TLineCodes& aCodes) const {
        aCodes.iJunctionLaneCount = &iCount;
        aCodes.iJunctionLaneFrom = &iFrom;
        aCodes.iJunctionLaneTo = &iTo;
        aCodes.iJunctionLaneValue = &iValue;
        aCodes.iJunctionLaneExtra = &iExtra;
    }
    void Put(TMapInfoDesc& aDesc) const {
        aDesc.iHuffmanTables[EJunctionLaneCountTable] = iCount.TableBytes();
        aDesc.iHuffmanTables[EJunctionLaneFromTable] = iFrom.TableBytes();
        aDesc.iHuffmanTables[EJunctionLaneToTable] = iTo.TableBytes();
        aDesc.iHuffmanTables[EJunctionLaneValueTable] = iValue.TableBytes();
        aDesc.iHuffmanTables[EJunctionLaneExtraTable] = iExtra.TableBytes();
    }
};

struct CMapBuilder::TImpl {
    explicit TImpl(const TMapBuildOptions& aOptions)
        : iOptions(aOptions), iSpace(aOptions.iScratchFolder, aOptions.iWorkingSet), iPoints(&iSpace), iWays(&iSpace) {}
    TMapBuildOptions iOptions;
    // Before every array that may go there, so that it outlives them.
    CScratchSpace iSpace;
    TCountryDesc iCountry;
    std::vector<TCountryDesc> iCountries;  // beyond the default one
    CScratchVector<TXY> iPoints;
    CWayStore iWays;
    std::vector<TPlaceDesc> iPlaces;
    std::vector<TPoiDesc> iPois;
    std::vector<THouseNumberDesc> iHouses;
    std::vector<TAreaDesc> iFaces;
    std::vector<TTurnRestrictionDesc> iRestrictions;
    std::vector<TRestrictionResult> iRestrictionResults;
    std::vector<TSignDesc> iSigns;
    TAreaIndex iMunicipalities;
    TMapBuildStats iStats;
    CScratchVector<int32_t> iNodeOfPoint{&iSpace};
    std::vector<int32_t> iNodeOfPlace;
    std::map<std::string, int32_t> iNameNumbers;  // stored text -> first name number

    void Build(const fs::path& aFolder, const std::string& aName);
    void AnchorHouses(CWayPointLists& aWayPoints, std::vector<bool>& aIsNode, CScratchVector<int32_t>& aUses);
    std::vector<TLineHouseRanges> HouseRangesOfLines(const CLineStore& aLines);
    TBytes HouseNumberData(size_t aNodeCount, const THouseRangesAtNode& aLinesAt, uint32_t aFeatures) const;
    // The address search's index of cities, streets and houses, and with
    // it the smart index when the options ask for one (AddressIndexWriter.h).
    TBytes iSmartIndex;
    TBytes AddressIndex(const CLineStore& aLines, std::span<const int32_t> aLineNodes,
                        std::span<const int32_t> aWayName, const std::vector<TLineHouseRanges>& aRanges,
                        const std::vector<TCountryEntry>& aCountries);
};

TBytes CMapBuilder::TImpl::AddressIndex(const CLineStore& aLines, std::span<const int32_t> aLineNodes,
                                        std::span<const int32_t> aWayName,
                                        const std::vector<TLineHouseRanges>& aRanges,
                                        const std::vector<TCountryEntry>& aCountries) {
    std::map<int32_t, size_t> placeOfNode;
    for (size_t p = 0; p < iNodeOfPlace.size(); ++p) placeOfNode.emplace(iNodeOfPlace[p], p);
    std::vector<TIndexCity> cities;
    for (const TCountryEntry& country : aCountries)
        for (const TCityEntry& entry : country.iCities) {
            TIndexCity city;
            city.iX = entry.iX;
            city.iY = entry.iY;
            city.iSize = entry.iSize;
            const auto it = placeOfNode.find(entry.iNode);
            if (it != placeOfNode.end()) {
                const TPlaceDesc& place = iPlaces[it->second];
                city.iNames.push_back(place.iName);
                city.iNames.insert(city.iNames.end(), place.iTranslations.begin(), place.iTranslations.end());
                city.iMunicipality = iMunicipalities.Find(place.iX, place.iY);
            }
            cities.push_back(city);
        }
    // Only named lines become streets: the others are left out (a large
    // map's unnamed roads would be most of the list).
    std::vector<TIndexLine> lines;
    for (size_t l = 0; l < aLines.size(); ++l) {
        const TLineRef raw = aLines[l];
        const int32_t nameId = aWayName[size_t(raw.iWay)];
        if (nameId < 0 || iWays[size_t(raw.iWay)].iNames.empty()) continue;
        TIndexLine& line = lines.emplace_back();
        const int32_t a = aLineNodes[2 * l], b = aLineNodes[2 * l + 1];
        line.iNode = std::max(a, b);
        line.iOther = std::min(a, b);
        line.iNameId = nameId;
        line.iNames = iWays[size_t(raw.iWay)].iNames;
        for (int32_t p : raw.iPoints) line.iPoints.push_back(iPoints[size_t(p)]);
        line.iHouseNumbers = !aRanges.empty() && !aRanges[l].empty();
    }
    return WriteAddressIndex(cities, lines, iHouses, nullptr, iOptions.iSmartIndex ? &iSmartIndex : nullptr,
                             &iMunicipalities);
}

// The houses placed on the lines (after the nodes are numbered): the ranges
// of each line, seen from its start, the end where its record is stored;
// none at all when no line has any.
std::vector<TLineHouseRanges> CMapBuilder::TImpl::HouseRangesOfLines(const CLineStore& aLines) {
    // Without houses no line has ranges: none are listed (the counts stay 0).
    if (iHouses.empty()) return {};
    std::vector<THouseLine> houseLines(aLines.size());
    for (size_t l = 0; l < aLines.size(); ++l) {
        const TLineRef line = aLines[l];
        THouseLine& out = houseLines[l];
        // A house goes to a line of its street's name only.
        if (iWays[size_t(line.iWay)].iNames.empty()) continue;
        for (int32_t p : line.iPoints) out.iPoints.push_back(iPoints[size_t(p)]);
        if (iNodeOfPoint[size_t(line.iPoints.front())] < iNodeOfPoint[size_t(line.iPoints.back())])
            std::reverse(out.iPoints.begin(), out.iPoints.end());
        for (const TNameText& name : iWays[size_t(line.iWay)].iNames) out.iNames.push_back(MapNameKey(name.iText));
    }
    THouseStats stats;
    std::vector<TLineHouseRanges> ranges = AssignHouses(houseLines, iHouses, iOptions.iVersion >= 790, stats);
    iStats.iHouses = stats.iHouses;
    iStats.iHousesPlaced = stats.iPlaced;
    iStats.iHousesNoStreet = stats.iNoStreet;
    iStats.iHousesTooFar = stats.iTooFar;
    iStats.iHousesNoNumber = stats.iNoNumber;
    iStats.iHousesNotCarried = stats.iNotCarried;
    iStats.iHouseRanges = stats.iRanges;
    return stats.iRanges == 0 ? std::vector<TLineHouseRanges>() : ranges;
}

// Each house's stretch of its street, 10 m either way from where the house
// meets it, becomes a line of its own (stretches that overlap, one line):
// the numbers of a line are spread over it, a single one at its middle.
// Cuts nearer than 5 m to a node or a way's end are left out.
void CMapBuilder::TImpl::AnchorHouses(CWayPointLists& aWayPoints, std::vector<bool>& aIsNode,
                                      CScratchVector<int32_t>& aUses) {
    constexpr double KReach = 10, KMinPiece = 5;
    std::vector<THouseLine> houseLines(iWays.size());
    for (size_t w = 0; w < iWays.size(); ++w) {
        if (aWayPoints[w].size() < 2) continue;
        for (int32_t p : aWayPoints[w]) houseLines[w].iPoints.push_back(iPoints[size_t(p)]);
        for (const TNameText& name : iWays[w].iNames) houseLines[w].iNames.push_back(MapNameKey(name.iText));
    }
    const std::vector<std::vector<double>> anchors = HouseAnchors(houseLines, iHouses);
    for (size_t w = 0; w < iWays.size(); ++w) {
        const std::vector<double>& houses = anchors[w];
        if (houses.empty()) continue;
        std::vector<double> cuts;
        double from = houses[0] - KReach, to = houses[0] + KReach;
        for (size_t k = 1; k <= houses.size(); ++k) {
            if (k < houses.size() && houses[k] - KReach <= to) {
                to = houses[k] + KReach;
                continue;
            }
            cuts.push_back(from);
            cuts.push_back(to);
            if (k < houses.size()) from = houses[k] - KReach, to = houses[k] + KReach;
        }
        std::vector<int32_t> pts(aWayPoints[w].begin(), aWayPoints[w].end());
        const size_t given = pts.size();
        std::vector<double> along(pts.size(), 0);
        for (size_t i = 1; i < pts.size(); ++i)
            along[i] = along[i - 1] + Distance(iPoints[size_t(pts[i - 1])], iPoints[size_t(pts[i])]);
        for (const double cut : cuts) {
            if (cut < KMinPiece || cut > along.back() - KMinPiece) continue;
            size_t i = 1;
            while (i + 1 < pts.size() && along[i] < cut) ++i;  // the segment i-1 to i holds the cut
            bool nearNode = false;
            for (size_t k = 0; k < pts.size(); ++k)
                nearNode |= aIsNode[size_t(pts[k])] && std::abs(along[k] - cut) < KMinPiece;
            if (nearNode) continue;
            const double span = along[i] - along[i - 1];
            if (along[i] - cut < 1 || cut - along[i - 1] < 1 || span <= 0) {
                // A shape point where the cut falls: it becomes the node.
                const size_t at = along[i] - cut < cut - along[i - 1] ? i : i - 1;
                aIsNode[size_t(pts[at])] = true;
                ++iStats.iSplits;
                continue;
            }
            const TXY& a = iPoints[size_t(pts[i - 1])];
            const TXY& b = iPoints[size_t(pts[i])];
            const double t = (cut - along[i - 1]) / span;
            iPoints.emplace_back(int32_t(std::lround(a.first + t * (b.first - a.first))),
                                 int32_t(std::lround(a.second + t * (b.second - a.second))));
            aIsNode.push_back(true);
            aUses.push_back(1);
            pts.insert(pts.begin() + std::ptrdiff_t(i), int32_t(iPoints.size()) - 1);
            along.insert(along.begin() + std::ptrdiff_t(i), cut);
            ++iStats.iSplits;
        }
        if (pts.size() != given) aWayPoints.Change(w, std::move(pts));
    }
}

// From version 790 the ranges leave the line records for "housenrs.dat":
// for each node, those of the lines stored there, in list order.
TBytes CMapBuilder::TImpl::HouseNumberData(size_t aNodeCount, const THouseRangesAtNode& aLinesAt,
                                           uint32_t aFeatures) const {
    return WriteHouseNumberData(aNodeCount, aLinesAt, (aFeatures & KFeatureWideMapTexts) != 0, KBlockShift);
}

CMapBuilder::CMapBuilder(const TMapBuildOptions& aOptions) : iImpl(std::make_unique<TImpl>(aOptions)) {}

CMapBuilder::~CMapBuilder() = default;

void CMapBuilder::SetCountry(const TCountryDesc& aCountry) { iImpl->iCountry = aCountry; }
void CMapBuilder::AddCountry(const TCountryDesc& aCountry) { iImpl->iCountries.push_back(aCountry); }

int32_t CMapBuilder::AddPoint(int32_t aX, int32_t aY) {
    iImpl->iPoints.emplace_back(aX, aY);
    return int32_t(iImpl->iPoints.size()) - 1;
}

int32_t CMapBuilder::AddWay(const TWayDesc& aWay) {
    int32_t speed = aWay.iSpeed, profileSpeed = aWay.iProfileSpeed;
    // A travel time gives the speed over the whole way's length.
    if (aWay.iDuration > 0 && aWay.iClass <= 10) {
        double length = 0;
        bool known = true;
        for (size_t i = 0; i < aWay.iPoints.size() && known; ++i) {
            const int32_t p = aWay.iPoints[i];
            known = p >= 0 && size_t(p) < iImpl->iPoints.size();  // else refused when the map is written
            if (known && i > 0) length += Distance(iImpl->iPoints[size_t(aWay.iPoints[i - 1])], iImpl->iPoints[size_t(p)]);
        }
        if (known) speed = profileSpeed = int32_t(std::clamp<int64_t>(std::llround(length * 3.6 / aWay.iDuration), 1, 255));
    }
    return iImpl->iWays.Add(aWay, speed, profileSpeed);
}
void CMapBuilder::AddSign(const TSignDesc& aSign) { iImpl->iSigns.push_back(aSign); }

void CMapBuilder::AddTurnRestriction(const TTurnRestrictionDesc& aRestriction) {
    iImpl->iRestrictions.push_back(aRestriction);
}
void CMapBuilder::AddPlace(const TPlaceDesc& aPlace) { iImpl->iPlaces.push_back(aPlace); }

void CMapBuilder::AddMunicipality(const TMunicipalityDesc& aMunicipality) {
    if (!aMunicipality.iArea.empty()) iImpl->iMunicipalities.Add(aMunicipality.iArea);
}
void CMapBuilder::AddPoi(const TPoiDesc& aPoi) { iImpl->iPois.push_back(aPoi); }
void CMapBuilder::AddHouseNumber(const THouseNumberDesc& aHouse) { iImpl->iHouses.push_back(aHouse); }
void CMapBuilder::AddFace(const TAreaDesc& aFace) { iImpl->iFaces.push_back(aFace); }
const TMapBuildStats& CMapBuilder::Stats() const { return iImpl->iStats; }

int32_t CMapBuilder::NodeOfPoint(int32_t aPoint) const {
    return aPoint >= 0 && size_t(aPoint) < iImpl->iNodeOfPoint.size() ? iImpl->iNodeOfPoint[size_t(aPoint)] : -1;
}

int32_t CMapBuilder::NodeOfPlace(int32_t aPlace) const {
    return aPlace >= 0 && size_t(aPlace) < iImpl->iNodeOfPlace.size() ? iImpl->iNodeOfPlace[size_t(aPlace)] : -1;
}

const std::vector<TRestrictionResult>& CMapBuilder::RestrictionResults() const { return iImpl->iRestrictionResults; }
CScratchSpace& CMapBuilder::Scratch() { return iImpl->iSpace; }

int32_t CMapBuilder::NameNumber(const std::string& aText) const {
    auto it = iImpl->iNameNumbers.find(MapNameText(aText));
    return it == iImpl->iNameNumbers.end() ? -1 : it->second;
}

bool CMapBuilder::Write(const std::string& aFolder, const std::string& aName, std::string& aError) {
    const fs::path target = fs::absolute(fs::path(aFolder));
    const std::string tag = std::to_string(std::random_device()() & 0xFFFFFF);
    const fs::path temp = target.parent_path() / (target.filename().string() + ".part" + tag);
    std::error_code ec;
    try {
        if (aName.empty() || aName.find_first_of("/\\") != std::string::npos) throw std::invalid_argument("bad map name");
        if (!fs::is_directory(target.parent_path())) throw std::runtime_error("no folder " + target.parent_path().string());
        fs::remove_all(temp, ec);
        if (!fs::create_directory(temp)) throw std::runtime_error("cannot create " + temp.string());
        iImpl->Build(temp, aName);
        // Replace an existing map only once the new one is complete.
        const fs::path old = target.parent_path() / (target.filename().string() + ".old" + tag);
        const bool hadOld = fs::exists(target);
        if (hadOld) fs::rename(target, old);
        fs::rename(temp, target);
        if (hadOld) fs::remove_all(old, ec);
        return true;
    } catch (const std::exception& e) {
        aError = e.what();
    }
    fs::remove_all(temp, ec);
    return false;
}

// The steps that leave nothing behind but what they fill are run as
// functions of their own ([&]() __attribute__((noinline)) {...}()): the
// code generator's cost grows faster than a function's size, and under the
// sanitizers this one whole took most of its file's compile time.
void CMapBuilder::TImpl::Build(const fs::path& aFolder, const std::string& aName) {
    const int32_t pointCount = int32_t(iPoints.size());
    iStats = TMapBuildStats();
    if (iOptions.iDividedRoads) iStats.iDividedCarriageways = MarkDividedCarriageways(iWays, iPoints);
    // The faces need nothing but the areas given: they are made, and then
    // written, on a thread beside the rest of the map. Cut along a grid, so
    // that the face index finds every part of a face (FaceSquares.h).
    struct TFaces {
        std::vector<TFaceDesc> iWhole, iPieces;
        int32_t iDroppedHoles = 0;
        bool iHoles = false;
    };
    // The points of interest need nothing else of the map either.
    CBeside<TBytes> poiData;
    iStats.iPoisMerged = MergeDuplicatePois(iPois);
    if (iOptions.iPoiDatabase || !iPois.empty())
        poiData.Start([this] { return WritePoiDatabase(StandardPoiCategories(), iPois); });
    CBeside<TFaces> madeFaces;
    madeFaces.Start([this] {
        TFaces made;
        made.iWhole = FacesOfAreas(iFaces, made.iDroppedHoles);
        made.iPieces = iOptions.iFaceSquares ? CutFacesForIndex(made.iWhole, TFaceLayerDesc().iMaxLeaf) : made.iWhole;
        for (const TFaceDesc& face : made.iPieces)
            if (face.iRings.size() > 1) made.iHoles = true;
        return made;
    });
    // ---- names: plain names first (sorted), then the groups. They need the
    // ways', places' and countries' names only: made on a thread of their own
    // beside the junctions, lines and nodes.
    const auto nameKey = [](const TNameText& aName) { return std::make_pair(MapNameText(aName.iText), aName.iLanguage); };
    struct TMadeNames {
        TMadeNames(CScratchSpace* aSpace, size_t aWays) : iWayName(aSpace, aWays, -1) {}
        std::vector<TNameDesc> iNames;
        std::map<std::pair<std::string, std::string>, int32_t> iPlain;
        CScratchVector<int32_t> iWayName;
        std::vector<int32_t> iPlaceName;
        int32_t iPlainCount = 0, iNameIdBits = 1;
    };
    CBeside<TMadeNames> madeNames;
    madeNames.Start([&, this] {
        TMadeNames made(&iSpace, iWays.size());
        std::vector<TNameDesc>& names = made.iNames;
        std::map<std::pair<std::string, std::string>, int32_t>& plain = made.iPlain;
        auto note = [&](const TNameText& aName) {
            if (!aName.iText.empty()) plain.emplace(nameKey(aName), 0);
        };
        for (size_t w = 0; w < iWays.size(); ++w)
            for (const TNameText& n : iWays[w].iNames) note(n);
        for (const TPlaceDesc& place : iPlaces) {
            note(place.iName);
            for (const TNameText& n : place.iTranslations) note(n);
        }
        note(iCountry.iName);
        for (const TCountryDesc& country : iCountries) note(country.iName);
        for (const TSignDesc& sign : iSigns)
            for (const auto& entry : sign.iEntries) note(TNameText{entry.second, iCountry.iName.iLanguage});
        if (plain.empty()) plain.emplace(std::make_pair(std::string(), std::string("ENG")), 0);
        for (auto& [key, number] : plain) {
            number = int32_t(names.size());
            TNameDesc desc;
            desc.iText = key.first;
            desc.iLanguage = key.second;
            names.push_back(desc);
        }
        auto plainNumber = [&](const TNameText& aName) { return aName.iText.empty() ? -1 : plain.at(nameKey(aName)); };
        // A name in one language is a plain name; in several, a name group.
        std::map<std::vector<std::pair<uint32_t, std::string>>, int32_t> groups;
        auto nameOf = [&](const std::vector<const TNameText*>& aNames) {
            std::vector<std::pair<uint32_t, std::string>> members;
            for (const TNameText* n : aNames)
                if (!n->iText.empty()) members.emplace_back(uint32_t(plainNumber(*n)), n->iLanguage);
            if (members.size() < 2) return members.empty() ? -1 : int32_t(members[0].first);
            auto [it, added] = groups.emplace(members, int32_t(names.size()));
            if (added) {
                TNameDesc desc;
                desc.iMembers = members;
                names.push_back(desc);
            }
            return it->second;
        };
        CScratchVector<int32_t>& wayName = made.iWayName;
        for (size_t w = 0; w < iWays.size(); ++w) {
            std::vector<const TNameText*> all;
            for (const TNameText& n : iWays[w].iNames) all.push_back(&n);
            wayName[w] = nameOf(all);
        }
        std::vector<int32_t>& placeName = made.iPlaceName;
        placeName.assign(iPlaces.size(), -1);
        for (size_t p = 0; p < iPlaces.size(); ++p) {
            std::vector<const TNameText*> all{&iPlaces[p].iName};
            for (const TNameText& n : iPlaces[p].iTranslations) all.push_back(&n);
            placeName[p] = nameOf(all);
        }
        made.iPlainCount = int32_t(plain.size());
        // All ones means "no name", so the width must exceed the highest number.
        made.iNameIdBits = std::max(1, BitsFor(names.size()));
        return made;
    });
    const auto anyWay = [this](auto aTest) {
        for (size_t w = 0; w < iWays.size(); ++w)
            if (aTest(iWays[w])) return true;
        return false;
    };
    uint32_t features = KFeatures;
    const bool connectorFlags =
        anyWay([](const TWayView& aWay) { return (aWay.iFlags & 0x200) != 0; });
    if (connectorFlags) features |= KFeatureConnectorFlags;
    const bool wideFlags =
        anyWay([](const TWayView& aWay) { return (aWay.iFlags & KWideWayFlags) != 0; });
    if (wideFlags && !connectorFlags) features |= KFeatureLineFlagsTable;
    // Lane tables hang off a flag beyond the class word's bits.
    const bool lanes = anyWay([](const TWayView& aWay) {
        return !aWay.iLanes[0].empty() || !aWay.iLanes[1].empty();
    });
    if (lanes) features |= KFeatureJunctionLanes;
    const bool flagsTable = connectorFlags || wideFlags || lanes;
    // Profile speeds when a way has one (a speed limit, a ferry's timetable).
    const bool profileSpeeds = anyWay([](const TWayView& aWay) {
        return aWay.iProfileSpeed > 0 && aWay.iClass <= 10;
    });
    if (profileSpeeds) features |= KFeatureProfileSpeeds;
    // Signposts travel in the junction blocks, their texts among the names.
    if (!iSigns.empty()) features |= 0x60000;

    // ---- checks and junctions: a point where ways end or meet becomes a node.
    CScratchVector<int32_t> uses(&iSpace, size_t(pointCount), 0);
    std::vector<bool> isNode(size_t(pointCount), false);
    CWayPointLists wayPoints(&iSpace);
    std::vector<int32_t> pts;
    [&]() __attribute__((noinline)) {
        for (size_t w = 0; w < iWays.size(); ++w) {
            const TWayView way = iWays[w];
            const std::string which = "way " + std::to_string(way.iSourceId ? way.iSourceId : int64_t(w));
            if (way.iClass < 0 || way.iClass > 15) throw std::invalid_argument(which + ": road class out of 0-15");
            if (way.iForm < 0 || way.iForm > 15) throw std::invalid_argument(which + ": form of way out of 0-15");
            if (way.iVerticalLevel < KLowestLevel || way.iVerticalLevel > KHighestLevel)
                throw std::invalid_argument(which + ": level out of -1-16");
            pts.clear();
            for (int32_t p : way.iPoints) {
                if (p < 0 || p >= pointCount) throw std::invalid_argument(which + ": unknown point");
                if (pts.empty() || pts.back() != p) pts.push_back(p);
            }
            wayPoints.Add(pts);
            if (pts.size() < 2) continue;  // a way of one place carries nothing
            for (int32_t p : pts) ++uses[size_t(p)];
            isNode[size_t(pts.front())] = isNode[size_t(pts.back())] = true;
        }
    }();
    for (int32_t p = 0; p < pointCount; ++p)
        if (uses[size_t(p)] >= 2) isNode[size_t(p)] = true;
    // A signpost names the lines it lies on and points along: their points are nodes.
    for (const TSignDesc& sign : iSigns)
        for (int32_t p : sign.iPoints)
            if (p >= 0 && p < pointCount) isNode[size_t(p)] = true;
    if (iOptions.iHouseAnchors && !iHouses.empty()) AnchorHouses(wayPoints, isNode, uses);

    // ---- levels: a way's points lie on its level, a point where ways meet
    // on the level farthest from the ground of theirs. Points made later (in
    // the middle of a line) lie on their way's level.
    const bool levels = anyWay([](const TWayView& aWay) { return aWay.iVerticalLevel != 0; });
    if (levels) features |= KFeaturePointLevels;
    CScratchVector<int8_t> pointLevel(&iSpace, levels ? iPoints.size() : 0, 0);
    for (size_t w = 0; levels && w < iWays.size(); ++w)
        for (int32_t p : wayPoints[w])
            pointLevel[size_t(p)] = int8_t(FartherFromGround(pointLevel[size_t(p)], iWays[w].iVerticalLevel));

    // ---- lines from node to node.

    // What one line cannot carry is split: too long, too many shape points, a
    // loop to its own node, a second line between the same two nodes.
    auto lengthOf = [&](std::span<const int32_t> aPts) {
        double sum = 0;
        for (size_t i = 1; i < aPts.size(); ++i) sum += Distance(iPoints[size_t(aPts[i - 1])], iPoints[size_t(aPts[i])]);
        return std::llround(sum);
    };
    // Way by way, each way's lines in order, a line's pieces before the
    // next line.
    CLineStore lines(&iSpace);
    CPairSet pairs(&iSpace, iPoints.size());
    std::vector<TRawLine> pending;
    [&]() __attribute__((noinline)) {
        for (size_t w = 0; w < iWays.size(); ++w) {
            const std::span<const int32_t> pts = wayPoints[w];
            if (pts.size() < 2) continue;
            {
                TRawLine line;
                line.iWay = int32_t(w);
                for (int32_t p : pts) {
                    line.iPoints.push_back(p);
                    if (line.iPoints.size() > 1 && isNode[size_t(p)]) {
                        pending.push_back(line);
                        line.iPoints.assign(1, p);
                    }
                }
            }
            std::reverse(pending.begin(), pending.end());
            while (!pending.empty()) {
                TRawLine line = std::move(pending.back());
                pending.pop_back();
                const int32_t a = line.iPoints.front(), b = line.iPoints.back();
                const int64_t length = lengthOf(line.iPoints);
                const bool loop = a == b, twin = pairs.Contains(a, b);
                // Ferries are split only where the format needs it: a crossing has
                // no place to stop on the way.
                const int32_t maxLength = iWays[size_t(line.iWay)].iClass >= 9 ? KFormatMaxLineLength : iOptions.iMaxLineLength;
                const bool tooLong = length > maxLength;
                const int32_t interior = int32_t(line.iPoints.size()) - 2;
                if (!loop && !twin && !tooLong && interior <= iOptions.iMaxShapePoints) {
                    pairs.Insert(a, b);
                    lines.Add(line);
                    continue;
                }
                if (loop && interior == 0) continue;  // a point joined to itself carries nothing
                size_t cut = line.iPoints.size() / 2;
                if (tooLong && interior > 0) {
                    // The shape point nearest the middle of the length.
                    double run = 0;
                    for (size_t i = 1; i + 1 < line.iPoints.size(); ++i) {
                        run += Distance(iPoints[size_t(line.iPoints[i - 1])], iPoints[size_t(line.iPoints[i])]);
                        cut = i;
                        if (run * 2 >= double(length)) break;
                    }
                }
                if (interior == 0) {
                    // A straight twin or an over-long segment: a new point in the middle.
                    const TXY& pa = iPoints[size_t(a)];
                    const TXY& pb = iPoints[size_t(b)];
                    iPoints.emplace_back(int32_t((int64_t(pa.first) + pb.first) / 2), int32_t((int64_t(pa.second) + pb.second) / 2));
                    isNode.push_back(false);
                    uses.push_back(1);
                    line.iPoints.insert(line.iPoints.begin() + 1, int32_t(iPoints.size()) - 1);
                    cut = 1;
                }
                isNode[size_t(line.iPoints[cut])] = true;
                ++iStats.iSplits;
                TRawLine first, second;
                first.iWay = second.iWay = line.iWay;
                first.iPoints.assign(line.iPoints.begin(), line.iPoints.begin() + std::ptrdiff_t(cut) + 1);
                second.iPoints.assign(line.iPoints.begin() + std::ptrdiff_t(cut), line.iPoints.end());
                pending.push_back(std::move(second));
                pending.push_back(std::move(first));
            }
        }
    }();
    // What made the lines is not needed again.
    std::vector<TRawLine>().swap(pending);
    pairs.Release();
    wayPoints.Release();

    // ---- nodes: the ends of lines, then the places.
    struct TNodeItem {
        TXY iXY;
        int32_t iPoint = -1;  // -1 for a place
        int32_t iPlace = -1;
        int32_t iClass = 0;
    };
    CScratchVector<TNodeItem> items(&iSpace);
    CScratchVector<int32_t> itemOfPoint(&iSpace, iPoints.size(), -1);
    CScratchVector<int32_t> lineCount(&iSpace);
    [&]() __attribute__((noinline)) {
        for (const TLineRef line : lines)
            for (int32_t p : {line.iPoints.front(), line.iPoints.back()}) {
                if (itemOfPoint[size_t(p)] < 0) {
                    itemOfPoint[size_t(p)] = int32_t(items.size());
                    items.push_back(TNodeItem{iPoints[size_t(p)], p, -1, 0});
                    lineCount.push_back(0);
                }
                ++lineCount[size_t(itemOfPoint[size_t(p)])];
            }
        for (size_t i = 0; i < items.size(); ++i)
            if (lineCount[i] > KMaxLinesAtNode) {
                const TXY& xy = items[i].iXY;
                throw std::invalid_argument("a junction at (" + std::to_string(xy.first) + ", " + std::to_string(xy.second) +
                                            ") has " + std::to_string(lineCount[i]) + " lines; at most 14 are allowed");
            }
        for (size_t p = 0; p < iPlaces.size(); ++p) {
            const TPlaceDesc& place = iPlaces[p];
            if (place.iClass < 4 || place.iClass > 12) throw std::invalid_argument("place class out of 4-12");
            items.push_back(TNodeItem{{place.iX, place.iY}, -1, int32_t(p), place.iClass});
        }
        if (items.empty()) throw std::invalid_argument("the map has no roads and no places");
        if (items.size() > (size_t(1) << 28)) throw std::invalid_argument("too many nodes");
    }();

    // The map rectangle holds every node, shape point and face point; it is
    // stored inclusive (readers make x2 and y2 exclusive by adding 1).
    int32_t rect[4] = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    auto grow = [&](const TXY& aXY) {
        rect[0] = std::min(rect[0], aXY.first);
        rect[1] = std::min(rect[1], aXY.second);
        rect[2] = std::max(rect[2], aXY.first);
        rect[3] = std::max(rect[3], aXY.second);
    };
    [&]() __attribute__((noinline)) {
        for (const TNodeItem& item : items) grow(item.iXY);
        for (const TLineRef line : lines)
            for (int32_t p : line.iPoints) grow(iPoints[size_t(p)]);
        for (const TAreaDesc& face : iFaces)
            for (const auto& ring : face.iRings)
                for (const auto& xy : ring) grow(xy);
    }();

    // ---- spatial order of the node numbers and the node index.
    // A scan at detail level d walks the index levels d down to 0 and keeps
    // the lines whose level is at most d: a node goes to the lowest level of
    // its lines, so that both ends of a line lie at or below its level.
    // Places stay on level 0, where the city searches look. No line lies
    // above the highest level the index holds, which the full scans ask for.
    auto levelOf = [&](const TLineRef& aLine) {
        const TWayView way = iWays[size_t(aLine.iWay)];
        return way.iLevel >= 0 ? std::min(way.iLevel, KIndexLevels - 1) : DefaultLevelOfClass(way.iClass);
    };
    CScratchVector<int32_t> itemLevel(&iSpace, items.size(), KIndexLevels);
    for (const TLineRef line : lines)
        for (int32_t p : {line.iPoints.front(), line.iPoints.back()}) {
            int32_t& l = itemLevel[size_t(itemOfPoint[size_t(p)])];
            l = std::min(l, levelOf(line));
        }
    int32_t topLevel = 0;
    for (int32_t& l : itemLevel) {
        if (l == KIndexLevels) l = 0;  // a place
        topLevel = std::max(topLevel, l);
    }
    std::vector<TIndexItem> indexItems;
    for (size_t i = 0; i < items.size(); ++i)
        indexItems.push_back(TIndexItem{items[i].iXY.first, items[i].iXY.second, itemLevel[i], 0});
    [&]() __attribute__((noinline)) {
        if (iOptions.iCellReach) {
            // A node reaches the shapes of all its lines.
            for (const TLineRef line : lines) {
                int32_t box[4] = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
                for (int32_t p : line.iPoints) {
                    const TXY& xy = iPoints[size_t(p)];
                    box[0] = std::min(box[0], xy.first);
                    box[1] = std::min(box[1], xy.second);
                    box[2] = std::max(box[2], xy.first);
                    box[3] = std::max(box[3], xy.second);
                }
                for (int32_t p : {line.iPoints.front(), line.iPoints.back()}) {
                    int32_t* extent = indexItems[size_t(itemOfPoint[size_t(p)])].iExtent;
                    const bool unset = extent[0] > extent[2];
                    extent[0] = unset ? box[0] : std::min(extent[0], box[0]);
                    extent[1] = unset ? box[1] : std::min(extent[1], box[1]);
                    extent[2] = unset ? box[2] : std::max(extent[2], box[2]);
                    extent[3] = unset ? box[3] : std::max(extent[3], box[3]);
                }
            }
        }
    }();
    const int32_t indexRect[4] = {rect[0], rect[1], rect[2] + 1, rect[3] + 1};
    const TCellIndex index = WriteCellIndex(indexItems, indexRect);
    std::vector<TIndexItem>().swap(indexItems);
    iStats.iLargestReach = index.iLargestReach;
    CScratchVector<int32_t> nodeOfItem(&iSpace, items.size(), -1);
    for (size_t k = 0; k < index.iOrder.size(); ++k) nodeOfItem[size_t(index.iOrder[k])] = int32_t(k);
    const int32_t nodeCount = int32_t(items.size());
    iNodeOfPoint.assign(iPoints.size(), -1);
    iNodeOfPlace.assign(iPlaces.size(), -1);
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].iPoint >= 0) iNodeOfPoint[size_t(items[i].iPoint)] = nodeOfItem[i];
        if (items[i].iPlace >= 0) iNodeOfPlace[size_t(items[i].iPlace)] = nodeOfItem[i];
    }

    const std::vector<TLineHouseRanges> houseRanges = HouseRangesOfLines(lines);
    static const TLineHouseRanges KNoRanges;
    const auto rangesOfLine = [&](int32_t aLine) -> const TLineHouseRanges& {
        return houseRanges.empty() ? KNoRanges : houseRanges[size_t(aLine)];
    };
    // Every range the builder makes lies on a side.
    if (iStats.iHouseRanges > 0) features |= KFeatureHouseNumberSide;
    if (iOptions.iHouseNumbersAlongLines) features |= KFeatureHouseNumbersAlongLines;
    if (iOptions.iTmcChainKeys) features |= KFeatureTmcChainKeys;
    // The face records carry hole markers only on a map that says so.
    const TFaces madeFacesDone = madeFaces.Get();
    const std::vector<TFaceDesc>& whole = madeFacesDone.iWhole;
    const std::vector<TFaceDesc>& faces = madeFacesDone.iPieces;
    iStats.iDroppedHoles = madeFacesDone.iDroppedHoles;
    if (madeFacesDone.iHoles) features |= KFeatureFaceHoles;
    // The features are all known: the faces layer is written beside the rest.
    CBeside<TFaceLayerFiles> facesWritten;
    if (!faces.empty()) {
        facesWritten.Start([&faces, features, this] {
            TFaceLayerDesc layer;
            layer.iVersion = iOptions.iVersion;
            layer.iFeatures = features;
            layer.iMapKind = int32_t(features & 0xFF);
            layer.iFaces = faces;
            return WriteFaceLayer(layer);
        });
    }

    TMadeNames made = madeNames.Get();
    std::vector<TNameDesc>& names = made.iNames;
    std::map<std::pair<std::string, std::string>, int32_t>& plain = made.iPlain;
    iNameNumbers.clear();
    for (const auto& [key, number] : plain) iNameNumbers.emplace(key.first, number);
    auto plainNumber = [&](const TNameText& aName) { return aName.iText.empty() ? -1 : plain.at(nameKey(aName)); };
    const CScratchVector<int32_t>& wayName = made.iWayName;
    const std::vector<int32_t>& placeName = made.iPlaceName;
    const int32_t plainCount = made.iPlainCount;
    const int32_t nameIdBits = made.iNameIdBits;

    // ---- road numbers.
    std::map<std::string, int32_t> roadNumbers;
    for (size_t w = 0; w < iWays.size(); ++w)
        if (!iWays[w].iRoadNumber.empty()) roadNumbers.emplace(MapNameText(iWays[w].iRoadNumber), 0);
    std::vector<std::string> roadTexts;
    for (auto& [text, number] : roadNumbers) {
        number = int32_t(roadTexts.size());
        roadTexts.push_back(text);
    }
    const int32_t roadNumberIdBits = std::max(1, BitsFor(roadTexts.empty() ? 0 : roadTexts.size() - 1));

    // The city table: the places country by country (CountrySections).
    std::vector<int32_t> placeMunicipality;
    for (const TPlaceDesc& place : iPlaces) placeMunicipality.push_back(iMunicipalities.Find(place.iX, place.iY));
    const std::vector<TCountryEntry> countries =
        CountrySections(iCountry, iCountries, iPlaces, iNodeOfPlace, plainNumber, &placeMunicipality);
    iStats.iPlaces = int32_t(iPlaces.size());

    // ---- the address search's index: its lines, names, houses and cities
    // are all known, and nothing below changes them; it is made beside the
    // line records and codes.
    CScratchVector<int32_t> lineNodes(&iSpace);
    for (const TLineRef line : lines)
        for (int32_t p : {line.iPoints.front(), line.iPoints.back()})
            lineNodes.push_back(nodeOfItem[size_t(itemOfPoint[size_t(p)])]);
    CBeside<TBytes> addressIndex;
    addressIndex.Start([&, this] {
        return AddressIndex(lines, std::span<const int32_t>(lineNodes.data(), lineNodes.size()),
                            std::span<const int32_t>(wayName.data(), wayName.size()), houseRanges, countries);
    });

    // ---- line records, both ends: kept compact, by node and far node, and
    // made whole one node at a time as they are read (CLineLists), with the
    // shapes, levels and house ranges taken from the line then.
    int32_t maxStep = 0;
    struct TRecord {
        int32_t iTo = 0;
        int32_t iLine = 0;
        uint32_t iLength = 0;
        int32_t iNameId = -1;
        int32_t iRoadNumberId = -1;
        uint16_t iFlags = 0;
        uint8_t iClass = 0, iLevel = 0, iSector = 0, iSpeed = 0, iProfileSpeed = 0;
        bool iReversed = false;  // the record runs from the line's last point
    };
    CScratchVector<uint32_t> firstRecord(&iSpace, size_t(nodeCount) + 1, 0);
    for (const TLineRef line : lines)
        for (int32_t p : {line.iPoints.front(), line.iPoints.back()})
            ++firstRecord[size_t(nodeOfItem[size_t(itemOfPoint[size_t(p)])]) + 1];
    for (size_t n = 1; n < firstRecord.size(); ++n) firstRecord[n] += firstRecord[n - 1];
    // Every record is written once below: the table is not filled first
    // (a large map's spills, and each page filled, handed back and written
    // again would cost a fault more).
    CScratchVector<TRecord> records(&iSpace);
    records.ResizeForOverwrite(firstRecord.back());
    [&]() __attribute__((noinline)) {
        {
            CScratchVector<uint32_t> filled(&iSpace);
            filled.append(firstRecord.begin(), firstRecord.end() - 1);
            for (size_t l = 0; l < lines.size(); ++l) {
                const TLineRef line = lines[l];
                const TWayView way = iWays[size_t(line.iWay)];
                const int32_t a = nodeOfItem[size_t(itemOfPoint[size_t(line.iPoints.front())])];
                const int32_t b = nodeOfItem[size_t(itemOfPoint[size_t(line.iPoints.back())])];
                const int64_t length = lengthOf(line.iPoints);
                TRecord base;
                base.iLine = int32_t(l);
                base.iClass = uint8_t(way.iClass | way.iForm << 4);
                base.iLevel = uint8_t(std::min(levelOf(line), topLevel));
                base.iLength = uint32_t(std::max<int64_t>(length, 1));
                base.iSpeed = way.iClass <= 10 ? uint8_t(std::clamp(way.iSpeed, 0, 255)) : 0;
                base.iProfileSpeed = way.iClass <= 10 ? uint8_t(std::clamp(way.iProfileSpeed, 0, 255)) : 0;
                base.iNameId = wayName[size_t(line.iWay)];
                base.iRoadNumberId = way.iRoadNumber.empty() ? -1 : roadNumbers.at(MapNameText(way.iRoadNumber));
                const uint32_t kept = (connectorFlags ? 0x205u : 0x05u) | (flagsTable ? KWideWayFlags : 0u);
                const uint32_t shared = (way.iFlags & kept) | (line.iPoints.size() > 2 ? 0x40 : 0);
                // The direction bits are seen from the record's own node.
                const uint32_t oneWay = uint32_t(way.iOneWay);
                const uint32_t atA = oneWay == 1 ? 0x08 : oneWay == 2 ? 0x10 : oneWay == 3 ? 0x18 : 0;
                const uint32_t atB = oneWay == 1 ? 0x10 : oneWay == 2 ? 0x08 : oneWay == 3 ? 0x18 : 0;
                const std::span<const int32_t> pts = line.iPoints;
                for (int end = 0; end < 2; ++end) {
                    TRecord rec = base;
                    const int32_t from = end == 0 ? a : b;
                    rec.iTo = end == 0 ? b : a;
                    rec.iFlags = uint16_t(shared | (end == 0 ? atA : atB));
                    rec.iReversed = end == 1;
                    rec.iSector = end == 0 ? Sector(iPoints[size_t(pts[0])], iPoints[size_t(pts[1])])
                                           : Sector(iPoints[size_t(pts.back())], iPoints[size_t(pts[pts.size() - 2])]);
                    if (from > rec.iTo)
                        for (size_t i = 1; i + 1 < pts.size(); ++i) {
                            const TXY& p0 = iPoints[size_t(pts[i - 1])];
                            const TXY& p1 = iPoints[size_t(pts[i])];
                            maxStep = std::max({maxStep, std::abs(p1.first - p0.first), std::abs(p1.second - p0.second)});
                        }
                    records[filled[size_t(from)]++] = rec;
                }
            }
        }
    }();
    for (int32_t n = 0; n < nodeCount; ++n)
        std::sort(records.begin() + std::ptrdiff_t(firstRecord[size_t(n)]),
                  records.begin() + std::ptrdiff_t(firstRecord[size_t(n + 1)]),
                  [](const TRecord& x, const TRecord& y) { return x.iTo < y.iTo; });
    const bool rangesInRecords = iOptions.iVersion < 790;
    CLineLists lists(size_t(nodeCount), [&](int32_t aNode, std::vector<TLineDesc>& aOut) {
        for (uint32_t r = firstRecord[size_t(aNode)]; r < firstRecord[size_t(aNode) + 1]; ++r) {
            const TRecord& compact = records[r];
            TLineDesc& rec = aOut.emplace_back();
            rec.iTo = compact.iTo;
            rec.iClass = compact.iClass;
            rec.iLevel = compact.iLevel;
            rec.iFlags = compact.iFlags;
            rec.iSector = compact.iSector;
            rec.iLength = compact.iLength;
            rec.iSpeed = compact.iSpeed;
            rec.iProfileSpeed = compact.iProfileSpeed;
            rec.iNameId = compact.iNameId;
            rec.iRoadNumberId = compact.iRoadNumberId;
            if (aNode < rec.iTo) continue;
            // The higher node's record carries the shape, the levels and
            // the house ranges, seen from it.
            if (rangesInRecords) rec.iHouseRanges = rangesOfLine(compact.iLine);
            // A line of two points without levels has nothing more: its
            // points (at random in a large map's tables) are not read.
            if (!(compact.iFlags & 0x40) && !levels) continue;
            const TLineRef line = lines[size_t(compact.iLine)];
            const std::span<const int32_t> pts = line.iPoints;
            const size_t count = pts.size();
            const auto point = [&](size_t aIndex) { return pts[compact.iReversed ? count - 1 - aIndex : aIndex]; };
            if (count > 2)
                for (size_t i = 1; i + 1 < count; ++i) {
                    const TXY& p0 = iPoints[size_t(point(i - 1))];
                    const TXY& p1 = iPoints[size_t(point(i))];
                    rec.iSteps.emplace_back(p1.first - p0.first, p1.second - p0.second);
                }
            if (levels) {
                const int32_t wayLevel = iWays[size_t(line.iWay)].iVerticalLevel;
                for (size_t i = 0; i < count; ++i) {
                    const int32_t p = point(i);
                    rec.iAttrs.push_back(size_t(p) < pointLevel.size() ? pointLevel[size_t(p)] : int8_t(wayLevel));
                }
                if (std::all_of(rec.iAttrs.begin(), rec.iAttrs.end(), [](int8_t aLevel) { return aLevel == 0; }))
                    rec.iAttrs.clear();
            }
        }
    });
    [&]() __attribute__((noinline)) {
        // Turn restrictions, by the nodes along each way (its lines come in order).
        // Only the ways they name.
        TWayNodes wayNodes;
        for (const TTurnRestrictionDesc& r : iRestrictions) {
            wayNodes.try_emplace(r.iFromWay);
            for (int32_t way : r.iViaWays) wayNodes.try_emplace(way);
            for (int32_t way : r.iToWays) wayNodes.try_emplace(way);
        }
        for (const TLineRef line : lines) {
            const auto named = wayNodes.find(line.iWay);
            if (named == wayNodes.end()) continue;
            std::vector<int32_t>& nodesOfWay = named->second;
            const int32_t a = nodeOfItem[size_t(itemOfPoint[size_t(line.iPoints.front())])];
            const int32_t b = nodeOfItem[size_t(itemOfPoint[size_t(line.iPoints.back())])];
            if (nodesOfWay.empty()) nodesOfWay.push_back(a);
            nodesOfWay.push_back(b);
        }
        AddTurnRestrictions(iRestrictions, wayNodes, std::span<const int32_t>(iNodeOfPoint.data(), iNodeOfPoint.size()),
                            lists, iStats, iRestrictionResults);
        // Signposts: a group of kind 8 on the line record at the first node,
        // its values the line indexes of the way it points along.
        for (const TSignDesc& sign : iSigns) {
            std::vector<int32_t> nodes;
            for (int32_t p : sign.iPoints) nodes.push_back(size_t(p) < iNodeOfPoint.size() ? iNodeOfPoint[size_t(p)] : -1);
            if (nodes.size() < 3 || std::count(nodes.begin(), nodes.end(), -1) > 0)
                throw std::invalid_argument("a signpost's points must be nodes of the map");
            const auto indexAt = [&](int32_t aNode, int32_t aTo) {
                const std::vector<TLineDesc>& list = lists[size_t(aNode)];
                for (size_t k = 0; k < list.size(); ++k)
                    if (list[k].iTo == aTo) return int32_t(k);
                throw std::invalid_argument("a signpost's points must follow a road");
            };
            TJunctionGroupDesc group;
            group.iKind = 8;
            for (size_t k = 1; k + 1 < nodes.size(); ++k) group.iValues.push_back(uint32_t(indexAt(nodes[k], nodes[k + 1])));
            for (const auto& [kind, text] : sign.iEntries)
                group.iPairs.emplace_back(uint32_t(kind), plain.at(nameKey(TNameText{text, iCountry.iName.iLanguage})));
            lists[size_t(nodes[0])][size_t(indexAt(nodes[0], nodes[1]))].iJunctionGroups.push_back(group);
        }
        if (lanes) {
            std::vector<TLaneLine> laneLines;
            std::vector<size_t> lastLineOfWay(iWays.size(), SIZE_MAX), firstLineOfWay(iWays.size(), SIZE_MAX);
            for (size_t l = 0; l < lines.size(); ++l) {
                const size_t w = size_t(lines[l].iWay);
                if (firstLineOfWay[w] == SIZE_MAX) firstLineOfWay[w] = l;
                lastLineOfWay[w] = l;
            }
            for (size_t l = 0; l < lines.size(); ++l) {
                const TLineRef raw = lines[l];
                const std::span<const int32_t> pts = raw.iPoints;
                TLaneLine lane;
                lane.iWay = raw.iWay;
                lane.iNode[0] = nodeOfItem[size_t(itemOfPoint[size_t(pts.front())])];
                lane.iNode[1] = nodeOfItem[size_t(itemOfPoint[size_t(pts.back())])];
                lane.iEnd[0] = iPoints[size_t(pts.front())];
                lane.iEnd[1] = iPoints[size_t(pts.back())];
                lane.iNext[0] = iPoints[size_t(pts[1])];
                lane.iNext[1] = iPoints[size_t(pts[pts.size() - 2])];
                lane.iWayStart = firstLineOfWay[size_t(raw.iWay)] == l;
                lane.iWayEnd = lastLineOfWay[size_t(raw.iWay)] == l;
                laneLines.push_back(lane);
            }
            TLaneStats laneStats;
            AddLaneTables(iWays, laneLines, lists, laneStats);
            iStats.iLaneLines = laneStats.iLines;
            iStats.iLaneConnections = laneStats.iConnections;
        }
    }();
    int64_t total = 0;
    CBeside<TBytes> houseNumberData;
    if (!rangesInRecords) {
        // For each node, the ranges of the lines stored there (at their
        // higher node), in list order; beside the line codes, which change
        // neither the records nor the ranges.
        houseNumberData.Start([&, features] {
            return HouseNumberData(
                size_t(nodeCount),
                [&](size_t aNode, std::vector<const TLineHouseRanges*>& aOut) {
                    for (uint32_t r = firstRecord[aNode]; r < firstRecord[aNode + 1]; ++r)
                        if (size_t(records[r].iTo) < aNode) aOut.push_back(&rangesOfLine(records[r].iLine));
                },
                features);
        });
    }
    CScratchVector<TNodeTail> tails(&iSpace, size_t(nodeCount), TNodeTail());
    struct TNodeAt {
        int32_t iX = 0, iY = 0;
        uint32_t iRawClass = 0;
    };
    CScratchVector<TNodeAt> nodes(&iSpace, size_t(nodeCount), TNodeAt());
    for (size_t i = 0; i < items.size(); ++i) {
        const int32_t n = nodeOfItem[i];
        nodes[size_t(n)].iX = items[i].iXY.first;
        nodes[size_t(n)].iY = items[i].iXY.second;
        nodes[size_t(n)].iRawClass = uint32_t(items[i].iClass);
        tails[size_t(n)].iWrite = true;
        if (items[i].iPlace >= 0) tails[size_t(n)].iName = placeName[size_t(items[i].iPlace)];
    }

    // ---- the line codes: symbols first, then the lists.
    TLineCodes codes;
    codes.iVersion = iOptions.iVersion;
    codes.iFeatures = features;
    // Both groups of turn-restriction codes, so that a search in either
    // direction meets every restriction.
    const uint32_t extraFlags = KExtraSecondTurnCodes | (lanes ? KExtraSecondJunctionValue : 0u);
    codes.iExtraFlags = extraFlags;
    codes.iNameIdBits = nameIdBits;
    codes.iRoadNumberIdBits = roadNumberIdBits;
    codes.iNodeIdBits = std::max(1, BitsFor(uint64_t(nodeCount)));
    codes.iNeighbourEscapeBits = std::max(16, BitsFor(uint64_t(nodeCount)));
    codes.iShapeEscapeBits = std::max(16, BitsFor(uint64_t(maxStep)));
    codes.iLengthEscapeBits = 16;
    CSymbolCounts symbols;
    codes.iHasFlagsTable = flagsTable;
    // The nodes' lists are read, listed and written in runs of nodes on
    // threads side by side: a list depends on its own node only, and the
    // runs' symbols are joined in node order.
    const size_t runs = NodeRuns(size_t(nodeCount));
    {
        // Counted a few thousand nodes at a time: the codes need nothing else.
        std::vector<CSymbolCounts> runSymbols(runs);
        ForNodeRuns(size_t(nodeCount), runs, [&](size_t aBegin, size_t aEnd, size_t aRun) {
            std::vector<TLineDesc> scratch;
            TLineSymbols listed;
            for (size_t n = aBegin; n < aEnd; ++n) {
                CollectSymbols(int32_t(n), lists.Read(n, scratch), codes, listed, tails[n]);
                if ((n - aBegin) % 4096 == 4095) runSymbols[aRun].Take(listed);
            }
            runSymbols[aRun].Take(listed);
        });
        for (const CSymbolCounts& part : runSymbols) symbols.Add(part);
    }
    const auto codeOf = [&](std::vector<uint32_t> TLineSymbols::*aList) { return CodeForCounts(symbols.Of(aList)); };
    const THuffmanCode count = codeOf(&TLineSymbols::iCount), delta = codeOf(&TLineSymbols::iDelta),
                       cls = codeOf(&TLineSymbols::iClass), len = codeOf(&TLineSymbols::iLength),
                       speed = codeOf(&TLineSymbols::iSpeed), turn = codeOf(&TLineSymbols::iTurn),
                       shapeCount = codeOf(&TLineSymbols::iShapeCount), shapeDelta = codeOf(&TLineSymbols::iShapeDelta);
    // (A list without symbols gets the code of a lone 0, as every code does.)
    const THuffmanCode profile = codeOf(&TLineSymbols::iProfile);
    if (profileSpeeds) codes.iSpeedProfile = &profile;
    codes.iLineCount = &count;
    codes.iNeighbourDelta = &delta;
    codes.iLineClass = &cls;
    codes.iLineLength = &len;
    codes.iSpeed = &speed;
    codes.iTurnCodeCount = &turn;
    codes.iShapeCount = &shapeCount;
    codes.iShapeDelta = &shapeDelta;
    const THuffmanCode lineFlags = codeOf(&TLineSymbols::iFlags);
    if (flagsTable) codes.iLineFlags = &lineFlags;
    const THouseSectionCodes houseCodes(symbols);
    houseCodes.Use(codes);
    const TLaneSectionCodes laneCodes(symbols);
    if (lanes) laneCodes.Use(codes);
    const THuffmanCode attrPresence = codeOf(&TLineSymbols::iAttrPresence), attrValue = codeOf(&TLineSymbols::iAttrValue),
                       attrRun = codeOf(&TLineSymbols::iAttrRun);
    const THuffmanCode junctionCount = codeOf(&TLineSymbols::iJunctionCount),
                       junctionKind = codeOf(&TLineSymbols::iJunctionKind),
                       junctionValueCount = codeOf(&TLineSymbols::iJunctionValueCount),
                       junctionValue = codeOf(&TLineSymbols::iJunctionValue),
                       junctionNameCount = codeOf(&TLineSymbols::iJunctionNameCount),
                       junctionNameKind = codeOf(&TLineSymbols::iJunctionNameKind);
    if (features & 0x60000) {
        codes.iJunctionCount = &junctionCount;
        codes.iJunctionKind = &junctionKind;
        codes.iJunctionValueCount = &junctionValueCount;
        codes.iJunctionValue = &junctionValue;
        codes.iJunctionNameCount = &junctionNameCount;
        codes.iJunctionNameKind = &junctionNameKind;
    }
    if (levels) {
        codes.iPointAttrPresence = &attrPresence;
        codes.iPointAttrValue = &attrValue;
        codes.iPointAttrRun = &attrRun;
    }
    // Each run's lists one after the other in an array of its own, each
    // from a byte boundary: where a node's list starts there, and its bits.
    std::vector<CScratchVector<uint8_t>> listBytes;
    for (size_t r = 0; r < runs; ++r) listBytes.emplace_back(&iSpace);
    CScratchVector<uint64_t> listStart(&iSpace, size_t(nodeCount), 0), listBits(&iSpace, size_t(nodeCount), 0);
    std::vector<size_t> runOfNode(runs + 1);  // the first node of each run
    ForNodeRuns(size_t(nodeCount), runs, [&](size_t aBegin, size_t aEnd, size_t aRun) {
        runOfNode[aRun] = aBegin;
        std::vector<TLineDesc> scratch;
        CScratchVector<uint8_t>& bytes = listBytes[aRun];
        for (size_t n = aBegin; n < aEnd; ++n) {
            const TBitBuffer list = WriteLineList(int32_t(n), lists.Read(n, scratch), codes, tails[n]);
            listStart[n] = bytes.size();
            listBits[n] = list.BitCount();
            bytes.append(list.Bytes().data(), list.Bytes().data() + list.Bytes().size());
        }
    });
    runOfNode[runs] = size_t(nodeCount);
    TNodeLayout layout;
    layout.iVersion = iOptions.iVersion;
    layout.iBlockShift = KBlockShift;
    layout.iClassBits = 4;
    const TNodeFiles nodeFiles = WriteNodeFiles(
        size_t(nodeCount),
        [&](size_t aNode) {
            TNodeDesc node;
            node.iX = nodes[aNode].iX;
            node.iY = nodes[aNode].iY;
            node.iRawClass = nodes[aNode].iRawClass;
            return node;
        },
        [&](size_t aNode) {
            const size_t run = size_t(std::upper_bound(runOfNode.begin(), runOfNode.end(), aNode) - runOfNode.begin()) - 1;
            return TLineListBits{listBytes[run].data() + listStart[aNode], listBits[aNode]};
        },
        layout);

    // ---- the map information.
    TMapInfoDesc desc;
    desc.iVersion = iOptions.iVersion;
    desc.iFeatures = features;
    desc.iExtraFlags = extraFlags;
    desc.iWord[1] = nameIdBits;
    desc.iWord[4] = codes.iLengthEscapeBits;
    desc.iWord[5] = codes.iTurnCodeEscapeBits;
    desc.iWord[6] = codes.iShapeEscapeBits;
    desc.iWord[9] = KBlockShift;
    desc.iWord[10] = codes.iNeighbourEscapeBits;
    desc.iWord[17] = codes.iNodeIdBits;
    desc.iWord[21] = codes.iNodeNameExtraBits;
    desc.iNodeClasses = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    desc.iNodeCount = nodeCount;
    desc.iBlockWords.assign(size_t(nodeFiles.iBlockCount) + 1, 0);
    desc.iBlockRecords = NodeBlockRecords(nodeFiles);

    // Names and road numbers in "cname.dat"; the map information says where.
    TNameCodes nameCodes;
    nameCodes.iVersion = iOptions.iVersion;
    nameCodes.iNameIdBits = nameIdBits;
    const TBytes nameData = WriteNameData(desc, names, plainCount, roadTexts, nameCodes, roadNumberIdBits);

    [&]() __attribute__((noinline)) {
        desc.iHuffmanTables[ELineCountTable] = count.TableBytes();
        desc.iHuffmanTables[ELineClassTable] = cls.TableBytes();
        desc.iHuffmanTables[ELineLengthTable] = len.TableBytes();
        desc.iHuffmanTables[ETurnCodeCountTable] = turn.TableBytes();
        desc.iHuffmanTables[EShapeCountTable] = shapeCount.TableBytes();
        desc.iHuffmanTables[EShapeDeltaTable] = shapeDelta.TableBytes();
        desc.iHuffmanTables[ENeighbourDeltaTable] = delta.TableBytes();
        desc.iHuffmanTables[ESpeedTable] = speed.TableBytes();
        if (profileSpeeds) desc.iHuffmanTables[ESpeedProfileTable] = profile.TableBytes();
        if (flagsTable) desc.iHuffmanTables[ELineFlagsTable] = lineFlags.TableBytes();
        if (features & 0x60000) {
            desc.iHuffmanTables[EJunctionCountTable] = junctionCount.TableBytes();
            desc.iHuffmanTables[EJunctionKindTable] = junctionKind.TableBytes();
            desc.iHuffmanTables[EJunctionValueCountTable] = junctionValueCount.TableBytes();
            desc.iHuffmanTables[EJunctionValueTable] = junctionValue.TableBytes();
            desc.iHuffmanTables[EJunctionNameCountTable] = junctionNameCount.TableBytes();
            desc.iHuffmanTables[EJunctionNameKindTable] = junctionNameKind.TableBytes();
        }
        if (levels) {
            desc.iHuffmanTables[EPointAttrPresenceTable] = attrPresence.TableBytes();
            desc.iHuffmanTables[EPointAttrValueTable] = attrValue.TableBytes();
            desc.iHuffmanTables[EPointAttrRunTable] = attrRun.TableBytes();
        }
        if (iOptions.iVersion < 790) houseCodes.Put(desc);
        if (lanes) laneCodes.Put(desc);

        for (int32_t i = 0; i < 4; ++i) desc.iTables.iMapRect[i] = rect[i];
        std::copy(std::begin(index.iHeader), std::end(index.iHeader), desc.iTables.iIndexHeader);
        desc.iTables.iCellData = index.iCellData;

        desc.iTables.iCountries = countries;
    }();

    [&]() __attribute__((noinline)) {
        const TMapInfoFiles info = WriteMapInfo(desc);
        PutFile(aFolder / "mapinfo.dat", info.iMapInfo, total);
        PutFile(aFolder / (aName + ".meta"), info.iMeta, total);
        PutFile(aFolder / "tables.dat", info.iTables, total);
        PutFile(aFolder / "cnode.dat", nodeFiles.iNodeFile, total);
        PutFile(aFolder / "cline.dat", nodeFiles.iLineFile, total);
        PutFile(aFolder / "cname.dat", nameData, total);
        PutText(aFolder / (aName + ".pna"),
                "ID=" + aName + "\n" + std::to_string(iOptions.iMapNumber) + "\n300\nbuild=" + std::to_string(iOptions.iBuild) + "\n",
                total);
        if (!iOptions.iAttribution.empty()) PutText(aFolder / "attribution.txt", iOptions.iAttribution + "\n", total);

        // ---- areas: the single faces layer; a ring's closing point is implied.
        if (!faces.empty()) {
            const TFaceLayerFiles written = facesWritten.Get();
            PutFile(aFolder / "faces.met", written.iMet, total);
            PutFile(aFolder / "faces.dat", written.iData, total);
        }
        iStats.iFaces = int32_t(whole.size());
        iStats.iFacePieces = int32_t(faces.size());

        if (houseNumberData.Valid()) PutFile(aFolder / "housenrs.dat", houseNumberData.Get(), total);
        PutFile(aFolder / "addrindex.dat", addressIndex.Get(), total);
        if (iOptions.iSmartIndex) PutFile(aFolder / "smart_address.dat", iSmartIndex, total);
        if (poiData.Valid()) {
            PutFile(aFolder / "poi.dat", poiData.Get(), total);
            iStats.iPois = int32_t(iPois.size());
        }
    }();

    iStats.iNodes = nodeCount;
    iStats.iLines = int32_t(lines.size());
    iStats.iNames = int32_t(names.size());
    iStats.iRoadNumbers = int32_t(roadTexts.size());
    std::copy(std::begin(rect), std::end(rect), iStats.iRect);
    iStats.iBytes = total;
    iStats.iScratchArrays = int32_t(iSpace.Spills());
}

} // namespace mapwriter
