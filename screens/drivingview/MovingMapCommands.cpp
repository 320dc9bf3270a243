// What the driver's keys and taps do on the driving view. Every key ends in
// HandleCommand as a command code (the view's HandleKey takes none); the
// pointer's release turns a tap on a button into a command, an action or a
// shortcut. Most commands change the sound (volume, sound on, music track),
// the map (zoom, 2D and 3D) or open a screen.
#include <algorithm>
#include <cstdio>

#include "app/GameEnvironment.h"
#include "app/environment/PhoneOverlays.h"
#include "app/environment/EnvironmentLook.h"
#include "app/settings/GameSettings.h"
#include "app/voices/VoiceManager.h"
#include "device/PDDevice.h"
#include "graphics/transitions/TransitionManager.h"
#include "guidance/InstructionList.h"
#include "guidance/InstructionVoice.h"
#include "music/MusicServer.h"
#include "routing/PlanningHandler.h"
#include "screens/drivingview/MovingMapGadget.h"
#include "screens/drivingview/Rects.h"
#include "tracking/GpsTracker.h"
#include "ui/framework/GadgetController.h"

namespace {

// Screen numbers for OpenGadget. The KResult numbers further down go with them as its third
// argument, so a screen opened with the wrong pair would report back under another screen's
// result.
constexpr int32_t KMainMenu = 29;
constexpr int32_t KQuickMenuScreen = 227;
constexpr int32_t KTripComputer = 266;
constexpr int32_t KFrequentDestinations = 300;

// Numbers for IsFeatureEnabled. They live apart from the KWord numbers below, which index the
// settings; the two kinds are plain int32_t, so the compiler does not notice a mix-up.
constexpr int32_t KFeatureMusicPlayer = 42;
constexpr int32_t KFeatureIpod = 43;
constexpr int32_t KFeatureFullVolumeRange = 53;
constexpr int32_t KFeaturePhone = 67;
constexpr int32_t KFeatureCallDisplay = 71;
constexpr int32_t KFeatureTripStatistics = 137;
constexpr int32_t KFeatureTripReporting = 143;
constexpr int32_t KFeatureStatusBar = 158;
constexpr int32_t KFeatureTarrowinView = 163;
constexpr int32_t KFeatureFrequentDestinations = 164;

// Indexes into the settings words, read through SettingsWord or written through (*settings)[...].
// A write through the index changes the setting itself, not a copy.
constexpr int32_t KWordSoundOn = 371;
constexpr int32_t KWordSoundSaved = 372;
constexpr int32_t KWordSpeedVolume1 = 375;
constexpr int32_t KWordSpeedVolume2 = 376;
constexpr int32_t KWordStoredVolume = 377;
constexpr int32_t KWordBluetooth = 388;
constexpr int32_t KWordFlightMode = 390;
constexpr int32_t KWord2D = 659;
constexpr int32_t KWordVolume = 800;
constexpr int32_t KWordQuickReportOn = 38937;
constexpr int32_t KWordVoiceGuidance = 39006;
constexpr int32_t KWordFrequentOn = 39622;
constexpr int32_t KWordTarrowinFlat = 39881;
constexpr int32_t KWordTarrowin2D = 39883;
constexpr int32_t KWordTarrowinRoute = 39884;

// Text numbers for GetText and the flash message calls; the strings themselves come from the text
// table at run time.
constexpr int32_t KTextNoSound = 88;             // StrNoSound
constexpr int32_t KTextNoRoute = 105;            // StrNoRoute
constexpr int32_t KTextNoHeadset = 1400;         // StrNoHeadsetDiscovered2
constexpr int32_t KTextHeadsetConnecting = 1406; // StrHeadsetConnecting
constexpr int32_t KTextBluetoothOff = 360;       // StrBTDisabled
constexpr int32_t KTextFlightModeOff = 4162;     // StrFlightModeFeatureDisabled
constexpr int32_t KTextBluetooth = 4166;         // StrBluetooth
constexpr int32_t KTextJukebox = 2446;           // StrMsgPrefixJukeBox
constexpr int32_t KTextIpod = 2447;              // StrMsgPrefixiPod
constexpr int32_t KTextNoTrack = 2451;           // StrMsgNoTrackActive
constexpr int32_t KTextNoVoice = 769;            // StrErrNoVoiceSelected
constexpr int32_t KTextVoiceDisabled = 4546;     // StrVoiceRemainsDisabled

// The KFlash values are how long a message stays. KSliderHideMs is added to TickCountMs, so it is
// in milliseconds: a slider touched at 10000 is due to hide at 13000.
constexpr int32_t KFlashShort = 1500;
constexpr int32_t KFlashConnecting = 1502;
constexpr int32_t KFlashHeadset = 3001;
constexpr int32_t KSliderHideMs = 3000;
constexpr int32_t KVolumeChime = 12;
constexpr int32_t KResultQuickMenu = 350300;
constexpr int32_t KResultFrequent = 350600;

// The answer can be null with an environment too, so callers test the server again before they use
// it.
CMusicServer* MusicOf(CGameEnvironment* aEnvironment) { return aEnvironment ? aEnvironment->MusicServer() : nullptr; }

// Decides for QuickMenuButton only when the phone connection value is exactly 1; a higher value
// passes there without the model being asked.
bool IsPhoneBoxModel(int32_t aModel) {
    switch (aModel) {
        case 12: case 13: case 16: case 17: case 22: case 29: case 30: case 42: return true;
        default: return false;
    }
}

}  // namespace

