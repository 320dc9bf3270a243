// What the panel status screen's route summary and message panels show: the
// destination's address, the figures of the route or the planning progress,
// the figures of the route before a re-plan, the route's type with its
// historical-speed note, and the warnings of a route that cannot be made.
#include <algorithm>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/environment/RoutePlanning.h"
#include "foundation/text/Collation.h"
#include "foundation/text/TextUtil.h"
#include "routing/PlanningHandler.h"
#include "routing/route/Route.h"
#include "screens/drivingview/panelstatus/PanelsStatusGadget.h"
#include "search/NameFinder.h"

namespace {

// The words are passed to SettingsWord; 784 and 780 also decide in AppendRouteWarnings whether the
// caller's flags are replaced by tests on the places of the plan.
constexpr int32_t KWordHouseNumberFirst = 872;
constexpr int32_t KWordHistoricalSpeeds = 39880;
constexpr int32_t KWordUnpavedFound = 784;
constexpr int32_t KWordFerryFound = 780;
constexpr int32_t KFeatureZephRoutes = 221;
constexpr int32_t KTextCityCentre = 1721;       // IDS_POITYPENAME13
constexpr int32_t KTextDelayFormat = 4652;      // StrLiveTrafficPanelFmt2_1
constexpr int32_t KTextCurrentRoute = 841;      // StrSelectRouteCurrent
constexpr int32_t KTextOriginalRoute = 184;     // StrOriginalRouteInfo
constexpr int32_t KTextZephRoutes = 4401, KTextZephRoutesOff = 4402, KTextAverage = 4414;
// Bounds the address lookup of a bare point, which runs inside the building of the panel's texts.
constexpr int32_t KReverseBudgetMs = 200;
// Locations' origins whose title names them (a home or favourite, a point of interest).
constexpr int32_t KOriginNamedPlace = 3, KOriginPoi = 6;
// The warnings of the reason line, in order.
constexpr int32_t KUnpavedWarnings[3] = {1296, 1294, 1295};
// The order must match the ferry array filled in AppendRouteWarnings: ferry ahead, departure,
// destination, via place. The texts are picked by index, so sorting the numbers would put a
// warning on the wrong cause.
constexpr int32_t KFerryWarnings[4] = {1317, 1320, 1318, 1319};
// Route types 0 to 6: best, quickest, shortest, walking, bicycle, truck, green.
constexpr int32_t KRouteTypeTexts[7] = {1268, 1270, 1271, 1272, 1273, 1274, 1269};

// Asks for the smaller of the text's bytes and the target's capacity, so a text too long for a
// panel field loses its tail instead of being copied past the end.
void CopyClamped(Tdes& aOut, const Tdes& aText) {
    aOut.Copy(aText, std::min(aText.ByteLength(), aOut.Capacity()));
}

}  // namespace

// ---- the destination ------------------------------------------------------------------------------

const TLocation* CPanelsStatusGadget::DestinationLocation() {
    // The result points to the member iDestination, so it holds only until a later call rebuilds
    // it; null means that there is no destination to show.
    const TRoutePlace* end = Destination();
    if (!end || end->iKind == TRoutePlace::EEmpty) {
        // Dropping the flag makes the next destination be built anew, even if its point and texts
        // equal those of the last one.
        iDestinationKnown = 0;
        return nullptr;
    }
    // Everything the place carries of the location it was made from.
    const std::string known = end->iTitle + '\n' + end->iStreetName + '\n' + end->iNumberText + '\n' + end->iCityName;
    // The panels ask for their lines again and again, and a bare point costs a map lookup, so an
    // unchanged place is answered from the member. The line breaks keep the fields apart: title
    // "A" without a street gives another key than street "A" without a title.
    if (iDestinationKnown && end->iPoint == iDestinationPoint && known == iDestinationTitle) return &iDestination;
    iDestinationKnown = 1;
    iDestinationPoint = end->iPoint;
    iDestinationTitle = known;
    iDestination.Reset();
    Tptr unused;
    // Either a street or a title is enough for the place's own texts; a place carrying just a
    // number or a city takes the lookup further down.
    if (!end->iStreetName.empty() || !end->iTitle.empty()) {
        // A place the driver chose: its street, number, city and title as
        // chosen. The map's address of the point would be another place
        // wherever the house lies nearer to another street or number.
        iDestination.SetPosition(end->iPoint, end->iOrigin < 0 ? 0 : end->iOrigin, nullptr);
        iDestination.iName.CopyFromUtf8(unused, end->iStreetName.c_str());
        iDestination.iCity.CopyFromUtf8(unused, end->iCityName.c_str());
        iDestination.iTitle.CopyFromUtf8(unused, end->iTitle.c_str());
        if (!end->iNumberText.empty()) {
            THouseNumber number;
            number.iText.CopyFromUtf8(unused, end->iNumberText.c_str());
            number.iPosition = end->iPoint;
            iDestination.SetHouseNumber(number);
        }
        return &iDestination;
    }
    // A bare point (a route kept over a restart, a point of the map): the
    // address the map gives it.
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    // Only the answer 1 counts as snapped. Otherwise, also without a map, the plain point is set,
    // so the name finder still has a position to work from.
    if (!map || map->SnapLocationToRoad(iDestination, end->iPoint, 0, nullptr, 0, 0) != 1) {
        iDestination.SetPosition(end->iPoint, 0, nullptr);
    }
    // Completes the location in place. Without a finder it is returned as the snap or the plain
    // point left it, and it stays cached like that until the destination changes.
    if (CNameFinder* finder = iEnvironment ? iEnvironment->GetNameFinder() : nullptr) {
        finder->ReverseGeocode(iDestination, KReverseBudgetMs);
    }
    return &iDestination;
}

