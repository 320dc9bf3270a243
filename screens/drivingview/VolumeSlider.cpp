// The volume slider over the map (shown by the volume command, dragged by
// the finger, hidden two seconds after the last touch) and the two speed
// alarms: a fixed speed threshold and the road's speed limit, each sounding
// once per speeding episode.
#include <algorithm>

#include "app/GameEnvironment.h"
#include "app/environment/PhoneOverlays.h"
#include "app/settings/GameSettings.h"
#include "app/voices/VoiceManager.h"
#include "device/sound/SoundManager.h"
#include "foundation/active/Active.h"
#include "graphics/transitions/TransitionManager.h"
#include "screens/drivingview/MovingMapGadget.h"
#include "tracking/GpsTracker.h"
#include "ui/framework/GadgetController.h"

namespace {

constexpr int32_t KFeatureFullVolumeRange = 53;
// The slider writes KWordSliderVolume while it is dragged; KWordStoredVolume follows only in
// CommitSliderVolume, so the two can differ while the slider is open.
constexpr int32_t KWordSliderVolume = 800;
constexpr int32_t KWordStoredVolume = 377;
constexpr int32_t KWordSoundOn = 371;
constexpr int32_t KWordSpeedVolume1 = 375;
constexpr int32_t KWordSpeedVolume2 = 376;
constexpr int32_t KWordVoiceGuidance = 39006;
constexpr int32_t KWordFixedAlarm = 38420;
constexpr int32_t KWordFixedThreshold = 38421;
constexpr int32_t KWordFixedSound = 38422;
constexpr int32_t KWordFixedFile = 38423;
constexpr int32_t KWordLimitAlarm = 38288;
constexpr int32_t KWordLimitSound = 38289;
constexpr int32_t KWordLimitFile = 38290;
constexpr int32_t KTextVoiceDisabled = 4546;  // StrVoiceRemainsDisabled
// The longer delay runs from the opening; a pointer move then replaces it with the shorter one
// counted from that move.
constexpr int32_t KHideAfterTouchMs = 2000;
constexpr int32_t KHideAfterShowMs = 3000;
constexpr int32_t KAlarmBlinks = 8;

}  // namespace

// ---- the slider ------------------------------------------------------------------------------------

void CMovingMapGadget::ShowVolumeSlider() {
    // Clearing the drag flag matters as much as showing: a drag flag left set would keep
    // UpdateSliderTimeOut from closing the slider and let a mere move change the volume.
    iSliderShown = 1;
    iSliderDragging = 0;
    iSliderHideAt = TickCountMs() + KHideAfterShowMs;
    // The transition anchors need both the panel hotspot and a manager; without them the slider
    // still opens, just with no anchors set.
    if (IsHotspotPresent(KPanelTouch)) {
        if (CTransitionManager2D* manager = iController ? iController->TransitionManager() : nullptr) {
            const TPoint c = GetHotspot(KPanelTouch).Centre();
            manager->SetAnchorPoint(18, c.x, c.y);
            manager->SetAnchorRect(18, iVolumeSliderRect);
        }
    }
    HighlightHotspotsInRect(TRect(iVolumeSliderRect.left, iVolumeSliderRect.top, iVolumeSliderRect.left + 1,
                                  iVolumeSliderRect.top + 1));
}

void CMovingMapGadget::UpdateSliderTimeOut() {
    // A drag in progress suspends the deadline, so the slider stays under a finger that rests
    // without moving.
    if (!iSliderShown || iSliderDragging || TickCountMs() < iSliderHideAt) return;
    iSliderShown = 0;
    iKnobHeld = 0;
    // Closing rearms the voice notice, which PointerDown shows at most once per opening.
    iVoiceNoticeArmed = 1;
    if (IsFeatureEnabled(KFeatureFullVolumeRange)) CommitSliderVolume();
    if (IsHotspotPresent(KPanelTouch)) {
        if (CTransitionManager2D* manager = iController ? iController->TransitionManager() : nullptr) {
            const TPoint c = GetHotspot(KPanelTouch).Centre();
            manager->SetAnchorPoint(19, c.x, c.y);
            manager->SetAnchorRect(19, iVolumeSliderRect);
        }
    }
    HighlightHotspotsInRect(TRect(iVolumeSliderRect.left, iVolumeSliderRect.top, iVolumeSliderRect.left + 1,
                                  iVolumeSliderRect.top + 1));
}

