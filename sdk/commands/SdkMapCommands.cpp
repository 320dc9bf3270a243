// The commands that show places on the map (the map browser, gadget 26),
// bring the driving view forward, put a message or a yes/no question on the
// screen, change a few settings, switch maps, and hand the map renderer a
// client overlay whose records they show and hide.
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/GameEnvironment.h"
#include "DataCore/Database/MapLister.h"
#include "search/NameKey.h"
#include "app/settings/GameSettings.h"
#include "device/sound/SoundManager.h"
#include "foundation/active/Errors.h"
#include "foundation/files/OsPath.h"
#include "foundation/text/Tdes.h"
#include "render/renderer/MapRenderer.h"
#include "render/renderer/MapVectorOverlay.h"
#include "screens/mapbrowse/records/MapBrowseRecords.h"
#include "sdk/commands/SdkRequestHandler.h"
#include "ui/framework/GadgetController.h"
#include "ui/generic/QueryDialog.h"
#include "app/voices/VoiceManager.h"

namespace {

constexpr int32_t KMapBrowser = 26;
constexpr int32_t KDrivingView = 0;
constexpr int32_t KQueryScreen = 24;
constexpr int32_t KBackToOpener = -916274;
constexpr int32_t KBackToDrivingView = -916273;
constexpr int32_t KDefaultZoom = 6;
constexpr int32_t KFlashImage = 496;
constexpr int32_t KFlashKind = 25;
constexpr int32_t KFlashMs = 1500;
constexpr int32_t KSaveInMinutes = 15;
// The data folder itself, where overlay files are looked for.
constexpr int32_t KDataFolder = 26;
// An overlay larger than this is refused unread.
constexpr size_t KMaxOverlayBytes = 4u << 20;

// ApplySoundWanted writes the wanted word and then reads this one to learn whether sound is really
// on.
constexpr int32_t KWordSoundOn = 371;
constexpr int32_t KWordSoundWanted = 372;
constexpr int32_t KWordNightColours = 386;
constexpr int32_t KWordDayScheme = 395;
constexpr int32_t KWordNightScheme = 396;
constexpr int32_t KWordSafetyLock = 657;
constexpr int32_t KWordSafetySpeed = 798;
constexpr int32_t KWordSafetySpeedSet = 799;
constexpr int32_t KWordVolume = 800;
constexpr int32_t KWordAddressOrder = 872;

// The scheme numbers another application names and the scheme each selects.
constexpr int32_t KSchemeNumbers[16] = {1027, 1028, 1033, 1029, 1030, 1031, 1032, 1036,
                                        1035, 1034, 1039, 1038, 1040, 1041, 1100, 1037};

// Turns a scheme number into its position in the table, which is what the settings words store:
// 1033 gives 2, 1037 gives 15, an unlisted number -1. The order of the table is therefore part of
// the stored meaning and must not change.
int32_t SchemeIndex(int32_t aNumber) {
    for (int32_t i = 0; i < 16; ++i)
        if (KSchemeNumbers[i] == aNumber) return i;
    return -1;
}

}  // namespace

// ---- the map browser --------------------------------------------------------------------------------------

void CSDKRequestHandler::OpenMapBrowser() {
    // The screen gets the address of the handler's own record, so the record has to be filled in
    // before this call.
    OpenSdkScreen(KMapBrowser, &MapBrowseRecord(), KBackToOpener);
}

// Made on first use and then reused for every map browser command. Values of an earlier command
// are still in it, which is why the callers reset it before they fill it.
TParamsMapBrowseGadget& CSDKRequestHandler::MapBrowseRecord() {
    if (!iMapBrowse) iMapBrowse = std::make_unique<TParamsMapBrowseGadget>();
    return *iMapBrowse;
}

void CSDKRequestHandler::ShowPoint(const TPoint& aPoint, int32_t aZoom, int32_t aMarker) {
    TParamsMapBrowseGadget& record = MapBrowseRecord();
    record.Reset();
    // Clears the rectangle that an earlier ShowRectangleOnMap may have left in the shared record;
    // this command gives a centre and a scale instead.
    record.iFitRect = TRect();
    record.iCentre = aPoint;
    record.iScale = aZoom;
    record.iMode = EMapBrowseShowPoint;
    // Only the lowest bit counts: 1 and 3 mark the point, 0 and 2 do not.
    if (aMarker & 1) {
        // The point is marked as the place shown.
        record.iMode = EMapBrowseShowLocation;
        record.iLocation.SetPosition(aPoint, 0, nullptr);
    }
    OpenMapBrowser();
}

