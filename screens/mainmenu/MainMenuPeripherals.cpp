// The phone, Bluetooth, file exchange and friends commands and the safety
// camera report of the main menu: the Bluetooth gate, the file exchange
// pages and screens, the headset and the phone menu, sending the user's
// position to a friend, and reporting a camera (its kind, its place on the
// map and the confirmation of that place, the speed limit in the user's
// unit, the side of the road, the report handed to the camera component
// and the thanks).
#include <algorithm>
#include <cstdlib>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "poi/PoiSets.h"
#include "app/voices/VoiceManager.h"
#include "device/language/StringNames.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/text/Collation.h"
#include "foundation/text/TextUtil.h"
#include "screens/destination/steppers/PreviewPhoneServices.h"
#include "screens/mainmenu/MainMenuGadget.h"
#include "screens/phone/menu/PhoneMenuServices.h"
#include "tracking/GpsTracker.h"

namespace {

// Turns a string's name into its number. GetText can still yield a null pointer for that number,
// which is why the callers below put a fallback text beside each GetText result they use.
int32_t Text(const char* aName) { return StringNumberOfName(aName); }

// These are the numbers OpenGadget takes as its first argument. PhoneMenuPlace also uses
// KPhoneMenu to find the open phone menu again through the controller.
enum : int32_t {
    KQuery = 24, KMapBrowse = 26, KLocationSelector = 27, KBrowseBuddies = 87, KComposeMessage = 93,
    KPhoneMenu = 95, KHeadsetDiscovery = 105, KReportType = 130, KShowPoint = 214, KSendFile = 221,
    KReceiveFile = 222, KSpinControl = 235, KPoiMenu = 113, KChoice = 225, KCannedTextList = 109, KVoiceImages = 11,
    KVoiceList = 256, KBrowseFiles = 13, KPoiCategories = 31,
};
constexpr int32_t KFoundPlaceScale = 6;  // the map's scale for one place shown
constexpr int32_t KWordBluetoothOn = 388;
constexpr int32_t KWordFlightMode = 390;
constexpr int32_t KWordPrivacyAnswered = 41917;
constexpr int32_t KFeatureDangerZones = 263;
constexpr int32_t KFeatureTorvanel = 262;
constexpr int32_t KCameraSnapMetres = 3;
constexpr int32_t KWordCameraWarnings = 332, KWordIcons = 333;
constexpr int32_t KQuickMenuCameraIcons = 20;   // the quick menu's camera-icons item
constexpr int32_t KFeatureOffline = 28;
constexpr int32_t KConnectionBluetoothPhone = 6;  // a camera link through a Bluetooth phone
constexpr int32_t KFeaturePhoneFeatures = 67, KFeatureMessageBoxes = 115, KFeatureVoiceBrowser = 50;
constexpr int32_t KFeatureForceMessageNotification = 9, KFeatureCarPrefsAfterSpeakers = 152;
constexpr int32_t KCradlePrefs = 23;
constexpr int32_t KMusicMenu = 147, KDocumentBrowser = 158;
constexpr int32_t KWordMusicChooser = 685;
constexpr int32_t KDirectoryCarSymbols = 4;
// The friends message's canned texts: 0 the user writes, 1 only the place.
constexpr int32_t KCannedLocationOnly = 1;
// The index into this table is the entry the canned-text list leaves in iSmall.iCannedMessages[3],
// so the order of the names must match the order of that list.
constexpr const char* KCannedTexts[] = {"StrCannedMessageEnterMessage", "StrCannedMessageNoMessage",
                                        "StrCannedMessageAmHere",       "StrCannedMessageTextMeetHere",
                                        "StrCannedMessageThisIs",       "StrCannedMessageGoingHere"};
// Must equal the number of names in KCannedTexts, since it is the upper bound tested before that
// table is read.
constexpr int32_t KCannedTextCount = 6;
// Counts the whole message: the written text, the position and the place's title. The cut is made
// at the end, so the title is the first part to be lost.
constexpr int32_t KMaxFriendMessage = 402;
// The folders and files of what is sent.
constexpr int32_t KKindSchemes = 7, KKindItineraries = 11, KKindPictures = 36, KFileRingtone = 40;

// A default TPoint in iEntered means that no point was entered, and then the location's own point
// is used.
TPoint AskedPointOf(const TLocation& aPlace) { return aPlace.iEntered != TPoint() ? aPlace.iEntered : aPlace.iPoint; }

// One coordinate as sign, whole degrees and five decimals.
void AppendCoordinate(Tdes& aOut, int32_t aValue) {
    // Widened to 64 bits before the sign is dropped, because the magnitude of the lowest 32-bit
    // value does not fit into 32 bits.
    const int64_t magnitude = std::llabs(int64_t(aValue));
    Tbuf<32> part;
    // The sign is written apart from the whole degrees because the division loses it for small
    // values: -12345 gives 0 whole degrees and must still read "-0.12345 ". The remainder is
    // padded to five digits, so 5200007 becomes "52.00007 ". The space at the end separates this
    // part from what follows.
    part.Format("%s%d.%05d ", aValue < 0 ? "-" : "", int32_t(magnitude / 100000), int32_t(magnitude % 100000));
    aOut.Append(part);
}

}  // namespace

// Replaces what aOut held and writes y before x. With y = 5237000 and x = 489000 the result is
// "PXPosition:52.37000 4.89000 ", and the callers append the place's title directly behind the
// last space.
void FormatFriendsPosition(const TPoint& aPoint, Tdes& aOut) {
    aOut.Copy(Tptr("PXPosition:"));
    AppendCoordinate(aOut, aPoint.y);
    AppendCoordinate(aOut, aPoint.x);
}

// A mile is 1.609344 km.
int32_t KmhToUserSpeed(int32_t aKmh, int32_t aMetric) {
    // Rounds to the nearest mile, 804672 being half of the divisor. 50 km/h gives 50804672 /
    // 1609344 = 31. The product needs 64 bits, as speeds above 2147 would overflow 32.
    return aMetric ? aKmh : int32_t((int64_t(aKmh) * 1000000 + 804672) / 1609344);
}

int32_t UserSpeedToKmh(int32_t aSpeed, int32_t aMetric) {
    // The reverse, also rounded to nearest: 30 miles an hour gives 48780320 / 1000000 = 48 km/h,
    // and KmhToUserSpeed turns that 48 back into 30. Both functions return a metric user's value
    // unchanged.
    return aMetric ? aSpeed : int32_t((int64_t(aSpeed) * 1609344 + 500000) / 1000000);
}

// ---- the Bluetooth gate ---------------------------------------------------------------------------

int32_t CMainMenuGadget::BluetoothGate(int32_t aFeatureText) {
    // Returns 1 when the command must stop, after the user has been told why, and 0 when it may go
    // on. Flight mode is tested first, so its message wins when Bluetooth is switched off as well.
    // aFeatureText is the number of the text that names the refused feature, and it is used for
    // the flight mode message only.
    if (SettingsWord(KWordFlightMode)) {
        Tbuf<256> message;
        const char* format = GetText(Text("StrFlightModeFeatureDisabled"));
        const char* feature = GetText(aFeatureText);
        // Without the translated sentence the bare "%s" still shows the feature's name.
        FillText(Tptr(format ? format : "%s"), Tptr(feature ? feature : ""), message);
        ShowFlashMessage(reinterpret_cast<const char*>(message.PtrZ()), 1500);
        return 1;
    }
    if (!SettingsWord(KWordBluetoothOn)) {
        FlashTextById(Text("StrBTDisabled"), 1500);
        return 1;
    }
    return 0;
}

// ---- phone, file exchange, friends -------------------------------------------------------------------

