// The route bar's fields (clock, arrival, distance and time to go, speed,
// heading, altitude, arrival margin), what each shows inside its field
// rectangle, and the planning progress panel that replaces the fields while
// a route is planned in the foreground, fed by the route builder's events.
#include <algorithm>
#include <cstdlib>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/environment/RoutePlanning.h"
#include "app/settings/GameSettings.h"
#include "device/PDDevice.h"
#include "device/units/UnitConversion.h"
#include "foundation/active/Active.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/fonts/SpriteFont.h"
#include "routing/PlanningHandler.h"
#include "routing/route/Route.h"
#include "screens/drivingview/MovingMapGadget.h"
#include "screens/drivingview/Rects.h"
#include "tracking/GpsTracker.h"

namespace {

constexpr int32_t KFeatureArrivalMargin = 61;
constexpr int32_t KFeatureWritingProgress = 223;
constexpr int32_t KWordClockFormat = 805;
constexpr int32_t KWordSpeedLimit = 851;
constexpr int32_t KWordWantedArrival = 869;
constexpr int32_t KWordHideArrival = 45086;
constexpr int32_t KWordSidePanel = 847;
constexpr int32_t KWordLanguage = 2;
constexpr int32_t KWordMetric = 812;
constexpr int32_t KLanguageTextBase = 2041;
constexpr int32_t KDayEndSeconds = 86400;
constexpr uint32_t KSensorAided = 0x400000;
constexpr int32_t KSpeedingBox = 125;
constexpr int32_t KBarBlack = 215;
constexpr int32_t KBarFill = 122;
constexpr int32_t KTextMiddleCentre = KTextMiddle | KTextCentre;  // 10
// Passed to ProjectPosition as its search distance, in RemainingRouteFigures. When that search
// gives no usable line, the figures come from the planning tracker instead.
constexpr int32_t KRouteSearchMetres = 200;
// Bounds the loop that looks for the matched road among the coming route lines, so at most 32
// lines are compared each time the figures are gathered.
constexpr int32_t KRouteLookAheadNodes = 32;
constexpr int32_t KRouteLookAheadMetres = 300;

// The switched-on fields in the order in which field numbers are given out.
enum EField { EClock, EArrival, EDistance, ETimeToGo, ESpeed, EHeading, EAltitude, EFieldCount };
// Indexed by EField, so the words must stand in the enum's order. A non-zero setting switches the
// field on, and DrawBarField numbers only those that are on.
constexpr int32_t KFieldWords[EFieldCount] = {840, 841, 839, 838, 842, 846, 845};

// Texts.
constexpr int32_t KTextMetres = 49;         // StrUnitaMeters
constexpr int32_t KTextHours = 71;          // StrUnitHours
constexpr int32_t KTextMinutes = 72;        // StrUnitMin
constexpr int32_t KTextBusyPlanning = 121;  // StrMsgBusyPlanning
constexpr int32_t KTextWriting = 130;       // StrMsgWritingInstructions
constexpr int32_t KTextWritingPercent = 131;
constexpr int32_t KTextRoadsMiles = 132;
constexpr int32_t KTextRoadsKm = 133;
constexpr int32_t KTextRoads = 134;
constexpr int32_t KTextReplanning = 4604;

// C++ division cuts towards zero, so a negative quotient with a remainder is taken down by one:
// -70 by 60 gives -2, where plain division gives -1. ArrivalMarginOf needs this to round late
// arrivals the same way as early ones.
int32_t FloorDiv(int32_t aValue, int32_t aBy) {
    const int32_t q = aValue / aBy;
    return (aValue % aBy != 0 && (aValue < 0) != (aBy < 0)) ? q - 1 : q;
}

// The planning coordinator re-plans after a deviation.
int32_t IsReplanning(CPlanningHandler* aPlanner) { return aPlanner && aPlanner->FromDeviation() ? 1 : 0; }

}  // namespace

// Minutes of the arrival before (positive) or after the wanted time, 0 when
// no time is wanted or the clock is not known; rounded to the nearest
// minute and brought into -720..1080.
int32_t ArrivalMarginOf(int32_t aWanted, int32_t aNow, int32_t aClockState, int32_t aTimeToGo) {
    // A wanted time past 86399, the last second of a day, stands for none wanted. Clock states
    // other than 5 and 6 count as not known, so aNow is not used then.
    if (aWanted > KDayEndSeconds - 1 || (aClockState != 5 && aClockState != 6)) return 0;
    // All inputs are seconds; adding 30 before the floor rounds to the nearest minute. Wanted
    // 36000, now 34200 and 1500 to go leave 300, so 330 / 60 gives 5. With 1900 to go the rest is
    // -100, and -70 floors to -2.
    int32_t m = FloorDiv(aWanted - aNow - aTimeToGo + 30, 60);
    while (m < -720) m += 1440;
    while (m > 1080) m -= 1440;
    // The day steps above carry the margin over midnight. Wanted 600, now 85800 and 600 to go give
    // -1430 minutes, which one step of 1440 turns into 10 minutes early.
    return m;
}

