// The turns of mode 4: the turn records of a crossing read from the map,
// the arrows built from them, their places in the three columns of the
// panel, the toggles and the road list the renderer highlights.
#include <algorithm>
#include <cstdlib>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "device/language/StringNames.h"
#include "screens/mappoint/MapShowPointGadget.h"

namespace {

// Heads a turn's lines in the highlight list when the turn is allowed; this value plus one heads a
// forbidden turn.
constexpr TRoadID KAllowedMarker = 0xF000007Cu;
// First hotspot number of each column. The row is added to it, so with five rows the left column
// takes 35 to 39, the middle 25 to 29 and the right 30 to 34; raising KRows would make these
// ranges overlap.
constexpr int32_t KColumnFirst[3] = {35, 25, 30};  // left, middle, right
constexpr int32_t KRows = 5;

// Sectors 0 (straight on) and 4 (back) share the middle column, 1 to 3 go right and 5 to 7 go
// left.
int32_t ColumnOfSector(int32_t aSector) {
    if (aSector == 0 || aSector == 4) return 1;
    return aSector <= 3 ? 2 : 0;
}

}  // namespace

// Cuts the circle into eight 45 degree sectors, clockwise, with sector 0 centred on straight on.
// The double modulo makes negative angles positive first: -90 becomes 270, and (270 + 22) / 45
// gives 6. The last modulo folds 338 to 359 back into sector 0.
int32_t ShowPointSector(int32_t aAngle) {
    const int32_t a = ((aAngle % 360) + 360) % 360;
    return ((a + 22) / 45) % 8;
}

// Classes come in pairs, even for allowed and odd for forbidden, and ToggleArrowOfHotspot relies
// on this when it flips the lowest bit. Example: -90 forbidden is sector 6, so 2 + 1 = 3.
int32_t ShowPointArrowClass(int32_t aAngle, int32_t aForbidden, int32_t aUTurn, int32_t aLeftHandTraffic) {
    static constexpr int32_t KAllowed[8] = {12, 10, 14, 16, 6, 4, 2, 0};
    int32_t c = KAllowed[ShowPointSector(aAngle)] + (aForbidden ? 1 : 0);
    // A flagged U-turn ignores the angle and takes its side from the traffic rule. An unflagged
    // turn that falls in the back sector takes its side from the sign: 170 gives 8, -170 gives 6.
    if (aUTurn) c = (aLeftHandTraffic ? 8 : 6) + (aForbidden ? 1 : 0);
    else if ((c == 6 || c == 7) && aAngle > 0) c += 2;
    return c;
}

const char* ShowPointArrowName(int32_t aClass) {
    switch (aClass) {
        case 0: case 1: return "north_west";
        case 2: case 3: return "west";
        case 4: case 5: return "south_west";
        case 6: case 7: case 8: case 9: return "uturn";
        case 10: case 11: return "north_east";
        case 12: case 13: return "north";
        case 14: case 15: return "east";
        case 16: case 17: return "south_east";
        default: return "UNKNOWN";
    }
}

// Returns 0 or an error. When the path listing fails aOut is empty; when memory runs out it keeps
// the turns appended so far.
int32_t FillShowPointTurns(CData& aMap, const TLocation& aApproach, CSimpleArray<TShowPointTurn>& aOut) {
    aOut.Reset();
    CRoadNodes lines;
    CSimpleArray<TCrossingPath> paths(16);
    const int32_t error = aMap.ListCrossingPaths(aApproach, lines, paths);
    if (error != 0) return error;
    for (const TCrossingPath& path : paths) {
        // A way out that cannot be driven is no turn to offer.
        if (path.iFlags & (KPathExitOneWay | KPathExitClosed | KPathConnectorOneWay | KPathConnectorClosed)) continue;
        TShowPointTurn turn;
        turn.iCount = path.iLineCount;
        for (int32_t k = 0; k < path.iLineCount; ++k) turn.iRoads[k] = path.iForward[k];
        if (path.iFlags & KPathRestricted) turn.iFlags |= TShowPointTurn::KRestricted;
        if (path.iFlags & KPathTurnBack) turn.iFlags |= TShowPointTurn::KUTurn;
        // The sign is kept here because it decides column and arrow. The key below drops it: -90
        // and 90 both get 90 but stand in different columns.
        turn.iAngle = path.iAngle;
        // Gentle turns at the bottom of their column, sharp ones above.
        turn.iKey = uint16_t(std::abs(int32_t(path.iAngle)));
        if (aOut.Append(turn) != 0) return KErrNoMemory;
    }
    return 0;
}

