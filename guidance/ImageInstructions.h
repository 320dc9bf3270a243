// The junction pictures of a route's instructions. After the instructions
// of a new route are built, the route builder runs one more stage in its
// time slices: for every instruction the builder finds the map nodes of
// its manoeuvre, asks the map's junction-view file (JunctionViewFile.h) for
// the views listed at that junction and keeps the picture whose node path
// the route follows. The junction picture overlay of the driving view shows
// it while the vehicle approaches the manoeuvre.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/containers/Array.h"
#include "guidance/JunctionViewFile.h"

class CInstructionBase;
class CRouteBase;

// The picture of one instruction (instructions 1 to count - 2 in order;
// the departure and the arrival have none).
struct TImageInfoInstruction {
    int32_t iHasPicture = 0;
    int32_t iHasNightSet = 0;    // the night set's background has bytes
    int32_t iImagesPerSet = 0;   // 1 background only, 2 background and arrow
    int32_t iPicture = 0;
    int32_t iShowDistance = 0;   // metres before the junction from which it is shown
    // The day set from slot 0, the night set from slot iImagesPerSet.
    TJunctionViewImage iImages[4];
};

class CImageInstructionBase : public CBase {
public:
    ~CImageInstructionBase() override = default;
};

// The builder of the pictures (the picture overlay of the driving view
// keeps the records it made).
class CImageInfoInstructionBuilder : public CImageInstructionBase {
public:
    static constexpr int32_t KInstructionsPerStep = 16;
    // The show distance of a picture taken over by the instruction before.
    static constexpr int32_t KTakenOverDistance = 150;

    CImageInfoInstructionBuilder() = default;

    // The file of a newly loaded map (not owned): the records go.
    void SetFile(CJunctionViewFile* aFile);
    // A new stage over a route's instructions: 0.
    int32_t Begin(CInstructionBase& aInstructions, CRouteBase& aRoute);
    // Examines up to 16 instructions: 0 with progress 90 to 99 while there
    // is more, 1 with 100 when every instruction was examined.
    int32_t Step(int32_t& aProgress);

    int32_t Count() const { return iRecords.Count(); }
    const TImageInfoInstruction& Record(int32_t aIndex) const { return iRecords[aIndex]; }
    int32_t IsDone() const { return iDone; }
    int32_t HasNewData() const { return iNewData; }
    void ClearNewData() { iNewData = 0; }
    CJunctionViewFile* File() const { return iFile; }

private:
    enum TMatch { ENoMatch, EPartial, EFull };
    TMatch FindView(int32_t aJunction, uint32_t& aPicture);
    int32_t JunctionNode(int32_t aInstruction) const;
    void Fill(TMatch aMatch, TImageInfoInstruction& aRecord, int32_t aInstruction, uint32_t aPicture);

    CSimpleArray<TImageInfoInstruction> iRecords{16};
    int32_t iLimit = 0;
    int32_t iPosition = 0;
    int32_t iDone = 0;
    int32_t iNewData = 1;
    CJunctionViewFile* iFile = nullptr;
    CInstructionBase* iInstructions = nullptr;
    CRouteBase* iRoute = nullptr;
};
