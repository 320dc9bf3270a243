/*
 * Decides which road names and numbers the map shows and where they are written. DecideLineLabel
 * picks a line's name and priority and asks Decide for a place, whose answer RecordPlacedName
 * takes. SplitLineIntoRuns cuts the line into straight runs, and AddLabelRun joins them with runs
 * of the same name. SelectCandidates offers the longest run of each name and priority to the fit
 * test, turns those that pass into candidates and empties iRuns; RevalidateCandidates tests the
 * candidates again. Bit 0 of iState carries a refusal from one test to the next.
 */
#include "render/renderer/MapLabels.h"

#include <algorithm>
#include <cmath>

#include "foundation/geometry/MapDistance.h"
#include "foundation/text/Tdes.h"

namespace {

int64_t SquaredLength(const TPoint& aA, const TPoint& aB) {
    const int64_t dx = aB.x - aA.x, dy = aB.y - aA.y;
    return dx * dx + dy * dy;
}

// Both headings must lie in 0 to 360. Headings 350 and 10 differ by 340, which folds to 20.
double AngleBetween(double aA, double aB) {
    double d = std::fabs(aA - aB);
    return d > 180 ? 360 - d : d;
}

// Runs go from smaller x to larger x (equal x: smaller y first).
void Order(TPoint& aA, TPoint& aB) {
    // The same stretch then gives the same run whichever way its points are listed, and TryJoin
    // need only match an end with a start.
    if (aB.x < aA.x || (aB.x == aA.x && aB.y < aA.y)) std::swap(aA, aB);
}

// Runs of equal name and priority end up adjacent, which SelectCandidates needs for its groups;
// the order within such a group is unspecified.
bool ByPriorityThenName(const TLabelRun& aA, const TLabelRun& aB) {
    if (aA.iPriority != aB.iPriority) return aA.iPriority > aB.iPriority;
    return aA.iName > aB.iName;
}

}  // namespace

// Road class weighs most, in bits 3 to 5, then a form of way of 0 to 3 in bit 2, then the kind in
// the low two bits. Kind 2, form 1, class 3 gives 2 + 4 + 4 x 8 = 38; class 7 and above adds
// nothing.
uint8_t LabelPriority(int32_t aKind, int32_t aFormOfWay, int32_t aRoadClass) {
    const int32_t classBits = aRoadClass < 7 ? 7 - aRoadClass : 0;
    return static_cast<uint8_t>((aKind & 3) | (aFormOfWay >= 0 && aFormOfWay <= 3 ? 4 : 0) | (classBits << 3));
}

// The tolerance in degrees falls from 10 to 2 as the chord grows. A chord of 30 pixels, squared
// 900, gives 900 / 87 = 10, root 3, so 7 degrees. At 5624 the root is 8 and the result 2, which
// meets the fixed value beyond.
int32_t StraightnessTolerance(int32_t aSquaredLength, bool aDrivingView) {
    if (aDrivingView || aSquaredLength > 5624) return 2;
    return 10 - static_cast<int32_t>(std::sqrt(static_cast<double>(aSquaredLength / 87)));
}

// Heading 0 points along growing y and 90 along growing x, so text running across the screen lies
// near 90 or 270. Coinciding points give 0.
double ScreenHeading(const TPoint& aFrom, const TPoint& aTo) {
    double h = std::atan2(static_cast<double>(aTo.x - aFrom.x), static_cast<double>(aTo.y - aFrom.y)) * 180 / M_PI;
    return h < 0 ? h + 360 : h;
}

// The slot count is held within the array's size. Candidates and near names are untouched, so they
// outlive the runs.
void CMapLabelTables::Reset(int32_t aSlots) {
    iRuns.Reset();
    iPlacedCount = 0;
    iSlots = std::clamp(aSlots, 0, KMaxPlacedNames);
}

bool CMapLabelTables::HasRuns(int32_t aName) const {
    for (const TLabelRun& run : iRuns)
        if (run.iName == aName) return true;
    return false;
}

