/*
 * Holds the user's settings as numbered 32-bit words with typed members beside them, and carries
 * the rules for resetting and changing them. Methods read and write iWords by fixed index, while a
 * MSettingsHost answers questions about the model, the map and the features and receives the
 * resulting backlight, map and save requests. The constructor runs the full reset, so the host
 * must be able to answer by then. Several settings span more than one place: word 52 is packed bit
 * fields, a quick menu is a count with six entries, and a warning record has its numbers in words
 * and its text in a member. Such parts have to change together, which is why callers should prefer
 * the methods to plain word writes.
 */
#include "app/settings/GameSettings.h"

#include <algorithm>
#include <cstring>

#include "foundation/active/Active.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/time/WallClock.h"
#include "platform/FileSystem.h"

namespace {

// An inclusive range of word numbers and the value written to each of them: {6, 14, 0} clears nine
// words, 6 to 14. The reset loop does not check the numbers, so iLast has to stay below
// KWordCount.
struct TDefault {
    int32_t iFirst;
    int32_t iLast;
    int32_t iValue;
};

// Words the reset sets to a fixed value (device-dependent ones follow in code).
constexpr TDefault KDefaults[] = {
    {2, 2, 0}, {3, 3, CGameSettings::KSentinel}, {4, 4, 0}, {5, 5, 1}, {6, 14, 0}, {15, 15, 1}, {16, 18, 0},
    {32, 33, 0}, {34, 38, 1}, {39, 41, 0}, {42, 42, 1}, {43, 51, 0}, {52, 52, 20}, {65, 66, 0}, {67, 71, 1},
    {72, 73, 0}, {330, 331, 0}, {332, 333, 1}, {334, 334, 0}, {351, 353, 0}, {354, 355, 1}, {356, 356, 29},
    {357, 359, 0}, {360, 360, 4000}, {361, 363, 0}, {371, 372, 1}, {373, 373, 0}, {374, 374, 1}, {376, 376, 0},
    {377, 377, 70}, {378, 378, 0}, {380, 380, 0}, {382, 386, 0}, {387, 387, 1}, {388, 388, 0}, {389, 389, 1},
    {390, 390, 0}, {391, 391, 1}, {392, 393, 0}, {394, 394, 1}, {395, 395, 11}, {396, 396, 10}, {657, 660, 0},
    {661, 662, 1}, {664, 664, 0}, {666, 666, 0}, {668, 668, 0}, {669, 669, 1}, {670, 670, 0}, {671, 671, 1},
    {673, 673, 0}, {674, 674, 4}, {675, 685, 0}, {686, 686, 1}, {687, 687, 0}, {688, 688, -1}, {765, 768, 0},
    {769, 769, 1}, {770, 770, 0}, {772, 772, 0}, {774, 774, 0}, {775, 775, 1}, {776, 776, 0}, {777, 777, 1},
    {778, 778, 0}, {780, 780, 0}, {781, 781, 1}, {782, 782, 0}, {785, 785, 3}, {786, 789, 0}, {790, 790, 80},
    {792, 792, 0}, {793, 793, 920}, {794, 795, 0}, {796, 796, 920}, {797, 797, 1070}, {798, 799, 0},
    {800, 800, 70}, {802, 802, 15}, {803, 803, 100}, {804, 805, 1}, {806, 806, 0}, {807, 807, 2},
    {808, 808, 41}, {809, 809, CGameSettings::KSentinel}, {810, 810, 1}, {811, 813, 0}, {814, 815, 1},
    {816, 816, 0}, {817, 817, 1}, {818, 818, 4}, {819, 819, 0}, {821, 824, 0}, {825, 825, 8800},
    {826, 826, 2}, {827, 836, 0}, {837, 838, 1}, {840, 840, 0}, {841, 842, 1}, {843, 847, 0}, {848, 851, 1},
    {853, 854, 1}, {867, 868, 0}, {869, 869, 86401}, {870, 872, 0}, {873, 874, 1}, {876, 877, 1},
    {878, 881, 0}, {882, 885, 1}, {886, 886, 8}, {887, 887, 2}, {888, 888, 4800}, {889, 889, 0},
    {919, 919, 7311}, {920, 920, 7314}, {921, 921, 7315}, {922, 922, 7369}, {923, 923, 0}, {924, 924, 3},
    {925, 927, 2}, {928, 930, 0}, {931, 931, -1}, {932, 932, 1}, {933, 933, 0}, {28844, 28844, 0},
    {29101, 29117, 0}, {32343, 32343, -86400}, {32348, 32348, 1}, {32378, 32378, 1}, {36972, 36972, 70},
    {38143, 38145, 0}, {38146, 38146, 2}, {38147, 38148, 1}, {38149, 38156, 0}, {38288, 38288, 1},
    {38420, 38421, 0}, {38553, 38553, 1}, {38554, 38554, 5}, {38573, 38573, 0}, {38574, 38574, 1},
    {38575, 38576, 0}, {38849, 38852, 0}, {38933, 38933, 1}, {38935, 38937, 0}, {38938, 38938, 1},
    {38939, 38939, 0}, {38956, 38956, 0}, {38957, 38959, 1}, {38976, 38977, 0}, {38985, 38985, 1},
    {38986, 38988, 0}, {38989, 38989, 1}, {38990, 38990, 0}, {39005, 39007, 1}, {39602, 39610, -1},
    {39621, 39623, 0}, {39880, 39881, 1}, {39882, 39882, 0}, {39884, 39884, 0}, {41916, 41916, 1},
    {41917, 41917, 0}, {41918, 41918, -1}, {41946, 41946, 0}, {41952, 41952, -1}, {41953, 41954, 0},
    {42955, 42955, 0}, {44619, 44619, -1}, {44750, 44750, -1}, {45077, 45077, 0}, {45086, 45086, 0},
    {45477, 45477, 0},
};

// Position pairs a start word with its member: entry i belongs to iDates[i]. ResetToDefaults uses
// the indices 7, 8 and 9 directly for 41930, 41938 and 45078, so reordering this list would attach
// dates to the wrong words.
constexpr int32_t KDateWords[10] = {335, 343, 38841, 38940, 38948, 38960, 38968, 41930, 41938, 45078};

bool ModelIn(int32_t aModel, std::initializer_list<int32_t> aModels) {
    return std::find(aModels.begin(), aModels.end(), aModel) != aModels.end();
}

void DeleteThumbnailCache(MSettingsHost& aHost) {
    Tbuf<512> path;
    aHost.FilePath(110, path);
    // An empty path from the host means there is no cache file to delete.
    if (path.ByteLength() == 0) return;
    FileDelete(path);
}

// The phone number in a location name: the part after the first ">", with a
// "+" in front; empty when shorter than 5 characters.
void PhoneFromName(const Tdes& aName, Tdes& aOut, int32_t aPlus) {
    // Emptied before the checks, so the early returns leave an empty result rather than an older
    // number.
    aOut.SetLength(0);
    const int32_t at = aName.Locate('>');
    if (at < 0) return;
    Tptr rest;
    aName.Mid(rest, at + 1);
    // The length is taken before the plus is added or dropped: "Hotel>+1234" passes with five
    // characters, while "Hotel>1234" gives an empty result.
    if (rest.Length() < 5) return;
    // aPlus selects the form of the result. "Hotel>4420123" and "Hotel>+4420123" both give
    // "+4420123" when it is set and "4420123" when it is 0.
    const bool hasPlus = rest.Length() > 0 && rest.CharAt(0) == '+';
    if (aPlus && !hasPlus) aOut.AppendChar('+');
    if (!aPlus && hasPlus) {
        Tptr digits;
        rest.Mid(digits, 1);
        aOut.Append(digits);
    } else {
        aOut.Append(rest);
    }
}

}  // namespace

