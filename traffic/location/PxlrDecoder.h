// CPXLRDecoder turns a PXLR location reference into a node path of the open
// map: it reads the reference (bytes in memory, a byte-stream file or an
// LDF text file), lets its line matcher find candidate lines for every
// LR-point, route between the candidates of consecutive points and check
// each route against the reference, and writes the connected path into the
// caller's output record. All of it runs in slices of the caller's budget.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "DataCore/Database/records/RoadId.h"
#include "traffic/location/PxlrCandidates.h"
#include "traffic/location/PxlrFormats.h"
#include "traffic/location/PxlrRouteFinder.h"

// Where the decoded path goes: the caller's node buffer.
struct TPxlrOutput {
    int32_t* iNodes = nullptr;
    int32_t iCount = 0;
    int32_t iCapacity = 0;
    int32_t iDropped = 0;  // nodes of a longer path that did not fit
};

class CPXLRLineMatcher {
public:
    enum TState : int32_t {
        EStarted = 1, ECollecting = 4, ECandidatesDone = 5, EChoosePair = 6, ERouting = 7, ECheckRoute = 8,
        EStoreRoute = 9, EAssemble = 10, EDone = 2, EFailed = 3
    };
    CPXLRLineMatcher(MTrafficMap& aMap, TPXLRDecoderParams& aParams);
    // 0, KErrNoMemory, or -39 when the first LR-point cannot be searched.
    int32_t Initialize(TPxlrOutput* aOutput, const CLocationReference* aReference);
    void Run();
    void Reset();
    int32_t CalculateRoute();
    void SetBudget(int32_t aMs) { iBudget = aMs; }
    int32_t State() const { return iState; }
    int32_t Elapsed() const { return iElapsed; }
    const std::vector<CPxlrCandidateList>& Candidates() const { return iLists; }
    int32_t Retries() const { return iRetries; }

private:
    static constexpr int32_t KPairChoices = 2;  // main + alternative candidates
    void StoreCandidateCounts();
    int32_t NextPair(int32_t& aDone);
    // The best untried pair (a, b) for point aPoint: 1 with it, 0 none.
    int32_t BestPair(int32_t aPoint, int32_t aCurrent, int32_t& aStart, int32_t& aEnd);
    int32_t CheckRouteLength();
    int32_t CheckManoeuvres();
    int32_t StorePairRoute();
    int32_t AssemblePath();
    void UsePairing(int32_t aPoint, int32_t aCandidate, bool aTowardsNext);
    int32_t Key(int32_t aPoint, int32_t aStart, int32_t aEnd) const {
        return KPairChoices * (KPairChoices * aPoint + aStart) + aEnd;
    }
    bool IsLast(int32_t aPoint) const { return aPoint == iPointCount - 1; }
    bool Retried();

    MTrafficMap& iMap;
    TPXLRDecoderParams& iParams;
    const CLocationReference* iReference = nullptr;
    TPxlrOutput* iOutput = nullptr;
    int32_t iState = 0;
    int32_t iBudget = 100;
    int32_t iElapsed = 0;
    int32_t iPointCount = 0;
    std::vector<CPxlrCandidateList> iLists;
    std::vector<int32_t> iUsable;
    std::vector<int32_t> iChosen;
    CPXLRRouteFinder iFinder;
    std::vector<TRoadID> iRoute;
    std::vector<std::vector<int32_t>> iPairNodes;
    std::vector<int32_t> iPairLengths;
    int32_t iI = 0, iJ = 1, iS = 0, iE = 0;
    int32_t iRoutePassed = 1;
    int32_t iFirstPair = 1;
    int32_t iRetries = 0;
    std::vector<uint8_t> iTried, iAccepted;
    CPXLRMatcher iSearch;
};

class CPXLRDecoder {
public:
    enum TState : int32_t { EIdle = 0, EDataSet = 1, EReading = 4, ERead = 5, EMatching = 7, EDone = 2, EFailed = 3 };
    enum TKind : int32_t { EBytes = 0, EByteFile = 1, ELdfFile = 2 };
    explicit CPXLRDecoder(MTrafficMap& aMap, int32_t aDeviceModel = 0);
    // 0, or -1 when the decoder is not idle (the running work stays).
    int32_t SetData(TPxlrOutput* aOutput, const void* aData, int32_t aLength, int32_t aKind);
    void Run();
    void Reset();
    std::unique_ptr<CLocationReference> Read(const void* aData, int32_t aLength);

    void SetBudget(int32_t aMs) { iBudget = aMs; }
    int32_t State() const { return iState; }
    int32_t Error() const { return iParams.iError; }
    int32_t Elapsed() const { return iElapsed; }
    TPXLRDecoderParams& Params() { return iParams; }
    const CLocationReference* Reference() const { return iReference.get(); }
    const CPXLRLineMatcher& Matcher() const { return iMatcher; }

private:
    int32_t iBudget = -1;
    TPXLRDecoderParams iParams;
    CPXLRIntermediate iIntermediate;
    const void* iData = nullptr;
    int32_t iLength = 0;
    int32_t iKind = 0;
    std::unique_ptr<CLocationReference> iReference;
    TPxlrOutput* iOutput = nullptr;
    int32_t iState = EIdle;
    CPXLRLineMatcher iMatcher;
    int32_t iElapsed = 0;
};