int32_t CMainMenuGadget::DispatchPhone(int32_t aCommand) {
    // Each step opens a page or a gadget and returns at once. The last argument of OpenGadget is
    // the code under which ResumePhone later handles the answer, and it is often not the command
    // itself: 42001 asks its question under 42011, and 42011 opens its screen under 42012. A
    // command and a resume code with the same number are therefore two different steps.
    switch (aCommand) {
        case 42000: {
            // Not while the phone is on a call.
            MPreviewPhone* phone = PreviewPhone();
            if (phone && phone->HasCallAudio() && phone->IsInCall()) {
                FlashTextById(Text("StrPhoneBusyCalling"), 1502);
                return 0;
            }
            if (BluetoothGate(Text("StrBluetooth"))) return 0;
            SetPage(42);
            return 0;
        }
        case 706614:
            // A place chosen in the selector, which leaves its phone number in the search text.
            iSearchText.SetLength(0);
            iCallPlace.Reset();
            iCallPlace.iTitleTextId = Text("StrPhone");
            iCallPlace.Word(3) = 3;
            iCallPlace.Word(14) = 4;
            iCallPlace.Word(2) = 8;
            iCallPlace.Word(10) = iCallPlace.Word(11) = iCallPlace.Word(13) = 1;
            // The selector writes into iSearchText through this pointer. The text was emptied
            // above, so if it is still empty when the selector closes, no number was found and
            // ResumePhone closes the menu instead of asking whether to dial.
            iCallPlace.iResultText = &iSearchText;
            OpenGadget(KLocationSelector, &iCallPlace, 706614);
            return 0;
        case 706615: {
            iQuery = TParamsQueryGadget();
            // Chooses between the question whether to dial, which shows the place's title, and a
            // notice that no phone was found. Both come back under 706615, so ResumePhone has to
            // test the connection again to tell them apart.
            if (CanPlaceCalls()) {
                iQuery.SetWithText(0, Text("StrFmt"), -1, iCallPlace.iLocation.iTitle);
                iQuery.iAffirmativeText = Text("StrPhoneDialButton");
                iQuery.iNegativeText = 8;
            } else {
                iQuery.Set(0, Text("StrPhoneNoneFound"), -1, nullptr, nullptr);
                iQuery.iAffirmativeText = 6;
                iQuery.iNegativeText = -1;
            }
            iQuery.iThirdText = -1;
            OpenGadget(KQuery, &iQuery, 706615);
            return 0;
        }
        case 42001:
            if (BluetoothGate(Text("StrBluetooth"))) return 0;
            iQuery = TParamsQueryGadget();
            iQuery.Set(0, Text("StrSendCheckReady"), Text("StrSendFile"), nullptr, nullptr);
            iQuery.iAffirmativeText = 6;
            iQuery.iNegativeText = 8;
            iQuery.iThirdText = -1;
            // Yes leads to command 42011, which searches for the device, and no leads back to
            // 42000.
            OpenGadget(KQuery, &iQuery, 42011);
            return 0;
        case 42011:
            iSendFile.iAnswerAffirmative = 0;  // the device-ready word
            iSendFile.iDeviceChosen = 0;       // the screen searches first
            // ResumePhone reads iAnswerAffirmative under 42012. It was cleared above, so a screen
            // that closes without setting it leads back to the file exchange page.
            OpenGadget(KSendFile, &iSendFile, 42012);
            return 0;
        case 42012: SetPage(43); return 0;
        // ResumeFileToSend dispatches this step after it has put the path and the kind of file
        // into iSendFile. The record is not reset here, since that would lose both of them and the
        // device.
        case 42013: OpenGadget(KSendFile, &iSendFile, 42013); return 0;
        case 42002: {
            if (BluetoothGate(Text("StrBluetooth"))) return 0;
            // A fresh record for each attempt, so that the answer read under 42002 cannot be that
            // of an earlier transfer.
            iReceiveFile = TParamsBTReceiveFile();
            Tbuf<64> device;
            GetDeviceName(device);
            const char* format = GetText(Text("StrWaitingReveice"));
            FillText(Tptr(format ? format : "%s"), device, iReceiveFile.iWaitingText);
            const char* title = GetText(Text("StrTitleExchangeFile"));
            iReceiveFile.iTitle.Copy(Tptr(title ? title : ""));
            OpenGadget(KReceiveFile, &iReceiveFile, 42002);
            return 0;
        }
        // 23200 is the gated way in and 23201 opens the discovery screen without any test, so a
        // caller that has not passed the gate has to use 23200.
        case 23200:
            if (BluetoothGate(Text("StrBluetooth"))) return 0;
            return Dispatch(23201);
        case 23201: OpenGadget(KHeadsetDiscovery, nullptr, 23201); return 0;
        case 23199:
            // Only flight mode blocks the phone menu; with Bluetooth merely switched off it still
            // opens. The gate is called here for its message alone, so its result is not needed.
            if (SettingsWord(KWordFlightMode)) {
                BluetoothGate(Text("StrPhoneUse"));
                if (iCurrentPage == 66 || iCurrentPage == 67) Close();
                return 0;
            }
            iPhoneMenu.Reset();
            iPhoneMenu.iPage = 38;
            OpenGadget(KPhoneMenu, &iPhoneMenu, 23199);
            return 0;
        // The phone menu's pages that other menus lead to (page, variant).
        case 23196: return OpenPhoneMenu(40, 0, aCommand);
        case 23204:
        case 23207:
            // One of the three features is enough. Without any of them the command does nothing
            // and shows no message.
            if (!IsFeatureEnabled(KFeatureForceMessageNotification) && !IsFeatureEnabled(KFeaturePhoneFeatures) &&
                !IsFeatureEnabled(KFeatureMessageBoxes))
                return 0;
            // Opened under 23199 rather than under the command, so that ResumePhone hands the
            // answer to PhoneMenuAnswered.
            return OpenPhoneMenu(46, aCommand == 23204 ? 0 : 1, 23199);
        case 19663:
        case 19664: return OpenPhoneMenu(32, aCommand == 19663 ? 0 : 1, aCommand);
        case 706616: return OpenPhoneMenu(66, 0, aCommand);
        case 706617: return OpenPhoneMenu(44, 3, aCommand);
        case 706618: return OpenPhoneMenu(44, -1, aCommand);
        case 7304014: {
            CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
            if (!tracker || !tracker->HasValidFix()) {
                FlashTextById(Text("StrErrPoorGpsLong"), 1502);
                return 0;
            }
            // The position is taken before the friend is chosen, so the message that 7304214
            // builds tells where the user was when the command was given, not where the list was
            // closed.
            iFriendPosition.Reset();
            iFriendPositionCancelled = 0;
            // When the position cannot be resolved to a location, the plain coordinates are used
            // and the message can still be sent.
            if (iEnvironment &&
                !iEnvironment->ResolveLocation(iFriendPosition, tracker->GetDisplayPosition(), 1, 8, nullptr, -1, 10000))
                iFriendPosition.SetPosition(tracker->GetDisplayPosition(), 0, nullptr);
            return OpenFriendsList(aCommand, Text("StrBudSendPos"));
        }
        case 7304000: case 7304222: case 7304223: case 7304001: case 7304003: case 7304004: case 7304011:
        case 7304012: case 7304013: case 7304015: case 7304016: case 7304211: case 7304212: case 7304213:
        case 7304215: case 7304216: case 7304217: case 7304300:
            return DispatchFriends(aCommand);
        case 43001: case 43002: case 43003: case 43004: case 43005: case 43006: case 43007: case 43008:
        case 43009: case 43010:
            return ChooseFileToSend(aCommand);
        case 7304214: {
            // My position to the chosen friend, then sent as a message.
            if (iFriendPositionCancelled) return 0;
            iSecondInput = TParamsGenericInputGadget();
            Tbuf<512> text;
            FormatFriendsPosition(iFriendPosition.iPoint, text);
            // FormatFriendsPosition ends with a space, so the title can follow without a
            // separator.
            text.Append(iFriendPosition.iTitle);
            iFriendMessage.Copy(text);
            SendFriendMessage();
            return 0;
        }
        default: return NoStep(aCommand);
    }
}