// iEnvironment is still null while this reset runs, so the mask and unit setters it calls store
// their words without telling a map.
CGameSettings::CGameSettings(MSettingsHost& aHost) : iHost(&aHost) {
    iInterfaceTable = static_cast<IGameSettings*>(this);
    ResetToDefaults();
}

CGameSettings::~CGameSettings() = default;

int32_t& CGameSettings::StoredVolume() {
    // A function-level static is shared by all settings objects in the process; callers change it
    // through the returned reference.
    static int32_t volume = 0;
    return volume;
}

int32_t& CGameSettings::StoredTimeZoneOffset() {
    static int32_t offset = 0;
    return offset;
}

int32_t& CGameSettings::PinChanged() {
    static int32_t changed = 0;
    return changed;
}

// Only the exact start word matches: 19 finds iText19, but 20 gives null, so callers must check
// the result. Texts without a case here, such as iCarSymbolSecond and iFrequentNames, have to be
// used through their members.
Tdes* CGameSettings::Text(int32_t aWord) {
    switch (aWord) {
    case 19: return &iText19;
    case 364: return &iHomePhone;
    case 397: return &iDayCustomScheme;
    case 527: return &iNightCustomScheme;
    case 689: return &iOwnerTexts[0];
    case 708: return &iOwnerTexts[1];
    case 727: return &iOwnerTexts[2];
    case 746: return &iOwnerTexts[3];
    case 855: return &iText855;
    case 861: return &iText861;
    case 890: return &iText890;
    case 915: return &iCode915;
    case 32336: return &iText32336;
    case 32344: return &iText32344;
    case 38013: return &iText38013;
    case 38158: return &iWarningSoundTexts[0];
    case 38290: return &iWarningSoundTexts[1];
    case 38423: return &iWarningSoundTexts[2];
    case 38555: return &iText38555;
    case 38577: return &iVehicleTexts[0];
    case 38643: return &iVehicleTexts[1];
    case 38709: return &iVehicleTexts[2];
    case 38775: return &iVehicleTexts[3];
    case 38978: return &iText38978;
    case 39885: return &iCarSymbolFile;
    case 41919: return &iText41919;
    case 43956: return &iCompanionErrors;
    case 44596: return &iCompanionUserName;
    case 44620: return &iCompanionDayFile;
    case 44751: return &iCompanionNightFile;
    case 44881: return &iCompanionVoice;
    case 44947: return &iCompanionMapPath;
    case 45087: return &iSkinTexts[0];
    case 45217: return &iSkinTexts[1];
    case 45347: return &iSkinTexts[2];
    default: break;
    }
    // A warning record's text starts four words into the record, after rec[0] to rec[3]. So 40152
    // is record 0 and 40424 is record 2 (272 / 136). 41920 would be record 13, which the range
    // check turns into null.
    if (aWord >= KWarningBase + 4 && (aWord - KWarningBase - 4) % KWarningStride == 0) {
        const int32_t r = (aWord - KWarningBase - 4) / KWarningStride;
        if (r < KWarningRecords) return &iWarningTexts[r];
    }
    return nullptr;
}

TCalDateTime* CGameSettings::Date(int32_t aWord) {
    for (int32_t i = 0; i < 10; ++i) {
        if (KDateWords[i] == aWord) return &iDates[i];
    }
    return nullptr;
}

