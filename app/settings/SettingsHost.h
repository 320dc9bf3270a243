// MSettingsHost: what the settings store asks of the rest of the system (the
// device, its features, the environment and the managers the environment
// owns). The environment implements it; CDeviceSettingsHost answers from the
// device layer alone, which is what the store has before an environment
// exists, and tests bring their own.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

class CSerialStream;
class CPNDFeatures;
class TLocation;

// A point-of-interest category's warning as the per-map file stores it.
struct TCategoryWarning {
    int32_t iOn = 0;
    int32_t iDistance = 2500;  // metres
    int32_t iValue = 15;
    int32_t iSound = 0;
    int32_t iFlag = 0;
    int32_t iKind = 2;
    Tbuf<132> iText;
};

class MSettingsHost {
public:
    virtual ~MSettingsHost() = default;

    // ---- device
    virtual int32_t ModelId() = 0;
    virtual int32_t FeatureOn(int32_t aFeature) = 0;
    virtual int32_t DefaultBacklightLevel() = 0;
    virtual int32_t HasLightSensor() { return 0; }
    virtual int32_t IsAutoShutdownModel() { return 0; }
    virtual int32_t IsModelGroupC() { return 0; }
    virtual void SetBacklight(int32_t /*aLevel*/) {}
    // 1 when docked (the dock reports a dock type) or the unit has no dock.
    virtual int32_t DockedOrNoDock() { return 1; }
    virtual int32_t RadioTransmitterAvailable() { return 0; }
    virtual void ResetRadioTransmitter() {}
    // The hardware monitor's data connection (mobile data switched on or off).
    virtual void DataConnection(int32_t /*aOn*/) {}
    enum EDeviceText { EDeviceName, EHardwareVersion, ESerialNumber, EGpsFirmware };
    enum EDeviceNumber { ERamDiskVersion, EBootLoaderVersion, ELinuxVersion };
    virtual void DeviceText(EDeviceText /*aWhich*/, Tdes& aOut) { aOut.SetLength(0); }
    virtual int32_t DeviceNumber(EDeviceNumber /*aWhich*/) { return 0; }

    // ---- files: the path of a directory kind (with a trailing separator) and
    // of a well-known file number.
    virtual void DirectoryPath(int32_t aKind, Tdes& aOut) = 0;
    virtual void FilePath(int32_t aNumber, Tdes& aOut) = 0;
    // aName in the first folder of the kind that holds it (the kind's folder
    // below the base path, then below the second path), else in its folder
    // below the base path.
    virtual void ResolveFile(int32_t aKind, const Tdes& aName, Tdes& aOut) {
        DirectoryPath(aKind, aOut);
        aOut.Append(aName);
    }
    // The folder of the global settings file and its neighbours (with a
    // trailing separator).
    virtual void SettingsFolder(Tdes& aOut);
    // Between a desktop path and the unit's stored form of a path (both ways).
    virtual void ConvertStoredPath(Tdes& /*aPath*/) {}
    // Gives aPath the extension of file type aType.
    virtual void KeepNameOfType(Tdes& /*aPath*/, int32_t /*aType*/) {}
    virtual int32_t FileExists(const Tdes& aPath);

    // ---- language, voices and sounds
    virtual const char* LanguageString(int32_t /*aId*/) { return nullptr; }
    virtual int32_t LanguageAvailable(int32_t /*aCode*/) { return 1; }
    virtual int32_t VoiceCount() { return 0; }
    virtual int32_t VoiceNumber(int32_t /*aIndex*/) { return -1; }
    virtual const char* VoiceInfoText(int32_t /*aIndex*/) { return nullptr; }
    virtual int32_t SelectVoiceByName(const char* /*aName*/) { return 0; }
    // Entry 0..25 of the environment's device-dependent sound table.
    virtual int32_t SoundId(int32_t aEntry) = 0;

