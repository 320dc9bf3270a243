/*
 * Turns a location reference, given as bytes or as a file, into a list of map node ids. The
 * decoder reads the source and hands the reference to a line matcher, which collects candidates
 * for every point, then picks a candidate pair for each two neighbouring points, routes between
 * them, checks the route and joins the stored pieces. When a pair fails, another is chosen, if
 * need be further back. Both classes are state machines driven by repeated Run calls within a time
 * budget, and they share one parameter object with the error code. SetData needs an idle decoder;
 * Reset makes it idle again.
 */
#include "traffic/location/PxlrDecoder.h"

#include <algorithm>
#include <new>

#include "DataCore/Database/records/Lines.h"
#include "foundation/active/Errors.h"
#include "foundation/time/StopWatch.h"

namespace {
constexpr int32_t KInitialiseFailed = -39;
constexpr int32_t KLengthAllowance = 50;  // metres a route may run beyond its expected length
constexpr int32_t KToleranceBase = 58;
constexpr int32_t KToleranceTop = 108;
constexpr int32_t KMaxManoeuvreNodes = 12;
constexpr int32_t KMaxManoeuvres = 32;
constexpr int32_t KModelSmallSteps = 25;
}  // namespace

// ---- The line matcher -----------------------------------------------------------------------

CPXLRLineMatcher::CPXLRLineMatcher(MTrafficMap& aMap, TPXLRDecoderParams& aParams)
    : iMap(aMap), iParams(aParams), iFinder(aMap, aParams), iSearch(aMap, aParams) {}

// Puts the matcher before the first pair: points iI and iJ are neighbours throughout, and both
// flags are set so that NextPair starts with the best candidates. The search is detached because
// its pointers refer to the lists and the reference given up here.
void CPXLRLineMatcher::Reset() {
    iLists.clear();
    iUsable.clear();
    iChosen.clear();
    iI = 0;
    iJ = 1;
    iS = iE = 0;
    iPairNodes.clear();
    iPairLengths.clear();
    iRoute.clear();
    iFinder.Clear();
    iRoutePassed = 1;
    iFirstPair = 1;
    iTried.clear();
    iAccepted.clear();
    iRetries = 0;
    iState = 0;
    iElapsed = 0;
    iReference = nullptr;
    iOutput = nullptr;
    iSearch.Attach(nullptr, nullptr);
}

// Accepts 2 to KMaxPoints points, since a route needs a pair. On failure the reason is in iError.
// Reset runs first, so nothing of an earlier reference remains. The reference and the output are
// only pointed to and must stay alive while the matcher runs.
int32_t CPXLRLineMatcher::Initialize(TPxlrOutput* aOutput, const CLocationReference* aReference) {
    Reset();
    iReference = aReference;
    iOutput = aOutput;
    iState = EStarted;
    iPointCount = aReference ? aReference->Count() : 0;
    if (iPointCount > TPXLRDecoderParams::KMaxPoints) {
        iParams.iError = EPxlrTooManyPoints;
        return KInitialiseFailed;
    }
    if (iPointCount < 2) {
        iParams.iError = EPxlrMalformed;
        return KInitialiseFailed;
    }
    try {
        iLists.assign(size_t(iPointCount),
                      CPxlrCandidateList(iParams.iMainCandidates, iParams.iAlternativeCandidates,
                                         iParams.iSimilarityWindow));
        iUsable.assign(size_t(iPointCount), 0);
        iChosen.assign(size_t(iPointCount), 0);
        // One flag for each combination of start and end candidate, for each point a pair can
        // start at. BestPair stays below KPairChoices on both sides to keep within this size.
        const size_t keys = size_t(KPairChoices * KPairChoices * iPointCount);
        iTried.assign(keys, 0);
        iAccepted.assign(keys, 0);
    } catch (const std::bad_alloc&) {
        PxlrLog(1, "[CPXLRLineMatcher::Initialize] No memory available for allocating candidate lists!");
        iParams.iError = EPxlrNoMemory;
        return KErrNoMemory;
    }
    // The lists must have their final size by now, as the search keeps a pointer to them and
    // addresses them by point. The first NextPoint already starts a scan and fails if the point is
    // outside the map.
    iSearch.Attach(aReference, &iLists);
    return iSearch.NextPoint() == CPXLRMatcher::EStepDone ? 0 : KInitialiseFailed;
}

