// The record with which the map point screen (gadget 214) is opened. The
// opener (a map-correction flow, or the safety-camera report of the main
// menu) resets it, fills the location, the mode and what the mode needs,
// opens the screen with it and reads the answer out of the same record when
// the screen closes. The record stands alone (no library to link), so that
// an opener includes this header only.
#pragma once
#include <climits>
#include <cstdint>

#include "DataCore/Database/roads/CrossingPaths.h"
#include "DataCore/Database/streets/Location.h"
#include "foundation/active/Errors.h"
#include "foundation/containers/Array.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"

// The screen's modes.
enum TMapShowPointMode : int32_t {
    EShowPointBlockStreet = 1,     // block or unblock a street per direction
    EShowPointReverseStreet = 2,   // reverse a one-way street
    EShowPointMarked = 3,          // review the locations the user marked
    EShowPointTurns = 4,           // change the turn restrictions at a crossing
    EShowPointConfirmStreet = 5,   // confirm a street shown with its road list
    EShowPointRoundabout2 = 6,     // a crossing that becomes a roundabout
    EShowPointRoundabout3 = 7,     // the same, the other variant
    EShowPointCamera = 8,          // confirm a reported camera location
};

// The direction codes of modes 1 and 2, for the line of the location (its
// first and second node are its two map nodes).
enum TShowPointDirection : uint32_t {
    EShowPointClosed = 0,
    EShowPointBothWays = 1,
    EShowPointFirstToSecond = 2,
    EShowPointSecondToFirst = 3,
};

// One turn through the crossing of mode 4: the lines of the turn (the last
// is its exit line), its flag word, its angle and its place in its column.
struct TShowPointTurn {
    static constexpr int32_t KKindMask = 0x0F;     // 0 a plain turn
    static constexpr int32_t KUTurn = 0x20;
    static constexpr int32_t KNotOffered = 0x40;
    static constexpr int32_t KRestricted = 0x80;   // the turn is forbidden
    static constexpr int32_t KShown = 0x100;       // set by the screen: shown as an arrow

    int32_t iCount = 0;
    TRoadID iRoads[KMaxPathLines] = {};
    int32_t iFlags = 0;
    int16_t iAngle = 0;   // degrees, 0 straight on, clockwise positive
    uint16_t iKey = 0;    // ordering within its column, smallest at the bottom
};

class TParamsMapShowPoint {
public:
    static constexpr int32_t KNotSet = INT_MAX;
    TParamsMapShowPoint() { Reset(); }
    void Reset() {
        iZoom = -1;
        iMode = 0;
        iCancelled = 0;
        iChanged = 0;
        iMarkedIndex = -1;
        iTurns.Reset();
        iRoads = nullptr;
        iLocation.Reset();
        iHeading = -1;
        iArea = TRect(KNotSet, KNotSet, KNotSet, KNotSet);
        iTitleTextId = uint32_t(-1);
        iQuestionTextId = uint32_t(-1);
        iOpenerValue = -1;
        iText1.SetLength(0);
        iText2.SetLength(0);
    }
    // Every field; the turns first, so that when they cannot be copied
    // (memory) nothing has changed: 0 or -4.
    int32_t Copy(const TParamsMapShowPoint& aOther) {
        if (&aOther == this) return 0;
        CSimpleArray<TShowPointTurn> turns(16);
        for (const TShowPointTurn& turn : aOther.iTurns)
            if (turns.Append(turn) != 0) return KErrNoMemory;
        iTurns.Reset();
        for (const TShowPointTurn& turn : turns) iTurns.Append(turn);
        iLocation = aOther.iLocation;
        iZoom = aOther.iZoom;
        iMode = aOther.iMode;
        iHeading = aOther.iHeading;
        iArea = aOther.iArea;
        iTitleTextId = aOther.iTitleTextId;
        iQuestionTextId = aOther.iQuestionTextId;
        iRoads = aOther.iRoads;
        iCancelled = aOther.iCancelled;
        iChanged = aOther.iChanged;
        iResult = aOther.iResult;
        iMarkedIndex = aOther.iMarkedIndex;
        iCentre = aOther.iCentre;
        iKindByte = aOther.iKindByte;
        iRadius = aOther.iRadius;
        iOpenerValue = aOther.iOpenerValue;
        iText1.Copy(aOther.iText1);
        iText2.Copy(aOther.iText2);
        return 0;
    }
    // 0, or -4 with the turns as they were when memory runs out.
    int32_t AppendTurn(const TShowPointTurn& aTurn) { return iTurns.Append(aTurn) == 0 ? 0 : KErrNoMemory; }
    bool HasArea() const {
        return !(iArea.left == KNotSet && iArea.top == KNotSet && iArea.right == KNotSet && iArea.bottom == KNotSet);
    }

    TLocation iLocation;
    int32_t iZoom = -1;       // scale when nothing else frames the view; -1 the default 8
    int32_t iMode = 0;
    int16_t iHeading = -1;    // map rotation in degrees; -1 from the street
    TRect iArea;              // the crossing's map rectangle (modes 4, 6, 7)
    uint32_t iTitleTextId = uint32_t(-1);     // mode 5's title
    uint32_t iQuestionTextId = uint32_t(-1);  // the question of modes 5, 6, 7
    CRoadNodes* iRoads = nullptr;  // mode 5: the lines to highlight; 6 and 7: the crossing's lines
    // ---- the answer
    int32_t iCancelled = 0;   // 1 the user backed out
    int32_t iChanged = 0;     // 1 the user changed something (or accepted)
    uint32_t iResult = 0;     // modes 1 and 2: a TShowPointDirection
    int32_t iMarkedIndex = -1;  // mode 3: shown first, and the one chosen
    CSimpleArray<TShowPointTurn> iTurns{16};  // mode 4
    TPoint iCentre;           // modes 6 and 7: the crossing's centre
    uint8_t iKindByte = 255;
    uint8_t iRadius = 0;      // modes 6 and 7: metres of the crossing box
    // ---- kept for the opener, untouched by the screen
    int32_t iOpenerValue = -1;
    Tbuf<256> iText1;
    Tbuf<128> iText2;
};