// Copies the whole location into the record, so the caller may pass a local variable that ends
// before the screen does.
void CSDKRequestHandler::ShowLocation(const TLocation& aLocation) {
    TParamsMapBrowseGadget& record = MapBrowseRecord();
    record.Reset();
    record.iFitRect = TRect();
    record.iCentre = aLocation.iPoint;
    record.iScale = KDefaultZoom;
    record.iMode = EMapBrowseShowLocation;
    record.iLocation = aLocation;
    OpenMapBrowser();
}

int32_t CSDKRequestHandler::ShowCoordinatesOnMap() {
    if (!HasMapLoaded()) return ReplyResult(KSdkNoMap);
    // Field 0 is the command name, so the arguments are one fewer than the fields: "name|x|y|" has
    // three fields and gives 2.
    const int32_t count = iChannel ? iChannel->Record().FieldCount() - 1 : 0;
    for (int32_t i = 0; i < count; ++i)
        if (!IsNumberArgument(i)) return ReplyResult(KSdkBadArguments);
    const TPoint point(NumberArgument(0), NumberArgument(1));
    // Zoom and marker are used only when exactly four arguments came. With three, the third must
    // still be a number but has no effect: the point is shown at the default zoom, unmarked.
    if (count == 4) ShowPoint(point, NumberArgument(2), NumberArgument(3));
    else ShowPoint(point, KDefaultZoom, 0);
    return ReplyResult(KSdkDone);
}

int32_t CSDKRequestHandler::ShowRectangleOnMap() {
    if (!HasMapLoaded()) return ReplyResult(KSdkNoMap);
    for (int32_t i = 0; i < 4; ++i)
        if (!IsNumberArgument(i)) return ReplyResult(KSdkBadArguments);
    // The corners may come in either order. The rectangle is built from the smaller and larger
    // value of each pair, so 10 and 4 become left 4, right 10; the centre is the same both ways.
    const int32_t left = NumberArgument(0), top = NumberArgument(1), right = NumberArgument(2),
                  bottom = NumberArgument(3);
    TParamsMapBrowseGadget& record = MapBrowseRecord();
    record.Reset();
    // Added in 64 bits, since two large coordinates can exceed 32: 2000000000 twice makes
    // 4000000000, and half of that fits again.
    record.iCentre = TPoint(int32_t((int64_t(left) + right) / 2), int32_t((int64_t(top) + bottom) / 2));
    record.iScale = KDefaultZoom;
    record.iMode = EMapBrowseShowPoint;
    // The browser fits the rectangle into its view once it has laid out.
    record.iFitRect = TRect(std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom));
    OpenMapBrowser();
    return ReplyResult(KSdkDone);
}

// The common end of the address and postcode commands, called only once the lookup has given
// KSdkDone. The name is formatted before ShowLocation, because the record receives the location as
// it stands at that moment.
int32_t CSDKRequestHandler::ShowResolvedLocation(TLocation& aLocation) {
    aLocation.GetFormattedName(iEnvironment->SettingsWord(KWordAddressOrder) != 0, true);
    ShowLocation(aLocation);
    return ReplyResult(KSdkDone);
}

int32_t CSDKRequestHandler::ShowAddressOnMap() {
    TLocation location;
    int32_t flags = 0;
    // Any code other than KSdkDone is passed on unchanged as the reply. ShowAddressOnMapEx differs
    // only in the first argument, 4 in place of -1. The flags are filled by the call and not used
    // by either command.
    const int32_t code = AddressRequest(-1, location, flags);
    return code != KSdkDone ? ReplyResult(code) : ShowResolvedLocation(location);
}

int32_t CSDKRequestHandler::ShowAddressOnMapEx() {
    TLocation location;
    int32_t flags = 0;
    const int32_t code = AddressRequest(4, location, flags);
    return code != KSdkDone ? ReplyResult(code) : ShowResolvedLocation(location);
}

