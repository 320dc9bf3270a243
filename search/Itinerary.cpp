/*
 * Keeps the ordered stops of a trip in a fixed array, with flags for visited, destination, off the
 * map and reached, and stores them as a text file. Legs are not stored: GetLeg works them out from
 * the flags, as runs of unvisited stops that end at a destination. Most edits finish in Edited,
 * which drops the reached marks and sets iChanged. CheckAgainstMap sets the off-map marks that the
 * leg methods then read, so it has to run again after the map or the stops change. Load passes the
 * bytes to Parse, which replaces the stops only when the whole text is valid.
 */
#include "search/Itinerary.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/streets/Location.h"
#include "foundation/active/Errors.h"
#include "search/FileBytes.h"
#include "search/NameKey.h"

namespace {

constexpr const char* KHeader = "ITINERARY 1";
constexpr int32_t KMaxFileBytes = 64 * 1024;
// The flags that go into the file; the off-map and reached marks last only as long as the object.
constexpr uint32_t KStoredFlags = KStopVisited | KStopDestination;
constexpr int32_t KSameStopMetres = 25;

bool InWorld(const TPoint& aPoint) {
    // Coordinates are in 1/100000 degree, so 18000000 is 180 degrees of longitude and 9000000 is
    // 90 of latitude.
    return aPoint.x >= -18000000 && aPoint.x <= 18000000 && aPoint.y >= -9000000 && aPoint.y <= 9000000;
}

// Flat approximation, good for the short distances compared here. One unit is 1.11319 m, and
// east-west it shrinks with the cosine of the latitude: at 60 degrees, 100 units of x are about 56
// m.
double Metres(const TPoint& aA, const TPoint& aB) {
    const double scale = std::cos(double(aA.y) / 100000.0 * M_PI / 180.0);
    return std::hypot((aB.x - aA.x) * 1.11319 * scale, (aB.y - aA.y) * 1.11319);
}

// A whole decimal number of the line, then one blank (or the end).
bool TakeNumber(const std::string& aLine, size_t& aAt, int64_t aMin, int64_t aMax, int64_t& aOut) {
    const size_t start = aAt;
    if (aAt < aLine.size() && aLine[aAt] == '-') ++aAt;
    const size_t digits = aAt;
    while (aAt < aLine.size() && aLine[aAt] >= '0' && aLine[aAt] <= '9' && aAt - digits < 10) ++aAt;
    // At least one digit is needed, and the blank must be a tab. Digits stop at ten, so an
    // eleventh is refused here and the conversion cannot overflow.
    if (aAt == digits || (aAt < aLine.size() && aLine[aAt] != '\t')) return false;
    aOut = std::strtoll(aLine.substr(start, aAt - start).c_str(), nullptr, 10);
    // Steps over the tab, leaving aAt at the next field, or at the end of the line.
    if (aAt < aLine.size()) ++aAt;
    return aOut >= aMin && aOut <= aMax;
}

}  // namespace

// Can only shorten the list; a larger or negative count is ignored. The dropped slots are cleared.
void CItinerary::SetCount(int32_t aCount) {
    if (aCount < 0 || aCount > iCount) return;
    for (int32_t i = aCount; i < iCount; ++i) iStops[i] = TItineraryStop();
    iCount = aCount;
    Edited();
}

const TItineraryStop* CItinerary::Stop(int32_t aIndex) const {
    return aIndex >= 0 && aIndex < iCount ? &iStops[aIndex] : nullptr;
}

void CItinerary::Reset() {
    for (TItineraryStop& stop : iStops) stop = TItineraryStop();
    iCount = 0;
    iChanged = false;
}

// Leaves iChanged alone, because Save does not write the off-map mark.
void CItinerary::ForgetChecks() {
    for (int32_t i = 0; i < iCount; ++i) iStops[i].iFlags &= ~KStopOffMap;
}

// Call it after iCount is updated, since it covers just the stops in use.
void CItinerary::Edited() {
    for (int32_t i = 0; i < iCount; ++i) iStops[i].iFlags &= ~KStopReachedMarks;
    iChanged = true;
}

