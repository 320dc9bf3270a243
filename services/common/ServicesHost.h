// What the online layer asks of the environment that runs it: the
// scheduler, the identity manager and the transfer pool, the features and
// texts, the open map's area and continent, the modem's identity, and where
// failures are shown. The application core implements it; tests bring
// their own.
#pragma once
#include <cstdint>

#include "foundation/active/Errors.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"

class CMessageBox;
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

    // ---- what the online clients read of the device, the map and the
    // tracker; the defaults know nothing.
    // A feature's stored value, before its run-time condition: what decides
    // which online components are made at start-up.
    virtual int32_t FeatureValue(int32_t aFeature) { return IsFeatureEnabled(aFeature); }
    virtual int32_t DeviceModel() { return 0; }
    // Further keys the deployment shares with its servers (8 printable
    // characters each, never part of the program): EKeyBackEndToken
    // deciphers the back end's session token, EKeyBackEndPreLogin enciphers
    // back-end arguments before any login. Empty when none is provisioned.
    enum TProvisionedKey : int32_t { EKeyBackEndToken = 1, EKeyBackEndPreLogin = 2 };
    virtual void ProvisionedKey(int32_t /*aWhich*/, Tdes& aOut) { aOut.SetLength(0); }
    // The open map's country text of a point (false without a map or country).
    virtual bool CountryOfPoint(const TPoint& /*aPoint*/, Tdes& aOut) {
        aOut.SetLength(0);
        return false;
    }
    // The tracker's own country text (false without a tracker).
    virtual bool TrackerCountry(Tdes& aOut) {
        aOut.SetLength(0);
        return false;
    }
    // The tracker's last known position (false when there is none).
    virtual bool LastKnownPosition(TPoint& /*aOut*/) { return false; }
    // The vehicle's speed (km/h) and heading (degrees, -1 none) while a
    // position is known.
    virtual bool CurrentCourse(int32_t& /*aSpeedKmh*/, int32_t& /*aHeadingDegrees*/) { return false; }
    // The data modem's identification text.
    virtual void ModemIdentification(Tdes& aOut) { aOut.SetLength(0); }
    // The name of the city nearest to a point, weighed by size (false
    // without a map or a city).
    virtual bool NearestCityName(const TPoint& /*aPoint*/, Tdes& aOut) {
        aOut.SetLength(0);
        return false;
    }
    // The id of the point-of-interest category that holds the fuel prices
    // (-1 when the open map has none).
    virtual int32_t FuelCategoryId() { return -1; }
    // Hands a received fuel-price update to that category's store: 0
    // stored, another code refused (KErrNotFound without a store).
    virtual int32_t ApplyFuelPriceUpdate(const uint8_t* /*aBytes*/, int32_t /*aLength*/, int32_t /*aFuelType*/,
                                         int32_t /*aAreaKind*/, const TRect& /*aArea*/, int64_t /*aClockSeconds*/,
                                         int32_t /*aLink*/) {
        return KErrNotFound;
    }
    // The route's segment boxes in order (at most aMax) and the rectangle of
    // its whole course: the count, 0 without a route.
    virtual int32_t RouteBoxes(TRect* /*aOut*/, int32_t /*aMax*/, TRect& aWhole) {
        aWhole = TRect();
        return 0;
    }
    // The message box that received messages are filed in (none: nothing is filed).
    virtual CMessageBox* MessageBox() { return nullptr; }
    // The identifier of the newest message received so far, kept with the settings.
    virtual void NewestMessageId(Tdes& aOut) { aOut.SetLength(0); }
    virtual void SetNewestMessageId(const Tdes& /*aId*/) {}
    // When the last message fetch started, in seconds of the clock.
    virtual void SetLastMessageFetch(uint32_t /*aSeconds*/) {}
    // The settings are saved within aMinutes (0 at once).
    virtual void ScheduleSettingsSave(int32_t /*aMinutes*/) {}
    // A message came in: the unit is woken, the power manager notes user
    // activity, the screen is refreshed.
    virtual void RequestWakeUp() {}
    virtual void NoteUserActivity() {}
    virtual void RefreshAfterIncomingMessage() {}
    // The environment allows the notification sound and can play it.
    virtual bool NotificationSoundAllowed() { return false; }
    // Stops the prompt player and plays a sound file: false when it cannot.
    virtual bool PlaySoundFile(const Tdes& /*aPath*/) { return false; }
    virtual void PlayBuiltInPrompt(int32_t /*aPrompt*/) {}
    // The device's name, the open map's version numbers and name (false,
    // empty, without a map), and the next block of recorded trip data
    // (its length, at most aMax; 0 when there is none).
    virtual void DeviceName(Tdes& aOut) { aOut.SetLength(0); }
    virtual bool MapVersion(int32_t& aMajor, int32_t& aMinor) {
        aMajor = aMinor = 0;
        return false;
    }
    virtual void MapName(Tdes& aOut) { aOut.SetLength(0); }
    virtual int32_t TripDataBlock(uint8_t* /*aOut*/, int32_t /*aMax*/) { return 0; }
    // The safety-camera manager is asked for an update when it can have one.
    virtual void RequestCameraUpdate() {}
    // The text a connected phone supplies for the push id request (false
    // without a phone).
    virtual bool PhonePushText(Tdes& aOut) {
        aOut.SetLength(0);
        return false;
    }
    // The service directory's text changed (none when it was cleared): it is
    // kept with the settings.
    virtual void DirectoryChanged(const char* /*aText*/, int32_t /*aLength*/) {}
};