void CPXLRLineMatcher::StoreCandidateCounts() {
    // All counts must be in place before the second loop, which looks at the point ahead as well
    // as the one behind.
    for (int32_t k = 0; k < iPointCount; ++k) iUsable[size_t(k)] = iLists[size_t(k)].Count();
    for (int32_t k = 0; k < iPointCount; ++k) {
        CPxlrCandidateList& list = iLists[size_t(k)];
        for (int32_t c = 0; c < list.Count(); ++c) {
            // With 2, 1 and 2 candidates at three points, the middle candidate has 2 pairings open
            // on each side and the first point's candidates have 1 towards the next. 255 marks a
            // side without a neighbour, so it never reads as used up.
            list.At(c).iToPrevious = uint8_t(k == 0 ? 255 : iUsable[size_t(k - 1)]);
            list.At(c).iToNext = uint8_t(IsLast(k) ? 255 : iUsable[size_t(k + 1)]);
        }
    }
}

// Closes one pairing on one side of a candidate. When that side reaches 0 the candidate is out of
// play, and the point has one usable candidate fewer. NextPair calls this for both ends of a
// failed pair.
void CPXLRLineMatcher::UsePairing(int32_t aPoint, int32_t aCandidate, bool aTowardsNext) {
    CPxlrCandidateList& list = iLists[size_t(aPoint)];
    if (aCandidate < 0 || aCandidate >= list.Count()) return;
    TPxlrCandidateLine& c = list.At(aCandidate);
    uint8_t& counter = aTowardsNext ? c.iToNext : c.iToPrevious;
    if (counter == 0) return;
    --counter;
    if (counter == 0 && iUsable[size_t(aPoint)] > 0) --iUsable[size_t(aPoint)];
}

// Finds the untried pair with the highest product of ratings among candidates that have pairings
// open on both sides. aStart and aEnd are written only when the result is 1.
int32_t CPXLRLineMatcher::BestPair(int32_t aPoint, int32_t aCurrent, int32_t& aStart, int32_t& aEnd) {
    // Another start candidate means routing the pair before it again, so it is marked down by a
    // tenth of that pair's distance: 4000 m cost 400, and 20000 m stop at 1500. The first point
    // has no pair before it and no penalty.
    const int32_t penalty = aPoint == 0 ? 0 : std::min(iReference->Point(aPoint - 1).iDnp / 10, 1500);
    const CPxlrCandidateList& from = iLists[size_t(aPoint)];
    const CPxlrCandidateList& to = iLists[size_t(aPoint + 1)];
    int64_t best = -1;
    int32_t found = 0;
    for (int32_t a = 0; a < from.Count() && a < KPairChoices; ++a) {
        const TPxlrCandidateLine& ca = from.At(a);
        if (ca.iToPrevious == 0 || ca.iToNext == 0) continue;
        // With a penalty of 400, a current start rated 8000 keeps its place against one rated
        // 8200, which counts as 7800.
        const int64_t g = a == aCurrent ? ca.iRating : ca.iRating - penalty;
        for (int32_t b = 0; b < to.Count() && b < KPairChoices; ++b) {
            const TPxlrCandidateLine& cb = to.At(b);
            if (cb.iToPrevious == 0 || cb.iToNext == 0 || iTried[size_t(Key(aPoint, a, b))]) continue;
            // The product is formed in 64 bits because two ratings multiplied may not fit in 32.
            // On a tie the pair found first stays, which is the one with the better-placed start
            // candidate.
            const int64_t score = int64_t(cb.iRating) * g;
            if (found && score <= best) continue;
            best = score;
            aStart = a;
            aEnd = b;
            found = 1;
        }
    }
    return found;
}

