/*
 * Flattens what a map pass is drawn from into one list of 64-bit integers plus a copy of the
 * viewport, so that two passes can be tested for equality. Gather fills the list in a fixed order:
 * view options, the caller's extra values, then the state read from the overlay places. SameAs
 * compares two gathered results position by position, so values carry no labels and their meaning
 * rests on that order alone. Views that cannot be expressed as values are marked not comparable
 * and match nothing.
 */
#include "screens/drivingview/MapPassInputs.h"

#include <cstring>
#include <type_traits>

#include "foundation/text/Tdes.h"
#include "render/overlays/NostraveMapRenderDelegate.h"

// The viewport is compared byte by byte: every byte of it is a value (no
// padding, no pointer), so a field added later takes part without a word.
static_assert(std::is_trivially_copyable_v<TMapViewport> && std::has_unique_object_representations_v<TMapViewport>,
              "the viewport must stay plain values for its byte comparison");

namespace {

void AddPoint(std::vector<int64_t>& aOut, const TPoint& aPoint) {
    aOut.push_back(aPoint.x);
    aOut.push_back(aPoint.y);
}

// Of iData and iPointAttrs only whether they are null goes in, as 0 or 1, so two records differing
// just in where those pointers lead give the same values.
void AddLine(std::vector<int64_t>& aOut, const TLineRec& aLine) {
    // The pointers are never stored (the driving view clears them).
    const int64_t values[] = {aLine.iFrom,   aLine.iTo,       aLine.iNameId,   aLine.iRoadNumberId, aLine.iLength,
                              aLine.iSpeed[0], aLine.iSpeed[1], aLine.iProfileSpeed, aLine.iClass,  aLine.iLevel,
                              aLine.iSector, aLine.iCount,    aLine.iFlags,    aLine.iExtra,
                              aLine.iData != nullptr,         aLine.iPointAttrs != nullptr};
    aOut.insert(aOut.end(), std::begin(values), std::end(values));
}

// What the render delegate reads of the places, in the order it reads them.
void AddPlaces(std::vector<int64_t>& aOut, MMapOverlayPlaces& aPlaces, int32_t aMarkerMode) {
    // The set is recorded by address, which tells one object from another but not a change inside
    // it; the reloading flag on the next line is therefore a value of its own.
    aOut.push_back(int64_t(reinterpret_cast<intptr_t>(aPlaces.PoiSets())));
    aOut.push_back(aPlaces.PoiSets() && aPlaces.PoiSets()->Reloading() ? 1 : 0);
    aOut.push_back(aPlaces.DeletedPointsFilter() ? 1 : 0);
    aOut.push_back(aPlaces.UserSkin() ? 1 : 0);
    aOut.push_back(int64_t(reinterpret_cast<intptr_t>(aPlaces.Palette())));
    aOut.push_back(aPlaces.FlashMessageShown() ? 1 : 0);
    const int32_t favourites = aPlaces.FavouriteCount();
    aOut.push_back(favourites);
    Tbuf<256> icon;
    for (int32_t i = 0; i < favourites; ++i) {
        AddPoint(aOut, aPlaces.Favourite(i));
        aPlaces.FavouriteIcon(i, icon);
        const uint8_t* bytes = icon.Ptr();
        // Icon bytes lie between 0 and 255, so the -1 pushed after them cannot be mistaken for one
        // and marks where an icon of varying length ends. One favourite at (5, 7) with icon bytes
        // 65 and 0 adds 1, 5, 7, 65, 0, -1.
        for (int32_t c = 0; c < icon.ByteLength(); ++c) aOut.push_back(bytes[c]);
        aOut.push_back(-1);
    }
    TPoint point;
    aOut.push_back(aPlaces.Home(point) ? 1 : 0);
    AddPoint(aOut, point);
    // Reset so that the home coordinates cannot remain in the values recorded for the marked
    // position.
    point = TPoint();
    aOut.push_back(aPlaces.MarkedPosition(point) ? 1 : 0);
    AddPoint(aOut, point);
    TPoint departure, destination;
    bool hasDeparture = false, hasDestination = false;
    const TPoint* vias = nullptr;
    int32_t viaCount = 0, passed = 0;
    const bool markers = aPlaces.RouteMarkers(aMarkerMode, departure, hasDeparture, vias, viaCount, passed,
                                              destination, hasDestination);
    aOut.push_back(markers ? 1 : 0);
    // Without markers only the 0 above is recorded, and whatever the call left in its output
    // variables stays out of the comparison.
    if (markers) {
        aOut.push_back(hasDeparture ? 1 : 0);
        AddPoint(aOut, departure);
        aOut.push_back(hasDestination ? 1 : 0);
        AddPoint(aOut, destination);
        aOut.push_back(passed);
        // A null via array counts as zero vias whatever viaCount says: null with a count of 3
        // records 0 and no points, and the loop below is skipped by the same test.
        aOut.push_back(vias ? viaCount : 0);
        for (int32_t i = 0; vias && i < viaCount; ++i) AddPoint(aOut, vias[i]);
        TPoint exact;
        aOut.push_back(aPlaces.ExactDestination(exact) ? 1 : 0);
        AddPoint(aOut, exact);
    }
    MTrafficIncidents* traffic = aPlaces.Traffic();
    // A missing traffic object and one that shows no incidents both record a single 0, and the
    // incident list is read in neither case.
    const bool incidents = traffic && traffic->ShowsIncidents();
    aOut.push_back(incidents ? 1 : 0);
    if (incidents) {
        const int32_t count = traffic->IncidentCount();
        aOut.push_back(count);
        for (int32_t i = 0; i < count; ++i) {
            AddPoint(aOut, traffic->IncidentPosition(i));
            aOut.push_back(traffic->IncidentIcon(i));
        }
    }
    MPoiWarner* warner = aPlaces.Warner();
    const bool warning = warner && warner->Active();
    aOut.push_back(warning ? 1 : 0);
    if (warning) {
        aOut.push_back(warner->HasValidFix() ? 1 : 0);
        aOut.push_back(warner->WarningPending() ? 1 : 0);
        const int32_t count = warner->WarnedCount();
        aOut.push_back(count);
        // Shared by the warned list and the current warning, so both use the same six values per
        // point. The exclusion state is asked from the warner each time, as it is not taken from
        // the point itself.
        auto add = [&](const TWarnedPoint& aPoint) {
            AddPoint(aOut, aPoint.iWorld);
            aOut.push_back(aPoint.iCategory);
            aOut.push_back(aPoint.iVariant);
            aOut.push_back(aPoint.iCamera ? 1 : 0);
            aOut.push_back(warner->Excluded(aPoint) ? 1 : 0);
        };
        for (int32_t i = 0; i < count; ++i) add(warner->Warned(i));
        TWarnedPoint current;
        const bool hasCurrent = warner->Current(current);
        aOut.push_back(hasCurrent ? 1 : 0);
        // The current point is added only when the warner supplied one; otherwise its unfilled
        // fields would enter the values.
        if (hasCurrent) add(current);
    }
}

}  // namespace

