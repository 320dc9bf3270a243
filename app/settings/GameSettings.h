// CGameSettings: every persistent user setting, laid out as one run of 32-bit
// words numbered from 0 (word 0 the interface table, word 1 the owning
// environment; both slots are kept and the pointers held beside them). Scalar
// settings are words of iWords; typed members (texts, dates, places, lists,
// records) are members of their own type, found by their start word through
// Text/Date/Location, so no memory is ever aliased.
#pragma once
#include <cstdint>

#include "phone/bluetooth/PairedPhones.h"
#include "app/settings/SettingsHost.h"
#include "app/settings/SettingsRecords.h"
#include "search/Itinerary.h"
#include "foundation/containers/Array.h"
#include "foundation/time/DateTime.h"

class CSerialStream;

class IGameSettings {
public:
    virtual int32_t GetMapCorrectionMask() = 0;                 // slot 0
    virtual int32_t GetMetricUnits() = 0;                       // slot 1
    virtual int32_t GetLanguage() = 0;                          // slot 2
    virtual int32_t GetDisplaySetting(int32_t aKind) = 0;       // slot 3
    virtual void SetMapCorrectionMask(int32_t aValue) = 0;      // slot 4
    virtual void SetMetricUnits(int32_t aValue) = 0;            // slot 5
    virtual ~IGameSettings() = default;                         // slot 6
};

// An object that watches the settings (told when they are reset).
class MSettingsObserver {
public:
    virtual ~MSettingsObserver() = default;
    virtual void SettingsReset() = 0;  // operation 2
};

// The environment's location callback of the per-map file: runs the
// location's own stream operation and, when aCheck is set and the stream
// reads, answers whether the location still fits the loaded map (0: it does
// not). aContext is the environment's, passed through unchanged.
using TMapLocationCallback = int32_t (*)(void* aContext, TLocation& aLocation, int32_t aCheck);

class CGameSettings : public IGameSettings {
public:
    static constexpr int32_t KWordCount = 45478;
    static constexpr int32_t KSentinel = 19283746;
    static constexpr int32_t KTailMax = 4000;
    static constexpr int32_t KWarningRecords = 13;
    static constexpr int32_t KWarningBase = 40148;
    static constexpr int32_t KWarningStride = 136;

    explicit CGameSettings(MSettingsHost& aHost);
    ~CGameSettings() override;
    CGameSettings(const CGameSettings&) = delete;
    CGameSettings& operator=(const CGameSettings&) = delete;

    int32_t& operator[](int32_t aWord) { return iWords[aWord]; }
    int32_t operator[](int32_t aWord) const { return iWords[aWord]; }
    int32_t* Words() { return iWords; }
    MSettingsHost& Host() { return *iHost; }
    void SetHost(MSettingsHost& aHost) { iHost = &aHost; }
    void SetEnvironment(void* aEnvironment) { iEnvironment = aEnvironment; }
    void* Environment() const { return iEnvironment; }

    // Typed members by start word; null for a word that starts none.
    Tdes* Text(int32_t aWord);
    TCalDateTime* Date(int32_t aWord);
    TLocation* Location(int32_t aWord);

    // ---- IGameSettings
    int32_t GetMapCorrectionMask() override { return iWords[38934]; }
    int32_t GetMetricUnits() override { return iWords[812]; }
    int32_t GetLanguage() override { return iWords[2]; }
    int32_t GetDisplaySetting(int32_t aKind) override;
    void SetMapCorrectionMask(int32_t aValue) override;
    void SetMetricUnits(int32_t aValue) override;

    // ---- global and per-map files
    void SerializeGlobal(CSerialStream& aStream, int32_t aVariant);
    int32_t LoadOrSaveGlobal(CSerialStream& aStream);
    // The per-map file after its first Int (the caller's): without a
    // callback each location goes through its own stream operation and fits.
    void SerializeMap(CSerialStream& aStream, void* aContext, TMapLocationCallback aLocations);
    // Process-wide values that travel from file to file.
    static int32_t& StoredVolume();
    static int32_t& StoredTimeZoneOffset();
    // Set by the main menu when the owner PIN changed.
    static int32_t& PinChanged();
    // After a load word 688 holds this placeholder when a PIN is set: the
    // PIN itself is kept only as a salted digest beside the settings.
    static constexpr int32_t KPinPlaceholder = 1000;
    // Whether aPin unlocks the owner lock: the PIN set in this session, or
    // after a load the one whose digest was stored (never the placeholder
    // as such).
    int32_t IsOwnerPin(int32_t aPin);