void CMovingMapGadget::SetVolumeFromSlider(const TPoint& aPoint) {
    // The deadline moves before the drag test below, so a move anywhere on the view keeps an open
    // slider open even when it sets no volume.
    if (iSliderShown) iSliderHideAt = TickCountMs() + KHideAfterTouchMs;
    CGameSettings* settings = GetSettings();
    if (!iSliderDragging || !settings || settings->IsAudioOnExternalSpeaker()) return;
    // At least 1, so that a track whose ends coincide cannot cause a division by zero.
    const int32_t span = std::max(1, iSliderTrackRight - iSliderTrackLeft);
    // Widened to 64 bits for the product, then clamped because the finger may leave the track at
    // either end. The stored value goes in steps of 5 above the minimum: with a track from 100 to
    // 300 and a range of 100, x = 187 gives 43, stored as 40 plus iVolumeMinimum.
    int32_t v = int32_t(int64_t(aPoint.x - iSliderTrackLeft) * iVolumeRange / span);
    v = std::clamp(v, 0, iVolumeRange);
    (*settings)[KWordSliderVolume] = 5 * (v / 5) + iVolumeMinimum;
    // No phone stack in this build, so no call holds the audio.
    const bool phoneCall = false;
    const bool speedDependent = (*settings)[KWordSpeedVolume1] || (*settings)[KWordSpeedVolume2];
    CGpsTracker* tracker = Tracker();
    // With speed-dependent volume the tracker is told to update instead of the slider value being
    // set directly; with the sound off or no tracker, the direct path is taken.
    if (speedDependent && !phoneCall && (*settings)[KWordSoundOn] && tracker) {
        tracker->UpdateSpeedVolume(1);
    } else {
        SetVolume((*settings)[KWordSliderVolume]);
    }
    HighlightHotspotsInRect(iVolumeSliderRect);
}

// Runs when the slider closes, by timeout or by a press elsewhere. Zero with the sound already off
// is stored like any other value, since toggling then would not mute.
void CMovingMapGadget::CommitSliderVolume() {
    CGameSettings* settings = GetSettings();
    if (!settings || !iEnvironment) return;
    // Dragged to zero with the sound on: muted rather than stored as zero.
    if ((*settings)[KWordSliderVolume] == 0 && (*settings)[KWordSoundOn]) iEnvironment->SoundHooks().ToggleSound();
    else (*settings)[KWordStoredVolume] = (*settings)[KWordSliderVolume];
}

void CMovingMapGadget::PointerDown(const TPoint& aPoint) {
    // A press on the phone's in-call bar is the bar's alone.
    if (MPhoneCallOverlay* call = PhoneCallOverlayOf(iEnvironment); call && call->IsShown() && call->HitTest(aPoint))
        return;
    if (iSliderShown) {
        if (iVolumeSliderRect.Contains(aPoint)) {
            CVoiceManager* voices = iEnvironment ? iEnvironment->GetVoiceManager() : nullptr;
            if (iVoiceNoticeArmed && SettingsWord(KWordSoundOn) && !SettingsWord(KWordVoiceGuidance) && voices &&
                voices->IsVoiceOutputAvailable()) {
                iVoiceNoticeArmed = 0;
                FlashTextById(KTextVoiceDisabled, 1500);
            }
            // The press only begins the drag; the volume follows with the next PointerMove. A
            // press left of the track is the exception and stores the minimum at once.
            iSliderDragging = 1;
            if (aPoint.x < iSliderTrackLeft)
                if (CGameSettings* settings = GetSettings()) (*settings)[KWordSliderVolume] = iVolumeMinimum;
        } else if (!GetHotspot(KPanelTouch).Rect().Contains(aPoint) || !IsHotspotPresent(KPanelTouch)) {
            // A press elsewhere closes the slider, and the next opening may
            // show the voice notice again.
            iSliderDragging = 0;
            iSliderShown = 0;
            iKnobHeld = 0;
            iVoiceNoticeArmed = 1;
            if (IsFeatureEnabled(KFeatureFullVolumeRange)) CommitSliderVolume();
        }
        HighlightHotspotsInRect(iVolumeSliderRect);
    }
    CStatusBarComponent* component = CStatusBarComponent::Of(iEnvironment);
    if (IsFeatureEnabled(158) && component && component->IsActive())
        if (CStatusBar* bar = StatusBar()) bar->HitTest(aPoint);
    // The base class gets the press even when the slider or the status bar has seen it; only the
    // in-call bar keeps it.
    CTitledGadget::PointerDown(aPoint);
}