// 1: the name is already in use; -1: a slot is free; -2: the table is full but its last entry
// ranks lower; 0: no place. With two slots held by priorities 38 and 22, priority 30 gets -2 and a
// new name at 22 gets 0. The empty check matters when iSlots is 0 and there is no last entry to
// read.
int32_t CMapLabelTables::Decide(int32_t aName, uint8_t aPriority) const {
    if (HasRuns(aName)) return 1;
    for (int32_t i = 0; i < iPlacedCount; ++i)
        if (iPlaced[i].iName == aName && iPlaced[i].iPriority == aPriority) return 1;
    if (iPlacedCount < iSlots) return -1;
    if (iPlacedCount == 0 || aPriority <= iPlaced[iPlacedCount - 1].iPriority) return 0;
    return -2;
}

// Answers 0 and 1 change nothing. For -2 the last, lowest entry is dropped with all its runs, so
// that HasRuns no longer reports its name. The insertion keeps priorities falling, because Decide
// reads the weakest entry from the end.
void CMapLabelTables::RecordPlacedName(const TPlacedName& aEntry, int32_t aDecision) {
    if (aDecision == -2 && iPlacedCount > 0) {
        const int32_t evicted = iPlaced[--iPlacedCount].iName;
        for (int32_t i = iRuns.Count() - 1; i >= 0; --i)
            if (iRuns[i].iName == evicted) iRuns.DeleteRange(i, 1);
    }
    if (aDecision != -1 && aDecision != -2) return;
    if (iPlacedCount >= KMaxPlacedNames) return;
    int32_t pos = iPlacedCount;
    while (pos > 0 && (iPlaced[pos - 1].iPriority < aEntry.iPriority ||
                       (iPlaced[pos - 1].iPriority == aEntry.iPriority && iPlaced[pos - 1].iName < aEntry.iName))) {
        iPlaced[pos] = iPlaced[pos - 1];
        --pos;
    }
    iPlaced[pos] = aEntry;
    ++iPlacedCount;
}

// Whether the joined chord from aFrom to aTo stays one straight run: the
// chord and both partial headings must lie within one tolerance of the
// joined length, as the headings of a run split from one line do. The chord
// lies between the partial headings, so their spread decides: two pieces 3
// degrees apart join while the chord is at most 75 pixels long (tolerance
// 3) and stay apart beyond (tolerance 2). Points that coincide cannot be
// joined.
static bool Joinable(TPoint aFrom, TPoint aMid, TPoint aTo) {
    if ((aFrom.x == aMid.x && aFrom.y == aMid.y) || (aMid.x == aTo.x && aMid.y == aTo.y)) return false;
    const int64_t len2 = SquaredLength(aFrom, aTo);
    const int32_t tolerance = StraightnessTolerance(static_cast<int32_t>(std::min<int64_t>(len2, INT32_MAX)), false);
    const double first = ScreenHeading(aFrom, aMid), second = ScreenHeading(aMid, aTo);
    const double chord = ScreenHeading(aFrom, aTo);
    return AngleBetween(first, second) <= tolerance && AngleBetween(chord, first) <= tolerance &&
           AngleBetween(chord, second) <= tolerance;
}

// Both the run and the new piece must have been through Order, as only end-to-start contacts are
// tried. The joined run replaces the old one and takes the higher priority; on false the run is
// untouched. Names are not compared here, so callers must do that.
bool CMapLabelTables::TryJoin(int32_t aIndex, TPoint aA, TPoint aB, uint8_t aPriority) {
    TLabelRun& run = iRuns[aIndex];
    TPoint from, to;
    if (run.iEnd.x == aA.x && run.iEnd.y == aA.y) {
        from = run.iStart;
        to = aB;
        if (!Joinable(from, aA, to)) return false;
    } else if (run.iStart.x == aB.x && run.iStart.y == aB.y) {
        from = aA;
        to = run.iEnd;
        if (!Joinable(from, aB, to)) return false;
    } else {
        return false;
    }
    run.iStart = from;
    run.iEnd = to;
    run.iPriority = std::max(run.iPriority, aPriority);
    return true;
}