TLocation* CGameSettings::Location(int32_t aWord) {
    switch (aWord) {
    case 74: return &iPlace74;
    case 934: return &iHome;
    case 1190: return &iPlace1190;
    case 1446: return &iPlace1446;
    case 28332: return &iPlace28332;
    case 28588: return &iPlace28588;
    case 28845: return &iPlace28845;
    case 39624: return &iPlace39624;
    default: return nullptr;
    }
}

// ---- IGameSettings

int32_t CGameSettings::GetDisplaySetting(int32_t aKind) {
    // Kinds 1 and 2 are the two levels that GetBacklightLevel chooses between, and kind 0 is the
    // word 386 that makes the choice. An unknown kind gives -1.
    switch (aKind) {
    case 0: return iWords[386];
    case 1: return iWords[802];
    case 2: return iWords[801];
    case 3: return iWords[390];
    case 4: return iWords[785];
    case 5: return iWords[786];
    case 6: return iWords[790];
    default: return -1;
    }
}

void CGameSettings::SetMapCorrectionMask(int32_t aValue) {
    // The word is written whether or not a map is there, so the getter answers the new value
    // either way. The host is told only when an environment is set and a map is loaded.
    iWords[38934] = aValue;
    if (iEnvironment && iHost->HasMap()) iHost->OnMapCorrectionMask(aValue);
}

void CGameSettings::SetMetricUnits(int32_t aValue) {
    iWords[812] = aValue;
    if (iEnvironment && iHost->HasMap()) iHost->OnMetricUnits(aValue);
}

// ---- reset

void CGameSettings::ResetToDefaults() {
    // Fixed values come first, then the words that depend on the device. A word that is neither in
    // the table nor set further down keeps what it held, so a new setting needs an entry in one of
    // the two places to be covered by a later reset.
    for (const TDefault& d : KDefaults) {
        for (int32_t w = d.iFirst; w <= d.iLast; ++w) iWords[w] = d.iValue;
    }
    MSettingsHost& host = *iHost;
    const int32_t model = host.ModelId();
    // Decides three words at once: on model 69 words 663 and 667 become 1 and 672 becomes 0, and a
    // model outside the list gets the opposite. Words 665 and 839 depend on model 43 alone.
    const bool northUp = ModelIn(model, {43, 45, 49, 50, 51, 69, 70});
    iWords[375] = ModelIn(model, {20, 9}) ? 0 : 1;
    iWords[379] = ModelIn(model, {26, 27, 39, 40, 41, 44, 68, 50, 51, 45, 49, 69, 70}) ? 1 : 0;
    iWords[381] = host.HasLightSensor() ? 1 : 0;
    iWords[663] = iWords[667] = northUp ? 1 : 0;
    iWords[672] = northUp ? 0 : 1;
    iWords[665] = model == 43 ? 0 : 1;
    iWords[801] = host.DefaultBacklightLevel();
    iWords[839] = model == 43 ? 1 : 0;
    iWords[852] = host.IsAutoShutdownModel() ? 1 : 0;
    iWords[875] = host.IsModelGroupC() ? 1 : 0;
    iWords[38157] = host.SoundId(24);
    iWords[38289] = host.SoundId(16);
    iWords[38422] = host.SoundId(25);

    // The buffers have different sizes and so different types; the casts to their common base let
    // one list hold them.
    for (Tdes* text : {static_cast<Tdes*>(&iText19), static_cast<Tdes*>(&iHomePhone),
                       static_cast<Tdes*>(&iDayCustomScheme), static_cast<Tdes*>(&iNightCustomScheme),
                       static_cast<Tdes*>(&iText855), static_cast<Tdes*>(&iText861),
                       static_cast<Tdes*>(&iText890), static_cast<Tdes*>(&iCode915),
                       static_cast<Tdes*>(&iText32336), static_cast<Tdes*>(&iText32344),
                       static_cast<Tdes*>(&iText38013), static_cast<Tdes*>(&iText38555),
                       static_cast<Tdes*>(&iText38978), static_cast<Tdes*>(&iText41919)}) {
        text->SetLength(0);
    }
    for (auto& t : iOwnerTexts) t.SetLength(0);
    for (auto& t : iWarningSoundTexts) t.SetLength(0);
    for (auto& t : iVehicleTexts) t.SetLength(0);
    for (auto& t : iSkinTexts) t.SetLength(0);
    iHome.Reset();
    iPlace1190.Reset();
    iPlace1446.Reset();
    iPlace74.Reset();
    iPlace39624.Reset();
    iFavourites.Reset();
    iRecentDestinations.Reset();
    iRecentAddresses.Reset();
    iItinerary.Reset();
    ResetFrequentDestinations();
    ResetCarSymbolRecord();
    // The zero counts are what empties the two tails. The bytes in iGlobalTail and iMapTail stay
    // as they were, so readers have to go by these words.
    iWords[41954] = iWords[42955] = 0;

    // These two go through their setters because a reset can run while a map is loaded, and a
    // plain word write would not tell the host.
    SetMapCorrectionMask(193);
    SetMetricUnits(0);

    for (int32_t r = 0; r < KWarningRecords; ++r) {
        // The thirteen records of 136 words fill 40148 to 41915, right up to word 41916, which has
        // a default of its own. Record 6, for example, starts at 40148 + 816 = 40964. Words 4 to
        // 133 of a record stand for the text kept in iWarningTexts.
        int32_t* rec = iWords + KWarningBase + KWarningStride * r;
        rec[0] = r == 6 ? 12 : 15;
        rec[1] = 5000;
        rec[2] = 2;
        rec[3] = host.SoundId((r == 7 || r == 10) ? 19 : r == 8 ? 21 : 17);
        rec[134] = (r == 3 || r == 4 || r == 5 || r == 9) ? 0 : 1;
        rec[135] = 0;
        iWarningTexts[r].SetLength(0);
    }
    // Both lists are reset because GetQuickMenuList picks one of them by feature 198 at the time
    // of use.
    ResetQuickMenuList(38991);
    ResetQuickMenuList(38998);

    iPhoneDevice.Clear();
    for (auto& d : iDevices) d.Clear();
    host.ResetRadioTransmitter();

    SetTimeZoneOffset(-1500);
    SetOffsetDerived(0);
    iDates[9] = TCalDateTime();  // 45078
    TCalDateTime year2000;
    year2000.iYear = 2000;
    year2000.iMonth = 0;
    year2000.iDay = 0;
    iDates[7] = year2000;  // 41930
    iDates[8] = year2000;  // 41938

    DeleteThumbnailCache(host);

    // Observers are called once the values above are in place, so they can read the defaults.
    // Words 39883 and 39884 are written only afterwards.
    for (MSettingsObserver* observer : iObservers) observer->SettingsReset();

    // Copied after the observers have run, so a value that one of them gives word 659 is carried
    // over.
    iWords[39883] = iWords[659];
    iWords[39884] = 0;
}