int32_t CSDKRequestHandler::ShowPostalCodeOnMap() {
    TLocation location;
    int32_t flags = 0;
    const int32_t code = PostcodeRequest(location, flags);
    return code != KSdkDone ? ReplyResult(code) : ShowResolvedLocation(location);
}

// ---- screens ------------------------------------------------------------------------------------------------

int32_t CSDKRequestHandler::SwitchToNavigatorView() {
    if (!HasMapLoaded()) return ReplyResult(KSdkNoMap);
    CGadgetControllerInterface* controller = iEnvironment->GetGadgetController();
    // Nothing is pushed when the driving view is already the current screen, so repeated commands
    // do not stack it. The answer is KSdkDone in both cases.
    if (controller && controller->CurrentGadgetId() != KDrivingView)
        controller->PushGadget(KDrivingView, TGadgetRecord(), KBackToDrivingView, 1);
    return ReplyResult(KSdkDone);
}

// Accepted and answered, with no further effect here.
int32_t CSDKRequestHandler::BringNavigatorToForeground() { return ReplyResult(KSdkDone); }

int32_t CSDKRequestHandler::FlashMessage() {
    // Argument 0 is the text to show and may be anything; only argument 1 has to be a number.
    if (!IsNumberArgument(1)) return ReplyResult(KSdkBadArguments);
    if (iEnvironment) iEnvironment->ShowFlashMessage(Tptr(Argument(0)), NumberArgument(1), KFlashImage, KFlashKind);
    return ReplyResult(KSdkDone);
}

int32_t CSDKRequestHandler::ShowConfirmDialog() {
    if (!HasMapLoaded()) return ReplyResult(KSdkNoMap);
    // The record is a member because the screen goes on using it after this method has returned.
    // It is made once and then overwritten, so a new question replaces the old one in the same
    // object.
    if (!iQuery) iQuery = std::make_unique<TParamsQueryGadget>();
    *iQuery = TParamsQueryGadget();
    // The question is kept in a member because it has to outlast the request: CSDKIdler::Answer
    // deletes a file channel, and its record with it, as soon as the command returns.
    iQuestion.Copy(Tptr(Argument(0)));
    iQuery->SetWithText(0, -1, -1, iQuestion);
    // -1 means "not answered yet"; OnQueryCommand acts only on an index of 0 or more.
    iQuery->iAnswerIndex = -1;
    iQuery->iEventHandler = this;
    OpenSdkScreen(KQueryScreen, iQuery.get(), KBackToOpener);
    // The answer is the reply: it goes out when the user gives it.
    return 1;
}

// Called with the dialog's commands. The code is handed back unchanged whether or not an answer
// was found.
int32_t CSDKRequestHandler::OnQueryCommand(int32_t aCode) {
    if (iQuery && iQuery->iAnswerIndex >= 0) {
        // Read first, then the record is cleared, and only then is the reply sent. With the index
        // back at -1, a further command from the same dialog finds no answer and cannot reply a
        // second time.
        const int32_t answer = iQuery->iAnswerAffirmative ? 1 : 0;
        iQuery->iAnswerIndex = -1;
        iQuery->iEventHandler = nullptr;
        OnQueryAnswered(answer);
    }
    return aCode;
}

// ---- settings -----------------------------------------------------------------------------------------------

void CSDKRequestHandler::SaveSettingsSoon() { iEnvironment->ScheduleSettingsSave(KSaveInMinutes); }

// Stores the wish, lets RestoreSoundOn work from it, then calls the hook that fits the resulting
// word. The hook follows KWordSoundOn and not aOn, so a wish for sound that leaves that word at 0
// ends in SoundOff. The order of the three steps matters.
void CSDKRequestHandler::ApplySoundWanted(int32_t aOn) {
    CGameSettings* settings = iEnvironment->GetSettings();
    if (!settings) return;
    (*settings)[KWordSoundWanted] = aOn;
    settings->RestoreSoundOn();
    if ((*settings)[KWordSoundOn]) iEnvironment->SoundHooks().SoundOn(0, 1);
    else iEnvironment->SoundHooks().SoundOff(0, 1);
    SaveSettingsSoon();
}