// Counts retries over the whole reference, not per pair, and so bounds the stepping back and forth
// between pairs. Only Reset sets the count back.
bool CPXLRLineMatcher::Retried() {
    if (++iRetries <= iParams.iRetryLimit) return true;
    iParams.iError = EPxlrPairsUsedUp;
    return false;
}

// Chooses the pair to route next from the outcome of the last one, which iRoutePassed tells. On 0
// either iS and iE name the pair, or aDone is 1 and every pair has its route; any other result
// ends the matching.
int32_t CPXLRLineMatcher::NextPair(int32_t& aDone) {
    aDone = 0;
    // Each way out goes through here, because CalculateRoute sets up a new route only when the
    // finder is idle.
    const auto finish = [this](int32_t aResult) {
        iFinder.Clear();
        return aResult;
    };
    if (iFirstPair) {
        iS = iE = 0;
        iFirstPair = 0;
        return finish(0);
    }
    if (!iRoutePassed) {
        if (!Retried()) return finish(KErrBadInput);
        // The reason for the failed route is put aside, so that it does not remain after a later
        // success, and is put back if there is no other pair to try.
        const int32_t saved = iParams.iError;
        iParams.iError = EPxlrNone;
        iTried[size_t(Key(iI, iS, iE))] = 1;
        UsePairing(iI, iS, true);
        UsePairing(iJ, iE, false);
        int32_t a = 0, b = 0;
        if (iUsable[size_t(iI)] > 0 && iUsable[size_t(iJ)] > 0 && BestPair(iI, iS, a, b)) {
            iS = a;
            iE = b;
            return finish(0);
        }
        iParams.iError = saved;
        return finish(KErrBadInput);
    }
    // The route passed. The previous value is the candidate on which the pair before ended, and it
    // is needed below to see whether the two still meet.
    const int32_t previous = iChosen[size_t(iI)];
    iChosen[size_t(iI)] = iS;
    iChosen[size_t(iJ)] = iE;
    iTried[size_t(Key(iI, iS, iE))] = 1;
    iAccepted[size_t(Key(iI, iS, iE))] = 1;
    if (previous != iS && iI > 0) {
        // The start point took another candidate: the pair before it again.
        if (!Retried()) return finish(KErrBadInput);
        // Suppose the first pair ended on candidate 0 of the middle point, but the second passed
        // only from candidate 1. The stored first route then stops on the wrong line, so that pair
        // is routed again with candidate 1 as its end.
        --iI;
        --iJ;
        iS = iChosen[size_t(iI)];
        iE = iChosen[size_t(iJ)];
        const int32_t key = Key(iI, iS, iE);
        // This combination has already failed in an earlier attempt, so routing it again would
        // gain nothing and another is looked for.
        if (iTried[size_t(key)] && !iAccepted[size_t(key)]) {
            int32_t a = 0, b = 0;
            if (!BestPair(iI, iS, a, b)) return finish(KErrBadInput);
            iS = a;
            iE = b;
        }
        return finish(0);
    }
    // Moves on past pairs whose chosen combination was accepted before, and stops at the first
    // that is untried or has failed. A point not reached yet still has 0 in iChosen, its best
    // candidate.
    for (;;) {
        if (IsLast(iJ)) {
            aDone = 1;
            return finish(0);
        }
        ++iI;
        ++iJ;
        iS = iChosen[size_t(iI)];
        iE = iChosen[size_t(iJ)];
        const int32_t key = Key(iI, iS, iE);
        if (!iTried[size_t(key)]) return finish(0);
        if (!iAccepted[size_t(key)]) {
            if (!Retried()) return finish(KErrBadInput);
            int32_t a = 0, b = 0;
            if (!BestPair(iI, iS, a, b)) return finish(KErrBadInput);
            iS = a;
            iE = b;
            return finish(0);
        }
    }
}