// ---- speakers and audio

void CGameSettings::SetMusicSpeaker(int32_t aChoice) {
    // Word 52 packs the audio flag in bit 2, the music choice in bits 3 and 4 and the voice choice
    // in bits 5 and 6. The default 20 (binary 0010100) means flag on, music 2, voice 0. Choosing
    // music 3 clears the field, leaving 4, and then sets 24, giving 28. A choice outside 1 to 3
    // leaves the field 0.
    iWords[52] &= ~0x18;
    if (aChoice >= 1 && aChoice <= 3) iWords[52] |= aChoice << 3;
}

void CGameSettings::SetVoiceSpeaker(int32_t aChoice) {
    // Works like the music field two bits higher: voice 2 on the default 20 adds 64 and gives 84,
    // with the music choice and the flag untouched.
    iWords[52] &= ~0x60;
    if (aChoice >= 1 && aChoice <= 3) iWords[52] |= aChoice << 5;
}

void CGameSettings::SetAudioFlag(int32_t aOn) {
    // GetAudioFlag returns the masked bit, so "on" reads as 4 and not 1; test it for nonzero.
    if (aOn) iWords[52] |= 4;
    else iWords[52] &= ~4;
}

int32_t CGameSettings::IsAudioOnExternalSpeaker() {
    // Both choices have to point outside. The default word 52 has music 2 but voice 0 and so
    // answers 0. The host is asked about the radio transmitter only for voice 3.
    const int32_t music = GetMusicSpeaker();
    const int32_t voice = GetVoiceSpeaker();
    if (music != 2 && music != 3) return 0;
    if (voice == 2) return 1;
    return voice == 3 && iHost->RadioTransmitterAvailable() ? 1 : 0;
}

int32_t CGameSettings::RestoreSoundOn() {
    // Word 372 keeps the chosen state and 371 can differ from it for a while; this brings 371 back
    // to the choice. ToggleSoundOn writes both, so that they agree after a toggle.
    iWords[371] = iWords[372];
    return iWords[371];
}

int32_t CGameSettings::ToggleSoundOn() {
    iWords[372] = !iWords[372];
    iWords[371] = iWords[372];
    return iWords[372];
}

// ---- radios

void CGameSettings::ToggleMobileData() {
    // Flipped first, because the message and the connection request below go by the new value.
    iWords[389] = !iWords[389];
    Tbuf<4> none;
    iHost->ShowFlashMessage(iWords[389] ? "StrGPTSEnabled" : "StrGPRSDisabled", none, 1500, 496, 25);
    iHost->DataConnection(iWords[389]);
    iHost->ScheduleSettingsSave(2);
}

void CGameSettings::SetTraffic(int32_t aOn) {
    iWords[72] = aOn;
    iHost->ScheduleSettingsSave(15);
}

// ---- night colours and backlight

int32_t CGameSettings::GetBacklightLevel() {
    // The sensor setting outranks night mode: with word 381 on and the host's dock test passed,
    // word 803 wins. With the reset values that is 100 even at night. Otherwise night mode takes
    // word 802, which is 15 after a reset, and day takes word 801.
    if (iWords[381] && iHost->DockedOrNoDock()) return iWords[803];
    return iWords[386] ? iWords[802] : iWords[801];
}

// The power manager of this system holds no level of its own over the
// settings (its screen saver works on the backlight directly), so with or
// without an environment the level comes from the settings.
int32_t CGameSettings::ApplyBacklight(int32_t aWithEnvironment) {
    // Passing 0 leaves out the sensor and dock test, so word 803 is not considered and the host is
    // not asked about the dock.
    const int32_t level = aWithEnvironment ? GetBacklightLevel() : (iWords[386] ? iWords[802] : iWords[801]);
    iHost->SetBacklight(level);
    return level;
}

void CGameSettings::SetNightMode(int32_t aWithEnvironment, int32_t aOn) {
    // Word 386 has to be stored before ApplyBacklight, which reads it to choose the level. In the
    // other order the screen would get the level of the mode being left.
    iWords[386] = aOn;
    ApplyBacklight(aWithEnvironment);
    DeleteThumbnailCache(*iHost);
    if (aWithEnvironment) iHost->NightModeChanged(aOn);
}

