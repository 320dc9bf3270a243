// The open map's TMC location tables: "traffic.dat" (text; its third line
// lists the three-character table codes, code n at characters 3n..3n+2)
// and "tmccodes.dat" (fixed-size little-endian entries sorted by key, read a
// page of 256 entries at a time), which turn location codes into map nodes.
// Also the chain walk that turns a primary location and an extent (or an
// explicit list of codes) into the location nodes of an incident, the
// nearest-node fall-back for an incident given by a position, and the small
// cache of line records the path managers fill while they decode one
// incident.
//
// Location key: the table index in bits 24-31, the location number in bits
// 0-21; in the code table bit 22 marks the positive-direction node and bit
// 23 the negative-direction node as the end of a chain. A node reference
// keeps the node id in bits 0-27 and the chain end in bit 28.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/files/GameFile.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/stream/MapRecords.h"

class MTrafficMap;

constexpr uint32_t KTmcChainEndPositive = 1u << 22;
constexpr uint32_t KTmcChainEndNegative = 1u << 23;
constexpr uint32_t KTmcKeyFlags = KTmcChainEndPositive | KTmcChainEndNegative;
constexpr uint32_t KTmcNodeChainEnd = 1u << 28;
constexpr uint32_t KTmcNodeStandIn = 0x20000000;  // travels along; consumers keep bits 0-27
constexpr int32_t KTmcEntriesPerPage = 256;
constexpr uint32_t KTmcMaxLocationNumber = (1u << 22) - 1;

struct TLocationCodeEntry {
    uint32_t iKey = 0;
    int32_t iPositive = -1;  // node reference, -1 none
    int32_t iNegative = -1;
    uint32_t iNextNegative = 0;  // five-word form only
    uint32_t iNextPositive = 0;
};

class CTMCMapManager {
public:
    explicit CTMCMapManager(MTrafficMap* aMap);
    ~CTMCMapManager();
    CTMCMapManager(const CTMCMapManager&) = delete;
    CTMCMapManager& operator=(const CTMCMapManager&) = delete;

    // Reads "traffic.dat" of the map's folder and opens its code table: 1,
    // or 0 when "traffic.dat" is missing or one of its first three lines is
    // missing or empty. A missing code table still loads (every look-up
    // then fails).
    int32_t Load();
    // The same from a folder of its own, with the entry form given.
    int32_t LoadFrom(const std::string& aFolder, int32_t aChainKeys);
    void OpenCodeTable(const std::string& aPath);
    void CloseCodeTable();

    // The byte offset of the page that holds aKey, -1 when none can.
    int32_t FindPage(uint32_t aKey) const;
    int32_t Lookup(uint32_t aKey, TLocationCodeEntry& aOut);
    // "MC1077" and the like: the key, -1 when the table code is not listed
    // or the number does not fit a location number.
    int32_t LocationKeyFromText(const char* aText) const;
    int32_t LocationKey(const char* aTableCode, int32_t aNumber) const;
    // The map node nearest aPoint within 250 m: 1 with its squared distance
    // in raw coordinate units, 0 when none.
    int32_t FindNearestNode(const TPoint& aPoint, int64_t& aSquaredDistance, int32_t& aNode);

    // The location nodes of a chain (see TmcMapManager.cpp): their count,
    // at most aCapacity.
    struct TChainQuery {
        int8_t iExtent = -1;          // -1: the keys are an explicit list
        const uint32_t* iKeys = nullptr;
        int32_t iCount = 0;           // codes: extent + 1, or the list's length
        uint32_t iStartLocation = 0;  // the primary location's key
        int8_t iDirection = 0;
    };
    int32_t WalkChain(const TChainQuery& aQuery, int32_t aFarEnd, int32_t* aOut, int32_t aCapacity,
                      uint32_t* aLastKey);

    const char* TableCodes() const { return iTableCodes; }
    int32_t PageCount() const { return int32_t(iPageIndex.size()); }
    int32_t EntryWords() const { return iEntryWords; }
    int32_t HasCodeTable() const { return iFile.IsOpen(); }
    int32_t PagesRead() const { return iPagesRead; }
    MTrafficMap* Map() const { return iMap; }

private:
    int32_t ReadLines(const std::string& aFolder);
    void Convert(const uint32_t* aWords, TLocationCodeEntry& aOut) const;

    MTrafficMap* iMap;
    char iTableCodes[256] = {};
    RGameFile iFile;
    int32_t iFileSize = 0;
    int32_t iEntryWords = 3;
    std::vector<uint32_t> iPageIndex;
    std::vector<uint32_t> iPage;
    int32_t iPageEntries = 0;
    int32_t iPageOffset = -1;
    int32_t iPagesRead = 0;
};

// Up to 64 line records of the incident being decoded, in the order they
// were put in.
class CTrafficIncidentLinesCacheBase {
public:
    virtual ~CTrafficIncidentLinesCacheBase() = default;
    virtual const TLineRec* FindByFromNode(int32_t aNode) const = 0;
    virtual const TLineRec* FindByFromNodeBackwards(int32_t aNode, int32_t aSkip) const = 0;
    virtual int32_t LastFromNode() const = 0;
    virtual int32_t FirstFromNode() const = 0;
    virtual void Append(const TLineRec& aLine) = 0;
    virtual void Clear() = 0;
};

class CTrafficIncidentLinesCache : public CTrafficIncidentLinesCacheBase {
public:
    static constexpr int32_t KCapacity = 64;
    const TLineRec* FindByFromNode(int32_t aNode) const override;
    const TLineRec* FindByFromNodeBackwards(int32_t aNode, int32_t aSkip) const override;
    int32_t LastFromNode() const override { return iCount ? iLines[iCount - 1].iFrom : -1; }
    int32_t FirstFromNode() const override { return iCount ? iLines[0].iFrom : -1; }
    // A full cache drops the line.
    void Append(const TLineRec& aLine) override;
    void Clear() override { iCount = 0; }
    int32_t Count() const { return iCount; }
    const TLineRec& At(int32_t aIndex) const { return iLines[aIndex]; }

private:
    TLineRec iLines[KCapacity];
    int32_t iCount = 0;
};