// aVariant travels in iPendingSelection. aCode decides what ResumePhone does with the answer:
// 23199 goes to PhoneMenuAnswered, 19663, 19664 and 706616 have cases of their own, and a code
// with no case there falls through to ResumeFriends, which returns 0.
int32_t CMainMenuGadget::OpenPhoneMenu(int32_t aPage, int32_t aVariant, int32_t aCode) {
    iPhoneMenu.Reset();
    iPhoneMenu.iPage = aPage;
    iPhoneMenu.iPendingSelection = aVariant;
    OpenGadget(KPhoneMenu, &iPhoneMenu, aCode);
    return 0;
}

// Null when there is no controller, when the phone menu is not found, or when the gadget found
// does not offer the MPhoneMenuPlace interface; dynamic_cast covers the last two. The location
// belongs to the phone menu, so a caller should copy it instead of keeping the pointer.
const TLocation* CMainMenuGadget::PhoneMenuPlace() const {
    CGadgetController* controller = Controller();
    const auto* menu =
        controller ? dynamic_cast<const MPhoneMenuPlace*>(controller->GetGadget(KPhoneMenu)) : nullptr;
    return menu ? &menu->MessagePlace() : nullptr;
}

void CMainMenuGadget::PhoneMenuAnswered() {
    // The message's place becomes the place chosen, as if the user had
    // picked it in the location selector.
    const TLocation* place = PhoneMenuPlace();
    iNavigateTo.Reset();
    iNavigateTo.iCancelled = 0;
    // Copied before the switch because the actions below work on iNavigateTo. Without a place the
    // record stays as Reset left it.
    if (place) iNavigateTo.iLocation = *place;
    // An answer that is none of the listed actions ends the main menu together with the phone
    // menu.
    switch (iPhoneMenu.iLastActivated) {
        case MPhoneMenuPlace::KNavigate: ReturnFromNavigateTo(); return;
        case MPhoneMenuPlace::KShowOnMap:
            iBrowseRecord.Reset();
            iBrowseRecord.iCentre = iNavigateTo.iLocation.iPoint;
            iBrowseRecord.iScale = KFoundPlaceScale;
            iBrowseRecord.iMode = EMapBrowseShowPoint;
            OpenGadget(KMapBrowse, &iBrowseRecord, 700000);
            return;
        case MPhoneMenuPlace::KAddFavourite:
            iAddFavourite.Reset();
            iAddFavourite.iCancelled = 0;
            iAddFavourite.iLocation = iNavigateTo.iLocation;
            Dispatch(700023);
            return;
        case MPhoneMenuPlace::KAvoid: Dispatch(20219); return;
        case MPhoneMenuPlace::KTravelVia: Dispatch(700114); return;
        case 260288: return;  // the phone menu asks the main menu to stay
        default: Close(); return;
    }
}

// One list serves all the friend commands. aCommand is also the resume code, from which
// ResumeFriends derives the next step, so a new command needs a case there and a matching
// follow-up command.
int32_t CMainMenuGadget::OpenFriendsList(int32_t aCommand, int32_t aTitle) {
    iFriendList.Reset();
    iFriendList.iTitle = aTitle;
    iFriendListCommand = aCommand;
    if (aCommand == 7304011 || aCommand == 7304012) iFriendList.iUpdateButton = 0;
    if (aCommand == 7304011) iFriendList.iNameOnly = 1;
    if (aCommand == 7304013) iFriendList.iNeedPosition = 1;
    OpenGadget(KBrowseBuddies, &iFriendList, aCommand);
    return 0;
}

// Leaves aOut empty when there is no friends service or no valid choice, and callers test the
// length to find out. The index is checked against the present count, because the number of
// friends may have changed since the list was shown.
void CMainMenuGadget::ChosenFriendName(Tdes& aOut) {
    aOut.SetLength(0);
    if (iBuddies && iFriendList.iChosenIndex >= 0 && iFriendList.iChosenIndex < iBuddies->BuddyCount())
        iBuddies->BuddyName(iFriendList.iChosenIndex, aOut);
}

// Expects iFriendMessage to be filled and a friend to be chosen in iFriendList. Without a service
// or a name it returns silently. The outcome is handled later, in ResumeFriends under 7304220.
void CMainMenuGadget::SendFriendMessage() {
    Tbuf<64> name;
    ChosenFriendName(name);
    if (!iBuddies || name.Length() == 0) return;
    iBuddies->SendMessage(iFriendMessage, name, 7304220);
}

// ---- the friends service ---------------------------------------------------------------------------------

int32_t CMainMenuGadget::HasMessageTexts() {
    // Tested when the text steps are opened and again when they are resumed, so the message chain
    // stays closed at both ends without these features.
    return IsFeatureEnabled(KFeaturePhoneFeatures) || IsFeatureEnabled(KFeatureMessageBoxes) ? 1 : 0;
}

// ---- the files sent to another device --------------------------------------------------------------------

int32_t CMainMenuGadget::ChooseFileToSend(int32_t aCommand) {
    // Each chooser is opened with the command as its resume code. ResumePhone passes that code to
    // ResumeFileToSend, which reads the chosen file from the record filled here, so both switches
    // have to treat a command as using the same record.
    iFileChooser = aCommand;
    switch (aCommand) {
        case 43001:
            iSendVoice.Reset();
            // Both voice screens work on the same iSendVoice record, so ResumeFileToSend need not
            // know which of the two was shown.
            OpenGadget(IsFeatureEnabled(KFeatureVoiceBrowser) ? KVoiceList : KVoiceImages, &iSendVoice, aCommand);
            return 0;
        case 43002:
        case 43007: {
            TParamsBrowseFiles& files = iSendBrowse;
            files.Reset();
            files.iCaption = Text("StrSelectFileToSend");
            files.iDirectoryKind = aCommand == 43002 ? KKindSchemes : KKindItineraries;
            files.iBrowseMode = aCommand == 43002 ? 4 : 7;
            files.iIcon = aCommand == 43002 ? 0x1f00015 : 0x1f0003c;
            files.iNoMatchText = Text(aCommand == 43002 ? "StrNoSchemesFound" : "StrNoItinerariesFound");
            OpenGadget(KBrowseFiles, &files, aCommand);
            return 0;
        }
        case 43006:
            iSendCategories.Reset();
            iSendCategories.iTitle = Text("StrSelectFileToSend");
            // One category chosen, not switched on the map.
            iSendCategories.iToggleMode = 0;
            OpenGadget(KPoiCategories, &iSendCategories, aCommand);
            return 0;
        case 43009:
        // The file is fixed, so there is nothing to choose and the resume step is called directly.
        case 43010: ResumeFileToSend(aCommand); return 0;
        // The music, document and picture choosers are screens of their own
        // subsystems; while one is not on the unit its entry is greyed.
        case 43003:
            if (CGameSettings* settings = GetSettings()) (*settings)[KWordMusicChooser] = 0;
            iMusicMenu.Reset();
            OpenGadget(KMusicMenu, &iMusicMenu, aCommand);
            return 0;
        case 43004:
            // A document to send: chosen, not shown.
            iDocument.Reset();
            iDocument.iMessageTextId = Text("StrSelectFileToSend");
            iDocument.iPickMode = 1;
            OpenGadget(KDocumentBrowser, &iDocument, aCommand);
            return 0;
        case 43005:
        case 43008:
            OpenImageBrowser(Text("StrSelectFileToSend"), aCommand);
            iImageBrowser.iButtonTextId = KTextCancel;
            if (aCommand == 43008) iImageBrowser.iDirectoryKind = KDirectoryCarSymbols;
            return 0;
        default: return NoStep(aCommand);
    }
}