void CGameSettings::ApplyNightModeRequest() {
    // Words 378 and 379 are two ways of driving night mode that exclude each other. With both 0
    // nothing happens here, and the mode stays as it was set by hand.
    const int32_t headlights = iWords[378];
    const int32_t automatic = iWords[379];
    if (headlights == 1 && automatic == 0) {
        // With both words at 0 or 1, flipping when they differ makes 386 equal to 880: 386 = 1 and
        // 880 = 0 ends at 0. When they already agree, the backlight and the thumbnail cache are
        // left alone.
        if (iWords[386] != iWords[880]) SetNightMode(1, !iWords[386]);
    } else if (automatic == 1 && headlights == 0) {
        if (iHost->FeatureOn(235)) iHost->RunAutomaticNightCheck();
    } else if (headlights != 0 || automatic != 0) {
        // Reached when both are set or one holds a value other than 0 and 1; the conflict is
        // settled by turning both off.
        iWords[378] = iWords[379] = 0;
    }
}

// ---- colour schemes

void CGameSettings::DefaultColourSchemesForMap() {
    // With feature 166 the schemes are the same pair as in the reset table, whatever the map.
    // Otherwise the day scheme comes from the loaded map, or is 0 without one, and the night
    // scheme is 7.
    if (iHost->FeatureOn(166)) {
        iWords[395] = 11;
        iWords[396] = 10;
        return;
    }
    iWords[395] = iHost->HasMap() ? iHost->MapDefaultDayScheme() : 0;
    iWords[396] = 7;
}

int32_t CGameSettings::FindColourSchemeByName(const Tdes& aName) {
    // Two different failures: an empty name gives -1, while a name that matches nothing gives 14,
    // the same answer as a match on language string 179 (165 + 14). Letter case is ignored, and
    // missing strings are skipped.
    if (aName.ByteLength() == 0) return -1;
    Tbuf<260> name(aName);
    const char* wanted = name.PtrZ();
    for (int32_t i = 0; i < 15; ++i) {
        const char* s = iHost->LanguageString(165 + i);
        if (s && strcasecmp(s, wanted) == 0) return i;
    }
    return 14;
}

void CGameSettings::RepairColourSchemes(int32_t aWriterVersion) {
    // Models other than 43 drop the stored schemes and take the defaults for the map.
    if (iHost->ModelId() != 43) {
        DefaultColourSchemesForMap();
        return;
    }
    // Renumbers schemes stored by an earlier writer. For 8545 the values 10, 11 and 12 become 12,
    // 13 and 14; for other versions only 10 is valid above 9 and becomes 14. Values 0 to 9 stay,
    // and anything out of range becomes 0. Run it once per load: a second pass for 8545 would move
    // 10 to 12 and then on to 14.
    const int32_t k = aWriterVersion == 8545 ? 13 : 11;
    const int32_t shift = aWriterVersion == 8545 ? 2 : 4;
    for (int32_t w : {395, 396}) {
        int32_t& v = iWords[w];
        if (v < 0 || v >= k) v = 0;
        else if (v >= 10) v += shift;
    }
}

void CGameSettings::ResolveInFolder(const Tdes& aName, int32_t aKind, Tdes& aOut) {
    // aOut is cleared before aName is read, so the two must not be the same object.
    aOut.SetLength(0);
    if (aName.ByteLength() == 0) return;
    iHost->ResolveFile(aKind, aName, aOut);
}

void CGameSettings::ApplyCompanionColourChoices() {
    // -1, the reset value of both words, means the companion file chose no scheme, and the current
    // one stays.
    if (iWords[44619] != -1) iWords[395] = iWords[44619];
    if (iWords[44750] != -1) iWords[396] = iWords[44750];
    auto apply = [&](const Tdes& aFile, Tdes& aPath) {
        // An empty file name keeps the current path, and this check also makes reading the first
        // character valid. A name starting with a dot or a slash, such as "./dark.clr", is taken
        // as a path as it stands; a bare "dark.clr" is looked up through the host.
        if (aFile.ByteLength() == 0) return;
        const uint32_t c = aFile.CharAt(0);
        if (c == '.' || c == '/' || c == '\\') aPath.Copy(aFile);
        else ResolveInFolder(aFile, 7, aPath);
    };
    apply(iCompanionDayFile, iDayCustomScheme);
    apply(iCompanionNightFile, iNightCustomScheme);
}

// ---- tips

int32_t CGameSettings::CanShowTip(int32_t aKind) {
    // Word 352 is the time of the last tip in seconds. A reset sets it to 0, which blocks tips
    // until MarkTipShown has stamped it. Word 353 blocks them while a tip is on the screen.
    if (!iWords[354] || iWords[353] || iWords[352] == 0) return 0;
    const int64_t now = TickCountMs() / 1000;
    const int64_t diff = now - iWords[352];
    // Keeps tips more than 120 seconds apart. Testing both signs matters when the stamp is ahead
    // of the tick count: a stamp of 500 at second 10 gives -490, so the tip is not held back until
    // the count catches up.
    if (diff <= 120 && diff >= -120) return 0;
    // Bit n of word 351 records that tip n was shown. Kinds outside 0 to 31 have no bit, so only
    // the checks above apply to them; the range test also keeps the shift defined.
    if (aKind >= 0 && aKind < 32 && (iWords[351] >> aKind) & 1) return 0;
    return 1;
}

