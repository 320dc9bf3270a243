// The open list: labels pushed, popped, settled, pruned and kept for the
// next leg, and the test for a tree that repeats its steps.
#include "routing/search/RouteFinder.h"

#include <algorithm>

#include "DataCore/Database/records/Lines.h"
#include "routing/search/LineParts.h"

// Manages the labels waiting to be expanded and the two things each may own: a chain of stored
// restriction words and a count on its tree entry. PushLabel stores a label with its chain,
// PopLabel hands the next usable one over in iPopped and iPending, and OnLabelSettled tightens the
// distance cutoff that pushing and popping prune by. KeepGoalLabel copies labels for the next leg
// into a separate list. Whoever discards a label must give back both chain and tree count, exactly
// once.
void CRouteFinder::DropLabel(TRouteLabel& aLabel, void* aContext) {
    auto* self = static_cast<CRouteFinder*>(aContext);
    self->iRestrictions.FreeChain(aLabel.RestrictionChain());
    if (aLabel.TreeEntry() != KNoTreeEntry) self->iTree->Release(aLabel.TreeEntry());
}

int32_t CRouteFinder::PruneOpenList() {
    // With pruning off this returns 0, which PushLabel takes as no room gained, so it evicts a
    // label instead.
    if (!iSwitches.iPruning) return 0;
    return iOpen->RemoveFarther(iCutoff, &CRouteFinder::DropLabel, this);
}

TRouteLabel* CRouteFinder::PushLabel(TRouteLabel& aLabel) {
    ++iStats.iPushes;
    // Prunes on the first push and then once every 65536, as a pass on each push would be costly.
    if ((iPushCounter++ & 0xFFFF) == 0 && iCutoff < iSummedDistance) PruneOpenList();
    aLabel.SetRestrictionChain(0);
    if (iAttachCount > 0) {
        aLabel.SetRestrictionChain(iRestrictions.Store(iAttach, iAttachCount));
        // The attached words belong to this label alone; without the reset the next label pushed
        // would inherit them.
        iAttachCount = 0;
    }
    TRouteLabel* stored = iOpen->Insert(aLabel);
    if (!stored) {
        // Slot 0 holds the largest key. A new label with a larger key still is refused rather than
        // displacing a better one; on equal keys the old label goes.
        const bool worst = iOpen->Count() == 0 || iOpen->At(0)->iKey < aLabel.iKey;
        if (!worst) {
            if (PruneOpenList() == 0 && iOpen->Count() > 0) {
                TRouteLabel* largest = iOpen->RemoveAt(0);
                DropLabel(*largest, this);
                iOpen->Free(largest);
            }
            stored = iOpen->Insert(aLabel);
        }
        if (!stored) {
            // Only the chain stored above is undone here; the tree entry of a refused label is not
            // released.
            iRestrictions.FreeChain(aLabel.RestrictionChain());
            return nullptr;
        }
    }
    return stored;
}

int32_t CRouteFinder::PopLabel() {
    for (;;) {
        TRouteLabel* top = iOpen->RemoveLast();
        if (!top) return 1;
        iPopped = *top;
        iOpen->Free(top);
        const uint32_t entry = iPopped.TreeEntry();
        // On the last leg the first key above the best goal cost ends the search, since the
        // remaining keys are no smaller. On earlier legs such labels are dropped one by one until
        // the list is empty.
        if (iPopped.iKey > iBestGoalCost) {
            DropLabel(iPopped, this);
            if (IsLastLeg()) return 1;
            continue;
        }
        // The words must be copied out before their chain is freed. From here on a discarded label
        // releases just its tree entry, because DropLabel would free the chain a second time.
        iPendingCount = iRestrictions.Read(iPopped.RestrictionChain(), iPending);
        iRestrictions.FreeChain(iPopped.RestrictionChain());
        if (iSwitches.iPruning && iCutoff < iSummedDistance && iCutoff < iPopped.iDistance) {
            if (entry != KNoTreeEntry) iTree->Release(entry);
            continue;
        }
        const uint32_t k = iPopped.LineIndex();
        const uint32_t from = entry != KNoTreeEntry ? iTree->At(entry).iNode : KNoTreeEntry;
        // Labels come out cheapest first, so the first to use line k from this node wins and later
        // ones are discarded. Line indexes of 6 and above have no closed set and are not filtered.
        if (k < 6) {
            if (iClosed[k].IsSet(from)) {
                iTree->Release(entry);
                continue;
            }
            iClosed[k].Set(from);
        }
        iPredecessor = from == KNoTreeEntry ? -1 : static_cast<int32_t>(from);
        iCurrentLevel = static_cast<int32_t>(iPopped.Level());
        iLevelCount = static_cast<int32_t>(iPopped.LevelCount());
        iLabelZones = iPopped.iState & (TRouteLabel::KRestrictedZone | TRouteLabel::KAccessOnlyZone |
                                        TRouteLabel::KUnpavedZone);
        return 0;
    }
}

