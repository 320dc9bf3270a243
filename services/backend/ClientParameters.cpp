#include "services/backend/ClientParameters.h"

#include <cstdio>

#include "foundation/stream/SerialStream.h"
#include "foundation/time/WallClock.h"
#include "services/backend/AmbroskRequestsExecutor.h"
#include "services/common/ServicesHost.h"
#include "services/identity/RuzevuManager.h"

namespace {

constexpr int32_t KIndexTrip = 1;
constexpr int32_t KIndexLocation = 2;
constexpr int32_t KIndexLanguage = 3;
constexpr int32_t KIndexDevice = 4;
constexpr int32_t KIndexApplication = 5;
constexpr int32_t KIndexMapVersion = 6;
constexpr int32_t KIndexMapName = 7;
constexpr int32_t KIndexOperator = 8;
constexpr int32_t KIndexCountry = 9;
constexpr int32_t KLanguageIdString = 1;

// A text parameter.
class CTextParameter : public CClientParameter {
public:
    CTextParameter(MServicesHost& aHost, int32_t aIndex) : CClientParameter(aHost), iIndex(aIndex) {}
    int32_t Index() const override { return iIndex; }
    bool Fill(COstragArg& aOut) override {
        Tbuf<128> text;
        Text(text);
        aOut.SetText(text);
        return true;
    }

protected:
    virtual void Text(Tdes& aOut) = 0;
    int32_t iIndex;
};

class CClientParameterDravik : public CClientParameter {
public:
    CClientParameterDravik(MServicesHost& aHost, bool aSessionKeeper)
        : CClientParameter(aHost), iSessionKeeper(aSessionKeeper) {}
    void SetMode(int32_t) override {}
    void Request() override {}
    int32_t Index() const override { return KIndexTrip; }
    bool Fill(COstragArg& aOut) override {
        if (!iHost.IsFeatureEnabled(CClientParameterManager::KFeatureTripReporting) || !iSessionKeeper) return false;
        uint8_t block[CClientParameterManager::KMaxTripBlock];
        const int32_t length = iHost.TripDataBlock(block, int32_t(sizeof block));
        if (length <= 0) return false;
        return aOut.SetBuffer(block, length) == 1;
    }

private:
    bool iSessionKeeper;
};

class CClientParameterLocation : public CClientParameter {
public:
    using CClientParameter::CClientParameter;
    int32_t Index() const override { return KIndexLocation; }
    bool Fill(COstragArg& aOut) override {
        TPoint position;
        if (!iHost.CurrentPosition(position)) return false;
        iHost.RequestCameraUpdate();
        if (position.x == 0 && position.y == 0) return false;
        MakePointTable(aOut, position);
        return true;
    }
};

class CClientParameterLanguage : public CTextParameter {
public:
    explicit CClientParameterLanguage(MServicesHost& aHost) : CTextParameter(aHost, KIndexLanguage) {}

protected:
    void Text(Tdes& aOut) override { aOut.CopyZ(iHost.LanguageText(KLanguageIdString)); }
};

class CClientParameterDeviceName : public CTextParameter {
public:
    explicit CClientParameterDeviceName(MServicesHost& aHost) : CTextParameter(aHost, KIndexDevice) {}

protected:
    void Text(Tdes& aOut) override { iHost.DeviceName(aOut); }
};

class CClientParameterApplicationVersion : public CTextParameter {
public:
    explicit CClientParameterApplicationVersion(MServicesHost& aHost) : CTextParameter(aHost, KIndexApplication) {}

protected:
    void Text(Tdes& aOut) override { aOut.CopyZ("9510"); }
};

class CClientParameterMapVersion : public CTextParameter {
public:
    explicit CClientParameterMapVersion(MServicesHost& aHost) : CTextParameter(aHost, KIndexMapVersion) {}

protected:
    void Text(Tdes& aOut) override {
        int32_t major = 0, minor = 0;
        if (!iHost.MapVersion(major, minor)) major = minor = 0;
        char text[32];
        std::snprintf(text, sizeof text, "%d.%d", int(major), int(minor));
        aOut.CopyZ(text);
    }
};

class CClientParameterMapName : public CTextParameter {
public:
    explicit CClientParameterMapName(MServicesHost& aHost) : CTextParameter(aHost, KIndexMapName) {}

protected:
    void Text(Tdes& aOut) override {
        iHost.MapName(aOut);
        if (aOut.ByteLength() > 50) aOut.SetLength(50);
    }
};

class CClientParameterOperatorId : public CTextParameter {
public:
    explicit CClientParameterOperatorId(MServicesHost& aHost) : CTextParameter(aHost, KIndexOperator) {}

protected:
    void Text(Tdes& aOut) override {
        aOut.SetLength(0);
        if (CPXRuzevuManager* identity = iHost.Identity()) identity->GetOperator(aOut);
    }
};

class CClientParameterCurrentCountry : public CTextParameter {
public:
    explicit CClientParameterCurrentCountry(MServicesHost& aHost) : CTextParameter(aHost, KIndexCountry) {}
    // A new country is asked for, not merely noted.
    void MarkChanged() override { Request(); }

protected:
    void Text(Tdes& aOut) override { iHost.TrackerCountry(aOut); }
};

int32_t IntItem(const COstragArg& aTable, uint8_t aKey) {
    const COstragArg* item = aTable.FindByKey(aKey);
    return item && item->IsInteger() ? int32_t(item->Int64Value()) : 0;
}

} // namespace