void CGameSettings::MarkTipShown(int32_t aKind, int32_t aShown) {
    // The on-screen mark and the time stamp are updated for any kind, even one without a bit or
    // with aShown 0, so the pause between tips starts again in those cases too.
    iWords[353] = 0;
    iWords[352] = int32_t(TickCountMs() / 1000);
    if (aKind < 0 || aKind >= 32) return;
    if (aShown) iWords[351] |= int32_t(1u << aKind);
    else iWords[351] &= ~int32_t(1u << aKind);
}

// ---- quick menus

void CGameSettings::ResetQuickMenuList(int32_t aFirstWord) {
    // A list is seven words, a count and six entries with -1 for unused. The lists lie back to
    // back at 38991 to 38997 and 38998 to 39004, so writing a seventh entry would overwrite
    // whatever follows.
    iWords[aFirstWord] = 0;
    for (int32_t i = 1; i <= 6; ++i) iWords[aFirstWord + i] = -1;
}

int32_t* CGameSettings::GetQuickMenuList() { return iWords + (iHost->FeatureOn(198) ? 38998 : 38991); }

// Feature 198 limits additions to four entries although its list still has six slots. Readers
// therefore clamp the count to 6 and not to this value.
int32_t CGameSettings::GetQuickMenuCapacity() { return iHost->FeatureOn(198) ? 4 : 6; }

int32_t CGameSettings::HasQuickMenuItem(int32_t aItem) {
    const int32_t* list = GetQuickMenuList();
    // The count is an ordinary word that other code can write, so it is clamped before use to keep
    // the loop inside the six entries.
    const int32_t count = std::clamp(list[0], 0, 6);
    for (int32_t i = 0; i < count; ++i) {
        if (list[1 + i] == aItem) return 1;
    }
    return 0;
}

// With aKeep set the item is found or added, and the result is its index if it was present or
// replaced another, the capacity if it was appended, or -1 if there was no room. With aKeep 0 the
// item is removed if present, and the result is the count afterwards.
int32_t CGameSettings::FindOrRemoveQuickMenuItem(int32_t aItem, int32_t aKeep) {
    int32_t* list = GetQuickMenuList();
    const int32_t capacity = GetQuickMenuCapacity();
    int32_t& count = list[0];
    // count is a reference, so the clamped value is written back to the list, unlike in the
    // reading methods.
    count = std::clamp(count, 0, 6);
    int32_t* items = list + 1;
    for (int32_t i = 0; i < count; ++i) {
        if (items[i] != aItem) continue;
        if (aKeep) return i;
        // Closes the gap and keeps the order: removing 70 from 10, 70, 30 leaves 10, 30, -1 and
        // returns 2.
        for (int32_t j = i; j + 1 < count; ++j) items[j] = items[j + 1];
        items[count - 1] = -1;
        --count;
        return count;
    }
    if (!aKeep) return count;
    // In a full list the last entry above 50 gives up its place. Adding 20 to 10, 70, 30, 90 with
    // capacity 4 replaces 90 and returns 3. If no entry is above 50, the list stays as it is.
    if (count >= capacity) {
        for (int32_t i = count - 1; i >= 0; --i) {
            if (items[i] > 50) {
                items[i] = aItem;
                return i;
            }
        }
        return -1;
    }
    items[count++] = aItem;
    return capacity;
}

int32_t CGameSettings::IsQuickMenuItem20Usable() {
    if (!iWords[332] || !iWords[333]) return 0;
    return iHost->CamerasServiceUsable() ? 1 : 0;
}

int32_t CGameSettings::FirstQuickMenuItem() {
    // Passes over empty entries and an item 20 that cannot be used now: with 20, 30 and no usable
    // camera service the answer is 30. -1 means there is nothing to offer.
    const int32_t* list = GetQuickMenuList();
    const int32_t count = std::clamp(list[0], 0, 6);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t item = list[1 + i];
        if (item == 10) return item;
        if (item == 20) {
            if (IsQuickMenuItem20Usable()) return item;
            continue;
        }
        if (item != -1) return item;
    }
    return -1;
}

int32_t CGameSettings::CountQuickMenuItems() {
    const int32_t* list = GetQuickMenuList();
    const int32_t count = std::clamp(list[0], 0, 6);
    int32_t n = 0;
    // Asked once before the loop, since the answer holds for the whole count. Without the service
    // the list 10, 20, 30 counts as 2.
    const int32_t usable20 = IsQuickMenuItem20Usable();
    for (int32_t i = 0; i < count; ++i) {
        if (list[1 + i] == 20 && !usable20) continue;
        ++n;
    }
    return n;
}

void CGameSettings::FillDefaultQuickMenu() {
    // The defaults go in only while the count in word 38991 is 0. The order of the calls, 10, 30,
    // 20, becomes the order in the menu.
    if (iWords[38991] == 0) {
        if (iWords[683]) FindOrRemoveQuickMenuItem(10, 1);
        if (iWords[38937]) FindOrRemoveQuickMenuItem(30, 1);
        if (iWords[333] && iWords[332] && iHost->HasMap() && !iHost->MapHasUsaSection()) {
            FindOrRemoveQuickMenuItem(20, 1);
        }
    }
    // From here on the steps run on each call, not just for an empty list, so a list that was
    // stored earlier is adjusted as well. Removing an item that is not there leaves the entries
    // unchanged.
    if (iWords[38153] && !HasQuickMenuItem(180)) FindOrRemoveQuickMenuItem(180, 1);
    if (iHost->ModelId() == 29 && iHost->ModemWithoutConnection()) FindOrRemoveQuickMenuItem(20, 0);
    FindOrRemoveQuickMenuItem(70, 0);
    FindOrRemoveQuickMenuItem(160, 0);
    if (iHost->FeatureOn(163)) FindOrRemoveQuickMenuItem(90, 0);
}