// Both lines are emptied first, so a missing destination gives two empty lines. Places shown by
// their title leave early, and their city line stays empty.
void CPanelsStatusGadget::GetDestinationLines(Tdes& aStreet, Tdes& aCity) {
    aStreet.SetLength(0);
    aCity.SetLength(0);
    const TLocation* place = DestinationLocation();
    if (!place) return;
    // A home, favourite or point of interest is shown by its title, as is a
    // place without a street of its own.
    if (place->iOrigin == KOriginNamedPlace || place->iOrigin == KOriginPoi) {
        CopyClamped(aStreet, place->iTitle);
        return;
    }
    if (place->iName.Length() == 0) {
        CopyClamped(aStreet, place->iTitle);
        return;
    }
    // The setting decides the order: number 12 in Main Street reads "12 Main Street" when it is
    // set and "Main Street 12" when it is not. The text is put together in a local buffer and cut
    // to the caller's field afterwards.
    const bool numberFirst = SettingsWord(KWordHouseNumberFirst) != 0;
    Tbuf<256> street;
    if (place->HasHouseNumber() && numberFirst) {
        street.Copy(place->iHouseNumber.iText);
        street.AppendChar(' ');
    }
    street.Append(place->iName);
    if (place->HasHouseNumber() && !numberFirst) {
        street.AppendChar(' ');
        street.Append(place->iHouseNumber.iText);
    }
    CopyClamped(aStreet, street);
    CopyClamped(aCity, place->iCity);
    // Prevents the same name from standing on both lines. The finished street line is compared, so
    // a house number in it keeps the city line as it is.
    if (aCity.Length() > 0 && EqualsFolded(aStreet, aCity)) aCity.CopyZ(GetText(KTextCityCentre));
}

// Gives one line for a place: its title, or the place name followed by the city centre text when
// title and city name the same town.
void CPanelsStatusGadget::GetDestinationDescription(Tdes& aOut, const TLocation* aLocation) {
    aOut.SetLength(0);
    if (!aLocation || aLocation->iKind == ELocationEmpty) {
        // An empty place yields a single space, not an empty text; callers that test the length
        // see 1.
        aOut.CopyZ(" ");
        return;
    }
    const Tdes& title = aLocation->iTitle;
    Tbuf<128> city;
    CopyClamped(city, aLocation->iCity);
    // With one of the two missing there is nothing to compare. An empty title gives an empty text
    // here; the city does not take its place.
    if (title.Length() == 0 || city.Length() == 0) {
        CopyClamped(aOut, title);
        return;
    }
    // Only the shared length is compared, so the shorter text has to be the beginning of the
    // longer one. The first differing character settles it for the plain title.
    const int32_t common = std::min(title.Length(), city.Length());
    for (int32_t i = 0; i < common; ++i) {
        if (title.CharAt(i) != city.CharAt(i)) {
            CopyClamped(aOut, title);
            return;
        }
    }
    // Tells a region in brackets from a longer name. With title "Springfield" and city
    // "Springfield (IL)" common is 11, and characters 11 and 12 of the city are a space and a
    // bracket, so it matches; "Springfield Park" does not. The length test comes first and keeps
    // both indexes inside the text.
    auto regionFollows = [&](const Tdes& aText) {
        return aText.Length() > common + 1 && aText.CharAt(common) == ' ' && aText.CharAt(common + 1) == '(';
    };
    const bool bothEnd = title.Length() == common && city.Length() == common;
    if (bothEnd || regionFollows(title) || regionFollows(city)) {
        // The longer text is taken so that the region is kept: the example above becomes
        // "Springfield (IL) - " and the city centre text. At equal lengths the title is used.
        CopyClamped(aOut, title.Length() < city.Length() ? static_cast<const Tdes&>(city) : title);
        aOut.Append(Tptr(" - "));
        aOut.Append(Tptr(GetText(KTextCityCentre)));
        return;
    }
    CopyClamped(aOut, title);
}

