// The item states: for one command, whether the item is normal (0), shows
// its second face (1), is greyed (2), both (3), marked (4) or greyed without
// its label (34). Computed fresh every time from the settings, the device
// features and model, the route and the parts around the menu.
#include <initializer_list>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "foundation/text/Tdes.h"
#include "graphics/canvas/Canvas.h"
#include "screens/mainmenu/MainMenuGadget.h"
#include "screens/mainmenu/MainMenuServices.h"
#include "screens/mainmenu/MenuList.h"
#include "screens/mainmenu/MenuValues.h"
#include "ui/factory/GadgetFactory.h"

namespace {

using menuvalues::Between;
using menuvalues::OneOf;

constexpr int32_t KOn = CGenericIconMenuGadget::KStateAlternative;
constexpr int32_t KGreyed = CGenericIconMenuGadget::KItemDisabled;
constexpr int32_t KMarked = 4;
constexpr int32_t KGreyedNoLabel = KGreyed | CGenericIconMenuGadget::KStateNoText;
// The file choosers of the send list that other subsystems bring.
constexpr int32_t KChooserMusic = 147, KChooserPictures = 156, KChooserDocuments = 158;
constexpr int32_t KPhoneMenuScreen = 95;
// The Bluetooth file send and receive screens that the file exchange opens.
constexpr int32_t KSendFileScreen = 221, KReceiveFileScreen = 222;
constexpr int32_t KChangeServiceAccount = 19661;

// Features the rules read.
enum : int32_t {
    KFeatureRuzevuWeather = 13, KFeatureRuzevuBuddies = 15, KFeatureSafetyCamerasStatic = 18,
    KFeatureRuzevuOffline = 28, KFeatureVoiceRecording = 34, KFeatureMp3 = 42, KFeatureIpod = 43, KFeaturePhone = 67,
    KFeatureSpeakerPrefs = 103, KFeatureMessageBoxes = 115, KFeatureCarSymbol = 116,
    KFeatureSimpleVoiceMenu = 122, KFeatureTripReporting = 143, KFeatureDisableUpload = 179,
    KFeatureEbbrin = 183, KFeatureGetAMap = 197, KFeatureWork = 198, KFeatureWorkUseRuzevu = 204
};
// Settings words the rules read.
enum : int32_t {
    KWordBuddiesOn = 15, KWordCamerasWarn = 332, KWordCameraIcons = 333, KWordTips = 354, KWordSound = 371,
    KWordNightColours = 386, KWordPoisShown = 665, KWordLeftHanded = 675, KWordShowAll = 686,
    KWordMapOff = 657, KWordMapView3d = 661, KWordSchematic = 799, KWordClock = 804, KWordCompass = 835,
    KWordLaneImages = 853, KWordWendil = 867, KWordHomeSet = 933, KWordMessagesIn = 32362,
    KWordMessagesOut = 32376, KWordCustomVoice = 38147, KWordCustomVoiceRecorded = 38148,
    KWordVoiceGuidance = 39006
};
constexpr int32_t KPoiCategoryEmergency = 7311;
constexpr int32_t KDirectoryArt = 36;
constexpr int32_t KDirectoryRingtones = 24;
constexpr int32_t KTrafficPage = 67;

int32_t On(int32_t aCondition) { return aCondition ? KOn : 0; }

// The screens of other subsystems that some commands open first: the about
// box, the image browser, the document browser and the music player's
// screens. While a screen is not on the unit its command is greyed rather
// than refused when chosen.
int32_t ScreenOfCommand(int32_t aCommand) {
    switch (aCommand) {
        case 19538: return 42;
        case 19517: case 195171: case 19711: case 19712: case 19778: return 156;
        case 197782: return 158;
        case 19777: return 147;
        case 19781: return 152;
        default: return -1;
    }
}

int32_t FileInFolder(int32_t aKind, const char* aName) {
    Tbuf<64> name;
    name.CopyZ(aName);
    return ResolvedFileExists(aKind, name);
}

} // namespace

