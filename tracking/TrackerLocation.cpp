// The tracker's current location (cached from the match of the last fix, or
// snapped to the nearest road), its name, the location text looked up in
// slices, and the speed-dependent volume.
#include <algorithm>

#include "DataCore/Database/views/RoadMatcher.h"
#include "foundation/active/Active.h"
#include "foundation/geometry/MapDistance.h"
#include "tracking/GpsTracker.h"
#include "tracking/LocationNameLookup.h"

namespace {

// The address point is left out of what callers receive, while the source, being const, keeps its
// own.
void CopyWithoutAddressPoint(TLocation& aOut, const TLocation& aSource) {
    aOut = aSource;
    aOut.SetAddressPoint(nullptr);
}

} // namespace

void CGpsTracker::RefreshCachedLocation() {
    MRoadMatcher* map = iMatcher ? iMatcher->Map() : nullptr;
    // With no open map the location is emptied and both its points take the last accepted
    // position, so callers still get coordinates, but no road.
    if (!map || !map->IsOpen()) {
        iCachedLocation.Reset();
        iCachedLocation.iKind = 0;
        iCachedLocation.iEntered = iCachedLocation.iPoint = iLastAcceptedPosition;
        iCacheValid = 0;
        return;
    }
    // An exact match of position is required for reuse: a vehicle that has not moved costs no
    // second road search, and any change of position snaps again.
    if (iCacheValid && iCachedLocation.iKind != ELocationEmpty && iCachedLocation.iEntered == iLastAcceptedPosition)
        return;
    TLocation fresh;
    const int32_t attached = map->SnapLocation(fresh, iLastAcceptedPosition, 7);
    // Without a road near, the place is the bare position: an older street
    // must not stand for where the vehicle is now.
    iCachedLocation = fresh;
    if (attached == 1) {
        iCachedLocation.GetFormattedName(false, false);
        iCacheValid = 1;
    }
}

// While matched, the cache is handed out as it stands; only without a match is it snapped afresh
// to the last accepted position.
int32_t CGpsTracker::GetCurrentLocation(TLocation& aOut) {
    if (!iMatchedLocation) RefreshCachedLocation();
    CopyWithoutAddressPoint(aOut, iCachedLocation);
    return aOut.iKind != ELocationEmpty ? 1 : 0;
}

// A matched location with a title counts as near without measuring. Otherwise, even when matched
// but untitled, the cache is refreshed and the distance to its point decides: 1499 passes, 1500
// does not.
int32_t CGpsTracker::IsCurrentLocationNear() {
    if (iMatchedLocation && iCachedLocation.iTitle.Length() > 0) return 1;
    RefreshCachedLocation();
    if (!iCacheValid) return 0;
    iCachedLocation.GetFormattedName(false, false);
    return MapDistance(iLastAcceptedPosition, iCachedLocation.iPoint) < 1500 ? 1 : 0;
}

int32_t CGpsTracker::GetNearCurrentLocation(TLocation& aOut) {
    // This runs before the copy because it may replace the cached location; aOut is filled even
    // when the answer is 0.
    const int32_t near = IsCurrentLocationNear();
    CopyWithoutAddressPoint(aOut, iCachedLocation);
    return near;
}

void CGpsTracker::GetCachedLocation(TLocation& aOut) const { CopyWithoutAddressPoint(aOut, iCachedLocation); }

// Prefers the title of a match, then the city, then whatever title is left, possibly empty. The
// reference points into the cached location, so its text changes with the next refresh; copy it to
// keep it.
const Tdes& CGpsTracker::GetCurrentLocationName() {
    if (iMatchedLocation && iCachedLocation.iTitle.Length() > 0) return iCachedLocation.iTitle;
    MRoadMatcher* map = iMatcher ? iMatcher->Map() : nullptr;
    // The city found is stored in the cached location, so the map is asked again only while that
    // field is empty.
    if (iCachedLocation.iCity.Length() == 0 && map && map->IsOpen())
        map->NearestCityName(iCachedLocation.iEntered, iCachedLocation.iCity);
    if (iCachedLocation.iCity.Length() > 0) return iCachedLocation.iCity;
    return iCachedLocation.iTitle;
}

