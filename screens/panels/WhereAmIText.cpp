/*
 * Turns a position into a sentence about the street and its nearest crossings, and into latitude
 * and longitude texts. Update does the map search and keeps the street name, the closest crossing
 * on either side and the age of the fix; BuildDescription picks a sentence from these, and
 * FormatCoordinates formats the stored position. Fill runs the last two into the panel's values,
 * so Update has to be called before it.
 */
#include "screens/panels/WhereAmIText.h"

#include "DataCore/Database/Data.h"
#include "DataCore/Database/streets/Streets.h"
#include "app/GameEnvironment.h"
#include "foundation/geometry/Headings.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/text/TextUtil.h"
#include "screens/panels/WhereAmIPanel.h"
#include "search/NameFinder.h"
#include "ui/framework/Gadget.h"
#include "foundation/geometry/GeoData.h"

namespace {

// How the place was found: a road snap of the screen's own, a nearest line.
constexpr int32_t KSnapOrigin = 7;
constexpr int32_t KLineOrigin = 5;
constexpr int32_t KReverseBudgetMs = 500;
// Texts: the "near" forms; the "on" and "at" forms are 6 lower.
constexpr int32_t KTextNearX = 3722, KTextNearCorner = 3720, KTextNearBetween = 3721;
// Used when the fix is at least about half a minute old; these forms also take the number of
// minutes.
constexpr int32_t KTextWasNearX = 3725, KTextWasNearCorner = 3723, KTextWasNearBetween = 3724;
// Subtracted from either group: 3722 becomes 3716, and 3725 becomes 3719.
constexpr int32_t KOnOffset = 6;
constexpr int32_t KTextMetres = 49, KTextYards = 47;
constexpr int32_t KWordMetric = 812, KWordCoordinateFormat = 810;

// The kinds of snap that Update accepts as they are; for others it looks for the nearest line
// instead.
bool IsPlaceOnStreet(int32_t aKind) {
    return aKind == ELocationStreet || aKind == ELocationOnLine || aKind == ELocationOnLineByAddress ||
           aKind == ELocationAddressPoint;
}

// The packed degree-minute form of a map coordinate (1/100,000 degree).
int32_t Packed(int32_t aValue) { return (aValue / 100000) * 1000000 + (aValue % 100000) * 6; }

}  // namespace

// The steps grow with the distance: 7 stays 7, 8 becomes 10, 74 becomes 75 and 310 becomes 300.
// BuildDescription passes yards through it as well.
int32_t CWhereAmIDescription::RoundDistance(int32_t aMetres) {
    if (aMetres < 8) return aMetres;
    if (aMetres < 70) return (aMetres + 5) / 10 * 10;
    if (aMetres < 300) return (aMetres + 13) / 25 * 25;
    return (aMetres + 25) / 50 * 50;
}

// Clears the earlier result first, so an early return leaves no old street or crossing behind.
// Returns 1 once a place is known, even if no crossings are found, and 0 without a map or a usable
// place.
int32_t CWhereAmIDescription::Update(CGameEnvironment& aEnvironment, const TPoint& aPosition, int32_t aLive,
                                     int32_t aSecondsWithoutFix) {
    iPosition = aPosition;
    iSecondsWithoutFix = aLive ? 0 : aSecondsWithoutFix;
    iSnapped.Reset();
    iCurrent.Reset();
    iAhead = iBehind = TSide();
    iStreet.SetLength(0);
    CData* map = aEnvironment.GetMapData();
    if (!map) return 0;
    bool snapped = false;
    // A live position uses the location the environment already holds; a position of 0,0 or one
    // that is not live is snapped here.
    if (aLive && (aPosition.x != 0 || aPosition.y != 0)) {
        snapped = aEnvironment.GetCurrentLocation(iSnapped) == 1;
    } else {
        snapped = map->SnapLocationToRoad(iSnapped, aPosition, KSnapOrigin, nullptr, 0, 0) == 1;
    }
    if (snapped && IsPlaceOnStreet(iSnapped.iKind)) {
        iCurrent = iSnapped;
    } else if (map->SetLocationToNearestLine(iCurrent, aPosition, KLineOrigin, nullptr, 0, 0, 0) != 1) {
        // With no line nearby the snap result is kept, but an empty one or a bare position does
        // not count as found.
        iCurrent = iSnapped;
        return iCurrent.iKind != ELocationEmpty && iCurrent.iKind != ELocationPosition ? 1 : 0;
    }
    if (CNameFinder* finder = aEnvironment.GetNameFinder()) finder->ReverseGeocode(iCurrent, KReverseBudgetMs);
    // The street: its name with the house number first; a motorway by its name alone.
    const bool motorway = iCurrent.IsOnLine() && (iCurrent.iLine.iClass & 0xF) == 0;
    iCurrent.FormatAddress(iStreet, !motorway, false);
    // Only the street text is replaced here; iCurrent stays the city. If no line is found, the
    // address formatted above remains.
    if (iCurrent.IsSizedCity()) {
        TLocation line;
        if (map->SetLocationToNearestLine(line, iCurrent.iPoint, KSnapOrigin, nullptr, 50, 0, 0) == 1) {
            line.FormatAddress(iStreet, true, false);
        }
    }
    // Other kinds, such as an address point, stop here with both sides unset, which later gives
    // the sentence that names the street alone.
    if (iCurrent.iKind != ELocationStreet && iCurrent.iKind != ELocationOnLine &&
        iCurrent.iKind != ELocationOnLineByAddress) {
        return 1;
    }
    CCrossings crossings;
    // A copy, so nothing the crossing search does to its argument reaches iCurrent.
    TLocation street = iCurrent;
    if (map->GetStreetCrossings(street, crossings) < 0) return 1;
    const TPoint here = iCurrent.iPoint;
    const TNodeRec& second = iCurrent.iSecondNode;
    // Ahead means towards the line's second node, not the direction of travel.
    iStreetBearing = MapBearing(here, TPoint(second.iX, second.iY));
    const int32_t used = std::min(crossings.Count(), KMaxCrossings);
    for (int32_t i = 0; i < used; ++i) {
        const TCrossing& crossing = crossings[i];
        if (crossing.iNode == -1) continue;
        TNodeRec node;
        if (!map->ReadNode(crossing.iNode, &node)) continue;
        const TPoint at(node.iX, node.iY);
        const int32_t metres = MapDistance(here, at);
        // With a street bearing of 40, a crossing at bearing 60 is 20 apart and lies ahead; one at
        // 200 is 160 apart and lies behind. Exactly 90 counts as behind.
        TSide& side = AngleDifference(MapBearing(here, at), iStreetBearing) >= 90 ? iBehind : iAhead;
        // Keeps the nearest crossing of each side, and the first one when distances are equal. The
        // name is copied because the crossing list ends with this function.
        if (side.iIndex == -1 || metres < side.iMetres) {
            side.iIndex = i;
            side.iMetres = metres;
            side.iName.Copy(*crossing.iText);
        }
    }
    return 1;
}