// Hands each builder event on to the view unchanged. The answer is 1 whatever the view returns.
int32_t CMovingMapGadgetProgressDelegate::OnBuilderEvent(int32_t aEvent, int32_t aA, int32_t aB, int32_t aC) {
    iView.OnBuilderProgress(aEvent, aA, aB, aC);
    return 1;
}

// ---- the tracker's tests and the facts of a field -------------------------------------------------

int32_t CMovingMapGadget::IsWaitingWithoutLocation() {
    // True while the tracker's hold-off before a new plan runs. A replay is left out, so a
    // demonstration does not count as waiting.
    CGpsTracker* tracker = Tracker();
    return tracker && tracker->ReplanHoldOffRunning() && !tracker->IsReplayActive() ? 1 : 0;
}

int32_t CMovingMapGadget::IsPositionEstimated() {
    // The tracker keeps no estimated position of its own: dead reckoning
    // is what estimates it.
    CGpsTracker* tracker = Tracker();
    return tracker && tracker->IsDeadReckoningActive() ? 1 : 0;
}

// Tells whether a route that is not being followed at the moment should still count as current:
// nothing is being planned, the hold-off runs and a route with instructions is there.
// GatherBarFieldFacts uses it to keep the route fields on the bar during that gap.
int32_t CMovingMapGadget::IsRoutePending() {
    CGpsTracker* tracker = Tracker();
    if (!tracker || !iEnvironment) return 0;
    if (tracker->IsFollowingRoute()) return 0;
    CPlanningHandler* planner = iEnvironment->GetPlanningHandler();
    if (planner && planner->IsPlanning()) return 0;
    return IsWaitingWithoutLocation() && iEnvironment->HasRouteWithInstructions() ? 1 : 0;
}

// Takes one snapshot of all that the fields read, so that fields drawn from it agree with each
// other. Without a tracker the tracker's facts keep their initial values, while the clock and
// route facts are still filled in.
TBarFieldFacts CMovingMapGadget::GatherBarFieldFacts() {
    TBarFieldFacts facts;
    CGpsTracker* tracker = Tracker();
    if (tracker) {
        facts.iHasTracker = 1;
        facts.iFixValid = tracker->HasValidFix();
        facts.iDeadReckoning = tracker->IsDeadReckoning();
        facts.iEstimated = IsPositionEstimated();
        facts.iSensorAided = (tracker->Fix().iFixFlags & KSensorAided) ? 1 : 0;
        facts.iReplay = tracker->IsReplayActive();
        facts.iSpeed = tracker->GetSpeed();
        // Depends on the two facts set above it, so it has to come after them. With neither a
        // valid fix nor dead reckoning the last known heading stands in.
        facts.iHeading = facts.iFixValid || facts.iDeadReckoning ? tracker->GetHeading() : tracker->GetLastKnownHeading();
        facts.iAltitude = tracker->GetAltitude();
        facts.iRoadLimit = tracker->GetMatchedRoadSpeedValue2();
    }
    // The return value is the clock state, and the seconds come back through the argument.
    // ArrivalMarginOf checks the state before it uses the seconds.
    facts.iClockState = GetTimeOfDay(facts.iClockSeconds);
    facts.iRouteFields = iFollowingRoute || IsRoutePending() ? 1 : 0;
    facts.iUsableRoute = iEnvironment && iEnvironment->HasRouteWithInstructions() ? 1 : 0;
    // The result can be ignored here because both figures are set to zero first and stay so when
    // nothing can be worked out.
    RemainingRouteFigures(facts.iDistanceToGo, facts.iTimeToGo);
    return facts;
}