// ---- what the commands read --------------------------------------------------------------------------

int32_t CMovingMapGadget::PhoneConnectionValue() {
    // The environment keeps no phone object: no phone is ever connected.
    return iEnvironment ? iEnvironment->IsPhoneConnectedWith(0) : 0;
}

// Gives 0 at once without the phone feature or a connection. VolumeUp passes 1, while VolumeDown
// and VolumeSliderCommand pass 0.
int32_t CMovingMapGadget::IsPhoneAudio(int32_t aVolumeUpForm) {
    if (!IsFeatureEnabled(KFeaturePhone) || PhoneConnectionValue() == 0) return 0;
    // With a phone connected the sound goes through it when the audio path
    // is the hands-free one; the device layer of this build has none, and
    // without a phone object the audio route counts as free.
    const int32_t handsFree = 0;
    const int32_t routeFree = 1;
    // The volume-up form asks only for the hands-free path; the other form also counts a route
    // that is not free. With handsFree 0 and routeFree 1 both forms give 0.
    return aVolumeUpForm ? handsFree : (handsFree || !routeFree) ? 1 : 0;
}

// One of the two features is enough. The answer decides whether codes 22 and 23 change the track
// or fall back to the volume.
int32_t CMovingMapGadget::HasMusicFeatures() {
    return IsFeatureEnabled(KFeatureMusicPlayer) || IsFeatureEnabled(KFeatureIpod) ? 1 : 0;
}

// Answers 1 when there is no voice to hear: none loaded, no computer voice chosen and no phone
// audio. VolumeUp ignores the answer, VolumeDown stops on it, and VolumeSliderCommand turns it
// round into voiceOk.
int32_t CMovingMapGadget::NoVoiceTest(int32_t aPhoneAudio) {
    CVoiceManager* voices = iEnvironment ? iEnvironment->GetVoiceManager() : nullptr;
    const bool loaded = voices && voices->HasLoadedVoice();
    const bool computer = voices && voices->IsComputerVoiceSelected();
    if (loaded || aPhoneAudio || computer) return 0;
    // Music that plays keeps the notice back (a selected source, neither
    // paused nor held since the sound went off): the keys set its volume.
    CMusicServer* music = HasMusicFeatures() ? MusicOf(iEnvironment) : nullptr;
    const bool musicPlays = music && music->SelectSource() != CMusicServer::KSourceNone && !music->IsPaused() &&
                            !music->IsPausedBySoundOff();
    // Only the notice depends on the music; the answer stays 1 while a song plays, so callers
    // still learn that there is no voice.
    if (!musicPlays) FlashTextById(KTextNoVoice, KFlashShort);
    return 1;
}

// Passes the volume to the sound layer and leaves the setting alone. Callers store KWordVolume
// first and hand over the stored value, which keeps the two equal.
void CMovingMapGadget::ApplyVolume(int32_t aVolume) {
    if (iEnvironment) iEnvironment->SoundHooks().SetVolume(aVolume);
}

// ---- commands ----------------------------------------------------------------------------------------

