// The client parameters: the small profile the back end keeps of each
// client (position, language, device, application and map versions, map
// name, operator, country, recorded trip data), sent one at a time as
// command 14 requests when due. A parameter goes periodically, when it
// changed, or on demand; one sent on demand or on change is sent again
// after 60 s until the back end acknowledges it. The server tunes each
// parameter (server message 19: its intervals and mode, and whether to
// send at once) and asks for one (server message 21).
#pragma once
#include <cstdint>

#include "foundation/active/Active.h"
#include "services/backend/AmbroskRequest.h"
#include "services/backend/AmbroskServicesManager.h"
#include "services/connection/ConnectionObserver.h"

class CAmbroskServiceRequestHandler;
class CSerialStream;
class MServicesHost;

class CClientParameter : public CBase {
public:
    static constexpr int32_t KPendingRetrySeconds = 60;

    explicit CClientParameter(MServicesHost& aHost) : iHost(aHost) {}
    virtual void SetMode(int32_t aMode) { iMode = aMode; }
    virtual void MarkChanged() { iChanged = true; }
    virtual void Request() { iRequested = true; }
    virtual int32_t Index() const = 0;
    // The value into aOut: false when there is none to send.
    virtual bool Fill(COstragArg& aOut) = 0;

    bool IsDue() const;
    void MarkSent(bool aConfirmed);

    int32_t iIntervalA = 0;  // seconds, from key 11
    int32_t iIntervalB = 0;  // seconds, from key 10
    int32_t iMode = 0;       // 0 periodic, else on change
    bool iRequested = false;
    bool iChanged = false;
    bool iPending = false;
    int64_t iLastSent = 0;

protected:
    MServicesHost& iHost;
};

// What the settings keep of a parameter slot.
struct TClientParameterFlags {
    bool iPresent = false;
    bool iRequested = false;
    bool iChanged = false;
    bool iPending = false;
};

class CClientParameterManager : public CConnectionObserver, public COSALActive, public CAmbroskAsyncQueueObserver {
public:
    static constexpr int32_t KServiceId = 30;
    static constexpr int32_t KSlots = 10;
    static constexpr int32_t KMarker = 7491;
    static constexpr int32_t KFeatureBackEnd = 22;
    static constexpr int32_t KFeatureTripReporting = 29;
    // The parameters the environment marks changed: the language, and the
    // two of the map when one is loaded.
    static constexpr int32_t KParameterLanguage = 3;
    static constexpr int32_t KParameterMapFirst = 6;
    static constexpr int32_t KParameterMapSecond = 7;
    static constexpr int32_t KIdleMs = 5200;
    static constexpr int32_t KSlotMs = 50;
    static constexpr int32_t KCycleMs = 2500;
    static constexpr int32_t KMaxTripBlock = 1024;
    static constexpr int32_t KTypeTune = 19;
    static constexpr int32_t KTypeAsk = 21;

    CClientParameterManager(CConnectionServiceRegistry* aRegistry, CAmbroskServicesManager& aManager,
                            bool aSessionKeeper);
    ~CClientParameterManager() override;

    void MarkChanged(int32_t aIndex);
    CClientParameter* Parameter(int32_t aIndex) const;
    int32_t CurrentSlot() const { return iCurrent; }
    bool IsSending() const { return iSending; }
    // The parameters' three flags in the settings' stream (section 7491).
    void SerializeState(CSerialStream& aStream, int32_t aMarker);
    // Without a manager every slot is written as absent.
    static void SerializeAbsent(CSerialStream& aStream, int32_t aMarker);
    // The block over kept flags: the marker, the slot count (10), then per
    // slot present and, when present, requested, changed and pending.
    // Reading takes every entry's flags (what lies beyond the tenth is read
    // and ignored); a count outside 0 to 64 is a range error.
    static void SerializeFlags(CSerialStream& aStream, int32_t aMarker, TClientParameterFlags (&aFlags)[KSlots]);
    void GetFlags(TClientParameterFlags (&aOut)[KSlots]) const;
    // Restores the three flags of each present parameter.
    void SetFlags(const TClientParameterFlags (&aFlags)[KSlots]);

    bool HasActiveConnection() override;

    // ---- COSALActive
    Tptr Name() const override { return Tptr("CClientParameterManager"); }
    void DoCancel() override;
    void RunL() override;

    // ---- CAmbroskAsyncQueueObserver
    void OnMessage(int32_t aType, int32_t aKind, const COstragArg& aResult, bool& aContinue) override;

protected:
    const char* ClassName() const override { return "CClientParameterManager"; }

private:
    bool SendParameter(int32_t aIndex);

    CAmbroskServicesManager& iManager;
    CAmbroskRequest iRequest;
    CAmbroskServiceRequestHandler* iHandler = nullptr;
    CClientParameter* iSlots[KSlots] = {};
    int32_t iCurrent = 0;
    bool iSending = false;
};