    // ---- device-information, override and companion files
    int32_t WriteDeviceInfo();
    // The language the device-information file names (the unit's language
    // when the file was last written): its index, -1 when the file is
    // missing or names none of the languages.
    int32_t DeviceInfoLanguage();
    // The index of the language whose name (UTF-8, aNames[i] for language i,
    // KLanguageCount of them, null entries skipped) a device-information
    // file's "UserLanguage=" line holds, -1 none; the file's bytes as read.
    static constexpr int32_t KLanguageCount = 30;
    static int32_t LanguageOfDeviceInfo(const uint8_t* aBytes, int32_t aCount, const char* const* aNames);
    // After a load that could not read the settings file, the language was
    // taken from the device-information file: the language screens show it
    // rather than starting from the top of their list.
    int32_t LanguageRecovered() const { return iLanguageRecovered; }
    void SetLanguageRecovered(int32_t aOn) { iLanguageRecovered = aOn; }
    void ApplySettingsIni(const Tdes& aPath, int32_t& aVoiceChanged);
    int32_t ReadCompanionFile(int32_t aFirstPass);
    int32_t ApplyCompanionKey(const Tdes& aLine, int32_t aFirstPass);

    // ---- speakers and audio
    int32_t GetMusicSpeaker() const { return (iWords[52] >> 3) & 3; }
    int32_t GetVoiceSpeaker() const { return (iWords[52] >> 5) & 3; }
    void SetMusicSpeaker(int32_t aChoice);
    void SetVoiceSpeaker(int32_t aChoice);
    static int32_t ValidSpeakerChoice(int32_t aChoice) { return aChoice >= 1 && aChoice <= 3 ? aChoice : 0; }
    int32_t GetAudioFlag() const { return iWords[52] & 4; }
    void SetAudioFlag(int32_t aOn);
    int32_t IsAudioOnExternalSpeaker();
    int32_t RestoreSoundOn();
    int32_t ToggleSoundOn();

    // ---- radios, traffic and views
    int32_t IsBluetoothUsable() const { return iWords[388] && !iWords[390] ? 1 : 0; }
    void ToggleMobileData();
    void SetTraffic(int32_t aOn);
    void ToggleMapView2D() { iWords[659] = !iWords[659]; }

    // ---- night colours and backlight
    int32_t GetBacklightLevel();
    int32_t ApplyBacklight(int32_t aWithEnvironment);
    void SetNightMode(int32_t aWithEnvironment, int32_t aOn);
    void ToggleNightMode(int32_t aWithEnvironment) { SetNightMode(aWithEnvironment, !iWords[386]); }
    void ApplyNightModeRequest();

    // ---- colour schemes
    void DefaultColourSchemesForMap();
    int32_t FindColourSchemeByName(const Tdes& aName);
    void RepairColourSchemes(int32_t aWriterVersion);
    void ApplyCompanionColourChoices();
    void ResolveInFolder(const Tdes& aName, int32_t aKind, Tdes& aOut);

    // ---- tips
    int32_t CanShowTip(int32_t aKind);
    void MarkTipShown(int32_t aKind, int32_t aShown);
    void SetTipOnScreen() { iWords[353] = 1; }

    // ---- quick menus
    void ResetQuickMenuList(int32_t aFirstWord);
    int32_t* GetQuickMenuList();  // count, then six entries
    int32_t GetQuickMenuCapacity();
    int32_t HasQuickMenuItem(int32_t aItem);
    int32_t FindOrRemoveQuickMenuItem(int32_t aItem, int32_t aKeep);
    int32_t FirstQuickMenuItem();
    int32_t IsQuickMenuItem20Usable();
    int32_t CountQuickMenuItems();
    int32_t HasSeveralQuickMenuItems() { return CountQuickMenuItems() > 1; }
    void FillDefaultQuickMenu();

    // ---- places
    void SetHome(const TLocation& aLocation);
    void SetSecondPlace(const TLocation& aLocation);
    void StoreLocationWithLabel(const TLocation& aLocation, const Tdes& aLabel, int32_t aInternational);
    void ForgetLocationChecks();