// Appends to aOut without clearing it, and the caller must start from an empty list. The refusal
// comes before the first append, so on false aOut is unchanged.
bool MapViewOptionValues(const TMapViewOptions& o, std::vector<int64_t>& aOut) {
    // A location or a road list to highlight is drawn from records the
    // values do not hold: such a view is drawn every time.
    if (o.iLocation.iKind != ELocationEmpty || o.iRoadList.Count() > 0) return false;
    const int64_t head[] = {
        o.iViewId, o.iPerspective, o.iDrivingView, o.iShowRoute, o.iShowOneWayArrows, o.iShowPoints,
        o.iShowLineName, o.iNameLanguage, o.iLabelOffsetX, o.iLabelOffsetY, o.iAvoidDisplayMask, o.iShowBorders,
        o.iShowAreas, o.iPerspectiveSmoothing, o.iShowRasterImages, o.iNight, o.iRouteWindowRequest,
        o.iRouteWindowParameter, o.iRouteGeneration, o.iRouteProgressIndex};
    aOut.insert(aOut.end(), std::begin(head), std::end(head));
    AddPoint(aOut, o.iPosition);
    AddLine(aOut, o.iCurrentLine);
    const int64_t tail[] = {
        o.iManoeuvreReference, o.iRouteStyle, o.iFirstDetail, o.iSecondDetail, o.iMaxNodeClass, o.iPoiGrid,
        o.iLabelSlots, o.iShowPois, o.iShowFavourites, o.iShowTraffic, o.iRouteMarkerMode, o.iFontIndex,
        o.iShowTargetLine, o.iAreaDetailParameter, o.iCoarseRoadDetail, o.iLabelsMayCoverLocationRoad,
        o.iAllAreaTextures, o.iWaterTexture, o.iKeepTarget, o.iResetPanPhase, o.iShowMarkedPosition,
        o.iKeepCollectedPoints, o.iShowLocationTexts, o.iDistance, o.iHighlightFlags, o.iChineseLawRules,
        o.iHighlightedRoundabout.iValue1, o.iHighlightedRoundabout.iValue2};
    aOut.insert(aOut.end(), std::begin(tail), std::end(tail));
    AddPoint(aOut, o.iTargetPoint);
    AddPoint(aOut, o.iHighlightedRoundabout.iPosition);
    // Sprites are compared by address, not by their pixels, and a null entry becomes an ordinary
    // value that still holds its place.
    for (const CSprite* sprite : o.iRoundaboutSprites) aOut.push_back(int64_t(reinterpret_cast<intptr_t>(sprite)));
    return true;
}

// Replaces the earlier contents entirely, so one object can be reused for pass after pass. If the
// options are refused, the list stays empty and aPlaces is not queried. The leading 1 or 0 records
// whether places were given at all.
void TMapPassInputs::Gather(const TMapViewOptions& aOptions, const TMapViewport& aViewport,
                            MMapOverlayPlaces* aPlaces, const std::vector<int64_t>& aOthers) {
    iValues.clear();
    iViewport = aViewport;
    iComparable = MapViewOptionValues(aOptions, iValues);
    if (!iComparable) return;
    iValues.insert(iValues.end(), aOthers.begin(), aOthers.end());
    iValues.push_back(aPlaces ? 1 : 0);
    if (aPlaces) AddPlaces(iValues, *aPlaces, aOptions.iRouteMarkerMode);
}

// An object that is not comparable is unequal even to itself, which keeps two empty lists from
// passing as a match. The flags and the fixed-size viewport are checked first, so the longer list
// is compared only when those agree.
bool TMapPassInputs::SameAs(const TMapPassInputs& aOther) const {
    return iComparable && aOther.iComparable && std::memcmp(&iViewport, &aOther.iViewport, sizeof iViewport) == 0 &&
           iValues == aOther.iValues;
}
