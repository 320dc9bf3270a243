// Stored locations (favourites, recent destinations, the places of the
// per-map file) checked against the open map.
#include <cstdlib>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/records/RoadId.h"
#include "DataCore/Database/streets/HouseNumberRanges.h"
#include "DataCore/Database/streets/Location.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "foundation/stream/SerialStream.h"

namespace {

constexpr int32_t KPointOfInterest = 6;
constexpr int32_t KAddress = 5;
constexpr int32_t KWordAddressOrder = 872;
constexpr int32_t KNameWithoutRoadNumber = 0x10;
constexpr int32_t KWordLanguage = 2;
constexpr int32_t KWordSpeedDataWarning = 39880;
constexpr int32_t KHighestRoadClass = 8;
constexpr uint32_t KNodeItself = 15;

bool IsPlaceKind(int32_t aKind) { return (aKind >= 1 && aKind <= 4) || aKind == 8; }

// Keeps the entries whose valid-on-map flag is set, in their order.
void KeepFlagged(TLocation* aLocations, int32_t& aCount) {
    int32_t kept = 0;
    for (int32_t i = 0; i < aCount; ++i) {
        if (!aLocations[i].iOnMap) continue;
        if (kept != i) aLocations[kept] = aLocations[i];
        ++kept;
    }
    aCount = kept;
}

// The map's own check of a stored location (its answer is kept in the
// location); a failed read counts as not on the map and is not kept.
bool StillOnMap(CData& aData, TLocation& aLocation) {
    const int32_t onMap = aLocation.IsValidOnMap(aData);
    if (onMap < 0) aLocation.iOnMap = 0;
    return onMap > 0;
}

} // namespace

bool CGameEnvironment::ResolveLocation(TLocation& aOut, const TPoint& aPoint, int32_t aKind, int32_t aFlags,
                                       const Tdes* aName, int32_t aValue, int32_t) {
    if (aPoint.x < -36000000 || aPoint.x > 36000000 || aPoint.y < -9000000 || aPoint.y > 9000000) return false;
    bool placed = false;
    if (iMapData && iLocationResolver) {
        placed = iLocationResolver->Resolve(aOut, aPoint, aKind, aFlags, aName);
    } else if (iMapData) {
        // The map's own lookups: flag 1 a line only, else the nearest node or line.
        const int32_t nameStyle = aFlags & KNameWithoutRoadNumber;
        placed = (aFlags & 1) ? iMapData->SetLocationToNearestLine(aOut, aPoint, aKind, aName, 0, 0, nameStyle) == 1
                              : iMapData->SnapLocationToRoad(aOut, aPoint, aKind, aName, 0, nameStyle) == 1;
        if (placed && !aName) aOut.GetFormattedName(SettingsWord(KWordAddressOrder) != 0, true);
    }
    if (placed) {
        if (aKind == KPointOfInterest) aOut.iPacked = aValue;
        return true;
    }
    aOut.Reset();
    if (aFlags & 8) {
        aOut.SetPosition(aPoint, aKind, aName);
        if (aName) aOut.iName = *aName;
        if (aKind == KPointOfInterest) aOut.iPacked = aValue;
    }
    return false;
}

int32_t CGameEnvironment::RevalidateLocation(TLocation& aLocation) {
    if (!iMapData) return 0;
    const TRect& bounds = iMapData->Info().iMapRect;
    if (aLocation.iKind == ELocationEmpty || !bounds.Contains(aLocation.iPoint) || aLocation.iName.ByteLength() == 0) {
        aLocation.Reset();
        return 0;
    }
    // The point-of-interest categories of the map (their table comes with
    // its subsystem) decide whether a stored point of interest still exists.
    TLocation resolved;
    const int32_t value = aLocation.iOrigin == KPointOfInterest ? aLocation.iPacked : 0;
    const bool placed = ResolveLocation(resolved, aLocation.iPoint, aLocation.iOrigin, 2, &aLocation.iName, value, -1);
    if (!placed || resolved.iTitle.ByteLength() == 0) {
        aLocation.Reset();
        return 0;
    }
    if (aLocation.HasHouseNumber()) {
        // The number of the new line nearest in value to the stored one.
        CSimpleArray<THouseNumber> numbers(8);
        const int32_t wanted = aLocation.iHouseNumber.ParseNumber();
        if (iMapData->GetLineHouseNumbers(resolved, numbers) > 0) {
            int32_t best = -1;
            int64_t bestGap = 0;
            for (int32_t i = 0; i < numbers.Count(); ++i) {
                const int64_t gap = std::llabs(int64_t(numbers[i].ParseNumber()) - wanted);
                if (best < 0 || gap < bestGap) {
                    best = i;
                    bestGap = gap;
                }
            }
            resolved.SetHouseNumber(numbers[best]);
            if (aLocation.iOrigin == KAddress) resolved.GetFormattedName(SettingsWord(KWordAddressOrder) != 0, true);
        }
    } else if (aLocation.iKind == ELocationStreet) {
        // A whole street comes back only as that street (or its crossing).
        if (iMapData->CompleteStreetLocation(resolved, aLocation) != 1) {
            aLocation.Reset();
            return 0;
        }
    }
    aLocation = resolved;
    aLocation.iOnMap = 1;
    return 1;
}

