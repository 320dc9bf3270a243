// CInstructionBuilder: the instruction list a route build fills. The route
// builder owns one for its whole life, binds it to each route it builds,
// begins a build once the search is done and then steps it in time slices
// until both passes are through: the instruction pass (0 to 50 per cent of
// the progress) and the road-information pass (50 to 100). The finished
// arrays move into the current route's list (CInstructions::TakeFrom).
//
// TInstructionBuild wraps the three calls a planning step makes (start,
// step with a time budget and a progress callback, cancel).
#pragma once
#include <cstdint>

#include "guidance/InstructionList.h"
#include "guidance/JunctionArms.h"
#include "guidance/RoadInformation.h"

class CRouteBase;
class MGuidanceMap;

class CInstructionBuilder : public CInstructionBase {
public:
    CInstructionBuilder() = default;
    ~CInstructionBuilder() override;

    // The text-to-speech device feature's value, read by the passes.
    void SetTextToSpeech(int32_t aValue) { iTextToSpeech = aValue; }
    int32_t TextToSpeech() const { return iTextToSpeech; }
    // The buffer the passes lend the map when they read a node's lines: 0 or -4.
    int32_t AllocateNodeLines();

    // Binds the builder to the route it builds and the map it reads; the
    // builder is cleared and forgets kept data.
    void Bind(CRouteBase& aRoute, MGuidanceMap& aMap);
    void ClearBuild();
    // Frees the arm buffer; after an abandoned build also the junction
    // workspace's buffers. A finished or empty builder keeps them.
    void ReleaseWorkBuffers();

    // 0, -1 for a route of fewer than 2 nodes (the builder left empty), -4
    // when memory runs out (the builder left cleared). The kept arrays come
    // from a tail kept across a re-plan and are only read.
    int32_t BeginBuild(const CRoadInfoArray* aKeptRoadInfos, const CInstructionArray* aKeptInstructions,
                       int32_t aMode);
    // One slice: 0 call again (aProgress 0..99), 1 done (aProgress 100), or
    // a negative code of a pass (-4, -9000).
    int32_t StepBuild(int32_t& aProgress);
    int32_t IsDone() const { return iDone; }
    int32_t IsBuilding() const { return iNodeCount > 0 && !iDone; }

    // ---- The passes and the steps they share
    // One slice of the instruction pass: 0 call again, 1 complete, negative.
    int32_t GenerateStep();
    // One slice of the road-information pass: 0 call again, 1 complete.
    int32_t RoadInfoStep();
    // The walking state after the road of route node aNode (0 driving, 1
    // the driving part has ended with an arrival, 2 on roads closed to cars
    // without one), and the pedestrian flag that follows from it.
    int32_t UpdateWalkingState(int32_t aNode);
    int32_t WalkingState() const { return iWalkingState; }
    // The start instruction (code 0 at the departure point) and the arrival.
    int32_t AddStartInstruction();
    int32_t AddArrivalInstruction(int32_t aPedestrian);
    // The near and far announcement distances and the far phrase of an
    // instruction, from the road before it, the map and the unit mode.
    void SetNearAndFarDistances(TInstruction& aInstruction);
    void SetFarPhrase(TInstruction& aInstruction) const;
    // Fits an instruction to the one before it: 0, or -9000.
    int32_t PlaceInstruction(TInstruction& aInstruction, int32_t aAllowMerge);

    int32_t NodePosition() const { return iNodePosition; }
    int32_t RoadInfoPosition() const { return iRoadInfoPosition; }
    TJunctionWorkspace& Workspace() { return iWorkspace; }
    TJunctionArm* Arms() { return iArms; }
    int32_t TravelMode() const;

private:
    friend class CInstructions;
    friend class TInstructionGenerator;  // the instruction pass (InstructionGenerator.h)
    friend class TRoadInfoPass;          // the road-information pass (RoadInformation.h)
    bool IsClosedToCars(int32_t aNode) const;

    TJunctionWorkspace iWorkspace;
    const CInstructionArray* iKeptInstructions = nullptr;
    const CRoadInfoArray* iKeptRoadInfos = nullptr;
    TJunctionArm* iArms = nullptr;
    int32_t iNodePosition = 0;
    int32_t iWalkingState = 2;
    TLineRec* iNodeLines = nullptr;
    int32_t iRoadInfoPosition = 0;
    int32_t iDone = 0;
    int32_t iTextToSpeech = 0;
    TRoadInfoPassState iRoadInfoState;
};

// What a planning step does with the builder: start once the route is
// assigned, step within a time budget reporting progress, cancel.
class MInstructionProgress {
public:
    virtual ~MInstructionProgress() = default;
    virtual void InstructionProgress(int32_t aPercent) = 0;
};

class TInstructionBuild {
public:
    explicit TInstructionBuild(CInstructionBuilder& aBuilder) : iBuilder(aBuilder) {}
    // Binds and begins: 0, or BeginBuild's code.
    int32_t Start(CRouteBase& aRoute, MGuidanceMap& aMap, int32_t aUnitMode,
                  const CRoadInfoArray* aKeptRoadInfos = nullptr, const CInstructionArray* aKeptInstructions = nullptr);
    // Steps while the builder asks to be called again and aBudgetMs of the
    // process clock last; reports the progress after the loop. 0 more to
    // do, 1 done, or a negative code. aSlices (may be null) counts the calls.
    int32_t Step(int32_t aBudgetMs, MInstructionProgress* aProgress, int32_t* aSlices = nullptr);
    // Abandons the build: the builder is cleared and its work buffers freed.
    void Cancel();

private:
    CInstructionBuilder& iBuilder;
};