int32_t CMovingMapGadget::HandleCommand(int32_t aCode) {
    // The answer tells the caller whether the code was known: 0 without an environment or for a
    // code outside the switch, 1 for a known code, even when its conditions leave nothing to do.
    if (!iEnvironment) return 0;
    CGameSettings* settings = GetSettings();
    // In lock mode codes 147, 22 and 23 get their own meaning and return here, before the
    // handedness adjustment. Other codes fall through to the common switch below.
    if (LockMode() == 1) {
        switch (aCode) {
            case 147:
                // Played as a tap on the middle of the button, so the key passes through the same
                // checks in PointerUp as a finger would. Without the button the key is taken and
                // does nothing.
                if (IsHotspotPresent(KQuickMenu)) PointerUp(GetHotspot(KQuickMenu).Centre());
                return 1;
            case 22:
                // With the slider open, 22 and 23 turn the volume up and down; with it closed, 22
                // opens the slider and 23 runs an action. iKnobHeld is set before the nested call
                // so that it already holds while the volume changes.
                if (iSliderShown) {
                    iKnobHeld = 1;
                    return HandleCommand(4);
                }
                return HandleCommand(42);
            case 23:
                if (iSliderShown) {
                    iKnobHeld = 1;
                    return HandleCommand(5);
                }
                ExecuteAction(700006);
                return 1;
            default: break;
        }
    }
    // The switch works on this copy, while the lock mode cases above saw the code as it came in. A
    // case that calls HandleCommand again sends its new code through the adjustment once more.
    int32_t c = aCode;
    AdjustKeyForHandedness(c);
    // Opens the main menu on a page with one item focused. The parameters sit in a member because
    // OpenGadget gets a pointer to them, and they are reset first because the quick menu uses the
    // same member.
    auto mainMenu = [&](int32_t aKind, int32_t aValue) {
        iMenuParams.Reset();
        iMenuParams.iPage = aKind;
        iMenuParams.iFocusedItem = aValue;
        OpenGadget(KMainMenu, &iMenuParams, KResultRelayout);
    };
    switch (c) {
        case -1006: mainMenu(64, 0); return 1;
        // The codes count down from -1000, so the subtraction gives the item: -1000 gives 0, -1001
        // gives 1 and -1004 gives 4. Code -1002, item 2, has its own case below.
        case -1004: case -1003: case -1001: case -1000: mainMenu(8, -1000 - c); return 1;
        case -1002:
            // The list opens only with the feature, the setting and a first stored destination,
            // whose id must not be negative. If one is missing, the main menu opens at item 2, as
            // the formula above would give for -1002.
            if (IsFeatureEnabled(KFeatureFrequentDestinations) && SettingsWord(KWordFrequentOn) && settings &&
                settings->GetFrequentDestinationId(0) >= 0) {
                iFrequentParams = TFrequentDestinationsParams();
                iFrequentParams.iKind = 1;
                iFrequentParams.iWord2 = -1;
                iFrequentParams.iWord3 = 1;
                iFrequentParams.iLocation.Reset();
                iFrequentParams.iWord5 = iFrequentParams.iWord6 = -1;
                OpenGadget(KFrequentDestinations, &iFrequentParams, KResultFrequent);
            } else {
                mainMenu(8, 2);
            }
            return 1;
        // Taken without effect: the answer 1 tells the caller that the key is used up.
        case -1005: return 1;
        case 4: VolumeUp(); return 1;
        case 5: VolumeDown(); return 1;
        case 6:
        case 27:
            // In lock mode these two codes switch between 2D and 3D. Otherwise they toggle the
            // sound, but only on a 640 by 320 canvas; on other sizes the key is taken and nothing
            // happens.
            if (LockMode() == 1) return HandleCommand(9);
            if (iCanvas && iCanvas->Width() == 640 && iCanvas->Height() == 320) return HandleCommand(8);
            return 1;
        case 8:
            if (settings) {
                // The toggle comes first and the word is read after it, so the hook called below
                // matches the new state. Read earlier, it would start the sound when it has just
                // been switched off.
                settings->ToggleSoundOn();
                if ((*settings)[KWordSoundOn]) iEnvironment->SoundHooks().SoundOn(0, 1);
                else iEnvironment->SoundHooks().SoundOff(0, 1);
            }
            HighlightHotspot(KMap);
            if (SettingsWord(KWordSoundOn)) ShowVolume(1);
            else FlashTextById(KTextNoSound, KFlashShort);
            return 1;
        case 9: Switch2D3D(); return 1;
        case 13:
            // The first press only closes the slider and arms the voice notice again; with the
            // slider already closed, the code goes on as 14.
            if (iSliderShown) {
                iSliderShown = 0;
                iVoiceNoticeArmed = 1;
                // The rectangle covers one pixel at the slider's top left corner, not the slider's
                // area: with left 10 and top 20 it is 10, 20, 11, 21.
                HighlightHotspotsInRect(TRect(iVolumeSliderRect.left, iVolumeSliderRect.top,
                                              iVolumeSliderRect.left + 1, iVolumeSliderRect.top + 1));
                return 1;
            }
            return HandleCommand(14);
        case 14: case 19: case 109: ExecuteAction(329001); return 1;
        case 15:
            // Full volume in one step, offered only while the slider is open; otherwise the code
            // is taken and the volume stays.
            if (iSliderShown && settings) {
                (*settings)[KWordVolume] = 100;
                SetVolume(100);
                // Ends a drag in progress. Otherwise PointerUp would take the finger's release as
                // the slider's last position and overwrite the 100 just set.
                iSliderDragging = 0;
                iSliderHideAt = TickCountMs() + KSliderHideMs;
                HighlightHotspotsInRect(TRect(iVolumeSliderRect.left, iVolumeSliderRect.top,
                                              iVolumeSliderRect.left + 1, iVolumeSliderRect.top + 1));
            }
            return 1;
        case 20: case 43: case 73: case 105: {
            // Zooms in by cutting the scale to two thirds in whole numbers, not below 32: 300
            // becomes 200, and 40 gives 26, which is lifted to 32.
            int32_t* scale = GetActiveScale();
            *scale = std::max(32, (2 * *scale) / 3);
            iAutoZoomDelay.Start();
            StopMapPass();
            return 1;
        }
        case 21: case 45: case 79: case 111: {
            // Zooms out by half as much again, up to 12288: 200 becomes 300, and 10000 gives
            // 15000, which is cut to 12288. The product is made in 64 bits so that it cannot
            // overflow. Rounding makes in and out inexact opposites: 100 goes to 66 and back to
            // 99.
            int32_t* scale = GetActiveScale();
            *scale = std::min(12288, int32_t((3 * int64_t(*scale)) / 2));
            iAutoZoomDelay.Start();
            StopMapPass();
            return 1;
        }
        case 22:
            if (HasMusicFeatures()) ChangeTrack(0);
            else VolumeDown();
            return 1;
        case 23:
            if (HasMusicFeatures()) ChangeTrack(1);
            else VolumeUp();
            return 1;
        case 26:
            // Music resume: the open track's pause is toggled.
            if (HasMusicFeatures()) {
                // TogglePause is called only with songs in the queue and an active engine;
                // otherwise the key is taken without effect.
                CMusicServer* music = MusicOf(iEnvironment);
                if (music && music->QueueCount() > 0 && music->IsActive()) music->TogglePause(1);
            }
            return 1;
        // Seven codes share one command. This class itself sends 32 after a slider drag, 35 after
        // a volume key and 42 from taps on the panel or status bar.
        case 32: case 35: case 42: case 48: case 55: case 56: case 57: VolumeSliderCommand(); return 1;
        // The offset maps the six codes to neighbouring actions: 49 gives 329013 and 54 gives
        // 329018. The range must stay unbroken for the sum to hold.
        case 49: case 50: case 51: case 52: case 53: case 54: ExecuteAction(c + 328964); return 1;
        case 67: case 99:
            if (MSettingsService* service = iEnvironment->SettingsService()) service->SaveSettings(0);
            HighlightHotspot(KMap);
            return 1;
        case 69: case 101: ExecuteAction(350200); return 1;
        case 77: ExecuteAction(329000); return 1;
        case 80: case 112: ExecuteAction(329003); return 1;
        case 84:
            // The transition is started before the action, so it is in place when the action
            // changes the screen.
            StartTransition(21);
            ExecuteAction(329004);
            return 1;
        case 146: QuickMenuKey(); return 1;
        default: return 0;
    }
}

