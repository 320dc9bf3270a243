/*
 * Holds the trip computer, the trip log book and the break and lane reminders, and supplies what
 * they and the location tracker ask of the environment. StartUp makes or configures them and may
 * be called again, while ReevaluateRecording starts or stops logging as permission changes. The
 * other methods mostly translate: they fetch the current part from the environment at each call
 * and turn a missing part or an odd setting into a plain value.
 */
#include "app/environment/EnvironmentTrips.h"

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/HostPaths.h"
#include "app/environment/KeyFiles.h"
#include "app/environment/TripLogging.h"
#include "device/PDDevice.h"
#include "device/sound/SoundManager.h"
#include "foundation/files/GameFile.h"
#include "foundation/files/OsPath.h"
#include "platform/DeviceKey.h"
#include "tracking/GpsTracker.h"

namespace {

constexpr int32_t KWordTravelMode = 786;
constexpr int32_t KWordSoundOn = 371;
constexpr int32_t KTravelOnFoot = 3;

} // namespace

CLocationTracker* NewEnvironmentLocationTracker(CGameEnvironment& aEnvironment) {
    CEnvironmentTrips* trips = aEnvironment.Trips();
    // The tracker is newly allocated and passes to the caller; without a trips object none is
    // made.
    return trips ? new CLocationTracker(trips) : nullptr;
}

CEnvironmentTrips::CEnvironmentTrips(CGameEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}

CEnvironmentTrips::~CEnvironmentTrips() {
    delete iTripComputer;
    delete iLogBook;
}

void CEnvironmentTrips::StartUp() {
    if (!iTripComputer) {
        // The totals count from each start of the system.
        iTotals = TTripTotals();
        // Totals and statistics are cleared before the trip computer is made on this object. A
        // repeated StartUp skips the whole block, so figures already counted survive.
        iOwnStatistics.ResetAll();
        iTripComputer = new CTripComputer(*this);
    }
    CreateTripLogBook();
    const bool single = iEnvironment.IsSingleDevice();
    // On a single device each reminder needs its feature; otherwise it is configured whatever the
    // feature says.
    if (!single || iEnvironment.Features().IsEnabled(KFeatureBreakWarning)) iBreakWarning.Configure();
    if (!single || iEnvironment.Features().IsEnabled(KFeatureLaneWarning)) iLaneWarning.Configure();
}

CTripLogBook* CEnvironmentTrips::CreateTripLogBook() {
    // The feature matters only when the book is first made: an existing book is returned even if
    // the feature is now off, and a null result can turn into a book on a later call.
    if (!iLogBook && iEnvironment.Features().IsEnabled(KFeatureTripLogBook)) iLogBook = new CTripLogBook(&iEnvironment);
    return iLogBook;
}

void CEnvironmentTrips::PrepareForStandby() {
    if (iEnvironment.Features().IsEnabled(KFeatureBreakWarning)) iBreakWarning.Stop();
}

void CEnvironmentTrips::ApplyReminderSettings() {
    iBreakWarning.ApplySetting();
    iLaneWarning.ApplySetting();
}

void CEnvironmentTrips::SetTripType(int32_t aType) {
    if (aType == iTripType) return;
    // The new type is stored before the tracker is told, so the tracker finds it if it asks back.
    iTripType = aType;
    if (CLocationTracker* tracker = iEnvironment.GetLocationTracker()) tracker->OnTripTypeChanged();
}

// ---- MTripEnvironment

CGpsTracker* CEnvironmentTrips::GpsTracker() { return iEnvironment.GetGpsTracker(); }

int32_t CEnvironmentTrips::IsFeatureEnabled(int32_t aFeature) { return iEnvironment.Features().IsEnabled(aFeature); }

int32_t CEnvironmentTrips::MapName(Tdes& aOut) {
    // Emptied first, so that without a map the caller gets an empty name along with the 0.
    aOut.SetLength(0);
    if (!iEnvironment.HasMap()) return 0;
    aOut.Copy(iEnvironment.CurrentMapName());
    return aOut.ByteLength() > 0;
}

int32_t CEnvironmentTrips::ProvisionedExportKey(uint8_t* aOut) {
    Tbuf<520> path(GetUserDataPath());
    // A path that cannot be joined gives 0, the same answer as having no key.
    return JoinPath(path, Tptr("tripexport.key")) ? ReadExportKeyFile(path, aOut) : 0;
}

void CEnvironmentTrips::ReevaluateRecording() {
    // The permission files are synchronised before permission is asked, so the decision below
    // follows their latest state.
    SyncTripPermissionFiles();
    if (IsTripLoggingAllowed()) {
        // An existing tracker is told to log; only when there is none is the environment asked to
        // start location tracking.
        if (CLocationTracker* tracker = iEnvironment.GetLocationTracker()) tracker->StartLogging();
        else iEnvironment.StartLocationTracking();
    } else if (CLocationTracker* tracker = iEnvironment.GetLocationTracker()) {
        tracker->StopLogging();
    }
}

// ---- MDeviceKeyService

int32_t CEnvironmentTrips::EncryptWithDeviceKey(const uint8_t* aData, int32_t aLength, TTripKeyBlob& aOut) {
    // The length is cleared first, so the early returns leave an empty blob. The result is that
    // same length, and 0 means nothing was encrypted.
    aOut.iLength = 0;
    Tbuf<520> path(GetUserDataPath());
    if (!JoinPath(path, Tptr("devicekey.pem"))) return 0;
    TOsPath os(path);
    if (os.IsEmpty()) return 0;
    aOut.iLength =
        platform::RsaEncryptWithPublicKeyFile(os.Get(), aData, aLength, aOut.iBytes, KMaxWrappedKeyLength, aOut.iKeyId);
    return aOut.iLength;
}

