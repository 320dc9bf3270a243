// What the online layer asks of the environment that runs it: the
// scheduler, the identity manager and the transfer pool, the features and
// texts, the open map's area and continent, the modem's identity, and where
// failures are shown. The application core implements it; tests bring
// their own.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"

class COSALActiveScheduler;
class CInternetConnectionManager;
class CPXRuzevuManager;
class CRequest;
class CRequestHandler;

// The gate every request passes before it runs (the online prerequisites:
// an open link, the directory, a session key).
class MRequestPrerequisites {
public:
    virtual ~MRequestPrerequisites() = default;
    // True: the request may run now. False: the handler is queued; the gate
    // later resumes it (CRequestHandler::Resume) or finishes it quietly.
    virtual bool Admit(CRequestHandler& aHandler, CRequest& aRequest) = 0;
    // A failure of a running request: true when it must stay silent.
    virtual bool OnRequestFailed(CRequestHandler& aHandler, int32_t aStatus, int32_t aDetail) = 0;
    // A queued handler was cancelled: it leaves the queue.
    virtual void OnRequestCancelled(CRequestHandler& aHandler) = 0;
    virtual void Reset(int32_t aFlags) = 0;
};

class MServicesHost {
public:
    enum TModemValue : int32_t { EModemImei, EModemIccid, EModemImsi, EModemOperator };
    enum TNorthAmerica : int32_t { ENotNorthAmerica = 0, EUnitedStates = 1, ECanada = 2 };

    virtual ~MServicesHost() = default;

    virtual COSALActiveScheduler* Scheduler() = 0;
    virtual CPXRuzevuManager* Identity() = 0;
    virtual CInternetConnectionManager* ConnectionManager() = 0;
    // Null: every request is admitted at once.
    virtual MRequestPrerequisites* Prerequisites() { return nullptr; }

    virtual int32_t IsFeatureEnabled(int32_t aFeature) = 0;
    // The text of a string number in the current language ("" for none).
    virtual const char* LanguageText(int32_t aStringNumber) = 0;
    // The current language's code as requests carry it.
    virtual void LanguageCode(Tdes& aOut) = 0;
    // The environment's product text.
    virtual void ProductText(Tdes& aOut) = 0;
    // The open map's bounding rectangle: false (and 0,0,0,0) without a map.
    virtual bool MapArea(TRect& aOut) = 0;
    // The open map's centre lies in North America.
    virtual bool IsNorthAmericanMap() = 0;
    // Which of the two countries a point lies in, by the map's country boxes.
    virtual int32_t NorthAmericanCountryOf(const TPoint& aPoint) = 0;
    // The tracker's current position: false when there is none.
    virtual bool CurrentPosition(TPoint& aOut) = 0;

    // The environment blocks connections (nothing is lent then).
    virtual bool ConnectionsBlocked() = 0;
    // Online services can be used at all (the modem's identity is then real).
    virtual bool OnlineServicesUsable() = 0;
    virtual void ModemValue(int32_t aWhich, Tdes& aOut) = 0;
    // The phone is told that data use begins (aEnds 0) or ends (1).
    virtual void NotifyDataUse(int32_t aEnds) = 0;
    // The deployment's service key (8 printable characters), kept outside
    // the program; empty when none is provisioned.
    virtual void ProvisionedServiceKey(Tdes& aOut) = 0;

    // The screen controller suppresses error screens.
    virtual bool ErrorScreensSuppressed() = 0;
    virtual void ShowFlashMessage(const Tdes& aText, int32_t aDurationMs, int32_t aImage, int32_t aKind) = 0;
    // The connected-services error screen receives the texts; with aShow it
    // is shown as an overlay, otherwise they wait in it.
    virtual void ShowRequestError(int32_t aStringNumber, const Tdes& aPrimary, const Tdes& aSecondary, bool aShow) = 0;
};