// Fills in the metres and seconds still to go and returns 1, or returns 0 with both at zero. It
// first projects the vehicle on a short stretch of the route, then falls back on the planning
// tracker's figures. It also moves iProjectedNode, so each call affects where the next one starts
// to search.
int32_t CMovingMapGadget::RemainingRouteFigures(int32_t& aDistance, int32_t& aTime) {
    aDistance = aTime = 0;
    CRoute* route = iEnvironment ? iEnvironment->GetRoute() : nullptr;
    if (!route || !iEnvironment->HasRoute()) return 0;
    // A changed generation means the kept node index belongs to another route, so the search
    // starts again at the first node.
    if (route->GetGeneration() != iProjectedGeneration) {
        iProjectedGeneration = route->GetGeneration();
        iProjectedNode = 0;
    }
    // The vehicle's shown position on the route. The route line the tracker
    // has matched the vehicle to, when it is one of the next ones, decides
    // where; else the route ahead of where the vehicle was last found, up
    // to a few hundred metres (a route that passes near itself ahead must
    // not take the vehicle there early).
    CGpsTracker* tracker = Tracker();
    const int32_t count = route->NodeCount();
    // In a route of ten nodes the start is at most node 8, where the last line begins. A negative
    // last means that no matched line has been found yet.
    int32_t first = std::min(iProjectedNode, count - 2), last = -1;
    TLineRec matched;
    // GetMatchedRoad reports success with 0, and only then is the record compared.
    if (tracker && tracker->GetMatchedRoad(matched) == 0) {
        for (int32_t i = first; i + 1 < count && i < first + KRouteLookAheadNodes; ++i) {
            const int32_t a = int32_t(route->Node(i).iNodeId), b = int32_t(route->Node(i + 1).iNodeId);
            // The road record may run against the direction of travel, so its two ends are
            // compared both ways round.
            if ((matched.iFrom == a && matched.iTo == b) || (matched.iFrom == b && matched.iTo == a)) {
                // That line, and the one before it for a position still
                // short of the line's first node.
                first = std::max(first, i - 1);
                // With the search starting at node 10 and a match on the line from 14 to 15, the
                // stretch becomes nodes 13 to 15.
                last = i + 1;
                break;
            }
        }
    }
    // No matched line: the stretch grows from the first node until it spans at least 300 metres or
    // the route ends. The lengths in the nodes add up from the start of the route, so a difference
    // of two is the distance between them.
    if (last < 0) {
        last = first;
        while (last + 1 < count && route->Node(last).iLength - route->Node(first).iLength < KRouteLookAheadMetres) ++last;
    }
    // The position the last fix was matched to: the shown position runs
    // ahead between fixes and is set back at the next one.
    int32_t remaining = 0, node = -1;
    // The matched position counts only on a road and when it is not the default point. Otherwise
    // the displayed position is projected.
    const TPoint at = tracker && tracker->IsOnRoad() && tracker->GetMatchedPosition() != TPoint()
                          ? tracker->GetMatchedPosition()
                          : tracker ? tracker->GetDisplayPosition() : TPoint();
    // A negative result means that the position could not be placed on the stretch. The node must
    // also have a successor, because the time below is worked out from both ends of the line.
    if (tracker && route->ProjectPosition(at, &remaining, KRouteSearchMetres, first, last, nullptr, &node, nullptr) >= 0 &&
        node >= 0 && node + 1 < count) {
        // The next search starts from here, so a stretch already driven is not handed to
        // ProjectPosition again while the route stays the same.
        iProjectedNode = node;
        const TRouteNodeInfo& a = route->Node(node);
        const TRouteNodeInfo& b = route->Node(node + 1);
        const int32_t total = route->Node(route->NodeCount() - 1).iLength;
        // At least 1, because two nodes at the same length would otherwise make the division below
        // one by zero.
        const int32_t lineLength = std::max(1, b.iLength - a.iLength);
        // What is left of the current line: with a total of 5000, the line's end at 3000 and 2300
        // remaining, 2000 lie beyond the line and 300 on it. The clamp keeps a small mismatch from
        // giving a share below none or above the whole line.
        const int32_t onLine = std::clamp(remaining - (total - b.iLength), 0, lineLength);
        aDistance = remaining;
        // The node times are in hundredths, hence the division by 100. A line of 4000 with 300 of
        // its 400 metres left adds 40 * 300 / 400 = 30 seconds. The 64-bit type is there for the
        // product before the last division.
        aTime = route->RemainingTimeFrom(node) + int32_t(int64_t(b.iTime - a.iTime) / 100 * onLine / lineLength);
        return 1;
    }
    // Away from the route: the figures as the planning coordinator reads the tracker.
    CEnvironmentPlanning* planning = iEnvironment->Planning();
    MPlanningTracker* figures = planning ? planning->Tracker() : nullptr;
    if (!figures) return 0;
    // A negative figure from the planning tracker is shown as zero, and the same goes for the
    // time.
    aDistance = std::max(0, figures->DistanceToDestination());
    aTime = std::max(0, figures->TimeToDestination());
    return 1;
}

int32_t CMovingMapGadget::ArrivalMarginMinutes(const TBarFieldFacts& aFacts) {
    return ArrivalMarginOf(SettingsWord(KWordWantedArrival), aFacts.iClockSeconds, aFacts.iClockState,
                           aFacts.iTimeToGo);
}

// Writes the distance as text and returns a number that grows with it across both units.
// DrawDistanceField compares these numbers to tell whether the shown figure falls or rises.
int32_t CMovingMapGadget::FormatDistanceFigure(Tdes& aOut, int32_t aMetres, int32_t aUnitStyle) {
    // The bar's distance: short unit names (the instruction panel's long
    // ones), fine rounding, the user's units.
    CDistanceConversionSettings settings;
    settings.iUnitTextStyle = aUnitStyle;
    settings.iCoarse = 0;
    settings.iSmallImperial = iEnvironment && iEnvironment->Units().GetDistanceUnitMode() == 2 ? 2 : 0;
    settings.iMetric = SettingsWord(KWordMetric) ? 1 : 0;
    int32_t figure = 0;
    // Non-zero when the small unit was used. Only a large-unit figure is lifted by 16777216, which
    // puts it above the small-unit ones.
    const int32_t small = ::FormatDistance(aOut, aMetres, settings, &figure);
    // The small unit's figures are metres, feet or yards, the large one's
    // thousandths of it: on one scale a large-unit figure never sorts below
    // a small-unit one.
    return small ? figure : figure + (1 << 24);
}

