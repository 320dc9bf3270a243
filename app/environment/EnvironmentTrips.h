// The environment's side of the trip services of the tracking subsystem:
// what the location tracker, the driving reminders and the trip computer
// read of the environment, the device-key service, and their life with the
// environment (the trip computer and the reminders made at start-up, the
// break reminder stopped before standby, all of them deleted at shut-down).
//
// Provisioning (files the deployment puts in the user's data folder):
// "devicekey.pem", the device's RSA public key (PEM, "BEGIN PUBLIC KEY"),
// under which trip logs carry their key; "tripexport.key", the 4-byte export
// key of trip reports as 8 hexadecimal digits. Without the first, trip logs
// get no key record; without the second, no trip report is handed out.
//
// Settings words: 38153 the break reminder on, 38154 the driving side (0
// off, 1 keep left, 2 keep right), 786 the travel mode (3 on foot).
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "app/environment/TripLogBook.h"
#include "tracking/TrackerServices.h"
#include "tracking/reminders/DrivingBreakWarning.h"
#include "tracking/reminders/DrivingLaneWarning.h"
#include "tracking/trips/LocationTracker.h"
#include "tracking/trips/TripComputer.h"
#include "tracking/trips/TripStatistics.h"

class CGameEnvironment;

class CEnvironmentTrips : public CBase,
                          public MTripEnvironment,
                          public MReminderEnvironment,
                          public MTripComputerEnvironment,
                          public MDeviceKeyService,
                          public MTrackerTripEvents {
public:
    static constexpr int32_t KWordBreakReminder = 38153;
    static constexpr int32_t KWordDrivingSide = 38154;
    static constexpr int32_t KFeatureBreakWarning = 118;
    static constexpr int32_t KFeatureLaneWarning = 119;

    explicit CEnvironmentTrips(CGameEnvironment& aEnvironment);
    ~CEnvironmentTrips() override;

    // Start-up: the trip computer, and the reminders unless the unit is a
    // single device without their features.
    void StartUp();
    // Before standby: the break reminder stops (with its feature).
    void PrepareForStandby();
    // A setting of the reminders changed.
    void ApplyReminderSettings();

    CDrivingBreakWarning& BreakWarning() { return iBreakWarning; }
    CDrivingLaneWarning& LaneWarning() { return iLaneWarning; }
    CTripComputer* TripComputer() { return iTripComputer; }
    // The trip statistics the trip computer feeds: the environment's own
    // unless another is installed (not owned; null restores the own).
    void SetTripStatistics(MTripStatistics* aStatistics) { iStatistics = aStatistics ? aStatistics : &iOwnStatistics; }
    // The environment's statistics and their totals (cleared at start-up).
    TTripStatistics& Statistics() { return iOwnStatistics; }
    // The trip log book (feature 143; null without it). Made at start-up
    // with the feature, or when the feature is switched on later.
    CTripLogBook* TripLogBook() { return iLogBook; }
    CTripLogBook* CreateTripLogBook();
    // Every new fix: the vehicle's position, (0, 0) without a valid fix.
    void OnPosition(const TPoint& aPosition) {
        if (iLogBook) iLogBook->OnPosition(aPosition);
    }
    // The user's trip type; a change is written to the trip log.
    void SetTripType(int32_t aType);

    // ---- MTripEnvironment
    CGpsTracker* GpsTracker() override;
    int32_t IsFeatureEnabled(int32_t aFeature) override;
    int32_t TripTypeSetting() override { return iTripType; }
    int32_t MapName(Tdes& aOut) override;
    MDeviceKeyService* DeviceKeyService() override { return this; }
    int32_t ProvisionedExportKey(uint8_t* aOut) override;
    void ReevaluateRecording() override;

    // ---- MDeviceKeyService
    int32_t EncryptWithDeviceKey(const uint8_t* aData, int32_t aLength, TTripKeyBlob& aOut) override;

    // ---- MTrackerTripEvents: the tracker's trip event
    void RouteLeft() override;

    // ---- MReminderEnvironment
    int32_t TrackerSpeed(int32_t& aKmh) override;
    int32_t IsDocked() override;
    int32_t DockType() override;
    int32_t BreakReminderSetting() override;
    int32_t DrivingSideSetting() override;
    int32_t IsSoundOn() override;
    void PlayAlert(int32_t aIndex) override;
    const char* LanguageText(int32_t aStringNumber) override;
    TReminderMessageArea& MessageArea() override { return iMessageArea; }
    void ShowFlashMessage(const Tdes& aText, int32_t aDurationMs, int32_t aImage, int32_t aKind) override;
    void ClearFlashMessage() override;
    void SaveFlashMessage(TReminderFlashRecord& aRecord) override;
    void RestoreFlashMessage(const TReminderFlashRecord& aRecord) override;
    int32_t VehiclePosition(TPoint& aOut) override;
    int32_t IsLeftHandTraffic(const TPoint& aPoint) override;
    int32_t HasWalkingRoute() override;

    // ---- MTripComputerEnvironment
    MTripStatistics* TripStatistics() override { return iStatistics; }
    int32_t SettingsWord(int32_t aWord) override;
    int32_t IsSingleDevice() override;

private:
    CGameEnvironment& iEnvironment;
    CDrivingBreakWarning iBreakWarning{*this};
    CDrivingLaneWarning iLaneWarning{*this};
    CTripComputer* iTripComputer = nullptr;
    CTripLogBook* iLogBook = nullptr;
    TTripTotals iTotals;
    TTripStatistics iOwnStatistics{iTotals};
    MTripStatistics* iStatistics = &iOwnStatistics;
    TReminderMessageArea iMessageArea;
    int32_t iTripType = 0;
};

// The location tracker of the environment's trip logging.
CLocationTracker* NewEnvironmentLocationTracker(CGameEnvironment& aEnvironment);