int32_t CItinerary::AddStop(const TPoint& aPoint, const Tdes& aName, uint32_t aFlags) {
    // A full list and a point outside the world both give -1 and change nothing.
    if (iCount >= KMaxStops || !InWorld(aPoint)) return -1;
    TItineraryStop& stop = iStops[iCount];
    stop.iPoint = aPoint;
    stop.iName = aName;
    if (stop.iName.Length() > KMaxNameLength) stop.iName.SetLength(KMaxNameLength);
    // Reached marks passed in by the caller are dropped.
    stop.iFlags = aFlags & (KStoredFlags | KStopOffMap);
    ++iCount;
    Edited();
    return iCount - 1;
}

int32_t CItinerary::AddLocation(const TLocation& aLocation) {
    if (aLocation.iKind == ELocationEmpty) return -1;
    // The title is preferred, and the name stands in when it is empty.
    const Tdes& name = aLocation.iTitle.Length() > 0 ? aLocation.iTitle : aLocation.iName;
    return AddStop(aLocation.iPoint, name, KStopDestination);
}

int32_t CItinerary::RemoveStop(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= iCount) return -1;
    for (int32_t i = aIndex; i + 1 < iCount; ++i) iStops[i] = iStops[i + 1];
    // After the shift the last slot holds a duplicate, so it is cleared as the count drops.
    iStops[--iCount] = TItineraryStop();
    Edited();
    return 0;
}

int32_t CItinerary::MoveStopUp(int32_t aIndex) {
    if (aIndex <= 0 || aIndex >= iCount) return -1;
    std::swap(iStops[aIndex], iStops[aIndex - 1]);
    Edited();
    return 0;
}

int32_t CItinerary::MoveStopDown(int32_t aIndex) {
    if (aIndex < 0 || aIndex + 1 >= iCount) return -1;
    std::swap(iStops[aIndex], iStops[aIndex + 1]);
    Edited();
    return 0;
}

int32_t CItinerary::ToggleStopKind(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= iCount) return -1;
    iStops[aIndex].iFlags ^= KStopDestination;
    Edited();
    return 0;
}

void CItinerary::MarkVisitedUpTo(int32_t aIndex) {
    // Includes aIndex itself. An index past the end marks every stop, a negative one none.
    for (int32_t i = 0; i <= aIndex && i < iCount; ++i) iStops[i].iFlags |= KStopVisited;
    Edited();
}

void CItinerary::MarkToVisitFrom(int32_t aIndex) {
    for (int32_t i = aIndex < 0 ? 0 : aIndex; i < iCount; ++i) iStops[i].iFlags &= ~KStopVisited;
    Edited();
}

// With aIndex 2 of four stops, 0 and 1 become visited, 2 and 3 to visit. Edited is not used, since
// it would drop the reached marks even when aClear is 0.
void CItinerary::SetNextStop(int32_t aIndex, int32_t aClear) {
    for (int32_t i = 0; i < iCount; ++i) {
        if (i < aIndex) iStops[i].iFlags |= KStopVisited;
        else iStops[i].iFlags &= ~KStopVisited;
        if (aClear) iStops[i].iFlags &= ~KStopReachedMarks;
    }
    iChanged = true;
}

bool CItinerary::AllVisited() const {
    for (int32_t i = 0; i < iCount; ++i)
        if (!(iStops[i].iFlags & KStopVisited)) return false;
    // Also true for an empty itinerary.
    return true;
}

// Leg 0 is the next one. For unvisited stops via, destination, via, destination, leg 0 is stops 0
// to 1 and leg 1 is stops 2 to 3. Returns 0 with the three outputs at -1 when there is no such
// leg.
int32_t CItinerary::GetLeg(int32_t& aFirst, int32_t& aDestination, int32_t& aLastReachable, int32_t aLeg,
                           int32_t aMark) {
    aFirst = aDestination = aLastReachable = -1;
    int32_t from = 0;
    for (int32_t leg = 0; leg <= aLeg; ++leg) {
        int32_t first = -1, destination = -1;
        for (int32_t i = from; i < iCount && destination < 0; ++i) {
            // Visited stops are passed over, so a leg may have gaps between its first stop and its
            // destination.
            if (iStops[i].iFlags & KStopVisited) continue;
            if (first < 0) first = i;
            if (iStops[i].iFlags & KStopDestination) destination = i;
        }
        // Via stops after the last destination do not make a leg.
        if (destination < 0) return 0;
        if (leg < aLeg) {
            from = destination + 1;
            continue;
        }
        int32_t firstOnMap = -1, last = -1;
        for (int32_t i = first; i <= destination; ++i) {
            const uint32_t flags = iStops[i].iFlags;
            if ((flags & KStopVisited) || (flags & KStopOffMap)) continue;
            if (firstOnMap < 0) firstOnMap = i;
            // Ends as the last unvisited stop on the map. It may lie before the destination, or
            // stay -1 when the whole leg is off the map.
            last = i;
        }
        // Off-map stops at the start of the leg are given up as visited: if stop 0 is off the map
        // and stop 1 on it, the leg starts at 1. With no stop on the map firstOnMap is -1 and
        // nothing is marked.
        if (aMark && firstOnMap > first) {
            for (int32_t i = first; i < firstOnMap; ++i) iStops[i].iFlags |= KStopVisited;
            iChanged = true;
            first = firstOnMap;
        }
        aFirst = first;
        aDestination = destination;
        aLastReachable = last;
        return 1;
    }
    return 0;
}