void CMovingMapGadget::VolumeUp() {
    CGameSettings* settings = GetSettings();
    if (!settings) return;
    const int32_t phone = IsPhoneAudio(1);
    // The result is dropped on purpose of the flow here: the notice may show, yet the volume still
    // rises. VolumeDown, in contrast, stops.
    NoVoiceTest(phone);
    (*settings)[KWordSoundSaved] = 1;
    // The saved word was set to 1 just before, so that the restore brings the sound back on
    // whatever was saved earlier. The order of the two matters.
    settings->RestoreSoundOn();
    iEnvironment->SoundHooks().SoundOn(0, 0);
    int32_t& volume = (*settings)[KWordVolume];
    // Goes up to the next multiple of ten, at most 100: 47 becomes 50, 50 becomes 60 and 95
    // becomes 100. volume is a reference, so this line already changes the setting.
    volume = std::min(100, volume / 10 * 10 + 10);
    // With one of the speed volume settings on, the tracker works out the volume from the setting
    // stored above. Without a tracker, or with phone audio, the stored value goes straight to the
    // sound layer.
    if (((*settings)[KWordSpeedVolume1] || (*settings)[KWordSpeedVolume2]) && !phone && Tracker())
        Tracker()->UpdateSpeedVolume(1);
    else
        ApplyVolume(volume);
    EndVolumeChange();
}

void CMovingMapGadget::VolumeDown() {
    CGameSettings* settings = GetSettings();
    if (!settings) return;
    const int32_t phone = IsPhoneAudio(0);
    // Returns before a setting is touched, so with no voice the volume and the sound switch keep
    // their values.
    if (NoVoiceTest(phone)) return;
    (*settings)[KWordSoundSaved] = 1;
    settings->RestoreSoundOn();
    iEnvironment->SoundHooks().SoundOn(0, 0);
    int32_t& volume = (*settings)[KWordVolume];
    // Goes down to the next lower multiple of ten: 47 becomes 40 and 50 becomes 40.
    volume = volume % 10 ? volume / 10 * 10 : volume - 10;
    // The key stops at 10 and cannot silence the sound: 10 gives 0 above and is lifted back to 10,
    // and so is 7.
    volume = std::max(10, volume);
    if (((*settings)[KWordSpeedVolume1] || (*settings)[KWordSpeedVolume2]) && !phone && Tracker())
        Tracker()->UpdateSpeedVolume(1);
    else
        ApplyVolume(volume);
    EndVolumeChange();
}

// Common ending of both volume keys. It uses iEnvironment untested, relying on HandleCommand
// having returned early without one.
void CMovingMapGadget::EndVolumeChange() {
    CVoiceManager* voices = iEnvironment->GetVoiceManager();
    // The notice comes up only on a key that finds the slider closed, with the sound on, voice
    // guidance off and a voice output available. It clears the armed flag, which ShowVolume then
    // gets; code 13 sets the flag again.
    if (!iSliderShown && SettingsWord(KWordSoundOn) && !SettingsWord(KWordVoiceGuidance) && voices &&
        voices->IsVoiceOutputAvailable()) {
        iVoiceNoticeArmed = 0;
        FlashTextById(KTextVoiceDisabled, KFlashShort);
    }
    ShowVolume(iVoiceNoticeArmed);
    // An open slider just gets three more seconds. A closed one is opened through the slider
    // command, which can also repeat the instruction while the driver is being guided.
    if (iSliderShown) iSliderHideAt = TickCountMs() + KSliderHideMs;
    else HandleCommand(35);
}