// Starts the route of the current pair or carries on with one that the last time slice left
// unfinished. The return value is 0 in each case; Run reads the outcome from the finder's state.
int32_t CPXLRLineMatcher::CalculateRoute() {
    if (iPairNodes.empty()) {
        iPairNodes.assign(size_t(iPointCount - 1), std::vector<int32_t>());
        iPairLengths.assign(size_t(iPointCount - 1), 0);
    }
    iFinder.SetBudget(std::max(iBudget - iElapsed, 0));
    const int32_t state = iFinder.State();
    if (state == CPXLRRouteFinder::EIdle) {
        const TLrPoint& point = iReference->Point(iI);
        // The candidate search left the window of its last point in the shared parameters, so it
        // is set again for the point this route starts from.
        iParams.iLowestClass = 0;
        iParams.iHighestClass = std::min(point.iLfrcnp + 2, 10);
        const TPxlrCandidateLine& s = iLists[size_t(iI)].At(iS);
        const TPxlrCandidateLine& e = iLists[size_t(iJ)].At(iE);
        // The route counts from the beginning of the start line, so the offset of the point on it
        // is added. An offset of 30 and a distance of 1000 give 1030 and a limit of 1080. At the
        // last point the metres from there to the line's end come on top.
        int32_t expected = s.iOffset + point.iDnp;
        if (IsLast(iJ)) expected += e.iOffset;
        const int32_t limit = expected + std::min(std::max(expected * 3 / 100, KLengthAllowance), KLengthAllowance);
        iRoute.clear();
        iFinder.Setup(&iRoute, s.iLine, e.iLine, limit, IsLast(iJ) ? 1 : 0);
        iFinder.Search();
    } else if (state >= CPXLRRouteFinder::ESetUp && state <= CPXLRRouteFinder::EFound) {
        iFinder.Search();
    } else {
        PxlrLog(1, "[CPXLRLineMatcher::CalculateRoute] Found router state which should not be reachable in here!");
    }
    return 0;
}

// Refuses only routes that are too short; the limit given to the finder has already bounded the
// other side. A result of 2 sends Run to another pair.
int32_t CPXLRLineMatcher::CheckRouteLength() {
    const TLrPoint& point = iReference->Point(iI);
    const TPxlrCandidateLine& s = iLists[size_t(iI)].At(iS);
    const TPxlrCandidateLine& e = iLists[size_t(iJ)].At(iE);
    int32_t length = iFinder.RouteLength();
    int32_t expected = s.iOffset + point.iDnp;
    if (IsLast(iJ)) {
        expected += e.iOffset;
    } else {
        // The end candidate's line heads the route; the path ends at its start.
        if (iRoute.empty()) return 2;
        TNodeRec node;
        if (!iMap.Graph().ReadNode(RoadIdNode(iRoute.front()), &node)) return 2;
        TLineRec lines[KMaxNodeLines];
        const int32_t count = iMap.Graph().ReadNodeLines(node, ELineReadPlain, lines, KMaxNodeLines);
        // A road id holds the index of the line at its node from bit 28 upwards. A failed read
        // gives no valid count, and the comparison then ends the check.
        const int32_t index = int32_t(iRoute.front() >> 28);
        if (index >= count) return 2;
        // The end line belongs to the next pair's route, so its length must not count towards this
        // one.
        length -= lines[index].iLength;
    }
    // The tolerance is 58 m up to an expected 58 m, and 108 m above that. For 1030 m a route of
    // 922 m still passes and one of 921 m does not; for 50 m the lower bound is 0.
    const int32_t tolerance =
        expected <= KToleranceBase
            ? KToleranceBase
            : std::min(KToleranceBase + std::max((expected - KToleranceBase) * 3 / 100, 50), KToleranceTop);
    if (length >= std::max(expected - tolerance, 0)) return 0;
    iParams.iError = EPxlrRouteTooShort;
    return 2;
}