// ---- field dispatch -------------------------------------------------------------------------------

void CMovingMapGadget::DrawBarField(int32_t aField, const TRect& aRect) {
    DrawBarField(aField, aRect, GatherBarFieldFacts());
}

// aField is a running number among the switched-on fields, not an EField value. With the clock off
// and arrival and distance on, 0 is the arrival and 1 the distance.
void CMovingMapGadget::DrawBarField(int32_t aField, const TRect& aRect, const TBarFieldFacts& aFacts) {
    if (!iCanvas) return;
    TRect r = aRect;
    if (iPanelCornerStyle) r.top -= 2;
    const bool marginFeature = IsFeatureEnabled(KFeatureArrivalMargin) != 0;
    const bool routeFields = aFacts.iRouteFields != 0;
    auto margin = [&]() {
        if (routeFields && SettingsWord(KWordWantedArrival) <= KDayEndSeconds && aFacts.iUsableRoute)
            DrawArrivalMarginField(r, aFacts);
    };
    // The margin's own number is tested before any counting, so it wins over a switched-on field
    // with the same number. The call ends here even when the margin has nothing to draw.
    if (aField == iArrivalMarginField && marginFeature) {
        margin();
        return;
    }
    int32_t count = 0;
    for (int32_t field = 0; field < EFieldCount; ++field) {
        if (!SettingsWord(KFieldWords[field])) continue;
        // The count moves on for each switched-on field passed over. If none matches, it ends as
        // the number of switched-on fields, which the margin test after the loop relies on.
        if (count++ != aField) continue;
        switch (field) {
            case EClock: DrawClockField(r, 0, 0); break;
            case EArrival:
                // A field that may not be drawn still uses up its number, so the others keep their
                // places when the route fields go blank.
                if (routeFields && !SettingsWord(KWordHideArrival)) DrawArrivalField(r, aFacts);
                break;
            case EDistance:
                if (routeFields) {
                    TRect wider = r;
                    const bool chinese = SettingsWord(KWordLanguage) == 28 || SettingsWord(KWordLanguage) == 29;
                    if (iCanvas->Width() == 320 && iCanvas->Height() == 240 && !SettingsWord(KWordSidePanel) && chinese)
                        wider.right += 5;
                    DrawDistanceField(wider, aFacts);
                }
                break;
            case ETimeToGo:
                if (routeFields) DrawTimeToGoField(r, aFacts);
                break;
            case ESpeed:
                if (aFacts.iFixValid && !aFacts.iDeadReckoning) DrawSpeedField(r, aFacts);
                break;
            case EHeading:
                if (aFacts.iFixValid) DrawHeadingField(r, aFacts);
                break;
            case EAltitude:
                if (aFacts.iFixValid) DrawAltitudeField(r, aFacts);
                break;
            default: break;
        }
        // Reached also when the case above drew nothing: the place stays empty and is not given to
        // the margin.
        return;
    }
    // No switched-on field matched: the margin follows the last field.
    if (marginFeature && aField == count) margin();
}

void CMovingMapGadget::DrawRouteBarFields() {
    // The fields by hotspot, in the bar's order; absent hotspots use no number.
    static constexpr int32_t KFieldSpots[] = {18, 20, 17, 19, 21};
    int32_t n = 0;
    // Gathered once for the whole bar, so the route is projected once and not again for each
    // field.
    const TBarFieldFacts facts = GatherBarFieldFacts();
    for (int32_t spot : KFieldSpots) {
        if (!IsHotspotPresent(spot)) continue;
        TRect r = GetHotspot(spot).Rect();
        if (iCanvas && iCanvas->Width() >= 240) r.top += 2;
        // The number goes up only for hotspots that are present. If the second one is missing, the
        // third takes number 1 and the fields close up.
        DrawBarField(n++, r, facts);
    }
}

// ---- the fields -----------------------------------------------------------------------------------

namespace {

// The field's text in font aSize, lowered once when the text does not fit.
int32_t FittedOnce(CAnyGadget& aScreen, const char* aText, const TRect& aRect, int32_t aSize) {
    CSpriteFont* font = aScreen.GetFont(aSize);
    // Text exactly as wide as the field counts as too wide. The size drops by one step at most and
    // is not measured again, and size 0 stays as it is.
    if (aSize > 0 && font && font->TextWidth(aText) >= RectWidth(aRect)) --aSize;
    return aSize;
}

}  // namespace