void CMovingMapGadget::ChangeTrack(int32_t aNext) {
    if (LockMode() == 1) return;
    // The queue's next or previous song, with the engine's own message,
    // when a song is open or the source is ready; music the user paused
    // plays on with the new song.
    CMusicServer* music = MusicOf(iEnvironment);
    // An active engine or an available source will do, but the queue must hold a song. Otherwise
    // the method goes on to the message that no track is active.
    if (music && music->QueueCount() > 0 && (music->IsActive() || music->IsAvailable())) {
        if (aNext) music->Next(1, 1);
        else music->Previous(1, 1);
        // Checked after the song has changed, so the toggle starts the new song and not the old
        // one.
        if (music->IsPausedByUser()) music->TogglePause(1);
        return;
    }
    Tbuf<160> text;
    // The active engine is tested for null first; otherwise a missing active engine and a missing
    // iPod engine would compare equal and choose the iPod text.
    const bool ipod = music && music->ActiveEngine() && music->ActiveEngine() == music->GetEngine(CMusicServer::KSourceIpod);
    text.CopyZ(GetText(ipod ? KTextIpod : KTextJukebox));
    text.Append(Tptr(": "));
    text.Append(Tptr(GetText(KTextNoTrack)));
    ShowFlashMessage(text.PtrZ(), KFlashShort);
}

void CMovingMapGadget::Switch2D3D() {
    CGameSettings* settings = GetSettings();
    if (!settings) return;
    if (IsFeatureEnabled(KFeatureTarrowinView)) {
        // Leaving the 3D view with the flat word set first clears that word and applies the arrow
        // view's option again, before the map itself is toggled.
        if (!(*settings)[KWord2D] && (*settings)[KWordTarrowinFlat]) {
            (*settings)[KWordTarrowinFlat] = 0;
            SetTarrowinViewOption();
        }
        // With a route only the route word is set. Without one, KWordTarrowin2D gets the opposite
        // of KWord2D, so 0 gives 1; this must come before the toggle below, or it would read the
        // changed word.
        if (iEnvironment->HasRouteWithInstructions()) {
            (*settings)[KWordTarrowinRoute] = 1;
        } else {
            (*settings)[KWordTarrowin2D] = (*settings)[KWord2D] ? 0 : 1;
            (*settings)[KWordTarrowinRoute] = 0;
        }
    }
    settings->ToggleMapView2D();
    Layout();
}

void CMovingMapGadget::QuickMenuKey() {
    CGameSettings* settings = GetSettings();
    // With several items the driver chooses from a menu; with fewer the first item runs at once.
    // The -1 passed as second argument stands where QuickMenuButton passes its hotspot, as a key
    // touches none.
    if (settings && settings->HasSeveralQuickMenuItems()) {
        iMenuParams.Reset();
        OpenGadget(KQuickMenuScreen, &iMenuParams, KResultQuickMenu);
        MarkCurrentPosition();
        return;
    }
    ExecuteShortcut(settings ? settings->FirstQuickMenuItem() : -1, -1);
}

void CMovingMapGadget::MarkCurrentPosition() {
    // The camera manager marks the position a report would be made at; the
    // camera service takes the report itself when the driver sends one.
    CGpsTracker* tracker = Tracker();
    // Written only when the position is known; otherwise iReportPoint keeps the point of an
    // earlier mark.
    if (tracker && PositionKnown()) iReportPoint = tracker->GetDisplayPosition();
}