// Turns a chooser's record into a path and a kind, then sends it through 42013. Returns 1 when the
// code is one of the file codes, even if nothing is sent, and 0 for any other.
int32_t CMainMenuGadget::ResumeFileToSend(int32_t aCode) {
    Tbuf<512> path;
    // Schemes, itineraries, music, documents and pictures share the kind 0x40000001. Voices, the
    // user's categories, car symbols, the start picture and the ringtone each have a value of
    // their own.
    int32_t kind = 0;
    switch (aCode) {
        case 43001:
            if (iSendVoice.iChosenIndex < 0 || !iEnvironment || !iEnvironment->GetVoiceManager()) return 1;
            // The list gives a position among the manager's voices and not a voice number, so the
            // number is looked up first and the pack is then found by it.
            path.Copy(CFileManager::FindVoicePack(iEnvironment->GetVoiceManager()->GetVoiceInfo(iSendVoice.iChosenIndex).iNumber));
            kind = 0x40000002;
            break;
        case 43002:
        case 43007:
            path.Copy(iSendBrowse.iChosenPath);
            kind = 0x40000001;
            break;
        case 43006: {
            // Only a category of the user's own has a file to send.
            CPoiSets* sets = iEnvironment ? iEnvironment->GetPoiSets() : nullptr;
            const int32_t set = sets && iSendCategories.iChosenCategory >= 0
                                    ? sets->UserSetOfId(iSendCategories.iChosenCategory)
                                    : -1;
            // A category that is not one of the user's own, or none at all, ends the step quietly.
            if (set < 0) return 1;
            sets->UserSetPath(set, path);
            kind = 0x40000003;
            break;
        }
        case 43009: {
            // Only a canvas wider than 320 takes the wide picture: 480 gives splashw.bmp, while
            // exactly 320, or no canvas, gives splash.bmp.
            const int32_t wide = iCanvas && iCanvas->Width() > 320;
            path.Copy(CFileManager::GetDirectoryPath(KKindPictures));
            path.Append(Tptr(wide ? "splashw.bmp" : "splash.bmp"));
            kind = 0x40000005;
            break;
        }
        case 43010:
            path.Copy(CFileManager::GetFilePath(KFileRingtone));
            kind = 0x40000006;
            break;
        case 43003:
            // A name without a folder is one of the data folder's.
            path.Copy(iMusicMenu.iText);
            if (path.Length() > 0 && path.CharAt(0) != '/') {
                // A bare "song.mp3" gets the folder put in front, while "/music/song.mp3" is used
                // as it stands. An empty name skips this block and stays empty; with the folder
                // added it would pass the length test below and a folder would be sent as a file.
                path.Copy(CFileManager::GetDirectoryPath(KKindPictures));
                path.Append(iMusicMenu.iText);
            }
            kind = 0x40000001;
            break;
        case 43004:
            path.Copy(iDocument.iChosenPath);
            kind = 0x40000001;
            break;
        case 43005:
        case 43008:
            path.Copy(iImageBrowser.iFileName);
            kind = aCode == 43008 ? 0x40000004 : 0x40000001;
            break;
        default: return 0;
    }
    // An empty path means that no file was chosen. The code still counts as handled.
    if (path.Length() == 0) return 1;
    // The device chosen before the file stays the target.
    iSendFile.KeepDeviceOnly();
    // Path and kind have to be set after KeepDeviceOnly, which clears the rest of the record.
    iSendFile.iPath.Copy(path);
    iSendFile.iFileKind = kind;
    Dispatch(42013);
    return 1;
}

int32_t CMainMenuGadget::DispatchFriends(int32_t aCommand) {
    constexpr int32_t KWordLegalAccepted = 11, KWordTutorialSeen = 13, KWordBuddiesOn = 15, KWordBuddiesShown = 670;
    constexpr int32_t KLegalWarning = 121;
    CGameSettings* settings = GetSettings();
    switch (aCommand) {
        case 7304000:
            if (PrivacyGate(-916273)) return 0;
            // The notice is marked as accepted before it opens, so it appears once. Its answer
            // comes back under 7304007, which continues with 7304222. Without settings there is
            // nowhere to remember it, and the notice is skipped.
            if (settings && !SettingsWord(KWordLegalAccepted)) {
                (*settings)[KWordLegalAccepted] = 1;
                iLegalNotice[0] = 1;
                iLegalNotice[1] = Text("StrLegalNoticeBuddies");
                OpenGadget(KLegalWarning, iLegalNotice, 7304007);
                return 0;
            }
            return Dispatch(7304222);
        case 7304222: return Dispatch(7304223);
        case 7304223:
            // The page is set before the tutorial opens, so the friends page is already in place
            // when the tutorial closes.
            SetPage(36);
            if (settings && !SettingsWord(KWordTutorialSeen)) {
                // Seen once it has been shown.
                (*settings)[KWordTutorialSeen] = 1;
                OpenTutorial(1800, 7304006);
            }
            return 0;
        case 7304001:
            iQuery = TParamsQueryGadget();
            // The text is worded for the state about to come. The switch itself is made in
            // ResumeFriends under the same code.
            if (!SettingsWord(KWordBuddiesOn))
                iQuery.Set(2, Text("StrBuddyEnabled"), Text("StrBuddyEnable"), nullptr, nullptr);
            else
                iQuery.Set(2, Text("StrBuddyDisabled"), Text("StrBuddyDisable"), nullptr, nullptr);
            OpenGadget(KQuery, &iQuery, 7304001);
            return 0;
        case 7304003:
            // 7304020 is the code under which ResumeFriends steps the service and lays the menu
            // out again.
            if (iBuddies) iBuddies->SetUpdates(1, 7304020);
            return 0;
        case 7304004:
            iSecondInput.Reset(1);
            iSecondInput.iTitle.Copy(Tptr(GetText(Text("StrBuddyAdd")) ? GetText(Text("StrBuddyAdd")) : ""));
            iSecondInput.SetLengths(1, 43);
            iSecondInput.iBrowserFlags = 0x2500;
            OpenGadget(35, &iSecondInput, 7304004);
            return 0;
        case 7304011: return OpenFriendsList(aCommand, Text("StrBudDelete"));
        case 7304012: return OpenFriendsList(aCommand, Text("StrBudUpdate"));
        case 7304013: return OpenFriendsList(aCommand, Text("StrBudOnMap"));
        case 7304015: return OpenFriendsList(aCommand, Text("StrBudSendLoc"));
        case 7304016: return OpenFriendsList(aCommand, Text("StrBudSendMsg"));
        case 7304211: {
            Tbuf<64> name;
            ChosenFriendName(name);
            iQuery = TParamsQueryGadget();
            // The friend is named in the question. The name is looked up again when the answer
            // arrives, so iFriendList must stay untouched until then.
            iQuery.SetWithText(1, Text("StrQueryDelete"), Text("StrBudDelete"), name);
            OpenGadget(KQuery, &iQuery, 7304211);
            return 0;
        }
        case 7304212: {
            Tbuf<64> name;
            ChosenFriendName(name);
            if (iBuddies && name.Length() > 0) iBuddies->RequestPositions(name, 7304020);
            return 0;
        }
        case 7304213:
            // The camera report uses this map record too, so it is reset before use; 7305105 does
            // the same on its side.
            iCameraBrowse.Reset();
            if (iBuddies && iFriendList.iChosenIndex >= 0) iCameraBrowse.iCentre = iBuddies->BuddyPosition(iFriendList.iChosenIndex);
            iCameraBrowse.iScale = 6;
            iCameraBrowse.iMode = EMapBrowseShowPoint;
            if (settings) (*settings)[KWordBuddiesShown] = 1;
            OpenGadget(KMapBrowse, &iCameraBrowse, 7304213);
            return 0;
        // From here the place message runs 7304215, 7304216, 7304217: place, canned text, editor.
        // Each step can go back to the one before, and a cancelled selector returns to the friends
        // list.
        case 7304215:
            // The place to send: any place, chosen in the selector.
            iFriendPlace.Reset();
            iFriendPlace.iTitleTextId = Text("StrBudSendLoc");
            iFriendPlace.Word(3) = 3;
            iFriendPlace.Word(2) = 10;
            iFriendPlace.Word(12) = 0;
            OpenGadget(KLocationSelector, &iFriendPlace, aCommand);
            return 0;
        case 7304216:
            if (!HasMessageTexts()) return 0;
            // Entry 3 receives the chosen text's index. ResumeFriends takes a negative value as a
            // step back to the place.
            iSmall.ResetCannedMessages();
            iSmall.iCannedMessages[0] = 1;
            iSmall.iCannedMessages[1] = 0;
            OpenGadget(KCannedTextList, iSmall.iCannedMessages, aCommand);
            return 0;
        case 7304217: {
            if (!HasMessageTexts()) return 0;
            iSecondInput.Reset(1);
            iSecondInput.iTitle.Copy(Tptr(GetText(Text("StrPhoneWriteMsg")) ? GetText(Text("StrPhoneWriteMsg")) : ""));
            // The lower length is 0 because the place alone makes a message; 7304300 below has no
            // place to send and asks for at least 1.
            iSecondInput.SetLengths(0, TParamsGenericInputGadget::KMaxText);
            iSecondInput.iBrowserFlags = 0xd100;
            iSecondInput.iDoneText = Text("StrSend");
            const int32_t canned = iSmall.iCannedMessages[3];
            if (canned == KCannedLocationOnly) {
                // Only the place goes: no text to write.
                iSecondInput.iText.Copy(iFriendPlace.iLocation.iTitle);
                // ResumeFriends is called directly, as if the editor had been confirmed. With
                // iCancelled set it would go back to the canned texts instead of sending.
                iSecondInput.iCancelled = 0;
                ResumeFriends(7304217);
                return 0;
            }
            // Indexes 2 to 5 put their text into the editor, while 0 leaves it empty for the user
            // to write. The upper bound keeps any larger index out of KCannedTexts.
            if (canned > KCannedLocationOnly && canned < KCannedTextCount) {
                // The chosen text starts the message, its full stops gone.
                Tbuf<256> start(Tptr(GetText(Text(KCannedTexts[canned])) ? GetText(Text(KCannedTexts[canned])) : ""));
                while (start.Length() > 0 && start.PtrZ()[start.Length() - 1] == '.') start.SetLength(start.Length() - 1);
                // With the full stops removed and a space added, a text such as "Meet here..."
                // becomes "Meet here " and the user can write on directly behind it.
                start.Append(Tptr(" "));
                iSecondInput.iText.Copy(start);
                // Takes one flag out of the value set above, which leaves 0x9100 of 0xd100.
                iSecondInput.iBrowserFlags &= ~0x4000;
            }
            OpenGadget(KComposeMessage, &iSecondInput, aCommand);
            return 0;
        }
        case 7304300:
            iSecondInput.Reset(1);
            iSecondInput.iTitle.Copy(Tptr(GetText(Text("StrBudSendMsg")) ? GetText(Text("StrBudSendMsg")) : ""));
            iSecondInput.SetLengths(1, TParamsGenericInputGadget::KMaxText);
            iSecondInput.iBrowserFlags = 0xd000;
            OpenGadget(KComposeMessage, &iSecondInput, 7304300);
            return 0;
        default: return NoStep(aCommand);
    }
}