// Serves both the clock and the arrival: aMinutes is added to the time now, so 0 gives the clock.
void CMovingMapGadget::DrawClockField(const TRect& aRect, int32_t aMinutes, int32_t aSecondColour) {
    Tbuf<32> text;
    FormatClockTimeNow(text, SettingsWord(KWordClockFormat), aMinutes, nullptr);
    // With more than three fields on a canvas narrower than 320, a closing "m" is dropped to save
    // room, so "am" becomes "a". This comes before the text pointer is taken and the width
    // measured.
    if (iBarFieldCount > 3 && iCanvas->Width() < 320 && text.Length() > 0 && text.CharAt(text.Length() - 1) == 'm')
        text.SetLength(text.Length() - 1);
    int32_t size = iBarFieldsLarge ? iBarLargeFont : iBarFont;
    const char* z = text.PtrZ();
    while (size > 0 && GetFont(size) && GetFont(size)->TextWidth(z) >= RectWidth(aRect)) --size;
    iCanvas->SetLetterFont(GetFont(iBarBigFont));
    iCanvas->SetColourise(iBarTextColour, aSecondColour);
    TTextExtent extent;
    iCanvas->DrawText(extent, KTextMiddleCentre, z, aRect, GetFont(size));
    // The letter font and the colours are canvas state, so both are put back; otherwise the next
    // text drawn would take them over.
    iCanvas->SetLetterFont(nullptr);
    ResetTextStyle();
}

namespace {

// The outline colour marks a value without a valid fix or from an estimated position; a value from
// a normal fix gets 0.
int32_t SecondColour(const TBarFieldFacts& aFacts, int32_t aOutline) {
    return !aFacts.iFixValid || aFacts.iEstimated ? aOutline : 0;
}

}  // namespace

void CMovingMapGadget::DrawFieldText(const Tdes& aText, const TRect& aRect, int32_t aSecondColour) {
    // One step smaller when the text does not fit; the letters after the
    // figures in the big font.
    Tbuf<96> copy(aText);
    const int32_t size = FittedOnce(*this, copy.PtrZ(), aRect, iBarFieldsLarge ? iBarLargeFont : iBarFont);
    iCanvas->SetLetterFont(GetFont(iBarBigFont));
    iCanvas->SetColourise(iBarTextColour, aSecondColour);
    TTextExtent extent;
    iCanvas->DrawTextInRect(extent, KTextMiddleCentre, aText, aRect, GetFont(size));
    iCanvas->SetLetterFont(nullptr);
    ResetTextStyle();
}

void CMovingMapGadget::DrawArrivalField(const TRect& aRect, const TBarFieldFacts& aFacts) {
    // Rounds the seconds to the nearest minute: 1529 gives 25 and 1530 gives 26.
    DrawClockField(aRect, (aFacts.iTimeToGo + 30) / 60, SecondColour(aFacts, iBarOutlineColour));
}

void CMovingMapGadget::DrawDistanceField(const TRect& aRect, const TBarFieldFacts& aFacts) {
    Tbuf<64> text;
    const int32_t figure = FormatDistanceFigure(text, aFacts.iDistanceToGo);
    // A fall to a new lowest figure is shown at once. The metres are kept beside the figure,
    // because the text has to be formatted from them again while a rise is held back.
    if (figure < iDestinationFigure) {
        iDestinationFigure = figure;
        iDestinationDistance = aFacts.iDistanceToGo;
        iDestinationTimer.Start();
    } else if (figure > iDestinationFigure && iDestinationTimer.IsRunning() && iDestinationTimer.ElapsedMs() < 1000) {
        // The figure does not rise within a second of a fall.
        FormatDistanceFigure(text, iDestinationDistance);
    }
    DrawFieldText(text, aRect, SecondColour(aFacts, iBarOutlineColour));
}

void CMovingMapGadget::DrawTimeToGoField(const TRect& aRect, const TBarFieldFacts& aFacts) {
    Tbuf<64> text;
    CTimeConversionSettings settings;
    settings.iMode = 2;
    // The clamp comes before the cast, since a negative number turned unsigned would become a huge
    // duration.
    FormatDuration(text, uint32_t(std::max(0, aFacts.iTimeToGo)), settings);
    DrawFieldText(text, aRect, SecondColour(aFacts, iBarOutlineColour));
}

void CMovingMapGadget::DrawHeadingField(const TRect& aRect, const TBarFieldFacts& aFacts) {
    // The heading is in hundredths of a degree: 35960 becomes 36010 / 100 = 360 and then 0, so 360
    // is not shown. Adding 3600, which is ten full turns, keeps the remainder from going negative
    // for headings a little below zero.
    const int32_t degrees = ((aFacts.iHeading + 50) / 100 + 3600) % 360;
    Tbuf<32> text;
    text.Num(degrees);
    text.AppendChar(0xBA);
    text.AppendChar(' ');
    CompassAbbreviation(text, degrees, SettingsWord(KWordLanguage) + KLanguageTextBase);
    DrawFieldText(text, aRect, SecondColour(aFacts, iBarOutlineColour));
}

void CMovingMapGadget::DrawAltitudeField(const TRect& aRect, const TBarFieldFacts& aFacts) {
    Tbuf<32> text;
    // Zero gets the plus sign too and shows as "+0".
    if (aFacts.iAltitude >= 0) text.AppendChar('+');
    text.AppendNum(aFacts.iAltitude);
    text.Append(Tptr(GetText(KTextMetres)));
    DrawFieldText(text, aRect, SecondColour(aFacts, iBarOutlineColour));
}

