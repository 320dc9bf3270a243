// The route builder's instruction step over guidance's build driver: the
// instructions of each new route are built in the builder's slices and,
// once done, become the route's instruction list.
#pragma once
#include "guidance/InstructionBuilder.h"
#include "guidance/InstructionList.h"
#include "routing/PlanningServices.h"

// Build state and finished list are separate members, so a build that is stepped or cancelled
// leaves iList as it was until CommitInstructions. The map is held by reference and must outlive
// this object.
class CGuidanceForPlanning : public MRouteGuidance {
public:
    explicit CGuidanceForPlanning(MGuidanceMap& aMap) : iMap(aMap), iBuild(iBuilder) {}
    int32_t BeginInstructions(CRouteBase& aRoute, int32_t aUnitMode) override {
        return iBuild.Start(aRoute, iMap, aUnitMode);
    }
    int32_t StepInstructions(int32_t aBudgetMs, int32_t& aPercent) override {
        // Lives for this one call and writes straight into aPercent, which keeps its old value if
        // the step reports no progress.
        TProgress progress(aPercent);
        return iBuild.Step(aBudgetMs, &progress);
    }
    void CancelInstructions() override { iBuild.Cancel(); }
    void CommitInstructions(CRouteBase& aRoute) override { iList.TakeFrom(iBuilder, aRoute); }
    void ClearInstructions() override { iList.Clear(); }
    int32_t FindPointAhead(int32_t aSeconds, int32_t aMargin, int32_t aNode, int32_t& aOutNode,
                           int32_t& aOutTime) override {
        return iList.FindPointAhead(aSeconds, aMargin, aNode, aOutNode, aOutTime);
    }
    int32_t AnnouncementMarks(int32_t aIndex) override {
        // The lower bound is -1 here, whereas InstructionSpan starts at 0.
        if (aIndex < -1 || aIndex >= iList.Count()) return 0;
        return iList.GetInstruction(aIndex).iFlags & 7;
    }
    int32_t InstructionSpan(int32_t aIndex, int32_t& aKind, int32_t& aFirst, int32_t& aLast, TPoint& aPoint,
                            int32_t& aRadius) override {
        if (aIndex < 0 || aIndex >= iList.Count()) return 0;
        const TInstruction& here = iList.GetInstruction(aIndex);
        aKind = 1;
        aFirst = here.iNodeIndex;
        // A span runs to the next instruction's node. With instructions at nodes 12 and 30, index
        // 0 gives 12 to 30 and returns 1. The last one has no successor, so it gives 30 to 30 and
        // returns 0, with the outputs still filled in.
        aLast = aIndex + 1 < iList.Count() ? iList.GetInstruction(aIndex + 1).iNodeIndex : here.iNodeIndex;
        aPoint = iList.GetInstructionPosition(aIndex, 0);
        aRadius = 0;
        return aLast > aFirst ? 1 : 0;
    }
    int32_t InstructionCount() override { return iList.Count(); }
    CInstructions& List() { return iList; }
    // The instructions of the route being built, until they are committed.
    CInstructionBuilder& Building() { return iBuilder; }

private:
    class TProgress : public MInstructionProgress {
    public:
        explicit TProgress(int32_t& aOut) : iOut(aOut) {}
        void InstructionProgress(int32_t aPercent) override { iOut = aPercent; }
        int32_t& iOut;
    };
    MGuidanceMap& iMap;
    // Must stay declared before iBuild, whose constructor is handed this builder; members are
    // constructed in declaration order.
    CInstructionBuilder iBuilder;
    TInstructionBuild iBuild;
    CInstructions iList;
};