int32_t CMainMenuGadget::UploadOff() const { return IsFeatureEnabled(KFeatureDisableUpload); }

int32_t CMainMenuGadget::ItemState(int32_t aCommand) {
    MMainMenuServices& services = Services();
    CGameSettings* settings = GetSettings();
    const int32_t model = DeviceModel();
    auto word = [this](int32_t aWord) { return SettingsWord(aWord); };
    auto feature = [this](int32_t aFeature) { return IsFeatureEnabled(aFeature) != 0; };
    const auto poi = [&services] { return services.PoiCategoryCount() > 0; };
    const auto buddies = [&services] { return services.BuddyCount() > 0; };
    const auto voice = [&services] { return services.IsVoiceOutputAvailable() != 0; };
    // The map-correction items: greyed while a map-browse return waits on
    // an empty correction place.
    const auto correctionPlace = [this] {
        if (iMapBrowseReturn == 0) return 0;
        return GreyedUnless(iCorrectionLocation.iLocation.iKind != ELocationEmpty);
    };
    // The downloads: usable with a data modem outside the work variant.
    const auto download = [&] {
        return services.HasDataModem() && !(feature(KFeatureWork) && feature(KFeatureWorkUseRuzevu)) ? 0 : KGreyed;
    };

    // The commands that open the phone menu wait for the phone subsystem's
    // screen: without it they are greyed. The phone's own entries (use the
    // phone, find a phone) open it on its main and its no-phone page.
    if (OneOf(aCommand, {19663, 19664, 23196, 23199, 23204, 23207, 706616, 706617, 706618}) &&
        !HasScreenClass(KPhoneMenuScreen))
        return KGreyed;

    if (const int32_t screen = ScreenOfCommand(aCommand); screen >= 0 && !HasScreenClass(screen)) return KGreyed;
    // The lists hold the change of service account, but there is no step
    // for it: greyed rather than doing nothing when chosen.
    if (aCommand == KChangeServiceAccount) return KGreyed;
    // The file exchange leads to the Bluetooth send and receive screens: it
    // is usable once they are on the unit.
    if (aCommand == 42000) return GreyedUnless(HasScreenClass(KSendFileScreen) || HasScreenClass(KReceiveFileScreen));

    switch (aCommand) {
        case 6:
        case 20219:
        case 700114: return GreyedUnless(IsRouteReady() && services.IsOnRoute());
        case 19492: return GreyedUnless(settings && settings->iFavourites.Count() > 0);
        case 19497: case 19503: case 19519: case 19532: case 19544: case 19668: case 19669: case 19670:
        case 19671: case 19703: case 195201:
        case CMenuList::KBlank: return KGreyed;
        case 19502: return services.HasTouchScreen() ? On(word(KWordLeftHanded)) : KGreyed;
        case 19507: return GreyedUnless(poi());
        case 19510:
            return GreyedUnless((Between(model, 2000, 2999) || model == 5000) && services.HasTouchScreen() &&
                                word(KWordClock));
        case 19512: case 19514: case 19518: case 20105: return GreyedUnless(IsRouteReady());
        case 19516: return GreyedUnless(IsRoutePresent());
        case 19521: return feature(KFeatureSimpleVoiceMenu) ? 0 : GreyedUnless(voice());
        case 19525: return On(word(KWordCompass) & 0xFFFF);
        case 19533: return services.HasTouchScreen() ? On(word(KWordWendil)) : KGreyed;
        case 19540: return On(word(KWordClock));
        case 19543: return On(word(KWordMapOff));
        case 19600: case 19621: case 19631: case 19641: case 19651: case 19652:
            return UploadOff() ? KGreyedNoLabel : download();
        case 19611:
            if (UploadOff()) return KGreyedNoLabel;
            if (feature(KFeatureGetAMap)) return 0;
            return GreyedUnless(feature(KFeatureWork) && feature(KFeatureWorkUseRuzevu));
        case 19660: return On(word(KWordTips));
        case 19661: return GreyedUnless(services.HasDataModem());
        case 19663:
        case 19664:
            if (!feature(KFeaturePhone) && !feature(KFeatureMessageBoxes)) return KGreyed;
            return GreyedUnless(word(aCommand == 19663 ? KWordMessagesIn : KWordMessagesOut));
        case 19665: return GreyedUnless(buddies());
        case 19666:
            if (feature(KFeaturePhone)) return word(KWordMessagesIn) ? 0 : GreyedUnless(word(KWordMessagesOut));
            return GreyedUnless(feature(KFeatureMessageBoxes));
        case 19778: return GreyedUnless(OneOf(model, {13, 17, 22, 29, 30, 42}));
        case 19780: return feature(KFeatureMp3) || OneOf(model, {29, 42, 30}) ? 0 : KGreyed;
        case 19777: return GreyedUnless(feature(KFeatureMp3));
        case 19781: return GreyedUnless(feature(KFeatureIpod));
        case 20200: return Between(model, 3000, 3999) ? GreyedUnless(services.HasUniqueIdentity()) : 0;
        case 23555:
            if (OneOf(model, {14, 10, 15, 9, 20})) return KGreyed;
            if (!OneOf(model, {22, 30, 29, 42})) return 0;
            return GreyedUnless(services.IsCarStereoLinkUp());
        case 25000:
            if (!feature(KFeatureVoiceRecording)) return 0;
            return GreyedUnless(word(KWordCustomVoice) && voice() && services.CanRecord());
        case 26064: case 26065: case 26066: case 26105: case 26110: case 26125: case 26130:
            return correctionPlace();
        case 26067:
        case 26100:
            if (UploadOff()) return KGreyedNoLabel;
            return GreyedUnless(services.IsPositionOnMap() && poi());
        case 26070: case 26071: case 26072: case 26073: case 26075: case 26120: case 43013: case 7305102:
            return UploadOff() ? KGreyedNoLabel : 0;
        case 26074: return services.IsTaiwanMap() || services.IsChinaMap() ? KGreyed : 0;
        case 26076: return UploadOff() ? KGreyedNoLabel : correctionPlace();
        case 26079: return GreyedUnless(poi());
        case 26090: return poi() ? correctionPlace() : KGreyed;
        // The music, document and picture choosers are screens of their own
        // subsystems: a file is offered from them only while they are there.
        case 43003: return GreyedUnless(feature(KFeatureMp3) && HasScreenClass(KChooserMusic));
        case 43004: return GreyedUnless(HasScreenClass(KChooserDocuments));
        case 43005: return GreyedUnless(HasScreenClass(KChooserPictures));
        case 43008: return GreyedUnless(feature(KFeatureCarSymbol) && HasScreenClass(KChooserPictures));
        case 43009: {
            const bool narrow = iCanvas && iCanvas->Width() <= 320;
            return GreyedUnless(FileInFolder(KDirectoryArt, narrow ? "splash.bmp" : "splashw.bmp"));
        }
        case 43010:
            if (!feature(KFeaturePhone)) return KGreyed;
            return GreyedUnless(FileInFolder(KDirectoryRingtones, "ringtone.ogg"));
        case 44000: return On(voice());
        case 44021: return GreyedUnless(services.IsGprsAvailable());
        case 194953:
        case 194954:
            if (!feature(KFeatureVoiceRecording)) return 0;
            if (word(KWordCustomVoiceRecorded) && !services.HasVoiceRecordingHandler()) return KGreyed;
            return GreyedUnless(voice());
        case 700007: return word(KWordMapOff) != 1 ? 0 : GreyedUnless(word(KWordSchematic));
        case 700008: return On(word(KWordSchematic) == 2);
        case 700009: return poi() ? On(word(KWordPoisShown)) : KGreyed;
        case 700010: return On(word(KWordSound));
        case 700011: return On(word(KWordNightColours));
        case 700014: case 700015: case 700016: case 700017: case 700101: case 700102: case 700103:
        case 700104: case 700105: case 700106: return GreyedUnless(IsRouteReady());
        case 700018: case 700019: case 700021: case 700031: case 700032: return GreyedUnless(IsRoutePresent());
        case 700112: return On(word(KWordShowAll));
        case 700113: return services.IsSensorAidActive() && services.HasSensorsPart() ? KOn : KOn | KGreyed;
        case 705513:
            if (!IsRouteReady()) return KGreyed;
            return On(iEnvironment && iEnvironment->TrackReplay().IsActive());
        case 706614:
            return GreyedUnless((OneOf(model, {3901, 3902}) || Between(model, 4001, 4005) ||
                                 Between(model, 2000, 2999)) && poi());
        case 706616: return GreyedUnless(feature(KFeatureSpeakerPrefs));
        case 706617: return OneOf(model, {3, 2}) ? 0 : KGreyed;
        case 706655: return GreyedUnless(feature(KFeatureRuzevuWeather));
        case 708001: return UploadOff() ? KGreyedNoLabel : GreyedUnless(services.HasDataModem());
        case 708002: return On(word(KWordWendil));
        case 760006: return GreyedUnless(word(KWordHomeSet));
        case 760007: return GreyedUnless(settings && settings->iRecentDestinations.Count() > 0);
        case 760008: return GreyedUnless(poi() && services.HasPoiCategory(KPoiCategoryEmergency));
        case 760009: return GreyedUnless(settings && settings->iItinerary.FindWaypoint(0) >= 0);
        case 832010:
            if (services.IsComplexJunctionViewAvailable() || services.IsLanePictureOverlayEnabled())
                return On(word(KWordLaneImages));
            return KGreyed;
        case 840000: return feature(KFeatureTripReporting) ? KMarked : 0;
        case 850010: return voice() ? On(word(KWordVoiceGuidance)) : KGreyed;
        case 7000072: return On(word(KWordMapView3d));
        case 7304000: return GreyedUnless(feature(KFeatureRuzevuBuddies));
        case 7304001: return buddies() ? On(word(KWordBuddiesOn)) : KGreyed;
        case 7304011: case 7304012: case 7304013: case 7304014: case 7304015: case 7304016:
            return GreyedUnless(buddies());
        case 7304211: case 7304212: case 7304213: case 7304214: case 7304215: case 7304300: {
            const int32_t status = services.SelectedBuddyStatus();
            return status == 3 || status == 1 ? KGreyed : 0;
        }
        case 7305101:
            if (feature(KFeatureRuzevuOffline) || services.HasDataModem()) return 0;
            return GreyedUnless(feature(KFeatureEbbrin));
        case 7305103:
        case 730510302: return feature(KFeatureSafetyCamerasStatic) ? On(word(KWordCamerasWarn)) : KGreyed;
        case 7305104: return UploadOff() ? KGreyedNoLabel : KGreyed;
        case 7305105:
        case 730510502:
            if (UploadOff()) return KGreyedNoLabel;
            if (!word(KWordCamerasWarn)) return KGreyed;
            return GreyedUnless(services.CameraInformationCount() > 0);
        case 7305108:
        case 730510802:
            if (UploadOff()) return KGreyedNoLabel;
            if (word(KWordCamerasWarn) && services.CameraInformationCount() > 0) return On(word(KWordCameraIcons));
            return KGreyed;
        case 17305107:
        case 173051072: return GreyedUnless(word(KWordCamerasWarn));
        default: break;
    }
    if (Between(aCommand, 6000002, 6000012)) {
        int32_t state = 0;
        if (iCurrentPage != KTrafficPage && services.TrafficItemState(aCommand, state)) return state;
        return 0;
    }
    return 0;
}