void CWhereAmIDescription::BuildDescription(CAnyGadget& aScreen, Tdes& aOut) {
    aOut.SetLength(0);
    // A place on no road of the map (a snap that found nothing leaves a bare
    // position) has no street to name: it is told as no location.
    if (iCurrent.iKind == ELocationEmpty || iCurrent.iKind == ELocationPosition) {
        aOut.CopyZ("???");
        return;
    }
    const bool metric = aScreen.SettingsWord(KWordMetric) != 0;
    Tptr unit(aScreen.GetText(metric ? KTextMetres : KTextYards));
    // Yards are converted first and rounded afterwards: 200 metres become 218 yards and are told
    // as 225.
    auto spoken = [&](int32_t aMetres) { return RoundDistance(metric ? aMetres : aMetres * 1094 / 1000); };
    // True when the described point is exactly the snapped one; the "on" and "at" texts are then
    // used instead of "near".
    const bool at = iCurrent.iPoint == iSnapped.iPoint;
    const int32_t shift = at ? -KOnOffset : 0;
    // Rounded to the nearest minute: 29 seconds give 0 and keep the present tense, 30 give 1, and
    // 90 give 2.
    const int32_t minutes = (iSecondsWithoutFix + 30) / 60;
    auto text = [&](int32_t aNow, int32_t aThen) { return Tptr(aScreen.GetText((minutes > 0 ? aThen : aNow) + shift)); };
    // A between or corner sentence is built only when both sides have a crossing; otherwise the
    // street stands alone.
    if (iAhead.iIndex == -1 || iBehind.iIndex == -1) {
        if (minutes > 0) FillText(text(KTextNearX, KTextWasNearX), {iStreet, minutes}, aOut);
        else FillText(text(KTextNearX, KTextWasNearX), {iStreet}, aOut);
        return;
    }
    // Compares the unrounded metres, and the crossing behind wins when both are close enough.
    const TSide* corner = iBehind.iMetres <= KCornerMetres ? &iBehind : iAhead.iMetres <= KCornerMetres ? &iAhead : nullptr;
    if (corner) {
        if (minutes > 0) FillText(text(KTextNearCorner, KTextWasNearCorner), {iStreet, corner->iName, minutes}, aOut);
        else FillText(text(KTextNearCorner, KTextWasNearCorner), {iStreet, corner->iName}, aOut);
        return;
    }
    const int32_t behind = spoken(iBehind.iMetres), ahead = spoken(iAhead.iMetres);
    if (minutes > 0) {
        FillText(text(KTextNearBetween, KTextWasNearBetween),
                 {iStreet, iBehind.iName, behind, unit, iAhead.iName, ahead, unit, minutes}, aOut);
    } else {
        FillText(text(KTextNearBetween, KTextWasNearBetween), {iStreet, iBehind.iName, behind, unit, iAhead.iName, ahead, unit},
                 aOut);
    }
}

// Formats the position given to Update, not the point snapped to the road.
void CWhereAmIDescription::FormatCoordinates(CGameEnvironment& aEnvironment, Tdes& aLatitude, Tdes& aLongitude) const {
    const int32_t format = aEnvironment.SettingsWord(KWordCoordinateFormat);
    CGeoData latitude(format, CGeoData::ELatitude);
    // For 4373450 the packed form is 43 * 1000000 + 73450 * 6 = 43440700, which is 43 degrees and
    // 44.07 minutes. A negative value keeps its sign in both parts.
    latitude.SetValue(Packed(iPosition.y));
    aLatitude.CopyZ(latitude.FormatDefault());
    CGeoData longitude(format, CGeoData::ELongitude);
    longitude.SetValue(Packed(iPosition.x));
    aLongitude.CopyZ(longitude.FormatDefault());
}

void CWhereAmIDescription::Fill(CAnyGadget& aScreen, CGameEnvironment& aEnvironment, CWhereAmIPanelValues& aValues) {
    aValues.Reset();
    BuildDescription(aScreen, aValues.iText);
    FormatCoordinates(aEnvironment, aValues.iLatitude, aValues.iLongitude);
}
