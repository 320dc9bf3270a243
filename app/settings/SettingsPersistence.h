// The moments at which the settings reach the disk, and the language switch:
// the environment's steps around the settings files. The environment owns a
// CSettingsPersistence and answers MSettingsEnvironment.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

class CGameSettings;
class CSerialStream;

// Runs the whole per-map settings stream after its header: the part that
// ties it to the open map (the environment's), then aSettings.
class MMapSettingsStream {
public:
    virtual ~MMapSettingsStream() = default;
    virtual void SerializeMapSettings(CGameSettings& aSettings, CSerialStream& aStream) = 0;
};

class MSettingsEnvironment {
public:
    virtual ~MSettingsEnvironment() = default;
    virtual CGameSettings& Settings() = 0;
    // The global settings file to read (the new name when present, else the
    // older one) and to write.
    virtual void SettingsReadPath(Tdes& aOut);
    virtual void SettingsWritePath(Tdes& aOut);
    // The stream the global settings go through; null: one made for each use.
    virtual CSerialStream* SettingsStream() { return nullptr; }

    // ---- saving: each gives 0 or a negative code
    virtual int32_t SaveMapCorrectionPreferences() { return 0; }
    virtual int32_t SavePhoneLists() { return 0; }
    virtual int32_t SaveMessageBoxes() { return 0; }
    virtual void ShowSaveError(int32_t /*aError*/) {}
    virtual void SaveServiceData() {}
    // After the settings driver ran without error (starts the car-stereo link
    // when the connected phone offers it).
    virtual void SettingsSerialized(CSerialStream& /*aStream*/) {}

    // ---- loading
    // The settings file aPath is there but could not be read whole (the
    // stream's code): the user is told.
    virtual void ShowLoadError(const Tdes& /*aPath*/, int32_t /*aError*/) {}
    virtual void SetGpsDisplayValue(int32_t /*aValue*/) {}
    virtual void ApplyMobileData(int32_t /*aOn*/) {}
    virtual void ApplySound(int32_t /*aVolume*/, int32_t /*aSoundOn*/, int32_t /*aWord373*/) {}
    virtual void SetSpeechWord(int32_t /*aWord836*/) {}
    virtual void SetWord837Flag(int32_t /*aFlag*/) {}

    // ---- language
    virtual int32_t AppliedLanguage() = 0;
    virtual void SetAppliedLanguage(int32_t aLanguage) = 0;
    virtual int32_t LoadedLanguageItem() = 0;
    // Loads the main pack's item into the language handler and follows it
    // (fonts, label fonts, map-service texts, voice recordings).
    virtual void LoadLanguageItem(int32_t aItem) = 0;
    virtual void LoadExtraLanguageTables(int32_t /*aLanguage*/) {}
    virtual void TellLanguageChanged() {}
    virtual void ActivateCodePage(int32_t /*aKind*/) {}
    virtual void ReloadLanePictures() {}
};

class CSettingsPersistence {
public:
    explicit CSettingsPersistence(MSettingsEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}

    int32_t SaveSettings(int32_t aReport);
    int32_t LoadSettings();
    // Runs the settings driver over an open stream in its direction.
    int32_t SerializeSettings(CSerialStream& aStream);
    int32_t SetLanguage(int32_t aLanguageIndex, int32_t aRewriteDeviceInfo);
    void ResetOptionsForScript();
    int32_t WriteDeviceInfoFile();

    // 1 after a load that found the file but could not read it all; the next
    // save then keeps the old file as "<name>.bak" before replacing it. The
    // user is told (ShowLoadError) once the language is in, and the
    // language becomes the one the device-information file names.
    int32_t LoadFailed() const { return iLoadFailed; }

private:
    // The user hears of a damaged settings file once a session.
    void TellLoadError();

    MSettingsEnvironment& iEnvironment;
    int32_t iLoadFailed = 0;
    int32_t iLoadError = 0;
    int32_t iLoadErrorTold = 0;
    Tbuf<512> iFailedPath;
};

// "%s%s.cfg" from a map folder path (ending in a separator) and the folder's
// own name (at most 27 characters, separators dropped); empty without one.
void MapSettingsFileName(Tdes& aOut, const Tdes& aMapFolder);

// The per-map settings of the map in aMapFolder. Save: 0 or the stream's
// error (shown when aReport is set). Load: the stream's error; aLegacyFolder
// is the shared folder where an older "<map>.cfg" may wait. Without aStream
// the settings are streamed with no map to check their places against. A
// file that is there but cannot be read whole is first kept as "<name>.bak".
int32_t SaveMapSettings(CGameSettings& aSettings, const Tdes& aMapFolder, MMapSettingsStream* aStream,
                        int32_t aReport);
int32_t LoadMapSettings(CGameSettings& aSettings, const Tdes& aMapFolder, const Tdes& aLegacyFolder,
                        int32_t aResetCopy, MMapSettingsStream* aStream);