void CMovingMapGadget::DrawArrivalMarginField(const TRect& aRect, const TBarFieldFacts& aFacts) {
    // Positive is early. Below 0 the text is reddish with a minus, 0 to 5 yellow, with a plus from
    // 1 on, and above 5 greenish with a plus.
    const int32_t m = ArrivalMarginMinutes(aFacts);
    char sign = ' ';
    int32_t colour = MakeColour(255, 255, 0);
    if (m < 0) sign = '-', colour = MakeColour(255, 102, 102);
    else if (m > 5) sign = '+', colour = MakeColour(102, 255, 102);
    else if (m >= 1) sign = '+';
    // The sign is written as a character of its own, so the figure goes without one; otherwise the
    // hours and the minutes could each bring a minus.
    const int32_t a = std::abs(m);
    Tbuf<48> text;
    // Up to and including 60 the margin shows in minutes; 61 becomes "1:01" and 95 becomes "1:35".
    if (a <= 60) text.Format("%c%d %s", sign, int(a), GetText(KTextMinutes));
    else text.Format("%c%d:%02d %s", sign, int(a / 60), int(a % 60), GetText(KTextHours));
    // Without a valid fix, or with an estimated position, the outline colour replaces the colour
    // that tells early from late.
    DrawFieldText(text, aRect, !aFacts.iFixValid || aFacts.iEstimated ? iBarOutlineColour : colour);
}

// Builds the speed, adds the road's limit when that is switched on and known, and lays a warning
// box under the text while speeding. The box has to be filled before the text, which would
// otherwise be covered.
void CMovingMapGadget::DrawSpeedField(const TRect& aRect, const TBarFieldFacts& aFacts) {
    const int32_t f = iBarFieldsLarge ? iBarLargeFont : iBarFont;
    CSpriteFont* font = GetFont(f);
    CEnvironmentUnits& units = iEnvironment->Units();
    const char* unitText = GetText(units.GetSpeedUnitTextId());
    Tbuf<64> s;
    // The blank between figure and unit matters: the code below finds it to cut the unit off.
    s.Format("%d %s", int(units.KilometresToUserUnits(aFacts.iSpeed, 1)), unitText);
    const bool estimated = aFacts.iEstimated != 0;
    if (SettingsWord(KWordSpeedLimit) && (aFacts.iFixValid || aFacts.iSensorAided)) {
        const int32_t limit = aFacts.iRoadLimit;
        // The limit is raised by 5 before the comparison, and 0 is passed when no limit is known.
        // The check is updated before an estimated position clears the result, so it receives
        // these speeds as well.
        int32_t speeding = SpeedingCheck(1).Update(aFacts.iSpeed, limit > 0 ? limit + 5 : 0, TickCountMs());
        if (estimated) speeding = 0;
        if (limit > 0) {
            Tbuf<64> l;
            // Rounds the converted limit to the nearest 5: a converted 31 gives 33 / 5 = 6 and so
            // 30, while 33 gives 35.
            l.Format("%d %s", int(5 * ((units.KilometresToUserUnits(limit, 1) + 2) / 5)), unitText);
            const int32_t blank = s.Locate(' ');
            if (blank >= 0) s.SetLength(blank);
            // A demonstration never shows speeding figures.
            if (aFacts.iSpeed > limit && aFacts.iReplay) {
                // In a replay the limit's own figure takes the place of a higher speed, cut at the
                // blank like the speed before it.
                s.Copy(l);
                const int32_t lb = s.Locate(' ');
                if (lb >= 0) s.SetLength(lb);
            }
            s.AppendChar('/');
            // Now the text reads like "47/50" with one unit at the end. The first blank is
            // therefore the one before the unit.
            s.Append(l);
            Tbuf<32> u;
            const int32_t ub = s.Locate(' ');
            if (ub >= 0) {
                Tptr tail;
                s.Mid(tail, ub);
                // The tail starts at the blank, so it brings its own gap when it is appended
                // again.
                u.Copy(tail);
                s.SetLength(ub);
            }
            TTextExtent measured;
            iCanvas->MeasureTextBalanced(measured, u.PtrZ(), RectWidth(aRect), GetFont(iBarBigFont));
            int32_t width = 0;
            // The font is chosen for the figures alone. The unit, measured in the big font that
            // also draws the letters, goes back on only if both together are narrower than the
            // field, so it gives way before the figures do.
            font = FitFont(f, 0, RectWidth(aRect), s.PtrZ(), width);
            if (width + measured.iWidest < RectWidth(aRect)) s.Append(u);
            if (!estimated && speeding) {
                TRect box = aRect;
                box.top += 1;
                // The box blinks while the count lasts, and each drawing in the on phase uses one
                // up. At 0 the second condition holds and the box stays for as long as the
                // speeding does.
                if (iEnvironment->FlashMessage().iBlinkPhase || iSpeedBlinkCount <= 0) {
                    iCanvas->FillRect(box, KSpeedingBox, 0);
                    iSpeedBlinkCount = std::max(0, iSpeedBlinkCount - 1);
                }
            }
        }
    }
    TTextExtent extent;
    iCanvas->SetLetterFont(GetFont(iBarBigFont));
    if (!estimated) {
        iCanvas->SetColourise(iBarTextColour, aFacts.iFixValid ? 0 : iBarOutlineColour);
        iCanvas->DrawTextInRect(extent, KTextNoDots | KTextMiddleCentre, s, aRect, font);
    } else if (aFacts.iEstimatedFlag) {
        iCanvas->SetColourise(iBarTextColour, iBarOutlineColour);
        iCanvas->DrawText(extent, KTextNoDots | KTextMiddle, "...", aRect, font);
    }
    iCanvas->SetLetterFont(nullptr);
    ResetTextStyle();
}

