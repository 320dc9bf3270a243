// The two look-ahead finders the tracker keeps for the driving view while a
// route is followed: the next route node that carries a signpost, with the
// road texts there (CNextSignpostFinder), and the next motorway exit or
// motorway-like junction among the instructions, with its exit text split
// into road number and rest where the region writes road numbers first
// (CNextHighwayFinder). The tracker resets them when tracking restarts or
// the route is left and updates them as the route node advances.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"

class CInstructionBase;
class CRouteBase;
class MRoadMatcher;

class CNextSignpostFinder : public CBase {
public:
    CNextSignpostFinder() { Reset(); }
    void SetContext(MRoadMatcher* aMap, CRouteBase* aRoute, CInstructionBase* aInstructions) {
        iMap = aMap;
        iRoute = aRoute;
        iInstructions = aInstructions;
    }
    void Reset();
    // Always 0.
    int32_t Update(int32_t aRouteNode, const TPoint& aPosition, int32_t aInstruction, int32_t aDistanceToManoeuvre);

    // The road texts at the signpost node: the exit, the road number and the
    // destination; the destination split into road-number prefix, number and
    // rest where the region writes road numbers first (else empty).
    const Tdes& Text() const { return iText; }
    const Tdes& Name() const { return iName; }
    const Tdes& Number() const { return iNumber; }
    int32_t PrefixLength() const { return iPrefixLength; }
    const Tdes& SplitNumber() const { return iSplitNumber; }
    const Tdes& SplitRest() const { return iSplitRest; }
    int32_t Found() const { return iFound; }
    int32_t SignNode() const { return iSignNode; }
    int32_t LastNode() const { return iLastNode; }

private:
    void FillTexts();

    Tbuf<256> iText;
    Tbuf<256> iName;
    Tbuf<256> iNumber;
    Tbuf<16> iSplitNumber;
    Tbuf<16> iSplitRest;
    int32_t iPrefixLength = 0;
    MRoadMatcher* iMap = nullptr;
    CRouteBase* iRoute = nullptr;
    CInstructionBase* iInstructions = nullptr;
    int32_t iLastNode = -1;
    int32_t iFound = 0;
    int32_t iSignNode = -1;
};

class CNextHighwayFinder : public CBase {
public:
    CNextHighwayFinder() { Reset(0); }
    void Init(const Tdes& aExitWord, MRoadMatcher* aMap, CRouteBase* aRoute, CInstructionBase* aInstructions);
    void SetContext(MRoadMatcher* aMap, CRouteBase* aRoute, CInstructionBase* aInstructions) {
        iMap = aMap;
        iRoute = aRoute;
        iInstructions = aInstructions;
    }
    // The exit word is trimmed and given one blank behind it.
    void SetExitWord(const Tdes& aWord);
    // Bit 0 of aKeepPrevious keeps the previous exit text.
    void Reset(int32_t aKeepPrevious);
    void SetCurrentNode(int32_t aRouteNode);
    // 1 when an exit was found and its texts set, else 0.
    int32_t Update(int32_t aInstruction, int32_t aRouteNode, int32_t aFlag);

    const Tdes& ExitText() const { return iExitText; }
    const Tdes& PreviousExitText() const { return iPreviousExitText; }
    const Tdes& NumberText() const { return iNumberText; }
    const Tdes& RestText() const { return iRestText; }
    const Tdes& ExitWord() const { return iExitWord; }
    int32_t PrefixLength() const { return iPrefixLength; }
    int32_t TextKind() const { return iTextKind; }
    int32_t Instruction() const { return iInstruction; }
    int32_t CurrentNode() const { return iCurrentNode; }
    const TPoint& CurrentNodePosition() const { return iCurrentPosition; }
    int32_t EndNode() const { return iEndNode; }
    int32_t NoStreetName() const { return iNoStreetName; }
    int32_t Done() const { return iDone; }
    // The last route node the search examined (the tracker searches again
    // once the vehicle has passed it).
    int32_t LastNode() const { return iCurrentNode; }

private:
    // 1 when instruction aIndex leads onto a motorway-like road.
    int32_t IsMotorwayInstruction(int32_t aIndex) const;
    int32_t TakeCandidate(int32_t aIndex, int32_t aKind, int32_t aNode, int32_t aRoadChange, int32_t aDirect);
    void ExitTextOf(int32_t aIndex, int32_t aKind, Tdes& aOut) const;
    void SplitExitText();

    Tbuf<320> iExitText;
    Tbuf<320> iPreviousExitText;
    Tbuf<16> iNumberText;
    Tbuf<16> iRestText;
    Tbuf<64> iExitWord;
    int32_t iPrefixLength = 0;
    MRoadMatcher* iMap = nullptr;
    CRouteBase* iRoute = nullptr;
    CInstructionBase* iInstructions = nullptr;
    TPoint iCurrentPosition;
    int32_t iTextKind = 2;
    int32_t iInstruction = -1;
    int32_t iCurrentNode = -1;
    int32_t iEndNode = -1;
    int32_t iNoStreetName = 0;
    int32_t iDone = 0;
};