// With the slider closed, this brings the sound back if it was off and opens the slider; without
// active guidance it then skips the instruction. With the slider open, it goes straight to
// repeating the instruction.
void CMovingMapGadget::VolumeSliderCommand() {
    CGameSettings* settings = GetSettings();
    if (!settings) return;
    const int32_t phone = IsPhoneAudio(0);
    int32_t voiceOk = NoVoiceTest(phone) ? 0 : 1;
    int32_t switchedOn = 0;
    // Set while music the sound's switching off held waits to play on.
    int32_t musicResume = 0;
    bool goOn = true;
    if (!iSliderShown) {
        // The sound comes back on unless a selected source's music plays
        // on unpaused; music the user paused stays paused.
        CMusicServer* music = HasMusicFeatures() ? MusicOf(iEnvironment) : nullptr;
        int32_t soundBack = 1, userPaused = 0;
        if (music) {
            // With a source selected, the pause state decides: paused music gives 1 and the sound
            // comes back, playing music gives 0 and it stays off. Without a source the answer is
            // 1.
            soundBack = music->SelectSource() == CMusicServer::KSourceNone ? 1 : music->IsPaused();
            userPaused = music->IsPausedByUser();
        }
        if (!(*settings)[KWordSoundOn]) {
            // Read before the sound is switched on, so that the calls below cannot change the hold
            // before it is noted.
            if (music) musicResume = music->IsPausedBySoundOff();
            (*settings)[KWordSoundSaved] = soundBack;
            settings->RestoreSoundOn();
            iEnvironment->SoundHooks().SoundOn(1, userPaused ? 0 : 1);
            // Set even when soundBack was 0 and the sound stayed off, which is why the ending
            // tests KWordSoundOn as well.
            switchedOn = 1;
            // A volume of 0 is possible with this feature; without the stored volume the sound
            // would come back on and still be silent.
            if (IsFeatureEnabled(KFeatureFullVolumeRange) && (*settings)[KWordVolume] == 0)
                (*settings)[KWordVolume] = (*settings)[KWordStoredVolume];
            ApplyVolume((*settings)[KWordVolume]);
            ShowVolume(1);
        }
        ShowVolumeSlider();
        if (IsHotspotPresent(KPanelTouch)) StartTransition(18);
        CGpsTracker* tracker = Tracker();
        // Guiding needs a route with instructions and a tracker whose route state is 2. Without it
        // there is nothing to repeat, so a chime lets the volume be heard and goOn drops the
        // instruction.
        const bool guiding = iEnvironment->HasRouteWithInstructions() && tracker && tracker->GetRouteState() == 2;
        if (!guiding) {
            if (phone) return;
            // Clears musicResume through the reference, so the same call in the ending below does
            // nothing more.
            ResumeHeldMusic(musicResume);
            if (voiceOk && SettingsWord(KWordVoiceGuidance)) PlaySound(KVolumeChime);
            goOn = false;
        }
    }
    if (goOn) {
        if (phone) return;
        RepeatInstruction(voiceOk, musicResume);
    }
    // The ending: the held music, the voice switch of the arrow view, and
    // the headset of the devices that have one.
    ResumeHeldMusic(musicResume);
    if (IsFeatureEnabled(KFeatureTarrowinView) && switchedOn && (*settings)[KWordSoundOn]) {
        CVoiceManager* voices = iEnvironment->GetVoiceManager();
        // Reached only when this command has just brought the sound on. The message tells the
        // driver that the voice stays silent, either by the setting or for lack of a voice output.
        if (!SettingsWord(KWordVoiceGuidance) || !(voices && voices->IsVoiceOutputAvailable()))
            iEnvironment->QueueFlashMessage(Tptr(GetText(KTextVoiceDisabled)), 3002, 496, 25, 0);
    }
    const int32_t model = CPDDevice::Instance().ModelId();
    if (model == 9 || model == 20) {
        // No headset is ever paired in this build.
        const bool headsetKnown = false;
        if (!headsetKnown) FlashTextById(KTextNoHeadset, KFlashHeadset);
        else if (SettingsWord(KWordFlightMode)) ShowFlashMessageById(KTextFlightModeOff, KTextBluetooth, KFlashShort);
        else if (!SettingsWord(KWordBluetooth)) FlashTextById(KTextBluetoothOff, KFlashShort);
        else FlashTextById(KTextHeadsetConnecting, KFlashConnecting);
    }
}

void CMovingMapGadget::ResumeHeldMusic(int32_t& aMusicResume) {
    if (!aMusicResume) return;
    // Cleared before the toggle because the command calls this from several places. A second
    // toggle would pause the music again.
    aMusicResume = 0;
    CMusicServer* music = HasMusicFeatures() ? MusicOf(iEnvironment) : nullptr;
    // Through the server, which also clears its note of the hold.
    if (music) music->TogglePause(1);
}

// The early returns leave aMusicResume set, so music still held is resumed by the caller's ending.
// Sound off and a missing route are told to the driver; the other obstacles end it silently.
void CMovingMapGadget::RepeatInstruction(int32_t aVoiceOk, int32_t& aMusicResume) {
    if (!SettingsWord(KWordSoundOn)) {
        FlashTextById(KTextNoSound, KFlashShort);
        return;
    }
    if (!iEnvironment->HasRouteWithInstructions()) {
        FlashTextById(KTextNoRoute, KFlashShort);
        return;
    }
    CPlanningHandler* planner = iEnvironment->GetPlanningHandler();
    if (iPlanningShown && planner && planner->IsPlanningInForeground()) return;
    // The music plays on before the voice is checked, so a missing voice does not keep it waiting.
    ResumeHeldMusic(aMusicResume);
    CVoiceManager* voices = iEnvironment->GetVoiceManager();
    MInstructionToVoice* voice = InstructionVoice();
    CInstructions* list = iEnvironment->GetInstructions();
    if (!aVoiceOk || !voices || !voices->IsVoiceOutputAvailable() || !voice || !list) return;
    CGpsTracker* tracker = Tracker();
    const TGuidanceFacts facts = GatherGuidanceFacts();
    if (tracker && tracker->IsFollowingRoute()) {
        // On the route, the last announcement is repeated with the present index and distance. If
        // nothing has been spoken yet, the current instruction is announced, provided its index
        // lies inside the list.
        if (voice->HasLast()) {
            voice->RepeatLast(facts.iInstructionIndex, facts.iDistance);
        } else if (facts.iInstructionIndex >= 0 && facts.iInstructionIndex < list->Count()) {
            voice->AnnounceInstruction(list->GetInstruction(facts.iInstructionIndex), facts.iInstructionIndex,
                                       facts.iDistance);
        }
    } else if (list->Count() > 0) {
        // Off the route there is no current instruction, so the first one of the list is spoken as
        // a single phrase.
        TAnnouncement request;
        request.iInstruction.CopyFrom(list->GetInstruction(0));
        request.iStages = KStageSinglePhrase;
        request.iIndex = 0;
        voice->Announce(request, 0);
    }
}