// Returns 1 when the code belongs to the friends and 0 otherwise. ResumePhone ends here, so that 0
// is also its own answer for a code nobody handles.
int32_t CMainMenuGadget::ResumeFriends(int32_t aCode) {
    switch (aCode) {
        case 7304007: Dispatch(7304222); return 1;
        case 7304001:
            // Word 15 is KWordBuddiesOn of DispatchFriends. The present state is read and its
            // opposite is requested.
            if (iBuddies) iBuddies->SetEnabled(SettingsWord(15) ? 0 : 1, 7304020);
            Layout();
            return 1;
        case 7304004: {
            if (iSecondInput.iCancelled || !iBuddies) return 1;
            // Friends are told apart without regard to case, so "anna" is refused while "Anna" is
            // in the list. The loop runs before AddBuddy, so a duplicate never reaches the
            // service.
            for (int32_t i = 0; i < iBuddies->BuddyCount(); ++i) {
                Tbuf<64> name;
                iBuddies->BuddyName(i, name);
                if (CompareCaseless(name, iSecondInput.iText) == 0) {
                    FlashTextById(Text("StrBuddyExists"), 1500);
                    return 1;
                }
            }
            iBuddies->AddBuddy(iSecondInput.iText, 7304020);
            Layout();
            return 1;
        }
        case 7304011: case 7304012: case 7304013: case 7304015: case 7304016:
            if (iFriendList.iChosenIndex < 0) return 1;
            // The follow-up command is the list's command plus 200, so 7304011 leads to 7304211.
            // 7304016 is the exception: 7304216 is the canned-text step of the place message, so a
            // plain message goes to 7304300.
            Dispatch(aCode == 7304016 ? 7304300 : aCode + 200);
            return 1;
        case 7304211: {
            if (!iQuery.iAnswerAffirmative || !iBuddies) return 1;
            Tbuf<64> name;
            ChosenFriendName(name);
            iBuddies->RemoveBuddy(name, 7304020);
            Layout();
            return 1;
        }
        case 7304300:
            if (iSecondInput.iCancelled) return 1;
            iFriendMessage.Copy(iSecondInput.iText);
            SendFriendMessage();
            return 1;
        case 7304215:
            Dispatch(iFriendPlace.iCancelled ? 7304015 : 7304216);
            return 1;
        case 7304216:
            if (!HasMessageTexts()) return 1;
            // A choice from 0 upwards goes on to the editor, a negative one back to the place
            // selector.
            Dispatch(iSmall.iCannedMessages[3] < 0 ? 7304215 : 7304217);
            return 1;
        case 7304217: {
            if (!HasMessageTexts()) return 1;
            if (iSecondInput.iCancelled) {
                Dispatch(7304216);
                return 1;
            }
            // The written text, then the place as the friends service reads it.
            Tbuf<512> message(iSecondInput.iText);
            // The space is added only behind a written text, so a message without one starts with
            // the position. A full message reads "Meet here PXPosition:52.37000 4.89000 " followed
            // by the place's title.
            if (message.Length() > 0) message.Append(Tptr(" "));
            Tbuf<64> position;
            FormatFriendsPosition(AskedPointOf(iFriendPlace.iLocation), position);
            message.Append(position);
            message.Append(iFriendPlace.iLocation.iTitle);
            // The buffer holds more than may be sent, so the length is limited here, after all the
            // parts have been joined.
            if (message.Length() > KMaxFriendMessage) message.SetLength(KMaxFriendMessage);
            iFriendMessage.Copy(message);
            SendFriendMessage();
            return 1;
        }
        case 7304020: {
            int32_t state = 0;
            if (iBuddies) iBuddies->Step(aCode, state);
            Layout();
            return 1;
        }
        case 7304220: {
            int32_t state = 0;
            // A result other than 0 means sent: the user is told and the menu closes. State 2
            // closes it without that message, and with any other state the menu stays open.
            // Without a service both values remain 0.
            const int32_t sent = iBuddies ? iBuddies->Step(aCode, state) : 0;
            if (sent) {
                FlashTextById(Text("StrSMSSent"), 2002);
                Close();
            } else if (state == 2) {
                Close();
            }
            Layout();
            return 1;
        }
        default: return 0;
    }
}

// A phone that is connected can place a call; without the phone
// subsystem's object there is none.
int32_t CMainMenuGadget::CanPlaceCalls() {
    MPreviewPhone* phone = PreviewPhone();
    return phone && phone->IsConnected() ? 1 : 0;
}

