// Which roads get a name or number label: the priority of a line's label,
// the placed-name table bounded by the view's label slots, and the straight
// runs of named roads, joined where they continue one another.
#pragma once
#include <cstdint>

#include "foundation/containers/Array.h"
#include "foundation/geometry/Geometry.h"

// One straight run of a named road.
struct TLabelRun {
    TPoint iStart;
    TPoint iEnd;
    int32_t iName = -1;  // -1: removed
    uint8_t iPriority = 0;
    uint8_t iState = 0;  // bit 0: did not fit at the last test; bit 1: held back by collisions
    uint8_t iRenderA = 0;
    uint8_t iRenderB = 12;  // 12: test the label mask and mark it
};

struct TPlacedName {
    int32_t iName = 0;
    uint8_t iPriority = 0;
};

// Label kinds (bits 0-1 of the priority byte).
constexpr int32_t KLabelStreetName = 0, KLabelNoNumber = 1, KLabelMinorNoNumber = 2, KLabelRoadNumber = 3;
// Road numbers and street names are numbered apart by the map; a run of a
// road number carries its id with this bit so that the two never meet.
constexpr int32_t KRoadNumberNameBit = 0x40000000;

class Tdes;

// What the label choice reads of the map: the text of a name or number.
class MLabelTexts {
public:
    virtual ~MLabelTexts() = default;
    // 0 with the text, or a negative error.
    virtual int32_t LabelText(int32_t aNameId, bool aRoadNumber, Tdes& aOut) = 0;
};

// The facts of one line that its label depends on.
struct TLineLabelFacts {
    int32_t iRoadClass = 0;
    int32_t iFormOfWay = 0;
    int32_t iStreetName = -1;
    int32_t iRoadNumber = -1;
    bool iStreetPreferred = false;  // the map prefers street names and the line's flag bit 0 is set
};

// How the driving view tests a run (world ends) against the screen.
class MLabelFit {
public:
    virtual ~MLabelFit() = default;
    // The squared length of the run's visible part on the screen.
    virtual int64_t ScreenLength(const TLabelRun& aRun) = 0;
    // TestLabelFit of the run's ends on the screen: 1, 0 or -1.
    virtual int32_t Fit(TLabelRun& aRun) = 0;
};

// Regions whose ramps are labelled by their own rules.
enum TLabelRegion : int32_t { ELabelRegionOther, ELabelRegionCanada, ELabelRegionTaiwan };

// The priority byte: kind, bit 2 for forms of way 0 to 3, 7 - road class in
// bits 3-5. Greater values win.
uint8_t LabelPriority(int32_t aKind, int32_t aFormOfWay, int32_t aRoadClass);

// How far (degrees) a chord of aSquaredLength pixels may turn and still be
// one straight run: generous for short chords, 2 degrees beyond 75 pixels
// and always in the driving view.
int32_t StraightnessTolerance(int32_t aSquaredLength, bool aDrivingView);

// Screen heading in degrees, 0 = down the screen, 90 = right, in [0, 360).
double ScreenHeading(const TPoint& aFrom, const TPoint& aTo);

// Whether a driving-view candidate, its ends already on screen (aA, aB),
// fits the view: 1 fits, 0 not now, -1 drop. A candidate that did not fit
// at its last test (state bit 0) must be longer (1,000 square pixels rather
// than 500) and closer to horizontal (25 degrees rather than 35; in
// perspective 15 rather than 25) to come back; the result sets or clears
// that bit. aView: the raster context's view, aClip its clip rectangle.
int32_t TestLabelFit(TLabelRun& aRun, TPoint aA, TPoint aB, const TRect& aView, const TRect& aClip,
                     bool aTilted);

class CMapLabelTables {
public:
    static constexpr int32_t KMaxPlacedNames = 64;
    static constexpr int32_t KRunGrowth = 256;

    // aSlots: the label slots of the view options (at most 64).
    void Reset(int32_t aSlots);