// ---- one parameter -----------------------------------------------------------------------------

bool CClientParameter::IsDue() const {
    const int32_t since = SecondsSinceTick(iLastSent);
    const bool elapsed = (iIntervalA > 0 && since >= iIntervalA) || (iIntervalB > 0 && since >= iIntervalB);
    bool toSend = iRequested;
    if (!toSend) {
        if (iMode == 0)
            toSend = elapsed || iPending;
        else
            toSend = (iChanged && ((iIntervalA <= 0 && iIntervalB <= 0) || elapsed)) || iPending;
    }
    if (!toSend) return false;
    if (!iPending) return true;
    return elapsed || since >= KPendingRetrySeconds;
}

void CClientParameter::MarkSent(bool aConfirmed) {
    iLastSent = TickCountMs();
    if (iRequested || iMode != 0) iPending = true;
    iRequested = false;
    iChanged = false;
    if (aConfirmed) iPending = false;
}

// ---- the manager -------------------------------------------------------------------------------

CClientParameterManager::CClientParameterManager(CConnectionServiceRegistry* aRegistry,
                                                 CAmbroskServicesManager& aManager, bool aSessionKeeper)
    : CConnectionObserver(aRegistry, KOnlineClass, KServiceId), iManager(aManager) {
    MServicesHost& host = aManager.Host();
    iHandler = new CAmbroskServiceRequestHandler(aManager);
    iHandler->Register(host);
    aManager.MessageQueue().AddObserver(this);
    if (host.Scheduler()) host.Scheduler()->Add(this);
    CClientParameter* parameters[] = {
        new CClientParameterDravik(host, aSessionKeeper), new CClientParameterLocation(host),
        new CClientParameterLanguage(host),               new CClientParameterDeviceName(host),
        new CClientParameterApplicationVersion(host),     new CClientParameterMapVersion(host),
        new CClientParameterMapName(host),                new CClientParameterOperatorId(host),
        new CClientParameterCurrentCountry(host),
    };
    for (CClientParameter* parameter : parameters) iSlots[parameter->Index()] = parameter;
    After(0);
}

CClientParameterManager::~CClientParameterManager() {
    if (iScheduler) iScheduler->Remove(this);
    iManager.MessageQueue().RemoveObserver(this);
    for (CClientParameter*& parameter : iSlots) {
        delete parameter;
        parameter = nullptr;
    }
    if (iHandler) {
        iHandler->Close();
        delete iHandler;
    }
}

CClientParameter* CClientParameterManager::Parameter(int32_t aIndex) const {
    return aIndex >= 0 && aIndex < KSlots ? iSlots[aIndex] : nullptr;
}

void CClientParameterManager::MarkChanged(int32_t aIndex) {
    if (CClientParameter* parameter = Parameter(aIndex)) parameter->MarkChanged();
}

bool CClientParameterManager::HasActiveConnection() {
    return iManager.Host().FeatureValue(KFeatureBackEnd) && CConnectionObserver::HasActiveConnection();
}

void CClientParameterManager::DoCancel() {
    if (iSending && iHandler) iHandler->Reset();
    iSending = false;
}

bool CClientParameterManager::SendParameter(int32_t aIndex) {
    CClientParameter* parameter = Parameter(aIndex);
    if (!parameter || !HasActiveConnection()) return false;
    COstragArg value;
    bool sent = false;
    if (parameter->Fill(value)) {
        iRequest.iKind = 0;
        if (iRequest.SetupClientParameter(iManager, aIndex, value, iActive)) {
            iRequest.iErrorDisplayKind = 2;
            sent = iHandler->SendRequest(iRequest) == 1;
        }
    }
    parameter->MarkSent(false);
    return sent;
}