    // ---- warning categories, hot list, frequent destinations and records
    int32_t* GetWarningCategory(int32_t aIndex);
    Tdes& WarningCategoryText(int32_t aIndex);
    void SetWarningCategory(int32_t aIndex, int32_t aOn, int32_t aValue, int32_t aDistance, int32_t aKind,
                            int32_t aSound, const Tdes& aName, int32_t aFlag);
    void ResetWarningCategory(int32_t aIndex);
    void CountHotListUse(int32_t aCategory);
    void ResetFrequentDestinations();
    int32_t GetFrequentDestinationId(int32_t aIndex) const;
    void ResetCarSymbolRecord();
    // The car-symbol record keeps a chosen symbol in its second text until
    // the choice is committed: the first text (the symbol in use) then takes
    // it and the second is emptied. Nothing pending changes nothing.
    void CommitCarSymbol();
    const Tdes& CarSymbolFile() const { return iCarSymbolFile; }
    void SetPendingCarSymbol(const Tdes& aName) { iCarSymbolSecond.Copy(aName); }
    // The icon-set file name (text at word 45347); empty for the built-in set.
    const Tdes& IconSetFileName() const { return iSkinTexts[2]; }
    void IncrementSelectorCount() { ++iWords[357]; }
    void ClearMapLoadValues();
    int32_t IsLanguage26To29() const;
    void CleanUpCountdown();
    int32_t AddObserver(MSettingsObserver* aObserver);
    int32_t RemoveObserver(MSettingsObserver* aObserver);
    void ResetToDefaults();

    // ---- text helpers of the companion file
    static int32_t ParseLeadingNumber(const Tdes& aText);
    static int32_t SplitFields(const Tdes& aText, uint8_t aSeparator, int32_t aMaxFields, int32_t aMaxLength,
                               char (*aOut)[256]);

    // ---- typed members (public: screens read and write them as they do words)
    TLocation iPlace74, iHome, iPlace1190, iPlace1446, iPlace28332, iPlace28588, iPlace28845,
        iPlace39624;
    CFavourites iFavourites;                   // 1702
    CRecentDestinations iRecentDestinations;   // 13992
    CRecentAddresses iRecentAddresses;         // 20138
    CItinerary iItinerary;                     // 29118
    TCalDateTime iDates[10];  // by start word, see Date()
    Tbuf<44> iText19;
    Tbuf<20> iHomePhone;           // 364
    Tbuf<512> iDayCustomScheme;    // 397
    Tbuf<512> iNightCustomScheme;  // 527
    Tbuf<66> iOwnerTexts[4];       // 689, 708, 727, 746
    Tbuf<16> iText855, iText861;
    Tbuf<92> iText890;
    Tbuf<8> iCode915;
    Tbuf<20> iText32336;
    Tbuf<8> iText32344;            // five characters
    Tbuf<512> iText38013;
    Tbuf<512> iWarningSoundTexts[3];  // 38158, 38290, 38423
    Tbuf<64> iText38555;
    Tbuf<256> iVehicleTexts[4];    // 38577, 38643, 38709, 38775
    Tbuf<20> iText38978;
    Tbuf<64> iFrequentNames[9];    // identifiers in words 39602..39610
    Tbuf<64> iFrequentExtra;
    int32_t iFrequentCount = 0;
    Tbuf<512> iCarSymbolFile;      // record at 39885
    Tbuf<512> iCarSymbolSecond;
    int32_t iCarSymbolWords[3] = {0, 1, 0};
    Tbuf<512> iWarningTexts[KWarningRecords];
    Tbuf<36> iText41919;
    CSimpleArray<MSettingsObserver*> iObservers{16};  // 41947
    uint8_t iGlobalTail[KTailMax] = {};  // count in word 41954
    uint8_t iMapTail[KTailMax] = {};     // count in word 42955
    Tbuf<2800> iCompanionErrors;   // 43956
    Tbuf<84> iCompanionUserName;   // 44596
    Tbuf<512> iCompanionDayFile;   // 44620 (scheme number in word 44619)
    Tbuf<512> iCompanionNightFile; // 44751 (scheme number in word 44750)
    Tbuf<128> iCompanionVoice;     // 44881
    Tbuf<512> iCompanionMapPath;   // 44947
    Tbuf<512> iSkinTexts[3];       // 45087, 45217, 45347
    bluetooth_interface::CDeviceInfo iPhoneDevice;     // 32808, the current phone
    bluetooth_interface::CPairedPhones iPairedPhones;  // 33328 (kept unsorted)
    bluetooth_interface::CDeviceInfo iDevices[4];      // 35932, 36452, 36973, 37493
    TServicesRecords iServices;
    TPeerRecords iPeers;

private:
    void SerializeGlobalBlocks(CSerialStream& aStream, int32_t aVariant, int32_t aModelBeforeHeader);
    void SerializeMapBlocks(CSerialStream& aStream, void* aContext, TMapLocationCallback aLocations);
    void ReadWarningBlock(CSerialStream& aStream, int32_t aNumber);
    void UniformSharedWarnings();

    MSettingsHost* iHost;
    void* iEnvironment = nullptr;  // beside word 1
    int32_t iPinFromFile = 0;      // word 688 holds the placeholder read from a file
    void* iInterfaceTable = nullptr;  // beside word 0 (the object's own interface)
    int32_t iLanguageRecovered = 0;
    int32_t iWords[KWordCount] = {};
};