// ---- places

void CGameSettings::SetHome(const TLocation& aLocation) {
    // iKind is set after the copy because the assignment would overwrite it. The home phone is
    // derived again from the new name and becomes empty when that name carries no number, so no
    // number of the previous home remains.
    iWords[933] = 1;
    iHome = aLocation;
    iHome.iKind = 4;
    PhoneFromName(aLocation.iName, iHomePhone, 1);
}

void CGameSettings::SetSecondPlace(const TLocation& aLocation) {
    iWords[330] = 1;
    iPlace74 = aLocation;
    iPlace74.iKind = 8;
    iWords[69] = 1;
}

// The name and the label are stored as terminated 8-bit texts in plain words
// (four bytes a word, least significant first).
void CGameSettings::StoreLocationWithLabel(const TLocation& aLocation, const Tdes& aLabel,
                                           int32_t aInternational) {
    iPlace1190 = aLocation;
    auto store = [&](const Tdes& aText, int32_t aFirst, int32_t aWords, int32_t aMax) {
        // The buffer starts zeroed and is copied in full, so a shorter text leaves nothing of a
        // longer one behind. The limits keep a final zero: 47 of 48 bytes for the name, 19 of 20
        // for the label. Together the texts fill words 29101 to 29117.
        uint8_t bytes[80] = {};
        const int32_t n = std::min(aText.ByteLength(), aMax);
        std::memcpy(bytes, aText.Ptr(), size_t(n));
        std::memcpy(iWords + aFirst, bytes, size_t(aWords) * 4);
    };
    store(aLocation.iName, 29106, 12, 47);
    Tbuf<64> label(aLabel);
    // A label under three characters gives way to the number in the name: an empty label with
    // "Hotel>4420123" stores "+4420123" when aInternational is set.
    if (label.Length() < 3 && aLocation.iName.Locate('>') >= 0) PhoneFromName(aLocation.iName, label, aInternational);
    store(label, 29101, 5, 19);
}

void CGameSettings::ForgetLocationChecks() {
    iHome.iOnMap = 0;
    iFavourites.ForgetChecks();
    iRecentDestinations.ForgetChecks();
    iRecentAddresses.ForgetChecks();
    iItinerary.ForgetChecks();
}

// ---- warning categories and records

int32_t* CGameSettings::GetWarningCategory(int32_t aIndex) {
    // An index outside 0 to 12 falls back to record 5, so the pointer is valid for any index, but
    // writing through it then changes record 5.
    if (aIndex < 0 || aIndex >= KWarningRecords) aIndex = 5;
    return iWords + KWarningBase + KWarningStride * aIndex;
}

Tdes& CGameSettings::WarningCategoryText(int32_t aIndex) {
    // Must use the same fallback as GetWarningCategory; otherwise a bad index would pair the words
    // of one record with the text of another.
    if (aIndex < 0 || aIndex >= KWarningRecords) aIndex = 5;
    return iWarningTexts[aIndex];
}

void CGameSettings::SetWarningCategory(int32_t aIndex, int32_t aOn, int32_t aValue, int32_t aDistance,
                                       int32_t aKind, int32_t aSound, const Tdes& aName, int32_t aFlag) {
    int32_t* rec = GetWarningCategory(aIndex);
    rec[134] = aOn;
    rec[0] = aValue;
    rec[1] = aDistance;
    // Kind 0 is not stored as such: it becomes kind 2 with sound 0, and aSound is ignored. Kind 2
    // with sound 17 is kept as given.
    rec[2] = aKind == 0 ? 2 : aKind;
    rec[3] = aKind == 0 ? 0 : aSound;
    rec[135] = aFlag;
    WarningCategoryText(aIndex).Copy(aName);
}

void CGameSettings::ResetWarningCategory(int32_t aIndex) {
    // Not the same as the full reset, which turns most records on, gives them a host sound and
    // starts record 6 at 12. Here the record ends up off and without a sound.
    int32_t* rec = GetWarningCategory(aIndex);
    rec[0] = 15;
    rec[1] = 5000;
    rec[2] = 2;
    rec[3] = 0;
    rec[134] = rec[135] = 0;
    WarningCategoryText(aIndex).SetLength(0);
}

void CGameSettings::CountHotListUse(int32_t aCategory) {
    if (aCategory == 5555) return;
    // Two parallel arrays of four, the numbers in words 919 to 922 and their use counts in 924 to
    // 927, kept in falling order of use.
    int32_t* numbers = iWords + 919;
    int32_t* counts = iWords + 924;
    int32_t i = 0;
    for (; i < 4 && numbers[i] != aCategory; ++i) {}
    if (i < 4) {
        ++counts[i];
    } else {
        // A new category takes the first free slot, or else the last one, which the sorting below
        // has left with the lowest count. After a reset, that means 7369 is the first to be
        // replaced.
        for (i = 0; i < 4 && numbers[i] != 0; ++i) {}
        if (i == 4) i = 3;
        numbers[i] = aCategory;
        counts[i] = 1;
    }
    // Three passes of neighbour swaps are enough for four entries, and number and count must move
    // together. After a reset the counts are 3, 2, 2, 2; one use of 7315 makes them 3, 2, 3, 2,
    // and sorting moves 7315 ahead of 7314. Equal counts keep their order.
    for (int32_t pass = 0; pass < 3; ++pass) {
        for (int32_t j = 0; j + 1 < 4; ++j) {
            if (counts[j] < counts[j + 1]) {
                std::swap(counts[j], counts[j + 1]);
                std::swap(numbers[j], numbers[j + 1]);
            }
        }
    }
}