void CMapShowPoint::BuildArrows() {
    TParamsMapShowPoint& r = *iParams;
    CData* map = Map();
    iArrowCount = 0;
    for (TShowPointArrow& a : iArrows) a = TShowPointArrow();
    iSavedFlags.Reset();
    const int32_t left = IsLeftHandTrafficAt(r.iLocation.iPoint);
    for (int32_t i = 0; i < r.iTurns.Count(); ++i) {
        TShowPointTurn& t = r.iTurns[i];
        // Taken before KShown is updated below, so the saved word holds the flags as they came in.
        iSavedFlags.Append(t.iFlags);
        // Kind 0 is shown whatever its other flags say. Other kinds must not be marked KNotOffered
        // and need an exit line of a listed road class; if that line can't be read, the class of
        // the location's own line decides.
        bool shown = (t.iFlags & TShowPointTurn::KKindMask) == 0;
        if (!shown && !(t.iFlags & TShowPointTurn::KNotOffered)) {
            TLineRec exit;
            int32_t roadClass = r.iLocation.iLine.iClass & 0xF;
            if (map && t.iCount > 0 && map->ReadLineByRef(&t.iRoads[t.iCount - 1], &exit, 0) >= 0)
                roadClass = exit.iClass & 0xF;
            shown = (roadClass >= 5 && roadClass <= 8) || (roadClass >= 11 && roadClass <= 15);
        }
        // Turns beyond KMaxArrows lose KShown too, which also keeps them out of the highlight
        // list.
        if (!shown || iArrowCount >= KMaxArrows) {
            t.iFlags &= ~TShowPointTurn::KShown;
            continue;
        }
        t.iFlags |= TShowPointTurn::KShown;
        TShowPointArrow& a = iArrows[iArrowCount++];
        a.iTurn = i;
        a.iClass = ShowPointArrowClass(t.iAngle, (t.iFlags & TShowPointTurn::KRestricted) ? 1 : 0,
                                       (t.iFlags & TShowPointTurn::KUTurn) ? 1 : 0, left);
    }
    PlaceArrows();
    BuildHighlightRoads();
}

// Insertion sort by key, smallest at the bottom. Right-hand turns of 90, 45 and 135 degrees, in
// that order, end in rows 0 to 2 as 45, 90, 135 with hotspots 30, 31, 32. Equal keys keep their
// arrow order. An arrow that finds no row keeps hotspot -1.
void CMapShowPoint::PlaceArrows() {
    const TParamsMapShowPoint& r = *iParams;
    // cells[column][row]: arrow index or -1; rows from the bottom.
    int32_t cells[3][KRows];
    for (auto& column : cells) std::fill(std::begin(column), std::end(column), -1);
    auto key = [&](int32_t aArrow) { return int32_t(r.iTurns[iArrows[aArrow].iTurn].iKey); };
    for (int32_t i = 0; i < iArrowCount; ++i) {
        TShowPointArrow& a = iArrows[i];
        a.iHotspot = -1;
        const int32_t column = ColumnOfSector(ShowPointSector(r.iTurns[a.iTurn].iAngle));
        a.iColumn = column;
        int32_t row = 0;
        while (row < KRows && cells[column][row] != -1 && key(cells[column][row]) <= key(i)) ++row;
        if (row >= KRows) continue;  // five with smaller keys are placed
        // The arrows from that row on move one up; one beyond the top goes.
        const int32_t dropped = cells[column][KRows - 1];
        for (int32_t k = KRows - 1; k > row; --k) cells[column][k] = cells[column][k - 1];
        cells[column][row] = i;
        if (dropped != -1 && dropped != i) iArrows[dropped].iHotspot = -1;
    }
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t row = 0; row < KRows; ++row) {
            const int32_t i = cells[c][row];
            if (i == -1) continue;
            iArrows[i].iRow = row;
            iArrows[i].iHotspot = KColumnFirst[c] + row;
        }
    // Each arrow may move up beside the arrow of a neighbouring column whose
    // key is closest to its own, so that similar turns sit side by side.
    static constexpr int32_t KNeighbours[3][2] = {{1, 2}, {2, -1}, {1, 0}};
    // Example: a left turn of -135 in row 0, beside a middle column with keys 0 and 180, has
    // distances 135 and 45 and moves to row 1. Columns are handled in turn, so later ones see the
    // moves already made.
    for (int32_t c = 0; c < 3; ++c) {
        for (int32_t row = 0; row < KRows; ++row) {
            const int32_t i = cells[c][row];
            if (i == -1) continue;
            int32_t best = -1, bestRow = row, bestDistance = 0;
            for (int32_t n : KNeighbours[c]) {
                if (n < 0) continue;
                for (int32_t k = row; k < KRows; ++k) {
                    const int32_t j = cells[n][k];
                    if (j == -1) continue;
                    const int32_t distance = std::abs(key(j) - key(i));
                    // Strictly smaller, so on a tie the neighbour listed first and its lower row
                    // win.
                    if (best == -1 || distance < bestDistance) {
                        best = j;
                        bestRow = k;
                        bestDistance = distance;
                    }
                }
            }
            // If the wanted cell is taken the arrow stays where it is; no second-best row is
            // tried.
            if (best == -1 || bestRow == row || cells[c][bestRow] != -1) continue;
            cells[c][bestRow] = i;
            cells[c][row] = -1;
            iArrows[i].iRow = bestRow;
        }
    }
}