void CClientParameterManager::RunL() {
    After(KIdleMs);
    if (!HasActiveConnection()) return;
    if (iSending) {
        if (iHandler->IsIdle()) {
            if (iHandler->Status() == ERequestRunning && iRequest.iAccepted)
                if (CClientParameter* parameter = Parameter(iCurrent)) parameter->MarkSent(true);
            delete iHandler->TakeTaggedReply();
            iSending = false;
        }
    } else if (CClientParameter* parameter = Parameter(iCurrent)) {
        if (parameter->IsDue() && SendParameter(iCurrent)) iSending = true;
    }
    if (iSending) {
        After(0);
        return;
    }
    int32_t next = iCurrent + 1;
    while (next < KSlots && !iSlots[next]) ++next;
    if (next < KSlots) {
        iCurrent = next;
        After(KSlotMs);
    } else {
        iCurrent = 0;
        After(KCycleMs);
    }
}

void CClientParameterManager::OnMessage(int32_t aType, int32_t /*aKind*/, const COstragArg& aResult,
                                        bool& aContinue) {
    if (aType == KTypeTune || aType == KTypeAsk) {
        const COstragArg* index = aResult.FindByKey(8);
        CClientParameter* parameter =
            index && index->IsInteger() ? Parameter(int32_t(index->Int64Value())) : nullptr;
        if (parameter && parameter->Index() >= 1) {
            if (aType == KTypeTune) {
                parameter->iIntervalB = IntItem(aResult, 10);
                parameter->iIntervalA = IntItem(aResult, 11);
                const COstragArg* mode = aResult.FindByKey(19);
                parameter->SetMode(mode ? (mode->Type() == COstragArg::EBool ? (mode->BoolValue() ? 1 : 0)
                                                                              : int32_t(mode->Int64Value()))
                                        : 0);
                const COstragArg* now = aResult.FindByKey(20);
                if (now && now->BoolValue()) parameter->Request();
            } else {
                parameter->Request();
            }
        }
        aContinue = false;
    }
    iManager.MessageQueue().Release(aResult);
}

void CClientParameterManager::SerializeFlags(CSerialStream& aStream, int32_t aMarker,
                                             TClientParameterFlags (&aFlags)[KSlots]) {
    int32_t marker = aMarker;
    aStream.Int(marker);
    int32_t count = KSlots;
    aStream.Int(count);
    if (aStream.Error()) return;
    if (count < 0 || count > 64) {
        aStream.SetError(CSerialStream::KErrRange);
        return;
    }
    for (int32_t slot = 0; slot < count && !aStream.Error(); ++slot) {
        TClientParameterFlags ignored;
        TClientParameterFlags& flags = slot < KSlots ? aFlags[slot] : ignored;
        bool present = flags.iPresent;
        aStream.Bool(present);
        if (!aStream.IsWriting()) flags = TClientParameterFlags{present, false, false, false};
        if (!present) continue;
        aStream.Bool(flags.iRequested);
        aStream.Bool(flags.iChanged);
        aStream.Bool(flags.iPending);
    }
}

void CClientParameterManager::GetFlags(TClientParameterFlags (&aOut)[KSlots]) const {
    for (int32_t slot = 0; slot < KSlots; ++slot) {
        const CClientParameter* parameter = iSlots[slot];
        aOut[slot] = parameter ? TClientParameterFlags{true, parameter->iRequested, parameter->iChanged,
                                                       parameter->iPending}
                               : TClientParameterFlags{};
    }
}

void CClientParameterManager::SetFlags(const TClientParameterFlags (&aFlags)[KSlots]) {
    for (int32_t slot = 0; slot < KSlots; ++slot) {
        CClientParameter* parameter = iSlots[slot];
        if (!parameter || !aFlags[slot].iPresent) continue;
        parameter->iRequested = aFlags[slot].iRequested;
        parameter->iChanged = aFlags[slot].iChanged;
        parameter->iPending = aFlags[slot].iPending;
    }
}

void CClientParameterManager::SerializeState(CSerialStream& aStream, int32_t aMarker) {
    if (!iManager.Host().FeatureValue(KFeatureBackEnd)) return;
    TClientParameterFlags flags[KSlots];
    GetFlags(flags);
    SerializeFlags(aStream, aMarker, flags);
    if (!aStream.IsWriting() && !aStream.Error()) SetFlags(flags);
}

void CClientParameterManager::SerializeAbsent(CSerialStream& aStream, int32_t aMarker) {
    TClientParameterFlags flags[KSlots];
    SerializeFlags(aStream, aMarker, flags);
}