// ---- planning progress ----------------------------------------------------------------------------

int32_t CMovingMapGadget::OnBuilderProgress(int32_t aEvent, int32_t aA, int32_t aB, int32_t aC) {
    // The bar shows each step of the progress, whether or not a map pass
    // ends meanwhile to draw the view again.
    if (IsHotspotPresent(KRouteBar)) HighlightHotspot(KRouteBar);
    // Turns the builder's events into the state that the panel draws from. An event not listed
    // hides the progress.
    switch (aEvent) {
        case 1:
            iProgressPercent = aA;
            iProgressAux = 0;
            iProgressCount = aB;
            iProgressDistance = aC;
            iPlanningShown = 1;
            if (IsHotspotPresent(KNextRoadFull)) HighlightHotspot(KNextRoadFull);
            break;
        case 2:
        case 8:
            // 102 lies past the end of the planning scale and makes GetProgressValue and
            // FormatProgressText turn to iProgressAux.
            iProgressPercent = 102;
            // These events fill the first third of the scale: 50 gives 16 and 100 gives 33.
            iProgressAux = aA / 3;
            iProgressCount = aB;
            iProgressDistance = aC;
            iPlanningShown = 1;
            break;
        case 3:
            iProgressPercent = 102;
            // This event fills the last third: 0 gives 66, 50 gives 83 and 100 gives 100. The
            // unscaled value is kept too, for the display that shows the writing alone.
            iProgressAux = (aA + 200) / 3;
            iProgressWriting = aA;
            iProgressCount = aB;
            iProgressDistance = aC;
            iPlanningShown = 1;
            break;
        case 7:
            // 101 is still on the planning scale and fills the bar exactly, since DrawProgressBar
            // adds 1 and divides by 102.
            iProgressPercent = 101;
            iProgressAux = 0;
            iProgressCount = aB;
            iProgressDistance = aC;
            iPlanningShown = 1;
            break;
        case 9:
        case 14:
            ShowRouteTrafficNotice(aEvent);
            if (aEvent == 9) iProgressWriting = 102;
            iPlanningShown = 0;
            break;
        default: iPlanningShown = 0; break;
    }
    return 1;
}

// Picks the number for the bar. With the writing-progress feature it is the planning percentage
// during a new plan after a deviation, else the writing value. Without the feature the planning
// percentage counts until it reaches 102, then the scaled writing value.
int32_t CMovingMapGadget::GetProgressValue() {
    if (IsFeatureEnabled(KFeatureWritingProgress)) {
        return IsReplanning(iEnvironment ? iEnvironment->GetPlanningHandler() : nullptr) ? iProgressPercent
                                                                                          : iProgressWriting;
    }
    return iProgressPercent < 102 ? iProgressPercent : iProgressAux;
}

void CMovingMapGadget::FormatProgressText(Tdes& aOut) {
    aOut.SetLength(0);
    if (IsFeatureEnabled(KFeatureWritingProgress)) {
        const int32_t id =
            IsReplanning(iEnvironment ? iEnvironment->GetPlanningHandler() : nullptr) ? KTextReplanning : KTextWriting;
        aOut.CopyZ(GetText(id));
    } else if (iProgressPercent > 101) {
        FillText(Tptr(GetText(KTextWritingPercent)), {iProgressAux}, aOut);
    } else if (iCanvas && iCanvas->Width() > 176 && CPDDevice::Instance().ModelId() != 4001) {
        const bool metric = SettingsWord(KWordMetric) != 0;
        // Thousandths of a metre in a kilometre or a mile, which is why the distance is multiplied
        // by 1000 first, in 64 bits. 25000 metres give 25 kilometres or 15 miles, with the
        // fraction dropped.
        const int64_t unit = metric ? 1000000 : 1609344;
        const int32_t distance = int32_t(int64_t(iProgressDistance) * 1000 / unit);
        FillText(Tptr(GetText(metric ? KTextRoadsKm : KTextRoadsMiles)), {iProgressCount, distance}, aOut);
    } else {
        FillText(Tptr(GetText(KTextRoads)), {iProgressCount}, aOut);
    }
    // Keeps the text within the 96 characters of the panel's buffer and the 128 of
    // DrawFittedText's copy.
    if (aOut.Length() > 80) aOut.SetLength(80);
}