// ---- warnings, route type, previous route, historical speeds -----------------------------------------

void CPanelsStatusGadget::AppendWarning(Tdes& aOut, const char* aWarning) {
    const Tptr warning(aWarning ? aWarning : "");
    const int32_t separator = aOut.Length() > 0 ? 1 : 0;
    // A warning goes in whole or not at all. With a capacity of 100 and 90 bytes in use, one of 10
    // bytes needs 101 with its separator and is left out, while one of 9 still fits. A shorter
    // warning that comes later can therefore still be added.
    if (aOut.ByteLength() + separator + warning.ByteLength() > aOut.Capacity()) return;
    if (separator) aOut.AppendChar('|');
    aOut.Append(warning);
}

// Starts from the caller's flags and replaces a group by fresh tests only when its setting is on
// and there is a planner; otherwise the caller's flags stand.
void CPanelsStatusGadget::AppendRouteWarnings(Tdes& aOut, const int32_t aUnpaved[3], const int32_t aFerry[4]) {
    int32_t unpaved[3] = {aUnpaved[0], aUnpaved[1], aUnpaved[2]};
    int32_t ferry[4] = {aFerry[0], aFerry[1], aFerry[2], aFerry[3]};
    CPlanningHandler* planner = Planner();
    if (SettingsWord(KWordUnpavedFound) && planner) {
        // Only the answer 1 raises a warning, so any other result of the test counts as no.
        unpaved[0] = PlaceLiesOn(planner->GetDeparture(), KRoadUnpaved, 0) == 1;
        unpaved[1] = PlaceLiesOn(planner->GetDestination(), KRoadUnpaved, 1) == 1;
        unpaved[2] = ViaLiesOn(KRoadUnpaved);
    }
    if (SettingsWord(KWordFerryFound) && planner) {
        ferry[0] = RouteHasFerryAhead();
        ferry[1] = PlaceLiesOn(planner->GetDeparture(), KRoadFerry, 0) == 1;
        ferry[2] = PlaceLiesOn(planner->GetDestination(), KRoadFerry, 1) == 1;
        ferry[3] = ViaLiesOn(KRoadFerry);
    }
    for (int32_t i = 0; i < 3; ++i)
        if (unpaved[i]) AppendWarning(aOut, GetText(KUnpavedWarnings[i]));
    for (int32_t i = 0; i < 4; ++i)
        if (ferry[i]) AppendWarning(aOut, GetText(KFerryWarnings[i]));
}

// Names the current route while the route change sample is not current, and the type from the
// route settings once it is.
void CPanelsStatusGadget::GetRouteTypeText(Tdes& aOut) {
    aOut.SetLength(0);
    if (!IsRouteChangeSampleCurrent()) {
        aOut.CopyZ(GetText(KTextCurrentRoute));
        return;
    }
    const int32_t type = iEnvironment->RouteSettings().RouteType();
    // The range test guards the table of seven texts; a type outside 0 to 6 leaves the text empty.
    if (type >= 0 && type < 7) aOut.CopyZ(GetText(KRouteTypeTexts[type]));
}

// Returns 1 with texts only when there is a current sample and all four figures are known. The
// texts are emptied first, so every 0 comes with four empty texts.
int32_t CPanelsStatusGadget::GetPreviousRouteTexts(Tdes& aTime, Tdes& aDelay, Tdes& aText, Tdes& aDistance) {
    aTime.SetLength(0);
    aDelay.SetLength(0);
    aText.SetLength(0);
    aDistance.SetLength(0);
    CEnvironmentPlanning* planning = iEnvironment ? iEnvironment->Planning() : nullptr;
    if (!planning || !IsRouteChangeSampleCurrent()) return 0;
    const TLastPlanSummary& previous = planning->LastPlanSummary();
    // A single -1 marks the summary as incomplete. Index 0 holds the distance, 1 the time, and 2
    // and 3 the two parts of the delay.
    for (int32_t i = 0; i < 4; ++i)
        if (previous.iShown[i] == -1) return 0;
    aText.CopyZ(GetText(KTextOriginalRoute));
    FormatSpan(aTime, previous.iShown[1]);
    const int32_t sum = previous.iShown[2] + previous.iShown[3];
    // Rounds to the nearest minute but lifts a small delay to one: 20 seconds give 1, 89 give 1,
    // 90 give 2, and 0 stays 0. The result is turned back into seconds for FormatSpan.
    const int32_t minutes = sum > 0 && sum < 30 ? 1 : (sum + 30) / 60;
    if (ShowsDelay(previous.iShown[2], previous.iShown[3])) FormatSpan(aDelay, minutes * 60);
    FormatDistance(aDistance, previous.iShown[0], 2, nullptr);
    return 1;
}