void CMovingMapGadget::PointerMove(const TPoint& aPoint) {
    // A drag that crosses the in-call bar pauses there: neither the volume nor the hide deadline
    // changes until the finger leaves it.
    if (MPhoneCallOverlay* call = PhoneCallOverlayOf(iEnvironment); call && call->IsShown() && call->HitTest(aPoint))
        return;
    SetVolumeFromSlider(aPoint);
    CStatusBarComponent* component = CStatusBarComponent::Of(iEnvironment);
    if (IsFeatureEnabled(158) && component && component->IsActive())
        if (CStatusBar* bar = StatusBar()) bar->HitTest(aPoint);
    CTitledGadget::PointerMove(aPoint);
}

// ---- the speed alarms ------------------------------------------------------------------------------

int32_t CMovingMapGadget::PlayAlarmSound(int32_t aSoundId, const Tdes* aFile) {
    Audio::ISoundPromptPlayer* player = iEnvironment ? iEnvironment->GetSoundPlayer() : nullptr;
    if (!SettingsWord(KWordSoundOn) || !player) return 1;
    CGpsTracker* tracker = Tracker();
    // Without a fix the alarm is tried again at the next update.
    if (!tracker || !tracker->HasValidFix()) return 0;
    // A chosen file takes precedence over the built-in sound, and a file that fails to play
    // reports 0 without falling back to it.
    if (aFile && aFile->Length() > 0) return player->PlayFile(*aFile, 0, 1, 0, 0) >= 0 ? 1 : 0;
    if (aSoundId != -1) {
        // The settings keep a built-in sound by its entry in the table of
        // built-in sounds; the sample is the table's.
        const int32_t sample =
            aSoundId >= 0 && aSoundId < CEnvironmentUnits::KSoundCount ? iEnvironment->GetSoundId(aSoundId) : aSoundId;
        StopSounds();
        return PlaySound(sample) > 0 ? 1 : 0;
    }
    return 0;
}

// The two alarms are independent, with a speeding check and a played flag apiece. A flag clears
// once its check reports no speeding, which arms the alarm for the next episode.
void CMovingMapGadget::CheckSpeedAlarms() {
    CGameSettings* settings = GetSettings();
    if (!settings) return;
    CGpsTracker* tracker = Tracker();
    if ((*settings)[KWordFixedAlarm]) {
        const int32_t speeding = SpeedingCheck(0).Update(tracker, (*settings)[KWordFixedThreshold]);
        if (!speeding) iAlarmFixedPlayed = 0;
        else if (!iAlarmFixedPlayed)
            iAlarmFixedPlayed = PlayAlarmSound((*settings)[KWordFixedSound], settings->Text(KWordFixedFile));
    }
    if ((*settings)[KWordLimitAlarm]) {
        const int32_t limit = tracker && tracker->HasValidFix() ? tracker->GetMatchedRoadSpeedValue2() : 0;
        // The alarm threshold lies 5 above the road's value, so 50 becomes 55. An unknown limit
        // stays 0 rather than turning into a threshold of 5.
        const int32_t speeding = SpeedingCheck(1).Update(tracker, limit > 0 ? limit + 5 : 0);
        if (!speeding) {
            iAlarmLimitPlayed = 0;
        } else if (!iAlarmLimitPlayed) {
            iAlarmLimitPlayed = PlayAlarmSound((*settings)[KWordLimitSound], settings->Text(KWordLimitFile));
            // Set whatever PlayAlarmSound returned, so the blinking does not depend on the sound
            // having played.
            iSpeedBlinkCount = KAlarmBlinks;
        }
    }
}