bool CGameEnvironment::HasValidLocation(TLocation* aLocations, int32_t& aCount) {
    if (!iMapData || aCount <= 0) return false;
    int32_t found = -1;
    for (int32_t i = 0; i < aCount && found < 0; ++i) {
        TLocation& entry = aLocations[i];
        if (entry.iOnMap || StillOnMap(*iMapData, entry) || RevalidateLocation(entry)) {
            entry.iOnMap = 1;
            found = i;
        }
    }
    if (found == 0) return true;
    // Entries after the first valid one were not examined; they stay only
    // when their flag was already set.
    KeepFlagged(aLocations, aCount);
    return found >= 0;
}

int32_t CGameEnvironment::DropInvalidLocations(TLocation* aLocations, int32_t& aCount) {
    if (!iMapData) return 0;
    if (aCount <= 0) return 1;
    bool anyInvalid = false;
    for (int32_t i = 0; i < aCount; ++i) {
        TLocation& entry = aLocations[i];
        if (entry.iOnMap) continue;
        if (StillOnMap(*iMapData, entry) || RevalidateLocation(entry)) entry.iOnMap = 1;
        else anyInvalid = true;
    }
    if (anyInvalid) KeepFlagged(aLocations, aCount);
    return 1;
}

void CGameEnvironment::SerializeMapSettings(CSerialStream& aStream) {
    CGameSettings* settings = GetSettings();
    if (aStream.Error() || !settings) return;
    // Places are stamped with the map they were stored for.
    aStream.iContextA = iMapId;
    if (aStream.Version() >= 4040) {
        int32_t marker = 123;  // readers ignore its value
        aStream.Int(marker);
    }
    TMapSettingsContext context{iMapData, &aStream, this};
    settings->SerializeMap(aStream, &context, &CGameEnvironment::SerializeMapLocation);
}

int32_t CGameEnvironment::SerializeMapLocation(void* aContext, TLocation& aLocation, int32_t aCheck) {
    const TMapSettingsContext& context = *static_cast<const TMapSettingsContext*>(aContext);
    CSerialStream& stream = *context.iStream;
    aLocation.Serialize(stream);
    if (stream.IsWriting()) return 1;
    // A cached answer belongs to what the slot held before this read.
    aLocation.iOnMap = 0;
    if (!aCheck) return 1;
    // Stored stamps never lie below the lowest stamp, so neither does the
    // map id they are compared with.
    const int32_t mapStamp = stream.iContextA < KLowestLocationStamp ? KLowestLocationStamp : stream.iContextA;
    if (aLocation.iStamp == mapStamp && context.iMapDatabase) {
        const int32_t onMap = aLocation.IsValidOnMap(*context.iMapDatabase);
        if (onMap) return onMap;
    }
    return context.iEnvironment->RevalidateLocation(aLocation);
}

bool CGameEnvironment::NeedsSpeedDataWarning(TLocation aDeparture, TLocation aDestination) {
    if (!IsPlaceKind(aDeparture.iKind) || !IsPlaceKind(aDestination.iKind)) return false;
    const int32_t language = SettingsWord(KWordLanguage);
    if (language != 0 && language != 2 && language != 34) return false;
    if (!SettingsWord(KWordSpeedDataWarning)) return false;
    // Whether both roads lie in one speed-data area other than the last one
    // is the map database's answer, which it does not give yet: no warning.
    return false;
}

bool CGameEnvironment::GetLocationRoadId(const TLocation& aLocation, uint32_t& aRoadId) {
    aRoadId = 0;
    if (!iMapData) return false;
    if (aLocation.IsOnLine()) {
        TNodeRec node;
        if (!iMapData->ReadNode(aLocation.GetNode().iId, &node)) return false;
        TLineRec line;
        const int32_t index = iMapData->FindLineIndexToNode(&line, node, aLocation.GetLine().iTo);
        if (index < 0 || (line.iClass & 0xF) > KHighestRoadClass) return false;
        // The whole record, completed from its other end, must read.
        if (iMapData->CompleteLineFromReverse(line) != 0) return false;
        aRoadId = uint32_t(node.iId) | uint32_t(index) << 28;
        return true;
    }
    // The location's line, else its node.
    TNodeRec node;
    uint32_t reference = 0;
    const TLineRec& stored = aLocation.iLine;
    if (stored.iFrom >= 0 && iMapData->ReadNode(stored.iFrom, &node)) {
        TLineRec line;
        const int32_t index = iMapData->FindLineIndexToNode(&line, node, stored.iTo);
        if (index < 0) return false;
        reference = uint32_t(node.iId) | uint32_t(index) << 28;
    } else if (aLocation.HasNode() && iMapData->ReadNode(aLocation.GetNode().iId, &node)) {
        reference = uint32_t(node.iId) | KNodeItself << 28;
    } else {
        return false;
    }
    TLineRec lines[KMaxNodeLines];
    const int32_t count = iMapData->ReadNodeLines(node, ELineReadPlain, lines, KMaxNodeLines);
    if (count < 0) return false;  // the line list cannot be read
    int32_t examined = 0;
    for (int32_t i = count - 1; i >= 0; --i) {
        if ((lines[i].iClass & 0xF) > KHighestRoadClass) continue;
        if (iMapData->CompleteLineFromReverse(lines[i]) != 0) return false;  // a record that does not read
        ++examined;
    }
    if (examined == 0) return false;
    aRoadId = reference;
    return true;
}