    // 1 (already placed), -1 (new name), -2 (new name evicting the lowest
    // placed one) or 0 (no label) for a name of aPriority.
    int32_t Decide(int32_t aName, uint8_t aPriority) const;
    // Applies a decision; with -2 the lowest name and all its runs go.
    void RecordPlacedName(const TPlacedName& aEntry, int32_t aDecision);

    // Which name a line shows and whether it gets a label: 1 with the name
    // (road numbers with KRoadNumberNameBit) and priority in aEntry and the
    // decision of Decide in aDecision, 0 for no label. The caller has already
    // ruled out views that show no labels and lines beyond the road detail.
    int32_t DecideLineLabel(const TLineLabelFacts& aLine, bool aEuropeanMap, bool aDrivingView, TLabelRegion aRegion,
                            MLabelTexts& aTexts, TPlacedName& aEntry, int32_t& aDecision);
    // Splits a line's screen shape (aCount points) into straight runs inside
    // aView and adds them; with aWorld (same count) the runs keep the world
    // points of their ends (the driving view). True when any run was added.
    bool SplitLineIntoRuns(const TPlacedName& aEntry, const TPoint* aScreen, const TPoint* aWorld, int32_t aCount,
                           const TRect& aView, bool aDrivingView);

    // Adds a run between two screen points, joining it to a run of the same
    // name that it continues straight on. False when the table cannot grow.
    bool AddLabelRun(int32_t aName, uint8_t aPriority, TPoint aA, TPoint aB);

    // Normal view: keeps the longest run of each name, at least 500 square
    // pixels long, sorted by priority (descending) then name (descending).
    void SelectLabels();

    // Driving view: keeps the longest run of each name, at least 500 square
    // pixels on the screen, and offers it as a candidate when it fits the
    // view (TestLabelFit gives 1);
    // the run table is emptied and the candidates ordered for drawing.
    void SelectCandidates(MLabelFit& aFit);
    // Driving view, at the start of a pass: the candidates by name, then
    // priority, each tested again; those the test drops (-1) go.
    void RevalidateCandidates(MLabelFit& aFit);
    CArrayFix<TLabelRun>& CandidatesForDrawing() { return iCandidates; }
    void ResetCandidates() { iCandidates.Reset(); }

    // The names near the route ahead (driving view): at most 32, sorted.
    void ResetNearNames() { iNearCount = 0; }
    void AddNearName(int32_t aName);
    bool IsNearName(int32_t aName) const;
    int32_t NearNameCount() const { return iNearCount; }

    // Driving view: offers a run (world ends) as a candidate kept from pass
    // to pass; at most 32, one per name. True when it was taken.
    bool AddLabelCandidate(const TLabelRun& aRun);
    // Orders the candidates for drawing: priority, then name, descending.
    void SortCandidatesForDrawing();
    const CArrayFix<TLabelRun>& Candidates() const { return iCandidates; }

    bool HasRuns(int32_t aName) const;
    const CArrayFix<TLabelRun>& Runs() const { return iRuns; }
    int32_t PlacedCount() const { return iPlacedCount; }
    const TPlacedName& Placed(int32_t aIndex) const { return iPlaced[aIndex]; }

private:
    bool TryJoin(int32_t aIndex, TPoint aA, TPoint aB, uint8_t aPriority);
    // The runs by priority (descending), then name (descending).
    void SortRuns();

    static constexpr int32_t KMaxCandidates = 32;
    static constexpr int32_t KRejectedNumbers = 5;
    static constexpr int32_t KMaxNearNames = 32;
    int32_t iNear[KMaxNearNames] = {};
    int32_t iNearCount = 0;
    int32_t iRejected[KRejectedNumbers] = {-1, -1, -1, -1, -1};
    CArrayFix<TLabelRun> iRuns{KRunGrowth};
    CArrayFix<TLabelRun> iCandidates{KMaxCandidates};
    TPlacedName iPlaced[KMaxPlacedNames];
    int32_t iPlacedCount = 0;
    int32_t iSlots = KMaxPlacedNames;
};