// Gives -1 without such a leg, 0 when its first stop is off the map, else 1. It passes aMark 0, so
// asking changes no stop.
int32_t CItinerary::HasLeg(int32_t aLeg) {
    int32_t first = -1, destination = -1, last = -1;
    if (!GetLeg(first, destination, last, aLeg, 0)) return -1;
    return (iStops[first].iFlags & KStopOffMap) ? 0 : 1;
}

int32_t CItinerary::NextDestinationIndex() {
    int32_t first = -1, destination = -1, last = -1;
    return GetLeg(first, destination, last, 0, 0) ? destination : -1;
}

int32_t CItinerary::GetStopInfo(int32_t& aFirst, int32_t& aSecond, int32_t& aLast, int32_t aLeg) {
    return GetLeg(aFirst, aSecond, aLast, aLeg, 0);
}

int32_t CItinerary::FindWaypoint(int32_t aN) const {
    int32_t seen = 0;
    for (int32_t i = 0; i < iCount; ++i) {
        const uint32_t flags = iStops[i].iFlags;
        // Compares the whole flag word, so a destination that is visited or has a reached mark is
        // not counted.
        if (flags != KStopDestination && flags != (KStopDestination | KStopOffMap)) continue;
        // aN counts from 0.
        if (seen++ == aN) return i;
    }
    return -1;
}

int32_t CItinerary::FindStop(const TLocation& aLocation) const {
    int32_t best = -1;
    double bestMetres = KSameStopMetres;
    for (int32_t i = 0; i < iCount; ++i) {
        // The nearer of the location's own point and the point entered for it decides.
        const double d = std::min(Metres(iStops[i].iPoint, aLocation.iPoint), Metres(iStops[i].iPoint, aLocation.iEntered));
        // Exactly 25 m still matches, and of two stops equally near the later one wins.
        if (d <= bestMetres) {
            best = i;
            bestMetres = d;
        }
    }
    return best;
}

int32_t CItinerary::MarkStopReached(const TLocation& aLocation, int32_t aFlag) {
    const int32_t at = FindStop(aLocation);
    if (at < 0) return 0;
    // Edited must not follow here, as it would clear the mark just set.
    iStops[at].iFlags |= KStopVisited | (aFlag ? KStopReachedB : KStopReachedA);
    iChanged = true;
    return 1;
}

void CItinerary::CheckAgainstMap(CData& aMap) {
    const TRect bounds = aMap.MapBounds();
    for (int32_t i = 0; i < iCount; ++i) {
        TItineraryStop& stop = iStops[i];
        // The bounds are tested first, which spares the road lookup for points outside. Inside
        // them a stop still needs a road to count as on the map.
        bool onMap = bounds.Contains(stop.iPoint);
        if (onMap) {
            TLocation placed;
            onMap = aMap.SnapLocationToRoad(placed, stop.iPoint, 0, nullptr, 0, 0) == 1;
        }
        if (onMap) stop.iFlags &= ~KStopOffMap;
        else stop.iFlags |= KStopOffMap;
    }
}