// Joins the piece to an existing run where it can, otherwise inserts a new one in name order.
// False means only that the insertion failed.
bool CMapLabelTables::AddLabelRun(int32_t aName, uint8_t aPriority, TPoint aA, TPoint aB) {
    Order(aA, aB);
    // The joinable run of the same name giving the longest chord.
    int32_t best = -1;
    int64_t bestLength = -1;
    for (int32_t i = 0; i < iRuns.Count(); ++i) {
        if (iRuns[i].iName != aName) continue;
        TLabelRun trial = iRuns[i];
        TLabelRun saved = iRuns[i];
        if (!TryJoin(i, aA, aB, aPriority)) continue;
        trial = iRuns[i];
        // Undone at once, so each possible join is measured on its own and only the best is
        // carried out.
        iRuns[i] = saved;
        const int64_t length = SquaredLength(trial.iStart, trial.iEnd);
        if (length > bestLength) {
            bestLength = length;
            best = i;
        }
    }
    if (best >= 0) {
        TryJoin(best, aA, aB, aPriority);
        // The longer run may now continue further runs of the name.
        for (bool absorbed = true; absorbed;) {
            absorbed = false;
            for (int32_t i = 0; i < iRuns.Count(); ++i) {
                if (i == best || iRuns[i].iName != aName) continue;
                const TLabelRun other = iRuns[i];
                if (!TryJoin(best, other.iStart, other.iEnd, other.iPriority)) continue;
                iRuns.DeleteRange(i, 1);
                // Deleting a lower index moves the growing run down by one. The scan then starts
                // again, because the longer run may now meet runs that failed before; it ends,
                // since each further round removes a run.
                if (i < best) --best;
                absorbed = true;
                break;
            }
        }
        return true;
    }
    TLabelRun run;
    run.iStart = aA;
    run.iEnd = aB;
    run.iName = aName;
    run.iPriority = aPriority;
    int32_t pos = iRuns.Count();
    while (pos > 0 && iRuns[pos - 1].iName > aName) --pos;
    return iRuns.InsertAt(pos, run) >= 0;
}

void CMapLabelTables::SortRuns() { std::sort(iRuns.begin(), iRuns.end(), ByPriorityThenName); }

void CMapLabelTables::AddNearName(int32_t aName) {
    // Negative names, duplicates and names beyond the limit are dropped silently. The array stays
    // ascending, as the binary search in IsNearName requires.
    if (aName < 0 || iNearCount >= KMaxNearNames || IsNearName(aName)) return;
    int32_t pos = iNearCount;
    while (pos > 0 && iNear[pos - 1] > aName) {
        iNear[pos] = iNear[pos - 1];
        --pos;
    }
    iNear[pos] = aName;
    ++iNearCount;
}

bool CMapLabelTables::IsNearName(int32_t aName) const { return std::binary_search(iNear, iNear + iNearCount, aName); }

// Leaves at most one run for each name, chosen by priority and then by length. Negative names and
// runs with a squared length below 500, about 22 units, are dropped. Results gather in a separate
// array because iRuns is still being read.
void CMapLabelTables::SelectLabels() {
    CArrayFix<TLabelRun> kept(KRunGrowth);
    for (int32_t i = 0; i < iRuns.Count(); ++i) {
        const TLabelRun& run = iRuns[i];
        if (run.iName < 0 || SquaredLength(run.iStart, run.iEnd) < 500) continue;
        int32_t found = -1;
        for (int32_t k = 0; k < kept.Count(); ++k)
            if (kept[k].iName == run.iName) found = k;
        if (found < 0) {
            kept.Append(run);
        } else if (run.iPriority > kept[found].iPriority ||
                   (run.iPriority == kept[found].iPriority &&
                    SquaredLength(run.iStart, run.iEnd) > SquaredLength(kept[found].iStart, kept[found].iEnd))) {
            kept[found] = run;
        }
    }
    std::sort(kept.begin(), kept.end(), ByPriorityThenName);
    iRuns.Reset();
    for (const TLabelRun& run : kept) iRuns.Append(run);
}

namespace {

bool WithinRows(const TPoint& aP, const TRect& aRect) { return aP.y >= aRect.top && aP.y <= aRect.bottom; }

int32_t Refuse(TLabelRun& aRun, int32_t aResult) {
    aRun.iState |= 1;
    return aResult;
}

}  // namespace