// The counterpart of DispatchPhone: it takes the code given to OpenGadget and reads the answer
// from the record that gadget worked on. File codes go to ResumeFileToSend and unknown codes to
// ResumeFriends.
int32_t CMainMenuGadget::ResumePhone(int32_t aCode) {
    switch (aCode) {
        case 706614:
            if (iSearchText.Length() == 0) Close();
            else Dispatch(706615);
            return 1;
        case 706615:
            // The connection is tested again because it may have dropped while the question was
            // open, and because an affirmative answer to the notice that no phone was found must
            // not dial. It also ensures that PreviewPhone is not null in the Dial call.
            if (CanPlaceCalls() && iQuery.iAnswerAffirmative) {
                if (IsFeatureEnabled(KFeaturePhoneFeatures)) {
                    PreviewPhone()->Dial(iSearchText, iCallPlace.iLocation.iTitle);
                } else {
                    FlashTextById(Text("StrNoDialTone"), 1502);
                }
            }
            Close();
            return 1;
        case 42011:
            // The comma drops the result of Dispatch, so the code is reported as handled whatever
            // the dispatched step returns. The next case does the same.
            return Dispatch(iQuery.iAnswerAffirmative ? 42011 : 42000), 1;
        case 42012:
            return Dispatch(iSendFile.iAnswerAffirmative ? 42012 : 42000), 1;
        case 42013:
            // Sent, failed or stopped: another file is offered unless the user stopped.
            if (!iSendFile.iFailed && iSendFile.iCancelled) {
                Dispatch(42000);
                return 1;
            }
            // Reached after a failure even if iCancelled is set too, because the failure is tested
            // first. Only a stop without a failure returns to the file exchange page.
            iQuery = TParamsQueryGadget();
            iQuery.Set(iSendFile.iFailed ? 1 : 0, Text(iSendFile.iFailed ? "StrSendDifferentFile" : "StrSendAnotherFile"),
                       -1, nullptr, nullptr);
            // The query keeps a pointer into iSendFile.iTitle, so that title must not change while
            // the query is open.
            if (iSendFile.iTitle.Length() > 0) iQuery.iHeadingLiteral = iSendFile.iTitle.PtrZ();
            OpenGadget(KQuery, &iQuery, 42014);
            return 1;
        case 42014:
            if (iQuery.iAnswerAffirmative) {
                // Goes back to the choice of a file and not to the search, so the device already
                // chosen is used again.
                Dispatch(42012);
            } else {
                iSendFile.iAnswerAffirmative = 0;  // no device is ready any more
                Close();
            }
            return 1;
        case 42002:
            // Once a file has arrived the user returns to the file exchange page; otherwise the
            // menu ends.
            if (iReceiveFile.iAnswerAffirmative) Dispatch(42000);
            else Close();
            return 1;
        case 19663:
        case 19664:
            // The phone menu's answers below -100 are those of its main page.
            if (iPhoneMenu.iLastActivated < -100) ResumePhone(23199);
            else if (iCurrentPage == 31) SetPage(37);
            return 1;
        case 706616:
            if (IsFeatureEnabled(KFeatureCarPrefsAfterSpeakers) && Services().IsCarStereoLinkUp())
                OpenGadget(KCradlePrefs, nullptr, 23555);
            return 1;
        case 23199: PhoneMenuAnswered(); return 1;
        case 7304014:
            // No friend chosen means nothing is sent, and the menu stays as it was.
            if (iFriendList.iChosenIndex >= 0) Dispatch(7304214);
            return 1;
        case 43001: case 43002: case 43003: case 43004: case 43005: case 43006: case 43007: case 43008:
        case 43009: case 43010: return ResumeFileToSend(aCode);
        default: return ResumeFriends(aCode);
    }
}

// ---- the safety-camera report -------------------------------------------------------------------------

void CMainMenuGadget::CurrentCamera(TCurrentCamera& aOut) {
    // Cleared first, so without a camera manager the caller gets an empty camera. Callers
    // recognise that by its point being equal to a default TPoint.
    aOut = TCurrentCamera();
    if (MMenuCameraManager* cameras = Cameras()) cameras->CurrentCamera(aOut);
}