int32_t CItinerary::ResolveStop(TLocation& aOut, int32_t aIndex, CData& aMap) {
    if (aIndex < 0 || aIndex >= iCount) return -1;
    const TItineraryStop& stop = iStops[aIndex];
    const int32_t placed = aMap.SnapLocationToRoad(aOut, stop.iPoint, 0, &stop.iName, 0, 0);
    // Without a road the stop keeps its bare position, so aOut is usable even when the result is
    // 0.
    if (placed != 1) aOut.SetPosition(stop.iPoint, 0, &stop.iName);
    // Set after either way of placing, so the title and the entered point are those of the stop.
    aOut.iTitle = stop.iName;
    aOut.iEntered = stop.iPoint;
    return placed == 1 ? 1 : 0;
}

int32_t CItinerary::Save(const Tdes& aPath) const {
    std::string text = std::string(KHeader) + "\r\n";
    for (int32_t i = 0; i < iCount; ++i) {
        const TItineraryStop& stop = iStops[i];
        std::string name = namekey::Utf8Of(stop.iName);
        // A tab or line break in a name would break the line format, and Parse refuses control
        // characters. The unsigned cast keeps the UTF-8 bytes from 128 up untouched.
        for (char& c : name)
            if (static_cast<unsigned char>(c) < 32) c = ' ';
        char head[64];
        // Two coordinates of up to 11 characters, flags of up to 10 and three tabs fit well within
        // the 64 bytes.
        std::snprintf(head, sizeof head, "%d\t%d\t%u\t", stop.iPoint.x, stop.iPoint.y, stop.iFlags & KStoredFlags);
        text += head + name + "\r\n";
    }
    return searchfiles::Write(aPath, text.data(), int32_t(text.size()));
}

int32_t CItinerary::Load(const Tdes& aPath) {
    std::vector<uint8_t> bytes;
    // A failed read leaves the current stops as they were.
    if (const int32_t error = searchfiles::Read(aPath, KMaxFileBytes, bytes); error != 0) return error;
    return Parse(reinterpret_cast<const char*>(bytes.data()), int32_t(bytes.size()));
}

int32_t CItinerary::Parse(const char* aText, int32_t aLength) {
    if (!aText || aLength < 0 || aLength > KMaxFileBytes) return KErrGeneral;
    std::vector<TItineraryStop> stops;
    bool header = false;
    for (int32_t at = 0; at < aLength;) {
        int32_t end = at;
        while (end < aLength && aText[end] != '\n') ++end;
        std::string line(aText + at, size_t(end - at));
        // Steps over the line feed; a last line without one ends the loop as well.
        at = end + 1;
        // Lines may end with CR LF, as Save writes them, or with LF alone.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!header) {
            if (line != KHeader) return KErrGeneral;
            header = true;
            continue;
        }
        if (line.empty()) continue;
        size_t pos = 0;
        int64_t x = 0, y = 0, flags = 0;
        if (!TakeNumber(line, pos, -18000000, 18000000, x) || !TakeNumber(line, pos, -9000000, 9000000, y) ||
            !TakeNumber(line, pos, 0, KStoredFlags, flags))
            return KErrGeneral;
        // What follows the third tab, possibly nothing.
        const std::string name = line.substr(pos);
        // The name: valid UTF-8 without control characters, of at most 255 characters.
        int32_t chars = 0;
        const auto* p = reinterpret_cast<const uint8_t*>(name.data());
        for (size_t i = 0; i < name.size(); ++chars) {
            uint32_t code = 0;
            const int32_t n = namekey::Utf8SequenceLength(p + i, name.size() - i, &code);
            if (n <= 0 || code < 32) return KErrGeneral;
            i += size_t(n);
        }
        // Characters are counted, not bytes. The stop limit here also guarantees that the copy
        // into iStops below fits.
        if (chars > KMaxNameLength || int32_t(stops.size()) >= KMaxStops) return KErrGeneral;
        TItineraryStop stop;
        stop.iPoint = TPoint(int32_t(x), int32_t(y));
        namekey::SetFromUtf8(stop.iName, name);
        stop.iFlags = uint32_t(flags);
        stops.push_back(stop);
    }
    // An empty text has no header line and is refused.
    if (!header) return KErrGeneral;
    // Nothing was touched up to here, so a corrupt text leaves the old itinerary in place.
    Reset();
    for (const TItineraryStop& stop : stops) iStops[iCount++] = stop;
    // Must follow Reset, which clears it.
    iChanged = true;
    return 0;
}