// ---- MTrackerTripEvents

void CEnvironmentTrips::RouteLeft() {
    // Leaving the route is passed to the location tracker as a lost fix.
    if (CLocationTracker* tracker = iEnvironment.GetLocationTracker()) tracker->OnFixLost();
}

// ---- MReminderEnvironment

int32_t CEnvironmentTrips::TrackerSpeed(int32_t& aKmh) {
    CGpsTracker* tracker = iEnvironment.GetGpsTracker();
    if (!tracker) return 0;
    aKmh = tracker->GetSpeed();
    return 1;
}

int32_t CEnvironmentTrips::IsDocked() { return CPDDevice::Instance().Dock().IsDockActive() ? 1 : 0; }

int32_t CEnvironmentTrips::DockType() {
    // The plain (desk) dock is type 0; a car or traffic dock is not.
    MDock& dock = CPDDevice::Instance().Dock();
    if (!dock.IsDockActive()) return 0;
    const int32_t type = dock.Type();
    // A desk dock and a negative type both give 0, the same as no dock at all; IsDocked tells
    // those cases apart.
    return type == MDock::EStationDock || type < 0 ? 0 : type;
}

int32_t CEnvironmentTrips::BreakReminderSetting() { return iEnvironment.SettingsWord(KWordBreakReminder); }

int32_t CEnvironmentTrips::DrivingSideSetting() {
    const int32_t side = iEnvironment.SettingsWord(KWordDrivingSide);
    // Only 0, 1 and 2 are accepted; a stored 5, for example, is read as 0.
    return side >= 0 && side <= 2 ? side : 0;
}

int32_t CEnvironmentTrips::IsSoundOn() {
    Audio::IAudioPreferences* preferences = iEnvironment.GetAudioPreferences();
    // The settings word and the audio preferences must both allow sound, and missing preferences
    // count as off.
    return iEnvironment.SettingsWord(KWordSoundOn) && preferences && preferences->IsSoundEnabled() ? 1 : 0;
}

void CEnvironmentTrips::PlayAlert(int32_t aIndex) {
    if (Audio::ISoundPromptPlayer* player = iEnvironment.GetSoundPlayer())
        player->PlayPrompts(iEnvironment.GetSoundId(aIndex), 0, 0, 0, 0);
}

const char* CEnvironmentTrips::LanguageText(int32_t aStringNumber) {
    const char* text = iEnvironment.GetLanguageHandler()->String(aStringNumber);
    return text ? text : "";
}

void CEnvironmentTrips::ShowFlashMessage(const Tdes& aText, int32_t aDurationMs, int32_t aImage, int32_t aKind) {
    iEnvironment.ShowFlashMessage(aText, aDurationMs, aImage, aKind);
    // The start time is noted at each message shown through here.
    iMessageArea.iStart = TickCountMs();
}

void CEnvironmentTrips::ClearFlashMessage() { iEnvironment.ClearFlashMessage(); }

void CEnvironmentTrips::SaveFlashMessage(TReminderFlashRecord& aRecord) {
    const TFlashMessage& flash = iEnvironment.FlashMessage();
    aRecord.iText.Copy(flash.iText);
    aRecord.iExpiry = flash.iExpiry;
    aRecord.iBox = flash.iBox;
    aRecord.iImage = flash.iImage;
    aRecord.iKind = flash.iKind;
    // This mark is what RestoreFlashMessage checks, so a record that was never filled cannot
    // overwrite the message on screen.
    aRecord.iSaved = 1;
}

void CEnvironmentTrips::RestoreFlashMessage(const TReminderFlashRecord& aRecord) {
    if (!aRecord.iSaved) return;
    TFlashMessage& flash = iEnvironment.FlashMessage();
    // The text is copied back together with its original expiry, so the restored message gains no
    // extra time.
    flash.iText.Copy(aRecord.iText);
    flash.iExpiry = aRecord.iExpiry;
    // The box was measured for this text: another message shown meanwhile
    // left its own.
    flash.iBox = aRecord.iBox;
    flash.iImage = aRecord.iImage;
    flash.iKind = aRecord.iKind;
}

int32_t CEnvironmentTrips::VehiclePosition(TPoint& aOut) {
    CGpsTracker* tracker = iEnvironment.GetGpsTracker();
    if (!tracker) return 0;
    // Without a valid fix the last known position stands in. The point (0, 0) is taken as no
    // position and gives 0, though aOut has been written; a point such as (0, 5) still counts.
    aOut = tracker->HasValidFix() ? tracker->GetDisplayPosition() : tracker->GetLastKnownPosition();
    return !(aOut.x == 0 && aOut.y == 0);
}

int32_t CEnvironmentTrips::IsLeftHandTraffic(const TPoint& aPoint) {
    CData* map = iEnvironment.GetMapData();
    // Without a map the answer is 0, the same as for traffic that does not keep left.
    return map ? map->IsLeftHandTraffic(aPoint) : 0;
}

int32_t CEnvironmentTrips::HasWalkingRoute() {
    // A route alone is not enough: the travel mode setting must also be on foot.
    return iEnvironment.HasRoute() && iEnvironment.SettingsWord(KWordTravelMode) == KTravelOnFoot;
}

// ---- MTripComputerEnvironment

int32_t CEnvironmentTrips::SettingsWord(int32_t aWord) { return iEnvironment.SettingsWord(aWord); }

int32_t CEnvironmentTrips::IsSingleDevice() { return iEnvironment.IsSingleDevice() ? 1 : 0; }