// 1 means the label can be written, 0 that it does not fit as it lies now, and -1 that it is ruled
// out; RevalidateCandidates deletes only on -1. Success clears bit 0 of iState and refusal sets
// it, so the run remembers the last answer.
int32_t TestLabelFit(TLabelRun& aRun, TPoint aA, TPoint aB, const TRect& aView, const TRect& aClip,
                     bool aTilted) {
    if (!WithinRows(aA, aClip) || !WithinRows(aB, aClip)) return Refuse(aRun, -1);
    const int32_t kind = aRun.iPriority & 3;
    const bool point = (kind == 2 || kind == 3) && aA == aB;
    if (!point) {
        TPoint a = aA, b = aB;
        int32_t clippedA = 0, clippedB = 0;
        if (!ClipLineToRect(aView, a, b, clippedA, clippedB)) return Refuse(aRun, -1);
        if (aA == aB) return Refuse(aRun, 0);
        // Text must read across the screen, not up or down it.
        const double h = ScreenHeading(aA, aB);
        const bool across = (h > 44 && h < 136) || (h > 224 && h <= 315);
        if (!across && aRun.iPriority != 2) return Refuse(aRun, -1);
    }
    const TRect inner(aView.left + 10, aView.top + 10, aView.right - 10, aView.bottom - 10);
    if (!WithinRows(aA, inner) || !WithinRows(aB, inner)) return Refuse(aRun, 0);
    if (point) {
        aRun.iState &= ~1;
        return 1;
    }
    TPoint a = aA, b = aB;
    int32_t clippedA = 0, clippedB = 0;
    const bool held = aRun.iState & 1;
    // A refused label must clear a higher bar to return, which damps flicker at the limit. 25
    // pixels, squared 625, are enough normally but not after a refusal; untilted, a heading of 120
    // passes at 35 degrees but fails at 25.
    if (ClipLineToRect(inner, a, b, clippedA, clippedB) && SquaredLength(a, b) >= (held ? 1000 : 500)) {
        const int32_t t = aTilted ? (held ? 15 : 25) : (held ? 25 : 35);
        const double h = ScreenHeading(a, b);
        if (AngleBetween(h, 90) <= t || AngleBetween(h, 270) <= t) {
            aRun.iState &= ~1;
            return 1;
        }
    }
    return Refuse(aRun, 0);
}

// Holds one candidate for each name. The present one stays if its priority is at least as high and
// bit 0 shows no refusal; otherwise the new run takes its place in the array.
bool CMapLabelTables::AddLabelCandidate(const TLabelRun& aRun) {
    // Ends a few metres apart give no direction to write along.
    if (!(aRun.iStart == aRun.iEnd) && MapDistance(aRun.iStart, aRun.iEnd) < 10) return false;
    if (iCandidates.Count() >= KMaxCandidates) return false;
    TLabelRun taken = aRun;
    taken.iRenderA = 0;
    taken.iRenderB = 12;
    taken.iState = 2;
    for (TLabelRun& other : iCandidates) {
        if (other.iName != aRun.iName) continue;
        if (other.iPriority >= aRun.iPriority && !(other.iState & 1)) return false;
        other = taken;
        return true;
    }
    int32_t pos = iCandidates.Count();
    while (pos > 0 && iCandidates[pos - 1].iName > aRun.iName) --pos;
    return iCandidates.InsertAt(pos, taken) >= 0;
}

void CMapLabelTables::SortCandidatesForDrawing() {
    std::sort(iCandidates.begin(), iCandidates.end(), ByPriorityThenName);
}

// ---- which name a line shows

namespace {

bool StartsWith(const Tdes& aText, const uint8_t* aPrefix, int32_t aLength) {
    if (aText.Length() < aLength) return false;
    for (int32_t i = 0; i < aLength; ++i)
        if (aText.CharAt(i) != aPrefix[i]) return false;
    return true;
}

// The word that begins exit-ramp names on Taiwanese maps.
const uint8_t KTaiwanExitWord[] = {0x93, 0x83, 0x67, 0xA8, 0x87, 0xD2};
const uint8_t KExitWord[] = {'E', 'x', 'i', 't'};

}  // namespace