void CMovingMapGadget::DrawProgressBar(const TRect& aRect) {
    // Drawn in every phase: while the instructions are written the bar
    // shows their progress (the value of the instruction phase).
    TRect r = aRect;
    iCanvas->FillRect(r, KBarBlack, KFlatFill);
    r.Shrink(1, 1);
    iCanvas->FillRect(r, MakeColour(102, 102, 102), KFlatFill);
    const int32_t v = GetProgressValue();
    TRect done = r;
    // The added 1 makes a start at 0 visible and a value of 101 fill the bar. In a width of 204, a
    // value of 50 fills 204 * 51 / 102 = 102.
    done.right = r.left + int32_t(int64_t(RectWidth(r)) * (v + 1) / 102);
    if (done.right > done.left) iCanvas->FillRect(done, KBarFill, KFlatFill);
}

// The size is passed by reference and stays lowered for the caller, so a later line drawn with the
// same variable is not larger than this one.
void CMovingMapGadget::DrawFittedText(const Tdes& aText, const TRect& aRect, int32_t& aFontSize, int32_t aFlags) {
    Tbuf<128> copy(aText);
    const char* z = copy.PtrZ();
    while (aFontSize > 0 && GetFont(aFontSize) && GetFont(aFontSize)->TextWidth(z) >= RectWidth(aRect)) --aFontSize;
    TTextExtent extent;
    iCanvas->DrawText(extent, aFlags, z, aRect, GetFont(aFontSize));
}

void CMovingMapGadget::DrawPlanningPanel(int32_t aSecondColour) {
    if (!iCanvas || !IsHotspotPresent(KRouteBar)) return;
    auto marked = [&](int32_t aSpot) { return HotspotHasFlags(aSpot, KHotspotPresent | KHotspotRedraw); };
    // Paints only when one of the four bar or panel hotspots is both present and marked for
    // redrawing, so frames without a change cost nothing here.
    if (!marked(KRouteBar) && !marked(KBarTouch) && !marked(KPanel) && !marked(KPanelTouch)) return;
    const bool side = SettingsWord(KWordSidePanel) != 0;
    TRect frame;
    if (side) {
        frame = GetHotspot(KShortStrip).Rect();
        // Leaves the traffic bar's width and 9 more pixels free at the right, so that the fill
        // does not cover it.
        if (IsHotspotPresent(KTrafficBar)) frame.right -= RectWidth(GetHotspot(KTrafficBar).Rect()) + 9;
    } else if (CPDDevice::Instance().ModelId() == 4001) {
        frame = GetHotspot(KPanel).Rect();
    } else {
        frame = GetHotspot(KRouteBar).Rect();
        frame.left = 0;
    }
    // The bottom third holds the bar; the rest two lines of text.
    const int32_t third = RectHeight(frame) / 3;
    // A height of 61 gives a bar of 20 and leaves 41 for the text: 20 for the first line and 21
    // for the second, which takes the odd pixel.
    TRect bar(frame.left, frame.bottom - third, frame.right, frame.bottom);
    const int32_t rest = bar.top - frame.top;
    TRect line1(frame.left, frame.top, frame.right, frame.top + rest / 2);
    TRect line2(frame.left, line1.bottom, frame.right, bar.top);
    if (iPanelCornerStyle) {
        // With a corner style the whole panel is filled in one go, so the corners belong to the
        // panel and not to each of its three strips.
        TRect all(line1.left + (side ? 0 : 1), line1.top, bar.right, bar.bottom);
        iCanvas->FillRect(all, iBarTextColour, iPanelCornerStyle);
        line1.Shrink(2, 2);
        line1.left += 4;
        line1.Move(0, 1);
        line2.Shrink(2, 2);
        line2.left += 5;
        line2.Move(0, 1);
    } else {
        iCanvas->FillRect(line1, iBarTextColour, 0);
        iCanvas->FillRect(line2, iBarTextColour, 0);
        iCanvas->FillRect(bar, iBarTextColour, 0);
        line1.Shrink(2, 2);
        line2.Shrink(2, 2);
    }
    // Shrunk only after the background has been filled, which leaves a margin of that colour
    // around the bar.
    bar.Shrink(7, 2);
    DrawProgressBar(bar);
    iCanvas->SetColourise(iBarTextColour, aSecondColour);
    const int32_t flags = iShortLayout ? 0 : KTextMiddle;
    int32_t size = iCanvas->Width() <= 320 ? 2 : iBarFont;
    Tbuf<96> progress;
    FormatProgressText(progress);
    if (!IsFeatureEnabled(KFeatureWritingProgress)) {
        // The upper line goes first, and the size it ends up with is the starting size for the
        // progress text below.
        DrawFittedText(Tptr(GetText(KTextBusyPlanning)), line1, size, flags);
        DrawFittedText(progress, line2, size, flags);
    } else {
        // With this feature the progress text already names the activity, so it takes the first
        // line and the second stays empty.
        DrawFittedText(progress, line1, size, flags);
    }
    ResetTextStyle();
}