void CSDKRequestHandler::SetNightColours(int32_t aOn) {
    CGameSettings* settings = iEnvironment->GetSettings();
    // The mode is switched, the scheme applied and a save scheduled only on a real change. The
    // views are refreshed in any case.
    if (settings && (*settings)[KWordNightColours] != aOn) {
        // The mode is set before the scheme is applied, so that the scheme is chosen for the new
        // mode.
        settings->SetNightMode(1, aOn);
        iEnvironment->ColourSchemes().ApplyCurrentColourScheme();
        SaveSettingsSoon();
    }
    RefreshMapViews();
}

int32_t CSDKRequestHandler::ChangeSetting() {
    if (!IsNumberArgument(0)) return ReplyResult(KSdkBadArguments);
    if (!iEnvironment || !iEnvironment->GetSettings()) return ReplyResult(KSdkFailed);
    switch (NumberArgument(0)) {
        case 0: {
            // Sound already on: nothing to do, and the command still answers KSdkDone.
            if (iEnvironment->SettingsWord(KWordSoundOn) != 0) break;
            // Sound is turned on only when a voice can speak. Otherwise the user sees a message on
            // the screen, while the other application still gets KSdkDone.
            CVoiceManager* voices = iEnvironment->GetVoiceManager();
            if (voices && voices->IsVoiceOutputAvailable()) ApplySoundWanted(1);
            else ShowFlashText("StrErrNoVoiceSelected");
            break;
        }
        case 1:
            if (iEnvironment->SettingsWord(KWordSoundOn) != 0) ApplySoundWanted(0);
            break;
        case 2: SetNightColours(1); break;
        case 3: SetNightColours(0); break;
        case 4:
        case 5:
            // Setting 4 stores 0 and setting 5 stores 1 in the safety lock word.
            SetWord(KWordSafetyLock, NumberArgument(0) - 4);
            SaveSettingsSoon();
            RefreshMapViews();
            break;
        // Unknown settings leave here, before anything has been changed.
        default: return ReplyResult(KSdkFailed);
    }
    return ReplyResult(KSdkDone);
}

// Argument 0 picks the property and argument 1 is its value. A property that was changed leaves
// the switch by break and so reaches the save and refresh at the end; refused values return
// earlier and store nothing.
int32_t CSDKRequestHandler::SetNavigatorProperty() {
    if (!IsNumberArgument(0) || !IsNumberArgument(1)) return ReplyResult(KSdkBadArguments);
    if (!iEnvironment || !iEnvironment->GetSettings()) return ReplyResult(KSdkFailed);
    const int32_t value = NumberArgument(1);
    switch (NumberArgument(0)) {
        case 0:
        case 1: {
            // What is stored is the position in the table, not the number received: 1033 is saved
            // as 2. An unlisted number returns 0 with no reply sent from here, whereas a value out
            // of range below is answered with KSdkFailed.
            const int32_t scheme = SchemeIndex(value);
            if (scheme < 0) return 0;  // declined
            SetWord(NumberArgument(0) == 0 ? KWordDayScheme : KWordNightScheme, scheme);
            iEnvironment->ColourSchemes().ApplyCurrentColourScheme();
            break;
        }
        case 2:
            // 10 and 100 are themselves allowed.
            if (value < 10 || value > 100) return ReplyResult(KSdkFailed);
            SetWord(KWordVolume, value);
            // The volume is stored even when there are no audio preferences to apply it to at
            // once.
            if (Audio::IAudioPreferences* audio = iEnvironment->GetAudioPreferences()) audio->SetVolumeLevel(value);
            break;
        case 3:
            if (value < 0 || value > 500) return ReplyResult(KSdkFailed);
            // The three words belong together: the speed, the mark that one has been set, and the
            // lock, which is cleared. A lock turned on through ChangeSetting with 5 is thus off
            // again after this.
            SetWord(KWordSafetySpeed, value);
            SetWord(KWordSafetySpeedSet, 1);
            SetWord(KWordSafetyLock, 0);
            break;
        // Accepted without effect, and so without a save or a refresh.
        case 4: return ReplyResult(KSdkDone);
        default: return ReplyResult(KSdkFailed);
    }
    SaveSettingsSoon();
    RefreshMapViews();
    return ReplyResult(KSdkDone);
}