int32_t CMainMenuGadget::DispatchCameras(int32_t aCommand) {
    const int32_t metric = IsMetric();
    constexpr int32_t KWordLegal = 8, KWordCameraLegal = 10, KWordCameraTutorial = 14, KWordWarnings = 332,
                      KWordAutoUpdates = 334;
    constexpr int32_t KFeatureStaticCameras = 18, KLegalWarning = 121;
    CGameSettings* settings = GetSettings();
    // Without settings the write is simply dropped. Code that must follow the real state therefore
    // reads the word again through SettingsWord after setting it.
    auto setWord = [&](int32_t aWord, int32_t aValue) {
        if (settings) (*settings)[aWord] = aValue;
    };
    switch (aCommand) {
        case 7305101:
        case 730510102: {
            if (!IsFeatureEnabled(KFeatureStaticCameras)) {
                iQuery = TParamsQueryGadget();
                iQuery.Set(2, Text(aCommand == 7305101 ? "StrQueryCamService" : "StrRenQueryCamService"), -1, nullptr,
                           nullptr);
                iQuery.iAffirmativeText = 3;
                iQuery.iNegativeText = -1;
                OpenGadget(KQuery, &iQuery, aCommand);
                return 0;
            }
            // Whether the camera service answers here: allowed, or a reason why not.
            Tbuf<256> reason;
            // Starts as allowed, so without a camera manager the check does not stand in the way.
            int32_t answer = 1;
            iCameraServiceKnown = 0;
            if (MMenuCameraManager* cameras = Cameras()) answer = cameras->RegionCheck(reason);
            // An answer of 0 with a reason counts as known, and the reason is shown below. An
            // answer of 0 without a reason means that nothing could be determined: the page still
            // opens, but 7305103 and 7305105 then show the poor GPS message and do nothing more.
            iCameraServiceKnown = answer != 0 || reason.Length() > 0 ? 1 : 0;
            if (!answer && reason.Length() > 0) {
                iQuery = TParamsQueryGadget();
                iQuery.SetWithText(2, -1, -1, reason);
                iQuery.iAffirmativeText = 3;
                iQuery.iNegativeText = -1;
                OpenGadget(KQuery, &iQuery, aCommand);
                return 0;
            }
            // The first visit switches the warnings on, both in the settings and in the tracker,
            // and marks the notice as seen before it opens. The way on to the tutorial or the page
            // is taken in ResumeCameras under 7305109.
            if (!SettingsWord(KWordCameraLegal)) {
                setWord(KWordWarnings, 1);
                SetCameraWarnings(1);
                setWord(KWordCameraLegal, 1);
                setWord(KWordLegal, 0);
                OpenGadget(KLegalWarning, nullptr, 7305109);
                return 0;
            }
            const int32_t model = DeviceModel();
            // The tutorial is shown once and only on the listed models. ResumeCameras tests a list
            // of its own after the legal notice, so a change of models has to be considered in
            // both places.
            if (!SettingsWord(KWordCameraTutorial) && !IsFeatureEnabled(KFeatureDangerZones) &&
                (model == 39 || model == 40 || model == 49 || model == 41 || model == 42 || model == 29 ||
                 model == 44 || model == 68)) {
                setWord(KWordCameraTutorial, 1);
                OpenTutorial(2100, 730510101);
                return 0;
            }
            if (iStartRecord) iStartRecord->iPage = 39;
            SetPage(39);
            return 0;
        }
        case 7305103:
        case 730510302:
            if (!iCameraServiceKnown) {
                FlashTextById(Text("StrErrPoorGpsLong"), 1502);
                return 0;
            }
            setWord(KWordWarnings, SettingsWord(KWordWarnings) ? 0 : 1);
            // The word is read back instead of passing on the wanted value, so the tracker follows
            // what the settings really hold.
            SetCameraWarnings(SettingsWord(KWordWarnings));
            Layout();
            return 0;
        case 7305102:
            if (PrivacyGate(KResultRelayout)) return 0;
            if (!IsFeatureEnabled(KFeatureOffline)) {
                SetPage(53);
                return 0;
            }
            // A device kept offline: where camera updates come from instead.
            iQuery = TParamsQueryGadget();
            iSmall.iText.Copy(CPDDevice::Instance().ProductName());
            iQuery.SetWithText(2, Text("StrCamUpdateMessageOffline"), -1, iSmall.iText);
            iQuery.iAffirmativeText = 3;
            iQuery.iNegativeText = iQuery.iThirdText = -1;
            OpenGadget(KQuery, &iQuery, KResultRelayout);
            return 0;
        case 7305110:
        case 7305111: StartOnlineCommand(aCommand); return 0;
        case 7305108:
        case 730510802: {
            const int32_t wasOff = SettingsWord(KWordIcons) == 0;
            setWord(KWordIcons, wasOff ? 1 : 0);
            Layout();
            // Without camera icons the quick menu loses their item.
            if (settings && !SettingsWord(KWordIcons)) settings->FindOrRemoveQuickMenuItem(KQuickMenuCameraIcons, 0);
            // The hint appears only when the icons have just gone from off to on. wasOff has to be
            // taken before the word is flipped, and the word is read again because without
            // settings nothing has changed.
            if (wasOff && SettingsWord(KWordIcons) && settings && settings->HasSeveralQuickMenuItems()) {
                iQuery = TParamsQueryGadget();
                iQuery.Set(2, Text("StrQuickMenuInfo"), Text("StrPLEASENOTE"), nullptr, nullptr);
                iQuery.SetAnimation(462, 2, 1, 0);
                OpenGadget(KQuery, &iQuery, KResultRelayout);
            }
            return 0;
        }
        case 195204:
            iChoice.Reset();
            iChoice.iMessageText = Text("StrSafetyAlerts");
            AddChoiceItem(iChoice, Text("StrCamWarnEnableLong"), 1);
            AddChoiceItem(iChoice, Text("StrCamWarnDisableLong"), 0);
            // Entry 0 is on and entry 1 is off, in the order they were added. Any value other than
            // 1 selects off.
            iChoice.iEntries[SettingsWord(KWordWarnings) == 1 ? 0 : 1].iSelected = 1;
            OpenGadget(KChoice, &iChoice, aCommand);
            return 0;
        case 17305107:
        case 173051072:
            // The POI menu starts on the safety cameras' warning settings.
            iPoiMenu.Reset();
            iPoiMenu.iCameraWarnings = 1;
            OpenGadget(KPoiMenu, &iPoiMenu, KResultRelayout);
            return 0;
        case 7305104:
            // Switching off takes effect at once without a message. Switching on stores the word
            // first and then shows the message, whose code 7305127 only lays the menu out again.
            if (SettingsWord(KWordAutoUpdates)) {
                setWord(KWordAutoUpdates, 0);
                Layout();
                return 0;
            }
            setWord(KWordAutoUpdates, 1);
            iQuery = TParamsQueryGadget();
            iQuery.Set(2, Text("StrQueryCamUpdates"), Text("StrCamAutoUpdates"), nullptr, nullptr);
            OpenGadget(KQuery, &iQuery, 7305127);
            return 0;
        case 7305105:
        case 730510502: {
            if (!iCameraServiceKnown) {
                FlashTextById(Text("StrErrPoorGpsLong"), 1502);
                return 0;
            }
            TCurrentCamera camera;
            CurrentCamera(camera);
            iCameraBrowse.Reset();
            iCameraBrowse.iScale = 10;
            iCameraBrowse.iResult = camera.iLocation;
            iCameraBrowse.iCentre = camera.iLocation.iPoint;
            CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
            // The map opens at the camera known nearby or, without one, at the user's own
            // position. If that is missing too, the report is not started.
            if (iCameraBrowse.iCentre == TPoint() && tracker) iCameraBrowse.iCentre = tracker->GetDisplayPosition();
            if (iCameraBrowse.iCentre == TPoint()) {
                FlashTextById(Text("StrErrPoorGpsLong"), 1502);
                return 0;
            }
            iCameraSideFlag = 0;
            iCameraReport.Reset();
            iCameraReport.iThisSide = 1;
            iCameraReport.SetHeadingDegrees(camera.iHeading);
            // -1 stands for no kind chosen yet. After the list closes, ResumeCameras accepts 0 to
            // 14, and 7305121 treats a remaining -1 as kind 1.
            iReportType[0] = 1;
            iReportType[1] = -1;
            if (aCommand == 7305105) {
                OpenGadget(KReportType, &iReportType, 7305141);
                return 0;
            }
            // This way in skips the list of kinds and goes straight to the map with kind 0.
            iCameraReport.iKind = 0;
            return Dispatch(7305118);
        }
        case 7305118:
            FlashTextById(Text(IsFeatureEnabled(KFeatureDangerZones) ? "StrRenSpecifyCamLocation"
                                                                     : "StrSpecifyCamLocation"),
                          1501);
            iCameraBrowse.iMode = EMapBrowseCamera;
            // ResumeCameras reads this field after the map closes: if it is still set, the result
            // holds a chosen place, otherwise the map was left without one.
            iCameraBrowse.iReturnLocation = 1;
            iCameraBrowse.iRequireMapLocation = 1;
            // The cameras already known show on the map to be chosen.
            SetCameraDisplay(1);
            // The camera display switched on just before is switched off again in ResumeCameras
            // under 7305118, on every way out of the map.
            OpenGadget(KMapBrowse, &iCameraBrowse, 7305118);
            Layout();
            return 0;
        case 7305119: {
            iShowPoint.Reset();
            iShowPoint.iMode = EShowPointCamera;
            TCurrentCamera camera;
            CurrentCamera(camera);
            // With iCameraSideFlag set the known camera's place is shown for confirmation,
            // otherwise the place just picked on the map.
            iShowPoint.iLocation = iCameraSideFlag ? camera.iLocation : iCameraBrowse.iResult;
            OpenGadget(KShowPoint, &iShowPoint, 7305119);
            return 0;
        }
        case 7305112: iCameraReport.iKind = 1; SetPage(57); return 0;
        case 7305113:
            iCameraReport.iKind = 0;
            iCameraReport.iThisSide = 1;
            return Dispatch(7305106);
        case 7305114:
        case 7305115:
            iCameraReport.iThisSide = aCommand == 7305114 ? 1 : 0;
            return Dispatch(iCameraSideFlag ? 7305119 : 7305106);
        case 7305116: iCameraReport.iKind = 1; return Dispatch(7305118);
        case 7305117: iCameraReport.iKind = 0; return Dispatch(7305118);
        case 7305120: SetPage(61); return 0;
        case 7305121:
            if (iReportType[1] == -1) iCameraReport.iKind = 1;
            return Dispatch(7305130);
        case 7305122: iCameraReport.iKind = 2; return Dispatch(7305130);
        case 7305124: iCameraReport.iKind = 3; return Dispatch(7305130);
        case 7305123: case 7305125: case 7305126:
            // These kinds carry no speed limit, so the speed is set to 0 and the speed page 63 is
            // skipped.
            iCameraReport.iKind = aCommand == 7305123 ? 5 : aCommand == 7305125 ? 8 : 1;
            iCameraReport.iSpeed = 0;
            return Dispatch(7305140);
        case 7305130: SetPage(63); return 0;
        case 7305131: case 7305132: case 7305133: case 7305134: case 7305135: case 7305136: case 7305137:
        case 7305138: {
            static constexpr int32_t KSpeeds[8] = {0, 30, 40, 50, 60, 70, 80, 100};
            // The case labels keep the index within 0 to 7: 7305134 gives index 3 and so 50. The
            // values are in the user's unit and are converted in 7305140.
            iCameraReport.iSpeed = KSpeeds[aCommand - 7305131];
            return Dispatch(7305140);
        }
        case 7305139: {
            TCurrentCamera camera;
            CurrentCamera(camera);
            const int32_t maximum = metric ? 200 : 125;
            // Rounds to the nearest multiple of five: 32 gives 34 / 5 * 5 = 30 and 33 gives 35. A
            // camera seen at 48 km/h is offered as 30 to a user of miles.
            int32_t value = (KmhToUserSpeed(camera.iSpeed, metric) + 2) / 5 * 5;
            // A camera without a known limit gives 0, so a usual value is offered instead; below
            // 10 the value would also lie under the control's minimum.
            if (value < 10) value = metric ? 70 : 40;
            value = std::min(value, maximum);
            iCameraSpin.iMessageText = Text("StrCamSpeedMenu");
            iCameraSpin.iValue = value;
            iCameraSpin.iMaximum = maximum;
            iCameraSpin.iMinimum = 10;
            iCameraSpin.iStep = 5;
            OpenGadget(KSpinControl, &iCameraSpin, 7305139);
            return 0;
        }
        case 7305140:
            // Until here iSpeed is in the user's unit, and from here on in km/h: 30 miles an hour
            // becomes 48. The step must run exactly once for each speed entered, as a second pass
            // would scale the value again.
            iCameraReport.iSpeed = UserSpeedToKmh(iCameraReport.iSpeed, metric);
            if (iCameraSideFlag) SetPage(57);
            else Dispatch(7305106);
            return 0;
        case 7305106: {
            // The report is handed over before any of the thanks below, so closing or timing out
            // of those messages does not affect it.
            if (MMenuCameraManager* cameras = Cameras()) cameras->Submit(iCameraReport);
            // Without an answer to the privacy question the menu closes with no word of thanks.
            if (!SettingsWord(KWordPrivacyAnswered)) {
                Close();
                return 0;
            }
            if (!IsFeatureEnabled(KFeatureTorvanel)) {
                iQuery = TParamsQueryGadget();
                iQuery.Set(2, Text("StrCamThankYouNonConnected"), Text("StrMapErrorThankYouTitle"), nullptr, nullptr);
                iQuery.iAffirmativeText = 3;
                iQuery.iNegativeText = -1;
                iQuery.iThirdText = -1;
                iQuery.iTimeOut = 5;
                OpenGadget(KQuery, &iQuery, -916275);
                return 0;
            }
            // The text for kinds without a case of their own, such as 3 and 8.
            const char* kind = "StrCamSpeedCameraAdded";
            switch (iCameraReport.iKind) {
                case 0: kind = IsFeatureEnabled(KFeatureDangerZones) ? "StrRenSafetyCameraReported" : "StrCamMobileAdded"; break;
                case 1: kind = iCameraSideFlag ? "StrCamSpeedCameraAdded" : "StrCamFixAdded"; break;
                case 2: kind = "StrCamRedLightAdded"; break;
                case 5: kind = "StrCamTollAdded"; break;
                case 9: kind = "StrCamOtherAdded"; break;
                default: break;
            }
            Tbuf<256> message;
            const char* a = GetText(Text(kind));
            const char* b = GetText(Text("StrCamReportThankyou"));
            message.Format("%s %s", a ? a : "", b ? b : "");
            ShowFlashMessage(reinterpret_cast<const char*>(message.PtrZ()), 3000);
            Close();
            return 0;
        }
        default: return DispatchSafetyChain(aCommand);
    }
}