// Returns 1 when the line has a label, including one already in use, with the entry and Decide's
// answer filled in. The earlier returns of 0 leave both outputs untouched.
int32_t CMapLabelTables::DecideLineLabel(const TLineLabelFacts& aLine, bool aEuropeanMap, bool aDrivingView,
                                         TLabelRegion aRegion, MLabelTexts& aTexts, TPlacedName& aEntry,
                                         int32_t& aDecision) {
    const int32_t form = aLine.iFormOfWay, cls = aLine.iRoadClass;
    if (aDrivingView && form >= 4) return 0;
    if (aRegion != ELabelRegionOther && form == 5) return 0;
    int32_t kind = -1, name = -1;
    // Class 0 and forms 4 and 5 lead with the number, as do forms up to 2 unless the street is
    // preferred; the others use the street name even when they have a number.
    const bool numberFirst = cls == 0 || form == 4 || form == 5 || (form <= 2 && !aLine.iStreetPreferred);
    if (numberFirst && aLine.iRoadNumber >= 0) {
        const int32_t id = aLine.iRoadNumber;
        bool usable = true;
        if (!aEuropeanMap) {
            for (int32_t rejected : iRejected)
                if (rejected == id) usable = false;
            // A number that has runs is already in use, so its text is not fetched again. One
            // without text is remembered in iRejected, which spares later lines the lookup.
            if (usable && !HasRuns(id | KRoadNumberNameBit)) {
                Tbuf<128> text;
                if (aTexts.LabelText(id, true, text) != 0 || text.Length() == 0) {
                    // The oldest rejected number drops out.
                    for (int32_t i = KRejectedNumbers - 1; i > 0; --i) iRejected[i] = iRejected[i - 1];
                    iRejected[0] = id;
                    usable = false;
                }
            }
        }
        if (usable) {
            kind = KLabelRoadNumber;
            name = id | KRoadNumberNameBit;
        }
    }
    if (kind < 0) {
        if (aLine.iStreetName < 0) return 0;
        name = aLine.iStreetName;
        if (!numberFirst) kind = KLabelStreetName;
        else kind = !aDrivingView && (cls == 0 || form == 4 || form == 5) ? KLabelMinorNoNumber : KLabelNoNumber;
    }
    // Ramps of the regions that number their exits keep a label only when
    // it names the exit.
    if (aRegion != ELabelRegionOther && (form == 6 || (form == 4 && kind != KLabelRoadNumber))) {
        Tbuf<256> text;
        if (aTexts.LabelText(name & ~KRoadNumberNameBit, kind == KLabelRoadNumber, text) != 0) return 0;
        const bool exit = aRegion == ELabelRegionCanada ? StartsWith(text, KExitWord, 4)
                                                         : StartsWith(text, KTaiwanExitWord, 6);
        if (!exit) return 0;
    }
    aEntry.iName = name;
    aEntry.iPriority = LabelPriority(kind, form, cls);
    aDecision = Decide(name, aEntry.iPriority);
    return aDecision != 0 ? 1 : 0;
}