int32_t CSDKRequestHandler::SwitchMap() {
    if (!iEnvironment) return ReplyResult(KSdkFailed);
    // The lister held so far is released before a lister is asked for, so the search does not run
    // on the old one.
    iEnvironment->ReleaseMapLister();
    CMapLister* lister = iEnvironment->GetMapLister();
    if (!lister) return ReplyResult(KSdkFailed);
    // Both names are turned into keys and the keys compared, not the raw texts. An empty key
    // matches no map, so an empty argument ends in KSdkFailed.
    const std::string wanted = namekey::FromUtf8(Argument(0));
    for (int32_t i = 0; i < lister->Count(); ++i) {
        if (wanted.empty() || namekey::FromText(lister->GetMapName(i)) != wanted) continue;
        // LoadMap gets a copy of the folder, so it does not depend on text held by the lister. The
        // first map with the wanted name decides: if it fails to load, no later one is tried.
        Tbuf<512> folder;
        folder.Copy(lister->GetMapFolder(i));
        if (iEnvironment->LoadMap(folder, i) != 0) return ReplyResult(KSdkFailed);
        return ReplyResult(KSdkDone);
    }
    return ReplyResult(KSdkFailed);
}

int32_t CSDKRequestHandler::ShowExactDestination() {
    if (!HasMapLoaded()) return ReplyResult(KSdkNoMap);
    if (!IsNumberArgument(0)) return ReplyResult(KSdkBadArguments);
    CMapRenderer* renderer = iEnvironment->MapRenderer();
    if (!renderer) return ReplyResult(KSdkFailed);
    // Any number other than 0 turns it on.
    renderer->SetShowExactDestination(NumberArgument(0) != 0);
    RefreshMapViews();
    return ReplyResult(KSdkDone);
}

// The argument is checked and the command acknowledged; nothing is changed.
int32_t CSDKRequestHandler::SetRouteSummaryVisible() {
    if (!IsNumberArgument(0)) return ReplyResult(KSdkBadArguments);
    return ReplyResult(KSdkDone);
}

// ---- the client overlay ----------------------------------------------------------------------------------

int32_t CSDKRequestHandler::UseGFFile() {
    if (!HasMapLoaded()) return ReplyResult(KSdkNoMap);
    const char* name = Argument(0);
    // An empty name takes the present overlay away: loading nothing replaces it.
    if (!*name) {
        iEnvironment->ClientOverlay().Load(nullptr, 0);
        RefreshMapViews();
        return ReplyResult(KSdkDone);
    }
    // The overlay file is read from the data folder by its name alone.
    Tbuf<512> path;
    if (!FolderFilePath(KDataFolder, name, path)) return ReplyResult(KSdkFailed);
    const TOsPath osPath(path);
    // Opened as binary, so that no system translates line ends inside the records.
    std::FILE* file = std::fopen(osPath.Get(), "rb");
    if (!file) return ReplyResult(KSdkFailed);
    std::vector<uint8_t> bytes;
    uint8_t block[4096];
    size_t got = 0;
    // Reading stops soon after the limit is passed, so a huge file is never held whole. A file of
    // exactly 4194304 bytes is accepted; one byte more ends the loop with the size above the limit
    // and is refused below.
    while ((got = std::fread(block, 1, sizeof block, file)) > 0 && bytes.size() <= KMaxOverlayBytes)
        bytes.insert(bytes.end(), block, block + got);
    std::fclose(file);
    // Tested after the file is closed, so that refusing it leaves no open handle.
    if (bytes.size() > KMaxOverlayBytes) return ReplyResult(KSdkFailed);
    // The records are checked before the renderer walks them.
    if (iEnvironment->ClientOverlay().Load(bytes.data(), int32_t(bytes.size())) != 0) return ReplyResult(KSdkFailed);
    RefreshMapViews();
    return ReplyResult(KSdkDone);
}

int32_t CSDKRequestHandler::EnableGFRecord() {
    if (!HasMapLoaded()) return ReplyResult(KSdkNoMap);
    if (!IsNumberArgument(0) || !IsNumberArgument(1)) return ReplyResult(KSdkBadArguments);
    // Only the low byte of the second argument counts: 257 shows the record, 256 hides it.
    iEnvironment->ClientOverlay().SetVisible(uint32_t(NumberArgument(0)), (NumberArgument(1) & 0xFF) != 0 ? 1 : 0);
    RefreshMapViews();
    return ReplyResult(KSdkDone);
}