void CGameSettings::ResetFrequentDestinations() {
    for (auto& n : iFrequentNames) n.SetLength(0);
    for (int32_t i = 0; i < 9; ++i) iWords[39602 + i] = -1;
    iFrequentExtra.SetLength(0);
    iFrequentCount = 0;
}

int32_t CGameSettings::GetFrequentDestinationId(int32_t aIndex) const {
    // -1 stands both for an index outside 0 to 8 and for a slot without a destination.
    return aIndex >= 0 && aIndex < 9 ? iWords[39602 + aIndex] : -1;
}

void CGameSettings::ResetCarSymbolRecord() {
    iCarSymbolFile.SetLength(0);
    iCarSymbolSecond.SetLength(0);
    iCarSymbolWords[0] = 0;
    iCarSymbolWords[1] = 1;
    iCarSymbolWords[2] = 0;
}

void CGameSettings::CommitCarSymbol() {
    if (iCarSymbolSecond.ByteLength() == 0) return;
    iCarSymbolFile.Copy(iCarSymbolSecond);
    iCarSymbolSecond.SetLength(0);
}

void CGameSettings::ClearMapLoadValues() {
    if (iWords[394]) iWords[392] = iWords[393] = 0;
}

int32_t CGameSettings::IsLanguage26To29() const {
    // Word 2 counts from 0, so 26 gives 2067 and 29 gives 2070, the two ends of the test.
    const int32_t code = 2041 + iWords[2];
    return code >= 2067 && code <= 2070 ? 1 : 0;
}

void CGameSettings::CleanUpCountdown() {
    // A reset sets word 38554 to 5, so five calls only count down. The next one cleans the folder,
    // and since the word stays 0, so do the calls after it.
    if (iWords[38554] > 0) {
        --iWords[38554];
        return;
    }
    Tbuf<512> folder;
    iHost->DirectoryPath(10, folder);
    Tbuf<512> keepPath;
    iHost->FilePath(10, keepPath);
    iHost->KeepNameOfType(keepPath, 1);
    // Either kind of slash may separate the folders; the later one marks where the bare file name
    // to keep begins.
    const int32_t slash = std::max(keepPath.LocateReverse('/'), keepPath.LocateReverse('\\'));
    Tptr keep;
    keepPath.Mid(keep, slash + 1);
    char path[600];
    folder.CopyToBuffer(path, sizeof(path));
    platform::TFolderListing* listing = platform::OpenFolderListing(path);
    if (!listing) return;
    char name[260];
    bool isFolder = false;
    while (platform::NextFolderEntry(listing, name, sizeof(name), &isFolder)) {
        if (isFolder) continue;
        Tptr entry(name);
        // The names are compared byte for byte, so the kept name must match the folder entry in
        // letter case too.
        if (entry.ByteLength() == keep.ByteLength() &&
            std::memcmp(entry.Ptr(), keep.Ptr(), size_t(keep.ByteLength())) == 0) {
            continue;
        }
        // No separator is added here, so the host's folder path has to end with one.
        Tbuf<800> full(folder);
        full.Append(entry);
        FileDelete(full);
    }
    // The listing is released only here; a return added inside the loop would have to close it
    // first.
    platform::CloseFolderListing(listing);
}

int32_t CGameSettings::AddObserver(MSettingsObserver* aObserver) {
    if (!aObserver) return 0;
    // The bare pointer is stored without a check for duplicates: an observer added twice is told
    // twice and has to be removed twice. It must be removed before it is destroyed, because the
    // next reset calls it.
    return iObservers.Append(aObserver) == 0 ? 1 : 0;
}

int32_t CGameSettings::RemoveObserver(MSettingsObserver* aObserver) {
    for (int32_t i = 0; i < iObservers.Count(); ++i) {
        if (iObservers[i] == aObserver) {
            iObservers.DeleteRange(i, 1);
            return 1;
        }
    }
    return 0;
}

// ---- text helpers

int32_t CGameSettings::ParseLeadingNumber(const Tdes& aText) {
    // Reads digits up to the first other character: "12km" gives 12, while "km" and an empty text
    // give 0.
    int32_t value = 0;
    for (int32_t i = 0; i < aText.Length(); ++i) {
        const uint32_t c = aText.CharAt(i);
        if (c < '0' || c > '9') break;
        value = value * 10 + int32_t(c - '0');
    }
    return value;
}

int32_t CGameSettings::SplitFields(const Tdes& aText, uint8_t aSeparator, int32_t aMaxFields, int32_t aMaxLength,
                                   char (*aOut)[256]) {
    const uint8_t* p = aText.Ptr();
    const int32_t n = aText.ByteLength();
    int32_t fields = 0;
    int32_t start = 0;
    // A row of aOut has 256 bytes, so at most 255 are copied and the final zero still fits. Longer
    // fields are cut: "abcdef" with a limit of 3 becomes "abc".
    const int32_t maxLength = std::clamp(aMaxLength, 0, 255);
    // Running to i == n treats the end of the text as a separator, which closes the last field.
    // "a,,b" gives "a", "" and "b", and an empty text gives one empty field. Fields beyond
    // aMaxFields are dropped, and aOut needs that many rows.
    for (int32_t i = 0; i <= n && fields < aMaxFields; ++i) {
        if (i < n && p[i] != aSeparator) continue;
        const int32_t len = std::min(i - start, maxLength);
        std::memcpy(aOut[fields], p + start, size_t(len));
        aOut[fields][len] = 0;
        ++fields;
        start = i + 1;
    }
    return fields;
}