// Cuts the visible part of a line into straight runs. A run ends where the line leaves the inner
// rectangle, turns back towards the run's start, or bends beyond the tolerance. In the driving
// view, if world points are given, runs hold those unclipped points; otherwise they hold screen
// points. True when at least one run was stored or joined.
bool CMapLabelTables::SplitLineIntoRuns(const TPlacedName& aEntry, const TPoint* aScreen, const TPoint* aWorld,
                                        int32_t aCount, const TRect& aView, bool aDrivingView) {
    const TRect inner(aView.left + 15, aView.top + (aDrivingView ? 10 : 15), aView.right - 15, aView.bottom - 15);
    bool added = false;
    int32_t runStart = -1;     // index of the run's first point
    TPoint startPoint;         // the run's first screen point (clipped)
    bool headingSet = false;
    double low = 0, high = 0;  // the smallest and largest heading seen
    int64_t lastChord = 0;
    auto finish = [&](int32_t aLast, const TPoint& aEnd) {
        if (runStart < 0) return;
        if (aDrivingView && aWorld) {
            if (AddLabelRun(aEntry.iName, aEntry.iPriority, aWorld[runStart], aWorld[aLast])) added = true;
        } else if (!(startPoint == aEnd)) {
            if (AddLabelRun(aEntry.iName, aEntry.iPriority, startPoint, aEnd)) added = true;
        }
        runStart = -1;
    };
    for (int32_t i = 0; i + 1 < aCount; ++i) {
        TPoint a = aScreen[i], b = aScreen[i + 1];
        int32_t clippedA = 0, clippedB = 0;
        if (!ClipLineToRect(inner, a, b, clippedA, clippedB)) {
            finish(i, aScreen[i]);
            continue;
        }
        // A clipped start means the line enters the rectangle within this segment, so a run cannot
        // carry on from the point before.
        if (runStart < 0 || clippedA) {
            if (runStart >= 0) finish(i, aScreen[i]);
            runStart = i;
            startPoint = a;
            headingSet = false;
            lastChord = 0;
        }
        const int64_t chord = SquaredLength(startPoint, b);
        bool breaks = chord < lastChord;
        // Below 10 pixels a heading between whole pixels is too coarse to judge a bend, so it is
        // not taken.
        if (!breaks && chord >= 100) {
            const double h = ScreenHeading(startPoint, b);
            if (!headingSet) {
                low = high = h;
                headingSet = true;
            } else {
                const int32_t tolerance =
                    StraightnessTolerance(static_cast<int32_t>(std::min<int64_t>(chord, INT32_MAX)), aDrivingView);
                if (AngleBetween(h, low) > tolerance || AngleBetween(h, high) > tolerance) {
                    breaks = true;
                } else {
                    // The headings seen, kept as an arc around the first one.
                    const double offset = std::remainder(h - low, 360.0);
                    // The remainder is the signed difference from -180 to 180, so the arc may
                    // cross 0: with low and high at 358, a heading of 2 lies at +4 and becomes
                    // high.
                    if (offset < 0) low = h;
                    if (std::remainder(h - high, 360.0) > 0) high = h;
                }
            }
        }
        if (breaks) {
            // The run ends at this segment's start; the next starts there.
            finish(i, aScreen[i]);
            runStart = i;
            startPoint = aScreen[i];
            headingSet = false;
            lastChord = 0;
            const int64_t first = SquaredLength(startPoint, b);
            if (first >= 100) {
                low = high = ScreenHeading(startPoint, b);
                headingSet = true;
            }
            lastChord = first;
        } else {
            lastChord = chord;
        }
        if (clippedB) finish(i + 1, b);
    }
    if (runStart >= 0) finish(aCount - 1, aScreen[aCount - 1]);
    return added;
}

void CMapLabelTables::SelectCandidates(MLabelFit& aFit) {
    SortRuns();
    // Groups of one name and priority, walked from the last: the longest run
    // of each is the one offered.
    for (int32_t end = iRuns.Count(); end > 0;) {
        const int32_t name = iRuns[end - 1].iName;
        const uint8_t priority = iRuns[end - 1].iPriority;
        int32_t best = -1;
        int64_t bestLength = -1;
        int32_t i = end - 1;
        for (; i >= 0 && iRuns[i].iName == name && iRuns[i].iPriority == priority; --i) {
            int64_t length = aFit.ScreenLength(iRuns[i]);
            // Kind 2 may stand at a single point, so even length 0 reaches the 500 needed below.
            if ((priority & 3) == 2) length += 500;
            if (length > bestLength) {
                bestLength = length;
                best = i;
            }
        }
        if (best >= 0 && bestLength >= 500) {
            TLabelRun run = iRuns[best];
            run.iState = 1;  // a new candidate meets the stricter limits
            if (aFit.Fit(run) == 1) AddLabelCandidate(run);
        }
        end = i + 1;
    }
    iRuns.Reset();
    SortCandidatesForDrawing();
}

// An insertion sort first puts the candidates back in name order, higher priority first, since
// AddLabelCandidate inserts by name and SortCandidatesForDrawing orders by priority. The tests
// then run backwards, so a deletion does not shift candidates still to be tested. One that gets 0
// stays for a later test.
void CMapLabelTables::RevalidateCandidates(MLabelFit& aFit) {
    for (int32_t i = 1; i < iCandidates.Count(); ++i) {
        const TLabelRun run = iCandidates[i];
        int32_t k = i;
        while (k > 0 && (iCandidates[k - 1].iName > run.iName ||
                         (iCandidates[k - 1].iName == run.iName && iCandidates[k - 1].iPriority < run.iPriority))) {
            iCandidates[k] = iCandidates[k - 1];
            --k;
        }
        iCandidates[k] = run;
    }
    for (int32_t i = iCandidates.Count() - 1; i >= 0; --i)
        if (aFit.Fit(iCandidates[i]) == -1) iCandidates.DeleteRange(i, 1);
}
