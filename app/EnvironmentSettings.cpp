#include "app/EnvironmentSettings.h"

#include <new>

#include "app/GameEnvironment.h"
#include "app/HostPaths.h"
#include "app/environment/EnvironmentLook.h"
#include "app/settings/GameSettings.h"
#include "app/settings/SettingsHost.h"
#include "app/settings/SettingsPersistence.h"
#include "device/files/FileManager.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "screens/preferences/VoiceManager.h"

namespace {

class CEnvironmentSettings final : public MSettingsService,
                                   public CDeviceSettingsHost,
                                   public MSettingsEnvironment,
                                   public MMapSettingsStream {
public:
    explicit CEnvironmentSettings(CGameEnvironment& aEnvironment)
        : CDeviceSettingsHost(&aEnvironment.Features()), iEnvironment(aEnvironment) {
        iSettings.SetEnvironment(&aEnvironment);
    }

    // ---- MSettingsService
    CGameSettings* Store() override { return &iSettings; }
    int32_t Word(int32_t aIndex) override {
        return aIndex >= 0 && aIndex < CGameSettings::KWordCount ? iSettings[aIndex] : 0;
    }
    void SetWord(int32_t aIndex, int32_t aValue) override {
        if (aIndex >= 0 && aIndex < CGameSettings::KWordCount) iSettings[aIndex] = aValue;
    }
    void LoadSettings() override { iPersistence.LoadSettings(); }
    void SetLanguage(int32_t aLanguage) override { iPersistence.SetLanguage(aLanguage, 0); }
    void SaveSettings(int32_t aReport) override { iPersistence.SaveSettings(aReport); }
    void SaveMapSettings(int32_t aReport) override {
        if (CFileManager::HasMapFolder()) ::SaveMapSettings(iSettings, CFileManager::MapFolder(), this, aReport);
    }
    void LoadMapSettings(int32_t) override {
        if (CFileManager::HasMapFolder()) {
            ::LoadMapSettings(iSettings, CFileManager::MapFolder(), GetBasePath(), 0, this);
        }
    }
    void WriteDeviceInfo() override { iPersistence.WriteDeviceInfoFile(); }
    void ReadCompanionFile(int32_t aFirstPass) override { iSettings.ReadCompanionFile(aFirstPass); }
    void ApplySettingsIni(const Tdes& aPath) override {
        int32_t voiceChanged = 0;
        iSettings.ApplySettingsIni(aPath, voiceChanged);
    }
    void ResetToDefaults() override {
        iSettings.ResetToDefaults();
        iSettings.ApplyBacklight(1);
    }
    void CleanUpCountdown() override { iSettings.CleanUpCountdown(); }

    // ---- MMapSettingsStream
    // The environment streams the settings it holds, which are these.
    void SerializeMapSettings(CGameSettings&, CSerialStream& aStream) override {
        iEnvironment.SerializeMapSettings(aStream);
    }

    // ---- MSettingsHost: what needs the environment
    const char* LanguageString(int32_t aId) override { return iEnvironment.GetLanguageHandler()->String(aId); }
    int32_t HasMap() override { return iEnvironment.HasMap() ? 1 : 0; }
    void ShowFlashMessage(const char*, const Tdes& aText, int32_t aMs, int32_t aImage, int32_t aKind) override {
        iEnvironment.ShowFlashMessage(aText, aMs, aImage, aKind, 0);
    }
    void ScheduleSettingsSave(int32_t aMinutes) override { iEnvironment.ScheduleSettingsSave(aMinutes); }
    void NightModeChanged(int32_t aOn) override {
        if (CEnvironmentLook* look = iEnvironment.Look()) look->Theme().SetNightMode(aOn);
    }
    void RunAutomaticNightCheck() override {
        if (CEnvironmentLook* look = iEnvironment.Look()) look->NightCheck().RunNow();
    }
    int32_t VoiceCount() override { return GetVoiceTableSize(); }
    int32_t VoiceNumber(int32_t aIndex) override { return VoiceNumberOfIndex(aIndex); }
    const char* VoiceInfoText(int32_t aIndex) override {
        CVoiceManager* voices = iEnvironment.GetVoiceManager();
        return voices ? voices->GetVoiceInfo(aIndex).iName : nullptr;
    }
    int32_t SelectVoiceByName(const char* aName) override {
        CVoiceManager* voices = iEnvironment.GetVoiceManager();
        return voices ? voices->SelectVoiceByName(Tptr(aName)) : 0;
    }

    // ---- MSettingsEnvironment
    CGameSettings& Settings() override { return iSettings; }
    int32_t AppliedLanguage() override { return iAppliedLanguage; }
    void SetAppliedLanguage(int32_t aLanguage) override {
        iAppliedLanguage = aLanguage;
        iEnvironment.SetLanguageId(2041 + aLanguage);
    }
    int32_t LoadedLanguageItem() override { return iLoadedItem; }
    void LoadLanguageItem(int32_t aItem) override {
        iLoadedItem = aItem;
        CResourceHandler* pack = iEnvironment.GetMainResourceHandler();
        if (!pack) return;
        int32_t size = 0;
        const uint8_t* image = pack->GetRawItem(aItem, 0, size);
        if (image) iEnvironment.GetLanguageHandler()->Load(pack, image, size);
    }
    void TellLanguageChanged() override { iEnvironment.SelectLanguageFonts(-1); }

private:
    CGameEnvironment& iEnvironment;
    CGameSettings iSettings{*this};
    CSettingsPersistence iPersistence{*this};
    int32_t iAppliedLanguage = -1;
    int32_t iLoadedItem = -1;
};

} // namespace

MSettingsService* NewEnvironmentSettings(CGameEnvironment& aEnvironment) {
    return new (std::nothrow) CEnvironmentSettings(aEnvironment);
}