// Each call does at most one slice of a running lookup or starts a new one. A running lookup goes
// on even if the match is lost meanwhile; a new one needs a match.
void CGpsTracker::StepLocationNameLookup() {
    MRoadMatcher* map = iMatcher ? iMatcher->Map() : nullptr;
    if (!iLookup || !map || !map->IsOpen()) return;
    if (iLookup->IsRunning()) {
        const int32_t r = iLookup->Step(*map, 50);
        if (r == 1) return;
        // The ten-second pause follows every ended lookup, including one that brought no text, so
        // failures are not retried at once.
        iNextLookupTime = TickCountMs() + 10000;
        // The result is read before Abandon, while the lookup still holds it.
        if (r == 0 && iLookup->Result()) SetLocationText(*iLookup->Result());
        iLookup->Abandon();
        return;
    }
    if (!iMatchedLocation || TickCountMs() < iNextLookupTime) return;
    iNameScratch.SetLength(0);
    // A place name at the node settles the text at once and spares the sliced lookup.
    if (iCachedLocation.HasNode() && map->NodePlaceName(iCachedLocation.iNode.iId, iNameScratch) > 0) {
        SetLocationText(iNameScratch);
        iNextLookupTime = TickCountMs() + 10000;
        return;
    }
    iLookup->Restart(iCachedLocation);
}

int32_t CGpsTracker::SetLocationText(const Tdes& aText) {
    bool same = aText.Length() == iLocationText.Length();
    // Starting from equal lengths keeps the index within both texts.
    for (int32_t i = 0; same && i < aText.Length(); ++i) same = aText.CharAt(i) == iLocationText.CharAt(i);
    if (!same) iLocationText = aText;
    if (iTrackerEnvironment && iTrackerEnvironment->IsFeatureEnabled(22))
        return iTrackerEnvironment->LocationTextChanged(iLocationText);
    return 0;
}

// Interpolates between about 15 below and 15 above the base as speed goes from 20 to 100 km/h.
// Base 50 at 60 km/h: s is 40, low 35, high 65, giving 35 + 30 * 40 / 80 = 50.
int32_t SpeedDependentVolume(int32_t aBase, int32_t aSpeedKmh, int32_t aHasSpeed, int32_t aLowFloor) {
    // An unknown speed counts as 70 km/h (s = 50), a little above the middle of the range.
    const int32_t s = (!aHasSpeed || aSpeedKmh == -1) ? 50 : std::clamp(aSpeedKmh - 20, 0, 80);
    int32_t low = aBase - 15;
    // These floors meet the plain formula at its limits: base 20 gives 5 and base 25 gives 10
    // either way.
    if (aLowFloor && aBase < 20) low = 5;
    if (!aLowFloor && aBase < 25) low = 10;
    const int32_t high = std::min(aBase + 15, 100);
    const int32_t v = low + (high - low) * s / 80;
    // For bases of 0 to 100 the result already lies above this minimum; it matters only for a base
    // below that range.
    return std::max(v, aLowFloor ? 0 : 10);
}

void CGpsTracker::UpdateSpeedVolume(int32_t aApplyToMusic) {
    if (!iTrackerEnvironment) return;
    TSpeedVolumeSettings settings;
    iTrackerEnvironment->ReadSpeedVolume(settings);
    // An active call, when either feature is on, lets the volume be set although sound is off.
    const bool call = (iTrackerEnvironment->IsFeatureEnabled(42) || iTrackerEnvironment->IsFeatureEnabled(43)) &&
                      settings.iPhoneCallActive;
    if (!settings.iSoundOn && !call) return;
    if (iTrackerEnvironment->IsFeatureEnabled(67) && settings.iMusicOwnsVolume) return;
    int32_t v = settings.iBaseVolume;
    // The second volume mode suspends the speed dependence only together with feature 51;
    // otherwise the base volume is used unchanged.
    if ((!settings.iSecondVolumeMode || !iTrackerEnvironment->IsFeatureEnabled(51)) && settings.iSpeedDependent &&
        iTrackerEnvironment->IsFeatureEnabled(52)) {
        const int32_t hasSpeed = (HasValidFix() || iDeadReckoning) ? 1 : 0;
        v = SpeedDependentVolume(settings.iBaseVolume, iSpeed, hasSpeed, iTrackerEnvironment->IsFeatureEnabled(53));
    }
    // The environment is called only when the level changes; a different aApplyToMusic alone sends
    // nothing.
    if (v != iLastVolume) {
        iTrackerEnvironment->SetVolumeLevel(v, aApplyToMusic);
        iLastVolume = v;
    }
}