// Returns 1 if the route contains the whole node sequence of a manoeuvre recorded for one of its
// lines. Run treats that as the end of the matching, not as a reason to try another pair.
int32_t CPXLRLineMatcher::CheckManoeuvres() {
    // The route in travel order: its node sequence and its lines.
    std::vector<TLineRec> lines;
    for (auto it = iRoute.rbegin(); it != iRoute.rend(); ++it) {
        TNodeRec node;
        if (!iMap.Graph().ReadNode(RoadIdNode(*it), &node)) return 0;
        TLineRec held[KMaxNodeLines];
        const int32_t count = iMap.Graph().ReadNodeLines(node, ELineReadPlain, held, KMaxNodeLines);
        const int32_t index = int32_t(*it >> 28);
        if (index >= count) return 0;
        lines.push_back(held[index]);
        lines.back().iData = nullptr;
        lines.back().iPointAttrs = nullptr;
    }
    // A route of n lines has n + 1 nodes: the start of each line and the end of the last. Entry m
    // is therefore the node where line m begins, which the comparison below uses.
    std::vector<int32_t> nodes;
    for (const TLineRec& line : lines) nodes.push_back(line.iFrom);
    if (!lines.empty()) nodes.push_back(lines.back().iTo);
    for (size_t m = 0; m < lines.size(); ++m) {
        uint32_t codes[KMaxManoeuvres];
        const int32_t count = iMap.LineManoeuvres(lines[m], codes, KMaxManoeuvres);
        for (int32_t c = 0; c < count; ++c) {
            int32_t path[KMaxManoeuvreNodes];
            const int32_t n = iMap.ExpandManoeuvre(lines[m], codes[c], path, KMaxManoeuvreNodes);
            if (n < 2 || m + size_t(n) > nodes.size()) continue;
            if (std::equal(path, path + n, nodes.begin() + ptrdiff_t(m))) {
                iParams.iError = EPxlrManoeuvre;
                return 1;
            }
        }
    }
    return 0;
}

// Keeps the route as node ids in the order of iRoute, from the end backwards. The old list is
// cleared first, because a pair can be routed more than once after a step back.
int32_t CPXLRLineMatcher::StorePairRoute() {
    std::vector<int32_t>& list = iPairNodes[size_t(iI)];
    list.clear();
    try {
        MRoadGraph& graph = iMap.Graph();
        for (size_t k = 0; k < iRoute.size(); ++k) {
            const TRoadID road = iRoute[k];
            // Each road contributes the node it starts from, so only the last pair needs the end
            // node of its final line as well. In the other pairs that line is the first of the
            // next route.
            if (k == 0 && IsLast(iJ)) {
                const int32_t end = graph.GetRoadEndNode(&road);
                if (end < 0) return KErrMapRead;
                list.push_back(end);
            }
            list.push_back(RoadIdNode(road));
        }
    } catch (const std::bad_alloc&) {
        iParams.iError = EPxlrNoMemory;
        return KErrNoMemory;
    }
    return 0;
}

int32_t CPXLRLineMatcher::AssemblePath() {
    if (!iOutput) {
        iParams.iError = EPxlrNoOutput;
        return KErrNotFound;
    }
    // The path in travel order: each pair's list runs backwards and starts
    // with the node the next pair's list ends with.
    std::vector<int32_t> path;
    for (size_t p = 0; p < iPairNodes.size(); ++p) {
        const std::vector<int32_t>& list = iPairNodes[p];
        const bool last = p + 1 == iPairNodes.size();
        for (size_t k = list.size(); k-- > 0;) {
            // Skips the node that two pairs share. Lists 3 2 1 and 5 4 3 give 1 2 from the first
            // and 3 4 5 from the second.
            if (!last && k == 0) continue;
            path.push_back(list[k]);
        }
    }
    // A path longer than the buffer keeps its first nodes.
    const int32_t n = int32_t(path.size());
    const int32_t kept = std::min(n, iOutput->iCapacity);
    iOutput->iDropped = n - kept;
    for (int32_t k = 0; k < kept; ++k) iOutput->iNodes[k] = path[size_t(k)];
    iOutput->iCount = kept;
    // Each kept node must have a line to the next. The output is already filled when this is
    // tested, so after a failure it still holds the nodes, and only the result tells that they are
    // not to be used.
    for (int32_t k = 0; k + 1 < kept; ++k) {
        if (iMap.Graph().FindLineIndexAtNode(path[size_t(k)], path[size_t(k + 1)]) < 0) {
            iParams.iError = EPxlrNotConnected;
            return KErrNotFound;
        }
    }
    return 0;
}

