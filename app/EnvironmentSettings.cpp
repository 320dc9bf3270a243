/*
 * Connects the settings store and its persistence with the running environment through one object
 * that has four interfaces. Requests arrive by the service interface and go to the store, the
 * persistence or the map-folder functions; these call back through the other interfaces when a
 * value must take effect on sound, language, look, route or categories. The object holds the store
 * itself, but only refers to the environment, which must outlive it. Parts of the environment that
 * may be absent are fetched at each call and tested for null.
 */
#include "app/EnvironmentSettings.h"

#include <algorithm>
#include <new>

#include "app/GameEnvironment.h"
#include "app/HostPaths.h"
#include "app/LocationListFiles.h"
#include "app/environment/EnvironmentLook.h"
#include "app/settings/GameSettings.h"
#include "app/settings/SettingsHost.h"
#include "app/settings/SettingsPersistence.h"
#include "app/voices/VoiceManager.h"
#include "device/files/FileManager.h"
#include "device/language/StringNames.h"
#include "device/sound/SoundManager.h"
#include "foundation/text/TextUtil.h"
#include "routing/route/Route.h"
#include "poi/PoiCategories.h"
#include "poi/corrections/MapCorrections.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"

namespace {

// Features that decide which packs carry language tables.
constexpr int32_t KFeatureTrafficPackA = 11;
constexpr int32_t KFeatureTrafficPackB = 21;
// This pack is chosen by one feature, whereas for the traffic pack any one of its three features
// is enough.
constexpr int32_t KFeatureSearchPack = 24;
constexpr int32_t KFeatureTrafficPackC = 182;
// The itinerary is kept in its well-known file beside the per-map settings.
constexpr int32_t KFeatureItinerary = 56;
// The folder of the code-page tables.
constexpr int32_t KDirectoryCodePages = 5;

// A pack's item as a language image: null when the pack or the item is not there.
const uint8_t* LanguageImage(CResourceHandler* aPack, int32_t aItem, int32_t& aSize) {
    // Clearing the size first means that a missing pack cannot leave the size of an earlier image
    // behind, as callers reuse one variable for several packs.
    aSize = 0;
    return aPack ? aPack->GetRawItem(aItem, 0, aSize) : nullptr;
}

// The same object is handed out in different roles: the store and the persistence receive it as
// their host or environment, and the per-map functions as the stream writer. A method here may
// thus be called from inside another one, as SerializeMapSettings may be during SaveMapSettings.
class CEnvironmentSettings final : public MSettingsService,
                                   public CDeviceSettingsHost,
                                   public MSettingsEnvironment,
                                   public MMapSettingsStream {
public:
    // The base class gets its features from the parameter, because iEnvironment is not yet bound
    // when bases are constructed. The store learns of the environment only in the body, after the
    // members exist.
    explicit CEnvironmentSettings(CGameEnvironment& aEnvironment)
        : CDeviceSettingsHost(&aEnvironment.Features()), iEnvironment(aEnvironment) {
        iSettings.SetEnvironment(&aEnvironment);
    }

    // ---- MSettingsService
    CGameSettings* Store() override { return &iSettings; }
    // An index outside the store reads as 0, which the caller cannot tell from a stored 0.
    int32_t Word(int32_t aIndex) override {
        return aIndex >= 0 && aIndex < CGameSettings::KWordCount ? iSettings[aIndex] : 0;
    }
    // A write outside the store is dropped without a sign to the caller.
    void SetWord(int32_t aIndex, int32_t aValue) override {
        if (aIndex >= 0 && aIndex < CGameSettings::KWordCount) iSettings[aIndex] = aValue;
    }
    void LoadSettings() override { iPersistence.LoadSettings(); }
    void SetLanguage(int32_t aLanguage) override { iPersistence.SetLanguage(aLanguage, 0); }
    int32_t SaveSettings(int32_t aReport) override { return iPersistence.SaveSettings(aReport); }
    int32_t SaveMapSettings(int32_t aReport) override {
        // Without a map folder there is nowhere to write, and the answer is the same 0 that a save
        // without error gives.
        if (!CFileManager::HasMapFolder()) return 0;
        // The leading :: is needed, since the member of the same name would otherwise hide the
        // free function. The lists' files are written even when this call fails, and only this
        // call's error is returned.
        const int32_t error = ::SaveMapSettings(iSettings, CFileManager::MapFolder(), this, aReport);
        SaveLocationListFiles(iSettings, CFileManager::MapFolder(), iEnvironment.Features().IsEnabled(KFeatureItinerary));
        return error;
    }
    void LoadMapSettings(int32_t) override {
        if (CFileManager::HasMapFolder()) {
            // The base path goes along as well as the map folder, and this object serves as the
            // stream reader. The error is not returned to the caller; it only steers how the
            // lists' files are read next.
            const int32_t error = ::LoadMapSettings(iSettings, CFileManager::MapFolder(), GetBasePath(), 0, this);
            // The lists' own files stand in for a per-map file that cannot be read.
            ReadLocationListFiles(iSettings, CFileManager::MapFolder(), error != 0,
                                  iEnvironment.Features().IsEnabled(KFeatureItinerary), iEnvironment);
        }
    }
    void WriteDeviceInfo() override { iPersistence.WriteDeviceInfoFile(); }
    void ReadCompanionFile(int32_t aFirstPass) override { iSettings.ReadCompanionFile(aFirstPass); }
    void ApplySettingsIni(const Tdes& aPath) override {
        // The store reports here whether the voice changed; this service does not pass that on.
        int32_t voiceChanged = 0;
        iSettings.ApplySettingsIni(aPath, voiceChanged);
    }
    void ResetToDefaults() override {
        iSettings.ResetToDefaults();
        // Applied after the reset, so that the backlight follows the default values and not the
        // ones just discarded.
        iSettings.ApplyBacklight(1);
    }
    void CleanUpCountdown() override { iSettings.CleanUpCountdown(); }
    void ResetOptionsForScript() override { iPersistence.ResetOptionsForScript(); }
    // The stream is only remembered, not owned: it must stay alive until another one, or null, is
    // set.
    void UseSettingsStream(CSerialStream* aStream) override { iStream = aStream; }

    // ---- MMapSettingsStream
    // The environment streams the settings it holds, which are these.
    void SerializeMapSettings(CGameSettings&, CSerialStream& aStream) override {
        iEnvironment.SerializeMapSettings(aStream);
    }

    // ---- MSettingsHost: what needs the environment
    const char* LanguageString(int32_t aId) override { return iEnvironment.GetLanguageHandler()->String(aId); }
    int32_t HasMap() override { return iEnvironment.HasMap() ? 1 : 0; }
    // The open map's corrections follow the enabled correction types at once.
    void OnMapCorrectionMask(int32_t aValue) override {
        // With no corrections object there is nothing to update, and the call has no effect.
        if (CMapCorrections* corrections = iEnvironment.MapCorrections()) corrections->ApplyTrustMask(aValue);
    }
    void ShowFlashMessage(const char* aStringName, const Tdes& aText, int32_t aMs, int32_t aImage,
                          int32_t aKind) override {
        Tbuf<512> message;
        // aText plays two parts: with a string name it is filled into that string's pattern, and
        // with a null name it is the whole message. The pattern has a buffer of its own, because
        // FillText reads it while building the message.
        if (aStringName) {
            Tbuf<256> pattern;
            pattern.CopyZ(LanguageString(StringNumberOfName(aStringName)));
            FillText(pattern, aText, message);
        } else {
            message.Copy(aText);
        }
        iEnvironment.ShowFlashMessage(message, aMs, aImage, aKind, 0);
    }
    void FileErrorText(int32_t aError, Tdes& aOut) override {
        aOut.CopyZ(iEnvironment.Units().GetFileErrorText(aError));
    }
    void ScheduleSettingsSave(int32_t aMinutes) override { iEnvironment.ScheduleSettingsSave(aMinutes); }
    void DataConnection(int32_t aOn) override { iEnvironment.ApplyMobileData(aOn); }
    void ReloadIconSet() override { iEnvironment.ReloadIconResources(); }
    void SetStartupImage(const Tdes& aPath) override { iEnvironment.CreateSplashImage(aPath, 0, 0); }
    // The vehicle symbol's file, found in the car-symbol folders: the
    // driving view loads it again.
    // Kept apart until the settings are in (loading them resets it), then
    // committed.
    void SetCarSymbol(const Tdes& aPath) override {
        iSettings.SetPendingCarSymbol(aPath);
        iEnvironment.SetCarSymbolChanged(1);
    }
    void NightModeChanged(int32_t aOn) override {
        // Without a look the change is dropped here; this object does not keep it for later.
        if (CEnvironmentLook* look = iEnvironment.Look()) look->Theme().SetNightMode(aOn);
    }
    void RunAutomaticNightCheck() override {
        if (CEnvironmentLook* look = iEnvironment.Look()) look->NightCheck().RunNow();
    }
    // ---- the open map's point-of-interest categories
    int32_t CategoryCount() override {
        // The list can be null, so each category method fetches it anew and has a neutral answer
        // ready: here 0, which ends a caller's loop before it starts, and -1 for a number.
        CPoiCategories* c = iEnvironment.GetPoiCategories();
        return c ? c->Count() : 0;
    }
    int32_t CategoryNumber(int32_t aIndex) override {
        CPoiCategories* c = iEnvironment.GetPoiCategories();
        return c ? c->GetId(aIndex) : -1;
    }
    int32_t CategoryShown(int32_t aIndex) override {
        CPoiCategories* c = iEnvironment.GetPoiCategories();
        return c ? c->IsEnabled(aIndex) : 0;
    }
    // Each category gets its own stored switch (a parent's does not
    // overrule the children's stored after it).
    void SetCategoryShown(int32_t aIndex, int32_t aShown) override {
        CPoiCategories* c = iEnvironment.GetPoiCategories();
        // The index is checked before the entry is touched, and any non-zero value is stored as 1.
        if (c && c->Valid(aIndex)) c->Entry(aIndex).iEnabled = aShown ? 1 : 0;
    }
    void GetCategoryWarning(int32_t aIndex, TCategoryWarning& aOut) override {
        // Resetting the result before the checks gives the caller default values, not leftovers,
        // when the list is missing or the index is invalid.
        aOut = TCategoryWarning();
        CPoiCategories* c = iEnvironment.GetPoiCategories();
        if (!c || !c->Valid(aIndex)) return;
        const TPoiCategory& e = c->Entry(aIndex);
        aOut.iOn = e.iWarnOn;
        // The distance is obtained through PoiWarningDistance, whereas the other values are copied
        // straight from the entry.
        aOut.iDistance = PoiWarningDistance(e, 0);
        aOut.iValue = e.iWarnValue;
        aOut.iSound = e.iWarnSound;
        aOut.iFlag = e.iWarnFlag;
        aOut.iKind = e.iWarnKind;
        aOut.iText.Copy(e.iWarnText);
    }
    void SetCategoryWarning(int32_t aIndex, const TCategoryWarning& aWarning) override {
        CPoiCategories* c = iEnvironment.GetPoiCategories();
        if (c) c->SetWarning(aIndex, aWarning.iOn, aWarning.iDistance, 0, aWarning.iValue, aWarning.iSound,
                             aWarning.iFlag, aWarning.iKind, aWarning.iText);
    }
    int32_t CategoryWarningIsDefault(int32_t aIndex) override {
        CPoiCategories* c = iEnvironment.GetPoiCategories();
        // The whole chain of || is the condition of the ?:, so a missing list, an invalid index
        // and an unchanged warning all give 1. The order matters: Entry is reached only once the
        // list and the index are known to be good.
        return !c || !c->Valid(aIndex) || !PoiCategoryWarningDiffers(c->Entry(aIndex), SoundId(14)) ? 1 : 0;
    }
    int32_t CategorySharesWarning(int32_t aIndex) override {
        CPoiCategories* c = iEnvironment.GetPoiCategories();
        return c ? c->SharesWarning(aIndex) : 0;
    }

    int32_t SerializeRoute(CSerialStream& aStream) override { return iEnvironment.SerializeSavedRoute(aStream); }
    int32_t NeedsRouteRestore() override {
        // A route needs at least two nodes to count as present: none or one gives 1, two or more
        // give 0.
        CRoute* route = iEnvironment.GetRoute();
        return !route || route->NodeCount() < 2 ? 1 : 0;
    }
    void RestoreRoute(int32_t, int32_t aSpeedScale) override { iEnvironment.RestoreSavedRoute(aSpeedScale); }
    int32_t VoiceCount() override { return GetVoiceTableSize(); }
    int32_t VoiceNumber(int32_t aIndex) override { return VoiceNumberOfIndex(aIndex); }
    const char* VoiceInfoText(int32_t aIndex) override {
        // The count and the numbers come from the voice table and work without a manager. The text
        // needs the manager and is null without it, so callers must check it.
        CVoiceManager* voices = iEnvironment.GetVoiceManager();
        return voices ? voices->GetVoiceInfo(aIndex).iName : nullptr;
    }
    int32_t SelectVoiceByName(const char* aName) override {
        CVoiceManager* voices = iEnvironment.GetVoiceManager();
        return voices ? voices->SelectVoiceByName(Tptr(aName)) : 0;
    }

    // ---- MSettingsEnvironment
    CGameSettings& Settings() override { return iSettings; }
    CSerialStream* SettingsStream() override { return iStream; }
    void ShowSaveError(int32_t aError) override {
        // The error's text becomes the aText of the message, so the reason appears inside the
        // translated sentence.
        Tbuf<256> reason;
        FileErrorText(aError, reason);
        ShowFlashMessage("StrErrorSaveSettings", reason, 4500, 496, 25);
        // ShowFlashMessage takes no colours, so they are set on the environment's message object
        // itself.
        TFlashMessage& flash = iEnvironment.FlashMessage();
        flash.iColour = 125;
        flash.iBackground = 120;
    }
    // "The file cannot be read: newsettings.dat", as long as a save error
    // shows: the set-up that follows is then no mystery.
    void ShowLoadError(const Tdes& aPath, int32_t) override {
        Tbuf<512> message;
        message.CopyZ(LanguageString(StringNumberOfName("StrErrReadFile")));
        // The later of the two separators counts, so mixed paths work: in "C:\Nav/newsettings.dat"
        // they stand at 2 and 6, and the name starts at 7.
        const int32_t slash = std::max(aPath.LocateReverse('/'), aPath.LocateReverse('\\'));
        Tptr name;
        aPath.Mid(name, slash + 1);
        message.Append(Tptr(": "));
        message.Append(name);
        // Loading comes before the first screen: the message waits for it.
        iEnvironment.QueueFlashMessage(message, 4500, 496, 25, 0);
    }
    void SetGpsDisplayValue(int32_t aValue) override { iEnvironment.SetGpsDisplayValue(aValue); }
    void ApplyMobileData(int32_t aOn) override { iEnvironment.ApplyMobileData(aOn); }
    void ApplySound(int32_t aVolume, int32_t aSoundOn, int32_t aWord373) override {
        Audio::IAudioPreferences* audio = iEnvironment.GetAudioPreferences();
        // Without audio preferences the three values are not applied, nor kept here for a later
        // attempt.
        if (!audio) return;
        audio->SetVolumeLevel(aVolume);
        audio->SetSoundEnabled(aSoundOn);
        audio->SetPlayParameter(aWord373);
    }
    void SetWord837Flag(int32_t aFlag) override { iEnvironment.SetWord837Flag(aFlag); }
    int32_t AppliedLanguage() override { return iAppliedLanguage; }
    void SetAppliedLanguage(int32_t aLanguage) override {
        iAppliedLanguage = aLanguage;
        // The environment numbers languages from 2041: language 0 becomes 2041 and language 5
        // becomes 2046. Both values are set together so that they cannot drift apart.
        iEnvironment.SetLanguageId(2041 + aLanguage);
    }
    int32_t LoadedLanguageItem() override { return iLoadedItem; }
    void TellLanguageChanged() override { iEnvironment.TellLanguageChanged(); }
    void LoadLanguageItem(int32_t aItem) override {
        // Recorded before the load is tried, so LoadedLanguageItem names the item last asked for,
        // even when the pack does not hold it. In that case Load is not called.
        iLoadedItem = aItem;
        int32_t size = 0;
        CResourceHandler* pack = iEnvironment.GetMainResourceHandler();
        if (const uint8_t* image = LanguageImage(pack, aItem, size)) {
            iEnvironment.GetLanguageHandler()->Load(pack, image, size);
        }
        // The fonts and labels follow the language, so they are renewed after the table is in. The
        // map services come last, and only with an open map.
        iEnvironment.SelectLanguageFonts(-1);
        iEnvironment.RefreshLabelFonts();
        if (iEnvironment.HasMap()) iEnvironment.ApplyLanguageToMapServices();
    }
    // The traffic, local-search and further packs' tables of the language.
    void LoadExtraLanguageTables(int32_t aLanguage) override {
        TLanguageHandler& language = *iEnvironment.GetLanguageHandler();
        CPNDFeatures& features = iEnvironment.Features();
        int32_t size = 0;
        // Each pack has its own offset to the language's item: 1 here, 2 for search and 3 for the
        // further pack, so language 4 uses items 5, 6 and 7. A pack or item that is not there
        // skips only its own table.
        if (features.IsEnabled(KFeatureTrafficPackA) || features.IsEnabled(KFeatureTrafficPackB) ||
            features.IsEnabled(KFeatureTrafficPackC)) {
            CResourceHandler* pack = iEnvironment.TrafficResourcePack();
            if (const uint8_t* image = LanguageImage(pack, aLanguage + 1, size)) language.LoadExtra0(pack, image, size);
        }
        if (features.IsEnabled(KFeatureSearchPack)) {
            CResourceHandler* pack = iEnvironment.SearchResourcePack();
            if (const uint8_t* image = LanguageImage(pack, aLanguage + 2, size)) language.LoadExtra1(pack, image, size);
        }
        if (CResourceHandler* pack = iEnvironment.FurtherResourcePack()) {
            int32_t item = aLanguage + 3;
            // A language beyond the end of this pack falls back to item 3, the one of language 0:
            // with 7 groups, language 4 asks for item 7 and gets 3.
            if (item >= pack->GroupCount()) item = 3;
            if (const uint8_t* image = LanguageImage(pack, item, size)) language.LoadExtra3(pack, image, size);
        }
    }
    void ActivateCodePage(int32_t aKind) override {
        Tbuf<512> folder;
        // The folder is looked up at each call, so a changed directory takes effect with the next
        // code page.
        CFileManager::GetDirectoryPath(KDirectoryCodePages, &folder);
        iEnvironment.CodePages().SetActive(folder, aKind);
    }

private:
    // Members are initialised in the order written here. The reference comes first, so it is bound
    // before the store and the persistence receive this object; the fields below them are not yet
    // set while those two are constructed, and their constructors must not ask for them.
    CGameEnvironment& iEnvironment;
    CGameSettings iSettings{*this};
    CSettingsPersistence iPersistence{*this};
    CSerialStream* iStream = nullptr;  // borrowed: the base environment's
    // Both start at -1, which differs from any language or item numbered from 0, so a comparison
    // before the first load finds a difference.
    int32_t iAppliedLanguage = -1;
    int32_t iLoadedItem = -1;
};

} // namespace

MSettingsService* NewEnvironmentSettings(CGameEnvironment& aEnvironment) {
    // When memory runs out the result is null and not an exception, so the caller must check it.
    return new (std::nothrow) CEnvironmentSettings(aEnvironment);
}
