/*
 * Builds a place text in two slices: after Restart, the first Step reads the street and the second
 * the city, joining them as "street, city", while iState carries the position between calls.
 */
#include "tracking/LocationNameLookup.h"

#include "DataCore/Database/views/RoadMatcher.h"

void CLocationNameLookup::Restart(const TLocation& aLocation) {
    iLocation = aLocation;
    iStreet.SetLength(0);
    iCity.SetLength(0);
    iResult.SetLength(0);
    iState = EStreet;
}

int32_t CLocationNameLookup::Step(MRoadMatcher& aMap, int32_t aBudget) {
    (void)aBudget;  // each slice reads one name: well inside any budget
    if (!aMap.IsOpen()) {
        iState = EIdle;
        return -1;
    }
    switch (iState) {
    case EStreet: {
        if (iLocation.IsOnLine()) {
            TLineRec line = iLocation.iLine;
            // A street that cannot be matched is left empty and the look-up goes on, since the
            // city alone still makes a result.
            if (aMap.MatchLineStreetName(line, iStreet) < 0) iStreet.SetLength(0);
        }
        iState = ECity;
        return 1;
    }
    case ECity: {
        if (aMap.NearestCityName(iLocation.iPoint, iCity) < 0) iCity.SetLength(0);
        iResult = iStreet;
        if (iCity.Length() > 0) {
            if (iResult.Length() > 0) {
                iResult.AppendChar(',');
                iResult.AppendChar(' ');
            }
            iResult.Append(iCity);
        }
        iState = EDone;
        return iResult.Length() > 0 ? 0 : -1;
    }
    default:
        return -1;
    }
}