void CMovingMapGadget::AnchorTransition(int32_t aKind, int32_t aHotspot) {
    CTransitionManager2D* manager = iController ? iController->TransitionManager() : nullptr;
    // Without a manager or the hotspot on screen the anchor stays as it was; callers go on with
    // their action all the same.
    if (!manager || !IsHotspotPresent(aHotspot)) return;
    const TPoint c = GetHotspot(aHotspot).Centre();
    manager->SetAnchorPoint(aKind, c.x, c.y);
    // Kind 18 also gets the slider's rectangle, since VolumeSliderCommand starts that transition
    // as well.
    if (aKind == 18) manager->SetAnchorRect(aKind, iVolumeSliderRect);
}

// ---- the pointer's release ---------------------------------------------------------------------------

int32_t CMovingMapGadget::PointerUp(const TPoint& aPoint) {
    // Comes before the early returns, so a button does not stay pressed when the release is taken
    // by something else.
    ReleasePressedHotspot();
    if (!iEnvironment || !iCanvas) return 1;
    if (MPhoneCallOverlay* call = PhoneCallOverlayOf(iEnvironment); call && call->IsShown()) {
        // A nonzero answer means that the overlay used the tap; 0 lets it go on to the view below.
        if (const int32_t taken = call->HandleTap(*this, aPoint)) return taken;
    }
    // A hidden corner at the bottom left, 20 pixels wide: on a canvas 480 high it takes x below 20
    // and y above 460.
    if (aPoint.x < 20 && aPoint.y > iCanvas->Height() - 20 && IsFeatureEnabled(KFeatureTripStatistics)) {
        OpenGadget(KTripComputer, nullptr, 0);
        return 1;
    }
    // Tested before the status bar and the hotspots, so a drag that ends outside the slider still
    // sets the volume and does not press what lies under the finger.
    if (iSliderDragging) {
        // The release is the slider's last position.
        SetVolumeFromSlider(aPoint);
        iSliderDragging = 0;
        ShowVolume(iVoiceNoticeArmed);
        // With the slider still open, code 32 goes on to repeat the instruction, now at the new
        // volume. The drag flag is cleared before it.
        HandleCommand(32);
        return 1;
    }
    // An in-call display would take the release first (feature 71); the
    // environment has no phone and so no call.
    (void)KFeatureCallDisplay;
    CStatusBarComponent* component = CStatusBarComponent::Of(iEnvironment);
    if (component && component->IsActive() && IsFeatureEnabled(KFeatureStatusBar)) {
        if (CStatusBar* bar = StatusBar()) {
            // Only 0 lets the tap through to the hotspots; a number without a case of its own is
            // swallowed by the bar.
            switch (bar->HitTest(aPoint)) {
                case 0: break;
                case 1:
                case 2:
                    if (!iSliderShown) HandleCommand(42);
                    return 1;
                case 3:
                    // An open junction view is dismissed first, so that the 2D and 3D switch lays
                    // out the map and not the junction.
                    if (IsComplexJunctionShown()) {
                        DismissJunctionView();
                        SuspendWideLayoutForCommand(0);
                    }
                    HandleCommand(9);
                    return 1;
                case 4: ExecuteAction(700006); return 1;
                case 5: HandleCommand(84); return 1;
                default: return 1;
            }
        }
    }
    // While the junction view is up, the rest of the screen acts as one button, and the hotspots
    // under it are not searched.
    if (IsComplexJunctionShown()) {
        ExecuteAction(329001);
        return 1;
    }
    int32_t h = FindHotspotAt(aPoint, KHotspotTouchable);
    // A tap beside the hotspots counts as a tap on the map, with the same action as KMap.
    if (h < 0) {
        ExecuteAction(329001);
        return 1;
    }
    CGameSettings* settings = GetSettings();
    const bool several = settings && settings->HasSeveralQuickMenuItems();
    auto refusedByTrip = [&]() {
        // The trip reporter refuses a tap while the vehicle moves with the
        // trip item on the menu.
        if (!IsFeatureEnabled(KFeatureTripReporting) || several) return false;
        const bool tripItem = settings && settings->HasQuickMenuItem(250);
        return tripItem && iEnvironment->Units().IsMoving();
    };
    // Tested by rectangle rather than by h, so the trip reporter's refusal also holds when another
    // hotspot over the button was found first.
    if (IsHotspotPresent(KQuickMenu) && GetHotspot(KQuickMenu).Rect().Contains(aPoint)) {
        if (IsComplexJunctionShown()) h = -1;
        if (refusedByTrip()) return 1;
    }
    if (IsHotspotPresent(KMenuButton50) && GetHotspot(KMenuButton50).Rect().Contains(aPoint)) {
        // In a demonstration this button acts as plain map. The refusal is tested after that and
        // wins, so a refused tap does not reach the map action either.
        if (IsComplexJunctionShown() || iEnvironment->Look()->IsDemonstration()) h = -1;
        if (refusedByTrip()) return 1;
    }
    if (h < 0) {
        ExecuteAction(329001);
        return 1;
    }
    // A 0 sends the hotspot on to the switch below, which has no case for the shortcut spots, so
    // they are not handled twice.
    if (TapButton(h)) return 1;
    switch (h) {
        case KBarTouch:
            // On this model the top 50 rows of the bar act like the map: a tap at y 49 runs
            // 329001, one at y 50 runs 700006.
            if (CPDDevice::Instance().ModelId() == 4001 && aPoint.y < 50) ExecuteAction(329001);
            else ExecuteAction(700006);
            break;
        case KMap: ExecuteAction(329001); break;
        case KZoomIn: HandleCommand(105); break;
        case KZoomOut: HandleCommand(111); break;
        case KPanelTouch: HandleCommand(42); break;
        case KTrafficTouch: HandleCommand(84); break;
        default: break;
    }
    return 1;
}

