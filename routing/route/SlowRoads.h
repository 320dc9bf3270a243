// Slow sections of map lines, as traffic turns its incidents into them: one
// record per line (or node) with the slow part of the line and the speed
// there. The avoid list holds two sets, the route slow roads that the search
// uses and the arrival-time slow roads that only correct the current route's
// times, and the two filters that tell traffic which incidents go where.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/geometry/Geometry.h"

class MRoadGraph;

struct TSlowRoadRecord {
    uint32_t iFrom = 0;
    uint32_t iTo = 0;         // equal to iFrom for a record that covers a node
    uint16_t iStart = 0xFFFF; // metres from the line's start; 0xFFFF from the start
    uint16_t iEnd = 0xFFFF;   // metres before the line's end; 0xFFFF to the end
    uint8_t iSpeed = 0;       // km/h; 1..4 stored as 5; 0 unknown
    uint8_t iKind = 1;        // 1 a line of the incident's path, 2 a further line
    uint16_t iValue = 0;      // the incident's number, from 1

    static TSlowRoadRecord Make(uint32_t aFrom, uint32_t aTo, uint16_t aStart, uint16_t aEnd, int32_t aSpeed,
                                uint8_t aKind, uint16_t aValue) {
        TSlowRoadRecord r;
        r.iFrom = aFrom, r.iTo = aTo, r.iStart = aStart, r.iEnd = aEnd;
        r.iSpeed = uint8_t(aSpeed >= 1 && aSpeed <= 4 ? 5 : aSpeed);
        r.iKind = aKind, r.iValue = aValue;
        return r;
    }
};

class CSlowRoadsData {
public:
    static constexpr int32_t KStep = 128;
    virtual ~CSlowRoadsData();
    virtual void Clear();
    virtual void Add(const TSlowRoadRecord& aRecord);
    virtual int32_t ContainsNode(uint32_t aNode) const;

    // Sorts by (from, to), both unsigned; every look-up relies on it.
    void Sort();
    static int32_t Compare(const TSlowRoadRecord& aA, const TSlowRoadRecord& aB);
    // First and last index of the records of the pair; 0 when none.
    int32_t FindRange(uint32_t aFrom, uint32_t aTo, int32_t& aFirst, int32_t& aLast) const;
    int32_t CopyRecords(uint32_t aTo, uint32_t aFrom, TSlowRoadRecord* aOut, int32_t aMaximum) const;
    // 1 and the slowest of the pair's records within the limits (-1 none).
    int32_t FindSlowest(uint32_t aTo, uint32_t aFrom, TSlowRoadRecord& aOut, int32_t aStartLimit,
                        int32_t aEndLimit) const;
    int32_t Count() const { return iCount; }
    const TSlowRoadRecord& At(int32_t aIndex) const { return iRecords[aIndex]; }

protected:
    TSlowRoadRecord* iRecords = nullptr;
    int32_t iCount = 0;
    int32_t iCapacity = 0;
};

// The route slow roads: the from nodes are also marked in a node bit set, so
// that the search asks the records only for nodes that have some.
class CSlowRoadsDataFlags : public CSlowRoadsData {
public:
    void SetMap(MRoadGraph* aMap) { iMap = aMap; }
    void Clear() override;
    void Add(const TSlowRoadRecord& aRecord) override;
    int32_t ContainsNode(uint32_t aNode) const override;

private:
    MRoadGraph* iMap = nullptr;
    std::vector<uint8_t> iFlags;
};

class ISlowRoadFilterBase {
public:
    virtual ~ISlowRoadFilterBase() = default;
    virtual int32_t AcceptsArea(const TRect& aArea) const = 0;
    virtual int32_t TakesExtraLines() const = 0;
    virtual int32_t AcceptsLine(const TSlowRoadRecord& aRecord) const = 0;
};

class CSlowRoadFilterRoute : public ISlowRoadFilterBase {
public:
    int32_t AcceptsArea(const TRect& aArea) const override;
    int32_t TakesExtraLines() const override { return 1; }
    int32_t AcceptsLine(const TSlowRoadRecord&) const override { return 1; }
    void SetRect(const TRect& aRect) { iRect = aRect; }

private:
    TRect iRect;
};

class CSlowRoadFilterETA : public ISlowRoadFilterBase {
public:
    ~CSlowRoadFilterETA() override { delete[] iRects; }
    int32_t AcceptsArea(const TRect& aArea) const override;
    int32_t TakesExtraLines() const override { return 0; }
    int32_t AcceptsLine(const TSlowRoadRecord&) const override { return 1; }
    int32_t AcceptsAreaFrom(int32_t aFirst, const TRect& aArea) const;
    void SetAreas(int32_t aCount, const TRect* aRects);
    void Clear() { SetAreas(0, nullptr); }
    int32_t AreaCount() const { return iCount; }

private:
    TRect iBounds;
    TRect* iRects = nullptr;
    int32_t iCount = 0;
    int32_t iCapacity = 0;
};

// Metres of a line's slow section that lie on the driven part (0xFFFF none).
int32_t SlowLength(int32_t aLength, int32_t aStart, int32_t aEnd, int32_t aStartLimit, int32_t aEndLimit);