void CRouteFinder::OnLabelSettled() {
    if (iPopped.iDistance >= iBestDistance || (iPopped.iState & TRouteLabel::KFerry)) return;
    const uint32_t d = iPopped.iDistance;
    iBestDistance = d;
    if (iHeuristic.iPruning > 0 && iSwitches.iPruning) {
        const uint64_t f = uint64_t(d) * uint32_t(iHeuristic.iPruning);
        // With factor 3, slack 500 and cap 5000, a distance of 100 gives 600, 1000 gives 3000 and
        // 4000 gives 9000. The product is formed in 64 bits so that it cannot wrap.
        iCutoff = static_cast<uint32_t>(std::clamp<uint64_t>(f, uint64_t(d) + iSlack, uint64_t(d) + iCap));
    }
    if (iClosestEntry >= 0 && uint32_t(iClosestEntry) != KNoTreeEntry) iTree->Release(uint32_t(iClosestEntry));
    iClosestEntry = static_cast<int32_t>(iPopped.TreeEntry());
    iClosestNode = static_cast<int32_t>(iPopped.NodeId());
    iClosestCost = iPopped.iCost;
    // The extra child count keeps the closest label's branch in the tree after the label itself is
    // gone; the release above returns the one held for the previous closest.
    iTree->AddChildren(iPopped.TreeEntry(), 1);
    // At half the scale e is 500 and progress 250; at a tenth, 900 and 810. A negative e must be
    // skipped, as its square would look like progress.
    const int32_t e = 1000 - static_cast<int32_t>(d / iLegKm);
    if (e > 0 && e * e / 1000 > iProgress) iProgress = e * e / 1000;
}

bool CRouteFinder::StepRepeated(uint32_t aEntry, int32_t aFrom, int32_t aTo) const {
    constexpr int32_t KLookBack = 24;
    int32_t seen = 0;
    uint32_t child = aEntry;
    for (int32_t i = 0; i < KLookBack && child != KNoTreeEntry; ++i) {
        const uint32_t parent = iTree->At(child).Parent();
        if (parent == KNoTreeEntry) break;
        // Counts steps in this direction only, within the last 24 tree steps; the second match
        // makes the answer true.
        if (iTree->At(parent).iNode == static_cast<uint32_t>(aFrom) &&
            iTree->At(child).iNode == static_cast<uint32_t>(aTo) && ++seen >= 2)
            return true;
        child = parent;
    }
    return false;
}

int32_t CRouteFinder::KeepGoalLabel(TRouteLabel& aLabel, const TLineRec* aLine, uint32_t aLineFlags,
                                    const int32_t* aWords, int32_t aWordCount) {
    if (!iGoalSide) {
        iGoalSide = new CEstimateArray(nullptr, false);
        if (!iGoalSide) return 0;
    }
    for (int32_t i = 0; i < iGoalSide->Count(); ++i) {
        const TRouteLabel* l = iGoalSide->At(i);
        // The same arrival is already kept, so this is a success that takes no further chain or
        // tree count.
        if (l->NodeId() == aLabel.NodeId() && l->TreeEntry() == aLabel.TreeEntry()) return 1;
    }
    TRouteLabel copy = aLabel;
    // The zones the next leg starts in are those this leg's target lies in.
    copy.iState &= ~(TRouteLabel::KRestrictedZone | TRouteLabel::KAccessOnlyZone);
    copy.iState |= ZoneBitsAt(static_cast<int32_t>(aLabel.NodeId()), nullptr, nullptr, 0, false) &
                   (TRouteLabel::KRestrictedZone | TRouteLabel::KAccessOnlyZone);
    if (aLine) {
        // The next leg starts at the level of the road it arrives by; off a
        // ferry any level may follow.
        const uint32_t level = RoadClass(*aLine) > 8 ? 5u : std::min<uint32_t>(aLine->iLevel, 5u);
        copy.iState = (copy.iState & ~(TRouteLabel::KLevelMask | TRouteLabel::KUnpavedZone)) | level |
                      ((aLineFlags & KSearchLineUnpaved) ? TRouteLabel::KUnpavedZone : 0);
    }
    // A turn barred after the line into the via still holds on the next leg.
    copy.SetRestrictionChain(aWordCount > 0 ? iRestrictions.Store(aWords, aWordCount) : 0);
    // The copy has its own chain or none, so freeing it on failure leaves aLabel's intact. The
    // tree count is added only after the insert succeeds, leaving nothing else to undo.
    if (!iGoalSide->Insert(copy)) {
        iRestrictions.FreeChain(copy.RestrictionChain());
        return 0;
    }
    iTree->AddChildren(aLabel.TreeEntry(), 1);
    return 1;
}