// Command 7305110 requests the update, while any other command just closes the menu. Over a
// Bluetooth phone the request waits for the answer, which ResumeCameras handles under 7305210.
int32_t CMainMenuGadget::CameraUpdateStep(int32_t aCommand) {
    // Over a phone's Bluetooth link the user is asked first (it may cost).
    if (aCommand == 7305110 && Cameras() && Cameras()->ConnectionType() == KConnectionBluetoothPhone) {
        AskQuery(0, Text("StrQueryCamUpdate"), -1, 7305210);
        return 1;
    }
    if (aCommand == 7305110 && Cameras()) Cameras()->RequestUpdate();
    Close();
    return 1;
}

// Changes the tracker's warner only. The stored word is the caller's business, and callers set it
// first and then pass on what it holds.
void CMainMenuGadget::SetCameraWarnings(int32_t aOn) {
    if (CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr)
        tracker->PoiWarner().SetAllEnabled(aOn);
}

void CMainMenuGadget::SetCameraDisplay(int32_t aValue) {
    if (CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr)
        tracker->PoiWarner().SetCameraDisplay(aValue);
}

int32_t CMainMenuGadget::ResumeCameras(int32_t aCode) {
    // The safety chain sees each code first, so a code it handles never reaches the switch below.
    if (ResumeSafetyChain(aCode)) return 1;
    switch (aCode) {
        case 195204:
            // Closing with the second button leaves the setting, the tracker and the stored file
            // as they were.
            if (iChoice.iClosedWithSecond) return 1;
            if (CGameSettings* settings = GetSettings()) (*settings)[KWordCameraWarnings] = iChoice.iEntries[0].iSelected ? 1 : 0;
            SetCameraWarnings(SettingsWord(KWordCameraWarnings));
            // Saved before Close, once the word has its new value.
            SaveNow();
            Close();
            return 1;
        case 7305210:
            if (iQuery.iAnswerAffirmative) {
                if (MMenuCameraManager* cameras = Cameras()) cameras->RequestUpdate();
                Close();
            }
            return 1;
        case 7305101:
            // Opened for the camera pages alone (open mode 6): the menu ends with them.
            if (iStartRecord && iStartRecord->iWord11 == 6) Close();
            return 1;
        case 730510102: return 1;
        case 7305109: {
            const int32_t model = DeviceModel();
            CGameSettings* settings = GetSettings();
            if (settings && !SettingsWord(14) && !IsFeatureEnabled(KFeatureDangerZones) &&
                (model == 39 || model == 40 || model == 41 || model == 42 || model == 29)) {
                (*settings)[14] = 1;
                OpenTutorial(2100, 730510101);
            } else {
                SetPage(39);
            }
            return 1;
        }
        case 730510101: SetPage(39); return 1;
        case 7305127: Layout(); return 1;
        case 7305141:
            // Only a kind from the list leads on to the map. The initial -1, or anything above 14,
            // returns to the camera page.
            if (iReportType[1] >= 0 && iReportType[1] <= 14) {
                iCameraReport.iKind = iReportType[1];
                Dispatch(7305118);
            } else {
                SetPage(39);
            }
            return 1;
        case 7305118: {
            TCurrentCamera camera;
            CurrentCamera(camera);
            // Comes before the branches, so the known cameras are hidden again whether or not a
            // place was chosen.
            SetCameraDisplay(0);
            if (iCameraBrowse.iReturnLocation) {
                const TPoint chosen = iCameraBrowse.iResult.iPoint;
                // A default point means that no camera is known here, and then nothing can snap.
                // Otherwise a place 2 metres away takes over the camera's exact point and heading,
                // while one 4 metres away is kept as chosen and gets the heading -1, since no
                // direction is known for it.
                const TPoint at = camera.iLocation.iPoint;
                // A place chosen next to the known camera is that camera.
                if (at != TPoint() && MapDistance(at, chosen) <= KCameraSnapMetres) {
                    iCameraReport.iPoint = at;
                    iCameraReport.SetHeadingDegrees(camera.iHeading);
                } else {
                    iCameraReport.iPoint = chosen;
                    iCameraReport.iHeading = -1;
                }
                iCameraReport.iText.Copy(iCameraBrowse.iResult.iTitle);
                Dispatch(iCameraSideFlag ? 7305106 : 7305119);
            } else if (!iCameraSideFlag || IsFeatureEnabled(KFeatureDangerZones) || IsFeatureEnabled(KFeatureTorvanel)) {
                // Reached when the map was left without a place: either back to the camera page or
                // to the start of the report, which resets what was entered so far.
                if (IsFeatureEnabled(KFeatureDangerZones)) SetPage(39);
                else Dispatch(7305105);
            } else {
                SetPage(57);
            }
            return 1;
        }
        case 7305119: {
            if (iShowPoint.iCancelled) {
                TCurrentCamera camera;
                CurrentCamera(camera);
                iCameraBrowse.iResult = camera.iLocation;
                // A refused place opens the map again centred on the point just chosen, so the
                // user can correct it without searching for it anew.
                iCameraBrowse.iCentre = iCameraReport.iPoint;
                Dispatch(7305118);
            } else {
                // Kind 1 is asked for its speed limit before it is submitted, and the other kinds
                // go out at once. With iCameraSideFlag set the speed question is skipped as well.
                Dispatch(iCameraReport.iKind == 1 && !iCameraSideFlag ? 7305139 : 7305106);
            }
            return 1;
        }
        case 7305139:
            // The value is still in the user's unit and at least 10; 7305140 converts it and
            // carries the report on.
            iCameraReport.iSpeed = std::max(iCameraSpin.iValue, 10);
            Dispatch(7305140);
            return 1;
        default: return 0;
    }
}