// Does one state per pass and looks at the clock afterwards, so each call makes some progress even
// when the budget is 0. The state is kept in a member and the next call goes on from there.
void CPXLRLineMatcher::Run() {
    TStopWatch watch;
    watch.Start();
    iElapsed = 0;
    for (;;) {
        switch (iState) {
        case EStarted: iState = ECollecting; break;
        case ECollecting: {
            const int32_t result = iSearch.Step(std::max(iBudget - iElapsed, 0));
            if (result == CPXLRMatcher::EAllDone) iState = ECandidatesDone;
            else if (result == CPXLRMatcher::EFailed) iState = EFailed;
            break;
        }
        case ECandidatesDone:
            // The counts need the finished lists of all points, so they are taken once, between
            // collecting and the first choice of a pair.
            StoreCandidateCounts();
            iState = EChoosePair;
            break;
        case EChoosePair: {
            int32_t done = 0;
            if (NextPair(done) != 0) iState = EFailed;
            else iState = done ? EAssemble : ERouting;
            break;
        }
        case ERouting:
            if (CalculateRoute() != 0) {
                iState = EFailed;
                break;
            }
            // In any other finder state the matcher stays in ERouting, and the next pass continues
            // the same search.
            if (iFinder.State() == CPXLRRouteFinder::EFailed) {
                iRoutePassed = 0;
                iState = EChoosePair;
            } else if (iFinder.State() == CPXLRRouteFinder::EDone) {
                iPairLengths[size_t(iI)] = iFinder.RouteLength();
                iState = ECheckRoute;
            }
            break;
        case ECheckRoute: {
            int32_t result = CheckRouteLength();
            if (result == 0) result = CheckManoeuvres();
            iRoutePassed = result == 0 ? 1 : 0;
            // 0 stores the route, 1 ends the matching, and 2 goes back to choose another pair,
            // with iRoutePassed at 0 so that NextPair closes this one.
            iState = result == 0 ? EStoreRoute : result == 1 ? EFailed : EChoosePair;
            break;
        }
        case EStoreRoute: iState = StorePairRoute() == 0 ? EChoosePair : EFailed; break;
        case EAssemble: iState = AssemblePath() == 0 ? EDone : EFailed; break;
        default: break;
        }
        iElapsed = int32_t(watch.ElapsedMs());
        if (iState == EDone || iState == EFailed || iElapsed >= iBudget) break;
    }
    // Marks a pause, not a fault, and only where no real error is noted.
    if (iState != EDone && iState != EFailed && iParams.iError == EPxlrNone) iParams.iError = EPxlrSliceEnded;
}

// ---- The decoder ----------------------------------------------------------------------------

CPXLRDecoder::CPXLRDecoder(MTrafficMap& aMap, int32_t aDeviceModel)
    : iParams(), iMatcher(aMap, iParams) {
    if (aDeviceModel == KModelSmallSteps) iParams.SetSmallSteps();
}

