// The records with which the main menu opens the map corrections task
// (gadget 269) and the map error reporting task (gadget 223) and reads
// their answers back. They stand alone (no library to link), so that the
// tasks and their opener include this header only.
#pragma once
#include <algorithm>
#include <cstdint>

#include "DataCore/Database/streets/Location.h"
#include "foundation/text/Tdes.h"
#include "screens/mappoint/MapShowPointRecord.h"

class CGameEnvironment;

// The map-error-report record (for the error-reporting task).
struct TParamsMapErrorReport {
    explicit TParamsMapErrorReport(CGameEnvironment* aEnvironment) : iEnvironment(aEnvironment) {}
    // With aKeepKind the kind, the location, the flag of value 2 and the
    // second text are kept; the ninth text is kept always.
    void Reset(int32_t aKeepKind);

    int32_t iFromCorrection = 0;
    int32_t iReportKind = 0;
    int32_t iSent = 0;  // out: the task sent the report
    int32_t iLocationGiven = 0;
    int32_t iFlags = 0;
    TLocation iLocation;
    TLocation iSecondLocation;
    int32_t iState[5] = {};
    Tbuf<1024> iText0;
    Tbuf<32> iText1;
    Tbuf<256> iText2;
    Tbuf<256> iText3;
    Tbuf<64> iText4;
    Tbuf<16> iText5;
    Tbuf<16> iText6;
    Tbuf<33> iText7;
    Tbuf<256> iText8;
    Tbuf<256> iText9;
    int32_t iMoreState[8] = {};
    CGameEnvironment* iEnvironment;
};

// The map-correction task record.
struct TParamsMapCorrectionTask {
    explicit TParamsMapCorrectionTask(CGameEnvironment* aEnvironment) : iEnvironment(aEnvironment) {}
    void Reset();

    int32_t iMode = 0;
    TParamsMapShowPoint iLocation;
    int32_t iCorrectionIndex = 0;
    int32_t iMapBrowseReturn = 0;
    int32_t iPointCorrection = 0;
    int32_t iNextPage = 0;
    int32_t iAnswers[2] = {};
    // What the task leaves besides: given up, and in the roundabout modes
    // (11, 12) the answer (1 or 2) with the place it is about.
    int32_t iCancelled = 0;
    int32_t iRoundaboutAnswer = 0;
    TLocation iRoundaboutLocation;
    CGameEnvironment* iEnvironment;
};


inline void TParamsMapErrorReport::Reset(int32_t aKeepKind) {
    iFromCorrection = aKeepKind ? iFromCorrection : 0;
    if (!aKeepKind) {
        iReportKind = 12;
        iLocationGiven = 0;
        iFlags = 0;
        iLocation.Reset();
    } else {
        iFlags &= 2;
    }
    iSent = 0;
    iSecondLocation.Reset();
    static constexpr int32_t KState[5] = {1, 8, 0, 255, -1};
    std::copy(KState, KState + 5, iState);
    iText0.SetLength(0);
    if (!aKeepKind) iText1.SetLength(0);
    for (Tdes* text : {static_cast<Tdes*>(&iText2), static_cast<Tdes*>(&iText3), static_cast<Tdes*>(&iText4),
                       static_cast<Tdes*>(&iText5), static_cast<Tdes*>(&iText6), static_cast<Tdes*>(&iText7),
                       static_cast<Tdes*>(&iText9)})
        text->SetLength(0);
    const int32_t sixth = iMoreState[5];
    std::fill(iMoreState, iMoreState + 8, 0);
    iMoreState[7] = -1;
    if (aKeepKind) iMoreState[5] = sixth;
}

inline void TParamsMapCorrectionTask::Reset() {
    iMode = -1;
    iLocation.Reset();
    iCorrectionIndex = -1;
    iMapBrowseReturn = 0;
    iPointCorrection = 0;
    iNextPage = -1;
    iAnswers[0] = iAnswers[1] = 0;
    iCancelled = 0;
    iRoundaboutAnswer = 0;
    iRoundaboutLocation.Reset();
}