int32_t CMovingMapGadget::TapButton(int32_t aHotspot) {
    switch (aHotspot) {
        case KPictureLaneText: iPictureLaneClosed = 1; return 1;
        case KPictureLaneButton: iPictureLaneClosed = 0; return 1;
        case KShortcut: QuickMenuButton(); return 0;
        case KQuickMenu: {
            // The button stands for whatever shortcut is on screen. KShortcut comes first, then
            // the list below in its order, and the first one present wins, so moving an entry
            // changes which shortcut the button runs.
            if (IsHotspotPresent(KShortcut)) {
                QuickMenuButton();
                return 0;
            }
            for (int32_t spot : {int32_t(KMusicShortcut), int32_t(KTrafficShortcut), int32_t(KCameraShortcut),
                                 int32_t(KQuickReportIcon), int32_t(KWarningAction), int32_t(KChinaShortcut),
                                 int32_t(KBreakReminder)}) {
                if (!IsHotspotPresent(spot)) continue;
                // The second argument names the spot that was touched, the menu button, and not
                // the shortcut it stands for.
                ShortcutOf(spot, KQuickMenu);
                return 0;
            }
            return 1;
        }
        case KMusicShortcut: case KTrafficShortcut: case KCameraShortcut: case KQuickReportIcon:
        case KChinaShortcut: case KWarningAction: case KBreakReminder:
            ShortcutOf(aHotspot, aHotspot);
            return 0;
        case KPhoneButton: {
            if (IsFeatureEnabled(KFeaturePhone) && PhoneConnectionValue() != 0) {
                // The anchor is set before the action, so that the transition can start from the
                // phone button.
                AnchorTransition(18, KPhoneButton);
                ExecuteAction(329007);
                return 1;
            }
            // No message box in this build: no unread counters.
            HandleCommand(-1000);
            return 1;
        }
        default: return 0;
    }
}

// aHotspot chooses what to run, aPassed is handed on as the spot touched. They differ only when
// the quick menu button stands for a shortcut; the warning and break actions take no spot.
void CMovingMapGadget::ShortcutOf(int32_t aHotspot, int32_t aPassed) {
    switch (aHotspot) {
        case KMusicShortcut: ExecuteShortcut(10, aPassed); break;
        case KTrafficShortcut: ExecuteShortcut(260, aPassed); break;
        case KCameraShortcut: ExecuteShortcut(50, aPassed); break;
        case KQuickReportIcon:
            // The position is marked before the shortcut runs, so the report belongs to the place
            // of the tap even if the vehicle moves on while a screen is open.
            MarkCurrentPosition();
            ExecuteShortcut(20, aPassed);
            break;
        case KChinaShortcut:
            // With the setting off, the tap is used up and nothing runs.
            if (SettingsWord(KWordQuickReportOn)) ExecuteShortcut(30, aPassed);
            break;
        case KWarningAction:
            MarkCurrentPosition();
            ExecuteAction(329008);
            break;
        case KBreakReminder: ExecuteAction(350400); break;
        default: break;
    }
}

void CMovingMapGadget::QuickMenuButton() {
    CGameSettings* settings = GetSettings();
    if (settings && settings->HasSeveralQuickMenuItems()) {
        // Both transition kinds are anchored at the shortcut before the menu opens, which needs
        // the hotspot still on screen.
        AnchorTransition(18, KShortcut);
        AnchorTransition(19, KShortcut);
        iMenuParams.Reset();
        OpenGadget(KQuickMenuScreen, &iMenuParams, KResultQuickMenu);
        MarkCurrentPosition();
        return;
    }
    const int32_t connection = PhoneConnectionValue();
    const bool phoneItem = settings && settings->HasQuickMenuItem(70);
    if (IsFeatureEnabled(KFeaturePhone) && phoneItem &&
        (connection > 1 || (connection == 1 && IsPhoneBoxModel(CPDDevice::Instance().ModelId())))) {
        // A connected phone would be called here; no phone is ever connected.
        ClearFlashMessage();
        return;
    }
    // Without settings the item is -1. The hotspot goes along here, while QuickMenuKey passes -1
    // for it.
    ExecuteShortcut(settings ? settings->FirstQuickMenuItem() : -1, KShortcut);
}

// ---- the test-script text of one hotspot -------------------------------------------------------------

void CMovingMapGadget::DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot,
                                                const int32_t* aIndex) {
    // The base class writes its part first and the extra text follows it. Without an index the
    // spot cannot be told apart, so only the base part is written.
    CTitledGadget::DescribeHotspotForScript(aWriter, aHotspot, aIndex);
    if (!aIndex) return;
    if (*aIndex == KMap) DescribeStatusIcons(aWriter);
    if (*aIndex == KQuickMenu) DescribeMenuButton(aWriter);
}