    // ---- environment
    virtual int32_t HasMap() { return 0; }
    virtual void OnMapCorrectionMask(int32_t /*aValue*/) {}
    virtual void OnMetricUnits(int32_t /*aValue*/) {}
    // The message of language string aStringName with its "%s" filled by aText.
    virtual void ShowFlashMessage(const char* /*aStringName*/, const Tdes& /*aText*/, int32_t /*aMs*/,
                                  int32_t /*aImage*/, int32_t /*aKind*/) {}
    // The user's text for a file error code (its number where no text is known).
    virtual void FileErrorText(int32_t aError, Tdes& aOut) { aOut.Num(aError); }
    virtual void ScheduleSettingsSave(int32_t /*aMinutes*/) {}
    virtual void PowerPreference(int32_t /*aWord852*/) {}
    virtual void BatterySaving(int32_t /*aWord687*/) {}
    // The day scheme the open map's centre asks for (0, 2 or 4).
    virtual int32_t MapDefaultDayScheme() { return 0; }
    virtual void OpenMapName(Tdes& aOut) { aOut.SetLength(0); }
    virtual void OpenMapVersion(int32_t& aMajor, int32_t& aMinor) { aMajor = aMinor = 0; }
    virtual int32_t MapCentreInChina() { return 0; }
    virtual void LocationTitle(const TLocation& aLocation, Tdes& aOut);
    // Resolves a coordinate to a map location; 1 when one was found.
    virtual int32_t ResolveLocation(int32_t /*aX*/, int32_t /*aY*/, const Tdes& /*aName*/,
                                    TLocation& /*aOut*/) { return 0; }
    virtual void SetCarSymbol(const Tdes& /*aPath*/) {}
    virtual void SetStartupImage(const Tdes& /*aPath*/) {}
    virtual void SetShutdownImage(const Tdes& /*aPath*/) {}
    virtual void ReloadSkins() {}
    virtual void ReloadIconSet() {}
    virtual int32_t IconSetDirectoryKind() { return 0; }  // the kind of well-known file 2
    virtual void MarkDayNightSchemeStale() {}
    // Night colours switched: the theme follows and the current screen lays
    // itself out again.
    virtual void NightModeChanged(int32_t /*aOn*/) {}
    virtual void RunAutomaticNightCheck() {}
    // The conditions of quick-menu item 20 that lie outside the settings
    // (camera data or feature 262, North American map with feature 95, the
    // service's availability, a running demonstration).
    virtual int32_t CamerasServiceUsable() { return 1; }
    virtual int32_t MapHasUsaSection() { return 0; }
    // Model 29 with a GPRS modem of type 2 and no online connection.
    virtual int32_t ModemWithoutConnection() { return 0; }
    virtual void ListFeatures(Tdes& aOut, int32_t /*aEnabled*/) { aOut.SetLength(0); }

    // ---- the open map's point-of-interest categories
    virtual int32_t CategoryCount() { return 0; }
    virtual int32_t CategoryNumber(int32_t /*aIndex*/) { return -1; }
    virtual int32_t CategoryShown(int32_t /*aIndex*/) { return 0; }
    virtual void SetCategoryShown(int32_t /*aIndex*/, int32_t /*aShown*/) {}
    virtual void GetCategoryWarning(int32_t /*aIndex*/, TCategoryWarning& aOut) { aOut = TCategoryWarning(); }
    virtual void SetCategoryWarning(int32_t /*aIndex*/, const TCategoryWarning& /*aWarning*/) {}
    virtual int32_t CategoryWarningIsDefault(int32_t /*aIndex*/) { return 1; }
    virtual int32_t CategorySharesWarning(int32_t /*aIndex*/) { return 0; }

    // ---- route
    virtual int32_t RoutePlanningMode() { return 0; }  // 0 without a route
    virtual void SetRoutePlanningMode(int32_t /*aMode*/) {}
    // The planned route of the per-map file (the saved-route record):
    // written from the route, or read and checked against the open map. The
    // route type of a record read, -1 when it holds no route. Without an
    // environment an empty record is written and a stored one read past.
    virtual int32_t SerializeRoute(CSerialStream& aStream);
    virtual int32_t NeedsRouteRestore() { return 1; }   // no route, or fewer than 2 nodes
    // Rebuilds the route of the record read, with the speed scale given.
    virtual void RestoreRoute(int32_t /*aTravelMode*/, int32_t /*aSpeedScale*/) {}
    virtual int32_t LastKnownPosition(int32_t& /*aX*/, int32_t& /*aY*/) { return 0; }
};

// Answers from the device layer (device object, features, model rules and
// file catalogue); everything that needs an environment is absent.
class CDeviceSettingsHost : public MSettingsHost {
public:
    explicit CDeviceSettingsHost(CPNDFeatures* aFeatures = nullptr) : iFeatures(aFeatures) {}
    int32_t ModelId() override;
    int32_t FeatureOn(int32_t aFeature) override;
    int32_t DefaultBacklightLevel() override;
    int32_t IsAutoShutdownModel() override;
    int32_t IsModelGroupC() override;
    void DirectoryPath(int32_t aKind, Tdes& aOut) override;
    void FilePath(int32_t aNumber, Tdes& aOut) override;
    void ResolveFile(int32_t aKind, const Tdes& aName, Tdes& aOut) override;
    int32_t SoundId(int32_t aEntry) override;
    void ListFeatures(Tdes& aOut, int32_t aEnabled) override;
    void DeviceText(EDeviceText aWhich, Tdes& aOut) override;
    int32_t IconSetDirectoryKind() override;
    void ConvertStoredPath(Tdes& aPath) override;
    void KeepNameOfType(Tdes& aPath, int32_t aType) override;
    int32_t DeviceNumber(EDeviceNumber aWhich) override;

private:
    CPNDFeatures* iFeatures;
};
