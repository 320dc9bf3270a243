// The itinerary: the user's list of up to 48 stops (destinations and the
// waypoints passed on the way to them), held inside the settings, edited by
// the itinerary screens, followed leg by leg by the navigation, and kept in
// text files (docs/formats/itinerary.md).
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"

class CData;
class TLocation;

// Bits of a stop's flags word.
constexpr uint32_t KStopVisited = 0x1;
constexpr uint32_t KStopDestination = 0x2;   // the end of a leg; without it a waypoint
constexpr uint32_t KStopWaypointTest = 0x4;  // marked by the tracker's waypoint test
constexpr uint32_t KStopOffMap = 0x20000;    // cannot be placed on the open map
constexpr uint32_t KStopReachedA = 0x40000;  // reached marks of the tracker, cleared by every edit
constexpr uint32_t KStopReachedB = 0x80000;
constexpr uint32_t KStopReachedMarks = KStopReachedA | KStopReachedB;

struct TItineraryStop {
    TPoint iPoint;
    Tbuf<256> iName;   // up to 255 characters
    uint32_t iFlags = KStopDestination;
};

class CItinerary {
public:
    static constexpr int32_t KMaxStops = 48;
    static constexpr int32_t KMaxNameLength = 255;

    int32_t Count() const { return iCount; }
    // Empties the itinerary (a count of 0).
    void SetCount(int32_t aCount);
    const TItineraryStop* Stop(int32_t aIndex) const;
    void Reset();
    // Clears the cached off-the-map bits (checked again by CheckAgainstMap).
    void ForgetChecks();

    // ---- editing; each clears the reached marks and sets the changed mark.
    // Appends a stop (a destination unless aFlags says otherwise): its index,
    // -1 when the itinerary is full or the point lies outside the world.
    int32_t AddStop(const TPoint& aPoint, const Tdes& aName, uint32_t aFlags = KStopDestination);
    // Appends a location at its map point with its title (else its name).
    int32_t AddLocation(const TLocation& aLocation);
    int32_t RemoveStop(int32_t aIndex);     // 0, -1 out of range
    int32_t MoveStopUp(int32_t aIndex);     // 0, -1 when it cannot move
    int32_t MoveStopDown(int32_t aIndex);
    int32_t ToggleStopKind(int32_t aIndex); // a destination becomes a waypoint and back
    // Stops 0 to aIndex visited; stops aIndex to the last not visited.
    void MarkVisitedUpTo(int32_t aIndex);
    void MarkToVisitFrom(int32_t aIndex);
    // The next stop to go to is aIndex: the earlier ones visited, it and the
    // later ones not; aClear also drops the tracker's reached marks.
    void SetNextStop(int32_t aIndex, int32_t aClear);
    // Every stop visited (true for an empty itinerary).
    bool AllVisited() const;
    bool Changed() const { return iChanged; }
    void ClearChanged() { iChanged = false; }

    // ---- legs: a run of unvisited waypoints ended by an unvisited destination
    // Leg aLeg (0 the next): its first stop, its destination and the last
    // stop of it that lies on the map. With aMark, stops of the leg before
    // its first stop on the map are marked visited (they cannot be driven
    // to). 1 when the leg exists, 0 when not.
    int32_t GetLeg(int32_t& aFirst, int32_t& aDestination, int32_t& aLastReachable, int32_t aLeg, int32_t aMark);
    // 1 when leg aLeg exists and starts on the map, 0 when it starts off the
    // map, -1 when there is none.
    int32_t HasLeg(int32_t aLeg);
    // The destination of the next leg, -1 none.
    int32_t NextDestinationIndex();
    // The stops still to visit in the next leg (GetLeg without marking): 1
    // with the first stop, the destination and the last reachable stop.
    int32_t GetStopInfo(int32_t& aFirst, int32_t& aSecond, int32_t& aLast, int32_t aLeg);
    // The aN-th stop whose flags are exactly a destination (on the map or
    // off it): the aN-th unvisited destination; -1 none.
    int32_t FindWaypoint(int32_t aN) const;
    // The stop at the location's point (within 25 m), -1 none.
    int32_t FindStop(const TLocation& aLocation) const;
    // The tracker reached the stop at the location: visited, with reached
    // mark A (aFlag 0) or B. 1 when a stop was found.
    int32_t MarkStopReached(const TLocation& aLocation, int32_t aFlag);

    // ---- the map
    // Marks the stops that lie outside the map or cannot be placed on a
    // road (KStopOffMap); clears the mark of the others.
    void CheckAgainstMap(CData& aMap);
    void MarkUnplaceableStops(CData& aMap) { CheckAgainstMap(aMap); }
    // The stop placed on the map: 1, 0 when it cannot be placed (a position
    // location at its point), -1 out of range.
    int32_t ResolveStop(TLocation& aOut, int32_t aIndex, CData& aMap);

    // ---- files: 0 on success; on failure the itinerary stays as it was
    // (-1 no file, -9000 a damaged one; writing: -23).
    int32_t Save(const Tdes& aPath) const;
    int32_t Load(const Tdes& aPath);
    // The same over text in memory (UTF-8 lines), for the file and its checks.
    int32_t Parse(const char* aText, int32_t aLength);

private:
    void Edited();

    TItineraryStop iStops[KMaxStops];
    int32_t iCount = 0;
    bool iChanged = false;
};