void CPanelsStatusGadget::GetHistoricalSpeedText(Tdes& aOut, int32_t& aAlert) {
    aOut.SetLength(0);
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    // While planning, the mode comes from the settings word; in the summary it comes from the
    // route settings. Modes 3 and 4 are walking and bicycle in the route type table, and both get
    // no note.
    const int32_t mode = iPlanningMode != 0 ? SettingsWord(786) : iEnvironment->RouteSettings().RouteType();
    if (!IsFeatureEnabled(KFeatureZephRoutes) || !HasRoute() || !map || map->GetSpeedProfileLevel() <= 0 || mode == 3 ||
        mode == 4) {
        // The alert is 1 in two cases: here with an empty text, when the note does not apply, and
        // below with the text for switched-off profiles.
        aAlert = 1;
        return;
    }
    // Routes of this build are planned with the map's time profiles when
    // the switch is on: the switch tells either way.
    aAlert = SettingsWord(KWordHistoricalSpeeds) ? 0 : 1;
    if (aAlert) {
        aOut.CopyZ(GetText(KTextZephRoutesOff));
        return;
    }
    aOut.CopyZ(GetText(KTextZephRoutes));
    // The same separator as in AppendWarning parts the two messages.
    aOut.AppendChar('|');
    aOut.Append(Tptr(GetText(KTextAverage)));
}

// ---- the values of the route summary ---------------------------------------------------------------------

CRouteSummaryPanelValues& CPanelsStatusGadget::BuildRouteSummaryValues() {
    // Fills and returns the gadget's own record, so the reference shows new values after the next
    // call.
    CRouteSummaryPanelValues& v = iSummaryValues;
    // The kind is carried over the reset because the ready branch does not set it; a reset value
    // would count below as a change of progress and ask for a redraw.
    const int32_t kind = v.iProgressKind;
    v.Reset();
    v.iProgressKind = kind;
    GetDestinationLines(v.iStreet, v.iCity);
    const int32_t ready = IsRouteReady();
    if (ready) {
        int32_t time = 0, distance = 0, delay = 0;
        RouteFigures(time, distance, delay);
        FormatSpan(v.iTravelTime, time);
        FormatDistance(v.iDistance, distance, 2, nullptr);
        if (delay > 0) {
            Tbuf<32> delayText;
            FormatSpan(delayText, delay);
            const char* format = GetText(KTextDelayFormat);
            FillText(Tptr(format ? format : ""), delayText, v.iDelay);
        }
    } else {
        v.iProgressPercent = iProgress.iPercent;
        Tbuf<128> caption;
        int32_t progressKind = 0;
        ProgressText(caption, progressKind);
        CopyClamped(v.iProgressCaption, caption);
        v.iProgressKind = progressKind;
    }
    const int32_t progressChanged = v.iProgressKind != iLastProgressKind ? 1 : 0;
    iLastProgressKind = v.iProgressKind;
    Tbuf<32> time, delay, distance;
    Tbuf<80> text;
    const int32_t previous = GetPreviousRouteTexts(time, delay, text, distance);
    // The previous route's figures and the type with its speed note exclude each other. With
    // previous figures those two fields and the alert keep their reset values, and iRouteKind is
    // 0.
    if (previous) {
        v.iPreviousTime.Copy(time);
        v.iPreviousDelay.Copy(delay);
        v.iPreviousText.Copy(text);
        v.iPreviousDistance.Copy(distance);
    } else {
        GetRouteTypeText(v.iRouteType);
        GetHistoricalSpeedText(v.iHistoricalSpeed, v.iAlert);
    }
    v.iNotReady = ready ? 0 : 1;
    v.iRouteKind = previous ? 0 : 1;
    // Has to be worked out before the dirty flag is cleared on the next line; that flag asks for
    // one redraw, while a running map draw or a forced refresh asks again in each call for as long
    // as it lasts.
    v.iRedraw = iMapDrawing || iForceRefresh || iPanelsDirty || progressChanged ? 1 : 0;
    iPanelsDirty = 0;
    return v;
}