// Writes each shown turn as a marker followed by its lines, forbidden turns in the first pass and
// allowed ones in the second. It reads KShown, so BuildArrows must have set that flag before.
void CMapShowPoint::BuildHighlightRoads() {
    const TParamsMapShowPoint& r = *iParams;
    iStreet.Reset();
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (const TShowPointTurn& t : r.iTurns) {
            if (!(t.iFlags & TShowPointTurn::KShown)) continue;
            const bool forbidden = (t.iFlags & TShowPointTurn::KRestricted) != 0;
            if (forbidden != (pass == 0)) continue;
            iStreet.Append(forbidden ? KAllowedMarker + 1 : KAllowedMarker);
            iStreet.AppendArray(t.iRoads, t.iCount);
        }
    }
}

void CMapShowPoint::ToggleArrowOfHotspot(int32_t aHotspot) {
    TParamsMapShowPoint& r = *iParams;
    if (r.iMode != EShowPointTurns) return;
    int32_t index = -1;
    for (int32_t i = 0; i < iArrowCount; ++i)
        if (iArrows[i].iHotspot == aHotspot) index = i;
    if (index < 0) return;
    TShowPointArrow& a = iArrows[index];
    // The class's lowest bit mirrors KRestricted; both are flipped in this call so that picture
    // and flag stay in step.
    a.iClass ^= 1;
    TShowPointTurn& turn = r.iTurns[a.iTurn];
    const bool forbidding = !(turn.iFlags & TShowPointTurn::KRestricted);
    // The approach is one way into the crossing when it may only be driven
    // towards the crossing's node.
    const TLocation& l = r.iLocation;
    const bool crossingFirst = l.iNode.iX == l.iPoint.x && l.iNode.iY == l.iPoint.y;
    const int32_t direction = LineDirection();
    // The direction code that counts as one way in depends on which end of the line the crossing
    // is: 0x10 when its node lies at iPoint, 0x08 otherwise.
    const bool oneWayIn = direction > 0 && direction != 0x18 && (direction == (crossingFirst ? 0x10 : 0x08));
    bool othersForbidden = true;
    // Looks at all turns, not only those with arrows, so one allowed turn that isn't shown is
    // enough to prevent the warning.
    for (int32_t i = 0; i < r.iTurns.Count(); ++i)
        if (i != a.iTurn && !(r.iTurns[i].iFlags & TShowPointTurn::KRestricted)) othersForbidden = false;
    if (oneWayIn && forbidding && othersForbidden) {
        // Only a warning: the turn is still forbidden below.
        FlashTextById(StringNumberOfName("StrWillRestrictAllOnOneway"), 5000);
        iWarning = 1;
    } else {
        iWarning = 0;
        ClearFlashMessage();
    }
    // Flipped after the checks, since forbidding was read from the old state. The highlight list
    // is rebuilt next because the turn changes both marker and pass.
    turn.iFlags ^= TShowPointTurn::KRestricted;
    BuildHighlightRoads();
    HighlightHotspot(aHotspot);
    if (IsHotspotPresent(KTurnPanel)) HighlightHotspot(KTurnPanel);
    RestartPass(1);
}