// Only the pointers are kept and nothing is read yet, so the data and the output must remain valid
// until decoding has ended. A decoder that is not idle refuses new data and keeps what it has.
int32_t CPXLRDecoder::SetData(TPxlrOutput* aOutput, const void* aData, int32_t aLength, int32_t aKind) {
    if (iState != EIdle) {
        PxlrLog(2, "CPXLRDecoder not idle-mode when setting new data!");
        return -1;
    }
    iOutput = aOutput;
    iData = aData;
    iLength = aLength;
    iKind = aKind;
    iState = EDataSet;
    return 0;
}

// Byte sources go through iIntermediate, while for a text file aData is the path and aLength is
// not used. A null result makes Run fail.
std::unique_ptr<CLocationReference> CPXLRDecoder::Read(const void* aData, int32_t aLength) {
    if (iKind == EBytes || iKind == EByteFile) {
        if (iIntermediate.Read(aData, aLength, iKind, iParams) != 0) {
            PxlrLog(1, iKind == EBytes ? "[CPXLRDecoder::Read] Creation of PXLR-ldf from byte stream failed!"
                                       : "[CPXLRDecoder::Read] Creation of PXLR-ldf from byte stream file failed!");
            // A file that cannot be opened says so too.
            if (iParams.iError == EPxlrNone) iParams.iError = EPxlrSource;
            return nullptr;
        }
        return std::unique_ptr<CLocationReference>(new (std::nothrow) CLocationReference(iIntermediate));
    }
    if (iKind == ELdfFile) {
        const char* path = static_cast<const char*>(aData);
        std::unique_ptr<CLocationReference> reference(new (std::nothrow) CLocationReference(path));
        // A reference without points counts as a failure just like a missing one; the error set
        // below tells the two apart.
        if (!reference || reference->Count() == 0) {
            PxlrLog(1, "[CPXLRDecoder::Read] Creation of PXLR-ldf from text file %s failed!", path ? path : "");
            // A text that is no reference is malformed, whatever line failed.
            if (iParams.iError == EPxlrNone) iParams.iError = reference ? EPxlrMalformed : EPxlrNoMemory;
            return nullptr;
        }
        return reference;
    }
    PxlrLog(1, "[CPXLRDecoder::Read] Unsupported pxlr data source!");
    iParams.iError = EPxlrSource;
    return nullptr;
}

void CPXLRDecoder::Run() {
    // The mark from the last slice has to go first, because Read and the matcher enter their own
    // error only where none is noted.
    if (iParams.iError == EPxlrSliceEnded) iParams.iError = EPxlrNone;
    TStopWatch watch;
    watch.Start();
    do {
        switch (iState) {
        case EDataSet: iState = EReading; break;
        case EReading:
            iReference = Read(iData, iLength);
            iState = iReference ? ERead : EFailed;
            break;
        case ERead: iState = iMatcher.Initialize(iOutput, iReference.get()) == 0 ? EMatching : EFailed; break;
        case EMatching:
            // Reading and setting up have used part of the time, so the matcher gets what is left
            // of this slice.
            iMatcher.SetBudget(std::max(iBudget - int32_t(watch.ElapsedMs()), 0));
            iMatcher.Run();
            if (iMatcher.State() == CPXLRLineMatcher::EDone) iState = EDone;
            else if (iMatcher.State() == CPXLRLineMatcher::EFailed) iState = EFailed;
            break;
        default: break;
        }
    } while (int32_t(watch.ElapsedMs()) < iBudget && iState != EDone && iState != EFailed && iState != EIdle);
    iElapsed = int32_t(watch.ElapsedMs());
    if (iState != EDone && iState != EFailed && iParams.iError == EPxlrNone) iParams.iError = EPxlrSliceEnded;
}

void CPXLRDecoder::Reset() {
    if (iState == EIdle) return;
    iState = EIdle;
    // The matcher lets go of the reference before it is destroyed below. The settings in iParams
    // stay for the next source; only the error is cleared.
    iMatcher.Reset();
    iData = nullptr;
    iLength = 0;
    iKind = 0;
    iOutput = nullptr;
    iReference.reset();
    iParams.iError = EPxlrNone;
    iElapsed = 0;
}
