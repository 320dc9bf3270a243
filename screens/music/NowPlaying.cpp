/*
 * Runs the screen of the song now playing, and the busy dialog shown until the iPod link is up.
 * Start begins or resumes play, registers the screen as the server's observer and dims the
 * backlight; Draw then reads song, position and pause state afresh from the music server. Touches
 * and keys end in HandleCommand, except a long press on previous or next, which Update turns into
 * seeking and PointerUp ends. Other screens opened from here report through ChildResult, which may
 * chain one to the next. Dimming has to be undone whenever this screen gives way or closes, so the
 * opening paths and Close call RestoreOtherLevels.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/GameEnvironment.h"
#include "graphics/canvas/Canvas.h"
#include "app/environment/InfoForScript.h"
#include "app/settings/GameSettings.h"
#include "device/PDDevice.h"
#include "music/MusicServer.h"
#include "music/ipod/IPODEngine.h"
#include "tracking/GpsTracker.h"
#include "ui/factory/GadgetFactory.h"
#include "screens/music/MusicScreens.h"

using music_screens::IsIpodSource;
using music_screens::Server;
using music_screens::TextOf;

namespace {
constexpr int32_t KFlashShort = 1500;
constexpr int32_t KFlashLong = 3000;
// The words for repeat, progress bar, pictures and dimming hold one bit per source and are tested
// against 1 or 2, as SourceBit gives it; the words for the map after start and the music button
// are plain on/off values.
constexpr int32_t KWordRepeat = 681;
constexpr int32_t KWordProgressBar = 680;
constexpr int32_t KWordMusicVolume = 800;
constexpr int32_t KWordMapAfterStart = 685;
constexpr int32_t KMp3BarColour = 122;
constexpr int32_t KFlashChapter = 2500;
constexpr int32_t KFlashCall = 1502;
constexpr int32_t KChapterBackMs = 15000;
// A chapter count of this value is handled like 0: no marks are drawn and StepChapter refuses to
// move.
constexpr int32_t KNoChapters = 0xFFFF;
constexpr int32_t KWordPictures = 682;
constexpr int32_t KWordMusicButton = 683;
constexpr int32_t KWordDimWhilePlaying = 679;
constexpr int32_t KWordFirstLevel = 801;  // 801 day, 802 night, 803 docked
constexpr int32_t KDimLevel = 10;
constexpr int32_t KWordSpeedVolume = 375, KWordSpeedVolume2 = 376;
constexpr int32_t KFlashCarRadio = 1501;
constexpr int32_t KFeaturePhoneFeatures = 67;

// A triangle pointing right (aRight) or left, filling aRect's height.
void FillTriangle(CCanvas& aCanvas, const TRect& aRect, bool aRight, int32_t aColour) {
    const int32_t h = aRect.bottom - aRect.top, w = aRect.right - aRect.left;
    for (int32_t y = 0; y < h; ++y) {
        const int32_t half = h / 2;
        // The span grows from 0 in the top row to the full width in the middle row and shrinks
        // again. With a height and width of 10, row 0 gets 0, row 5 gets 10 and row 9 gets 2. The
        // max keeps a height of 1, where half is 0, from dividing by zero.
        const int32_t span = w * (half - std::abs(y - half)) / std::max(1, half);
        // Every row touches the flat side, so only the far end moves and forms the point.
        const int32_t left = aRight ? aRect.left : aRect.right - span;
        aCanvas.FillRect(TRect(left, aRect.top + y, left + span, aRect.top + y + 1), aColour, KFlatFill);
    }
}

// Cuts to whole seconds and shows negative times as 0:00. Minutes are not carried into hours:
// 3725000 ms gives 62:05.
void ClockText(char* aOut, size_t aSize, int32_t aMs) {
    const int32_t seconds = std::max(0, aMs / 1000);
    std::snprintf(aOut, aSize, "%d:%02d", int(seconds / 60), int(seconds % 60));
}
}  // namespace

CMp3Slider::CMp3Slider(CGameEnvironment* aEnvironment) : CGenericSliderGadget(aEnvironment) {
    iClassName = "CMp3Slider";
}

CMusicEngine* CMp3Slider::Engine() const { return Server(*this); }

// The request is kept by pointer and written by OnAudioBookMode, so a caller's record must outlive
// the screen; with null the screen's own record is used, whose mode 0 starts no song. The slider
// row must exist before ShowVolumeSetting, and the levels must be saved before they are lowered.
void CMp3Slider::Start(void* aParameters) {
    iRequest = aParameters ? static_cast<TMusicPlayRequest*>(aParameters) : &iOwnRequest;
    Reset(-1);
    AddSlider(10, 100, 5, -1, 1, nullptr);
    ShowVolumeSetting();
    SaveOtherLevels();
    LowerOtherLevels();
    SetTitle(-1, TextOf("StrFinished"), 0);
    SetExtraButtons(TextOf("StrOptions"), -1);
    SetTitleText(GetText(TextOf("StrJukebox")));
    iPressTime[0] = iPressTime[1] = -1;
    iSeeking = iSeekHappened = 0;
    iHideDeadline = TickCountMs() + KFirstHideMs;
    CMusicServer* server = Server(*this);
    if (server) {
        // Registered before Play, so that errors and track changes reported while the song starts
        // can reach this screen.
        server->SetObserver(this);
        int32_t resumed = 0;
        if (iRequest->iMode == 1 || iRequest->iMode == 2) {
            if (server->IsActive()) server->Stop();
            server->Play(1);
            // Started while a prompt holds the shared output: the new song
            // pauses at once until the prompt is over.
            if (iRequest->iMode == 2 && server->SharesOutputWithVoice() && Environment())
                Environment()->OnSoundPrompt(-1);
        } else if (server->IsActive() && server->IsPaused() && !server->Interruption()) {
            // Mode 0 resumes music that is paused, but not while an interruption is reported,
            // since the prompt or call still has the output.
            server->TogglePause(1);
            resumed = 1;
        }
        // Only a real resume leads straight back to the map; opening the screen on music that
        // already plays leaves it open.
        if (resumed && SettingsWord(KWordMapAfterStart) && Controller()) {
            Prepare();
            Controller()->CloseAll();
            return;
        }
    }
    Prepare();
}

void CMp3Slider::Layout() {
    // The song's texts above the volume, the five playback buttons below it.
    const int32_t h = iCanvas ? iCanvas->Height() : 272;
    // Both heights are set ahead of the base layout, and the hotspot rectangles are read after it.
    // On a canvas 272 high the header gets 90 and the button row 54, of which 46 remain for the
    // buttons after the 4 pixel gaps.
    iHeaderHeight = h / 3;
    iReservedBelow = h / 5;
    CGenericSliderGadget::Layout();
    if (!iCanvas) return;
    const TRect& header = GetHotspot(KHeader).Rect();
    const int32_t w = iCanvas->Width();
    const int32_t bottom = GetHotspot(KBottomBar).Rect().top;
    const int32_t top = bottom - iReservedBelow + 4;
    // An audio book has its chapter buttons at both ends of the row.
    const int32_t chapters = ShowsChapterButtons();
    const int32_t cells = chapters ? 5 : 3;
    const int32_t cell = w / cells;
    const int32_t numbers[5] = {KPreviousChapter, KPrevious, KPause, KNext, KNextChapter};
    const char* names[5] = {"PREVCHAP", "PREV", "PAUSE", "NEXT", "NEXTCHAP"};
    for (int32_t i = 0; i < cells; ++i) {
        // Without chapter buttons the index is shifted by one, so the three cells take previous,
        // pause and next from the middle of the table. On a width of 480 the cells are 160 wide,
        // against 96 with all five.
        const int32_t slot = chapters ? i : i + 1;
        const TRect rect(i * cell + 4, top, (i + 1) * cell - 4, bottom - 4);
        AddHotspot(numbers[slot], rect, KHotspotTouchable, names[slot], 0, numbers[slot]);
    }
    (void)header;
}

void CMp3Slider::OnAudioBookMode(int32_t aFlag) {
    // Flags are compared as true or false, so a repeated message with another nonzero value
    // changes nothing. A real change needs a new layout because the row switches between three and
    // five buttons.
    if (!iRequest || (iRequest->iAudioBook != 0) == (aFlag != 0)) return;
    iRequest->iAudioBook = aFlag ? 1 : 0;
    Layout();
    Invalidate();
}

// The bit by which the settings words tell the sources apart: 2 for the iPod, 1 otherwise.
int32_t CMp3Slider::SourceBit() const { return IsIpodSource(*this) ? 2 : 1; }

int32_t CMp3Slider::FixedSpeaker() {
    CGameSettings* settings = GetSettings();
    if (!settings) return 0;
    const int32_t speaker = settings->GetMusicSpeaker();
    // Speaker 3 counts as fixed at all times, speaker 2 only while the sound really goes to the
    // external speaker.
    return speaker == 3 || (speaker == 2 && settings->IsAudioOnExternalSpeaker()) ? 1 : 0;
}

// Brings the slider in line with the settings without writing them: a stored volume of 0 shows as
// 10, the slider's lowest value. It needs the row that Start adds and does nothing before that.
void CMp3Slider::ShowVolumeSetting() {
    if (iRowCount < 1) return;
    const int32_t fixed = FixedSpeaker();
    SetValue(0, fixed ? 100 : std::clamp(SettingsWord(KWordMusicVolume), 10, 100));
    iRows[0].iEnabled = fixed ? 0 : 1;
}

// The word is stored before anything is applied, because UpdateSpeedVolume is not handed the new
// value. The tracker is used only when one of the two speed volume words is set and no call is on;
// otherwise the volume is set directly.
void CMp3Slider::ApplyMusicVolume(int32_t aValue) {
    CGameSettings* settings = GetSettings();
    if (!settings) return;
    (*settings)[KWordMusicVolume] = aValue;
    CMusicServer* server = Server(*this);
    // Interruption 3 is the phone call, the same value for which TogglePause shows its phone text.
    // It counts here only on units with the phone feature.
    const int32_t call = IsFeatureEnabled(KFeaturePhoneFeatures) && server && server->Interruption() == 3;
    CGpsTracker* tracker = Environment() ? Environment()->GetGpsTracker() : nullptr;
    if (tracker && !call && (SettingsWord(KWordSpeedVolume) || SettingsWord(KWordSpeedVolume2))) {
        tracker->UpdateSpeedVolume(1);
    } else {
        // The environment's volume reaches the phone and the headset too.
        SetVolume(aValue);
    }
}

// Until this has run, iSavedLevels[0] is -1, which LowerOtherLevels and RestoreOtherLevels take as
// the sign that there is nothing to write back.
void CMp3Slider::SaveOtherLevels() {
    for (int32_t i = 0; i < 3; ++i) iSavedLevels[i] = SettingsWord(KWordFirstLevel + i);
}

// The settings' own backlight path does not reach the unit's backlight on
// this system, so the dimmed level is also set on the backlight itself and
// the level it had before is given back.
void CMp3Slider::LowerOtherLevels() {
    CGameSettings* settings = GetSettings();
    if (!settings || iSavedLevels[0] < 0) return;
    if (SettingsWord(KWordDimWhilePlaying) & SourceBit()) {
        // The three words hold the dimmed level just long enough for ApplyBacklight to work out
        // the level for the unit; they are put back below.
        for (int32_t i = 0; i < 3; ++i) (*settings)[KWordFirstLevel + i] = KDimLevel;
        const int32_t level = settings->ApplyBacklight(1);
        MBacklight& backlight = CPDDevice::Instance().Backlight();
        // This method runs again after child screens close, sometimes twice in a row. Without the
        // test, a unit that stood at 80 and was dimmed to 10 would have 10 remembered the second
        // time, and closing would leave it dark.
        if (!iDimmed) iLevelBefore = backlight.Level();
        iDimmed = 1;
        backlight.SetLevel(level);
        // The stored levels stay the user's own.
        for (int32_t i = 0; i < 3; ++i) (*settings)[KWordFirstLevel + i] = iSavedLevels[i];
    } else {
        // The dimming bit may have been switched off in the options, or the source may have
        // changed, so an earlier dimming is undone here.
        RestoreOtherLevels();
    }
}

// May be called repeatedly: the settings words are written each time with the levels read in
// Start, but the unit's own backlight is set back only if it was dimmed, and iDimmed is then
// cleared so that a later call leaves it alone.
void CMp3Slider::RestoreOtherLevels() {
    CGameSettings* settings = GetSettings();
    if (!settings || iSavedLevels[0] < 0) return;
    for (int32_t i = 0; i < 3; ++i) (*settings)[KWordFirstLevel + i] = iSavedLevels[i];
    (void)settings->ApplyBacklight(1);
    if (iDimmed) CPDDevice::Instance().Backlight().SetLevel(iLevelBefore);
    iDimmed = 0;
}

void CMp3Slider::OpenOptions() {
    if (!HasScreenClass(KOptionsScreen)) return;
    RestoreOtherLevels();
    // Remembered so that ChildResult can tell whether the music button was switched on while the
    // options were open.
    iMusicButtonWasOff = SettingsWord(KWordMusicButton) == 0;
    OpenGadget(KOptionsScreen, nullptr, KOptionsClosed);
}

// The codes form a chain: options, then the speed choice for an iPod audio book, then possibly the
// notice about the quick menu. Each step either opens the next screen and returns, or falls
// through to the work of the following case.
void CMp3Slider::ChildResult(int32_t aCode) {
    CMusicServer* server = Server(*this);
    const int32_t ipodBook = iRequest && iRequest->iAudioBook && IsIpodSource(*this);
    // For an iPod audio book dimming waits, since the speed screen may open at once and should not
    // be dark; the KSpeedChosen case does it later.
    if (!ipodBook) {
        LowerOtherLevels();
        Layout();
        iHideDeadline = TickCountMs() + KHideMs;
    }
    switch (aCode) {
        case KOptionsClosed:
            if (ipodBook && server && HasScreenClass(KSpeedScreen)) {
                const int32_t speed = server->AudioBookSpeed();
                // The server's speeds are 0 normal, 1 faster and 2 slower, while the dialog counts
                // 0 slower, 1 normal and 2 faster. Server speed 2 therefore preselects 0; the
                // KSpeedChosen case maps back the other way, so a choice of 0 is sent as 2.
                iSpeedChoice = speed == 1 ? 2 : speed == 2 ? 0 : 1;
                OpenGadget(KSpeedScreen, &iSpeedChoice, KSpeedChosen);
                return;
            }
            [[fallthrough]];
        case KSpeedChosen:
            if (server) {
                server->RefreshRepeat();
                if (iRequest && iRequest->iAudioBook)
                    server->SetAudioBookSpeed(iSpeedChoice == 0 ? 2 : iSpeedChoice == 2 ? 1 : 0);
            }
            LowerOtherLevels();
            Layout();
            // The notice appears only when the music button went from off to on during the options
            // and the quick menu has several items. Clearing the flag keeps it from showing again
            // when a later code comes through here.
            if (iMusicButtonWasOff && SettingsWord(KWordMusicButton) && GetSettings() &&
                GetSettings()->HasSeveralQuickMenuItems()) {
                iMusicButtonWasOff = 0;
                iNotice = TParamsQueryGadget();
                iNotice.Set(TParamsQueryGadget::KSingleContinue, TextOf("StrQuickMenuInfo"), TextOf("StrPLEASENOTE"),
                            nullptr, nullptr);
                OpenGadget(KNoticeScreen, &iNotice, KNoticeClosed);
                return;
            }
            [[fallthrough]];
        case KNoticeClosed:
            // Replaces the seven seconds set above: the pictures may open at the next Update if
            // its other conditions hold.
            iHideDeadline = TickCountMs();
            break;
        case KPicturesClosed:
            // Gives an iPod audio book its delay as well, since the block above skips it. A
            // deadline already past would bring the pictures straight back.
            iHideDeadline = TickCountMs() + KHideMs;
            break;
        default:
            break;
    }
    Invalidate();
}

// The cover the engine finds for the song (its folder and file joined),
// drawn whole inside aArea with its own proportions: 1 when drawn.
int32_t CMp3Slider::DrawCover(const TMusicItem& aSong, const TRect& aArea) {
    CMusicServer* server = Server(*this);
    // Without a file name there is no path to look up, and an area under 8 pixels either way is
    // too small for a picture. A return of 0 makes Draw give the texts the full width.
    if (!server || !iCanvas || !aSong.iFile || aArea.right - aArea.left < 8 || aArea.bottom - aArea.top < 8) return 0;
    char path[1024];
    const char* folder = aSong.iFolder ? aSong.iFolder : "";
    const size_t n = std::strlen(folder);
    // A backslash is added only if the folder does not end in a separator: "Rock" and "a.mp3"
    // become "Rock\a.mp3", and an empty folder leaves the file name alone. A path over 1023
    // characters is cut off by snprintf.
    const bool separated = n == 0 || folder[n - 1] == '\\' || folder[n - 1] == '/';
    std::snprintf(path, sizeof path, "%s%s%s", folder, separated ? "" : "\\", aSong.iFile);
    CSprite* cover = server->GetCoverImage(iRequest && iRequest->iAudioBook ? 1 : 0, path, aSong.iAlbum);
    if (!cover || cover->Width() <= 0 || cover->Height() <= 0) return 0;
    const int64_t w = aArea.right - aArea.left, h = aArea.bottom - aArea.top;
    // Fits the width first and falls back to the height if that is too tall. A 200 by 200 cover in
    // an area of 100 by 60 would be 100 high, so it is drawn 60 by 60, at the area's top left
    // corner. The 64-bit products cannot overflow with these sizes.
    int64_t dw = w, dh = w * cover->Height() / cover->Width();
    if (dh > h) {
        dh = h;
        dw = h * cover->Width() / cover->Height();
    }
    const TRect rect(aArea.left, aArea.top, aArea.left + int32_t(dw), aArea.top + int32_t(dh));
    iCanvas->DrawSpriteStretched(rect, cover, 0, 0);
    return 1;
}

int32_t CMp3Slider::ShowsChapterButtons() const { return iRequest && iRequest->iAudioBook ? 1 : 0; }

// Chapter starts on the bar: the MP3 player gives each start, the iPod
// each chapter's length (its starts are the running sums).
void CMp3Slider::DrawChapterMarks(const TRect& aBar, int32_t aIpod) {
    CMusicServer* server = Server(*this);
    int32_t count = 0, length = 0;
    const int32_t* marks = nullptr;
    // A length of 0 also ends here, as the positions below are divided by it.
    if (!server || !server->ChapterMarks(&count, &marks, &length) || !marks || length <= 0) return;
    const int32_t width = aBar.right - aBar.left;
    int64_t start = 0;
    for (int32_t i = 0; i < count; ++i) {
        // For the iPod the running sum is used before this chapter's length is added. Lengths
        // 60000, 90000 and 30000 give starts at 0, 60000 and 150000.
        const int64_t at = aIpod ? start : marks[i];
        if (aIpod) start += marks[i];
        // A start at 0 is the bar's own left end and gets no mark; starts at or past the end would
        // fall outside the bar.
        if (at <= 0 || at >= length) continue;
        // With a length of 180000 ms and a bar 360 wide, a start at 60000 lands 120 pixels from
        // the left.
        const int32_t x = aBar.left + int32_t(at * width / length);
        iCanvas->FillRect(TRect(x, aBar.top - 2, x + 2, aBar.bottom + 2), MakeColourRgb(0xFFFFFF), KFlatFill);
    }
}

void CMp3Slider::Draw() {
    CGenericSliderGadget::Draw();
    CMusicServer* server = Server(*this);
    if (!server || !iCanvas) return;
    const TRect header = GetHotspot(KHeader).Rect();
    // Title: the position in the queue.
    const TMusicItem* song = server->QueueItem(server->CurrentIndex());
    Tbuf<256> line;
    const int32_t left = header.left + Margin(), right = header.right - Margin();
    int32_t y = header.top + 2;
    const int32_t textColour = MakeColourRgb(0xFFFFFF);
    if (server->CurrentIndex() >= 0 && server->QueueCount() > 0) {
        // The index counts from 0 and is shown from 1: index 0 in a queue of 12 gives the numbers
        // 1 and 12.
        const int32_t numbers[2] = {server->CurrentIndex() + 1, server->QueueCount()};
        music_screens::FillText(line, GetText(TextOf("StriPodSongIofN")), numbers, 2);
        DrawTextFitted(TRect(left, y, right, y + 18), line, 3, textColour);
    }
    y += 20;
    if (song) {
        // The cover in the left quarter; the song's texts beside it.
        const int32_t coverRight = header.left + (header.right - header.left) / 4;
        // The cover stops 24 pixels above the header's end, clear of the progress bar, which
        // begins at 22.
        iCoverShown = DrawCover(*song, TRect(left, y, coverRight - Margin(), header.bottom - 24));
        const int32_t textLeft = iCoverShown ? coverRight : left;
        line.CopyZ(song->iTitle ? song->iTitle : "");
        DrawTextFitted(TRect(textLeft, y, right, y + 28), line, 7, textColour);
        y += 30;
        if (song->iAlbum && song->iAlbum[0]) {
            line.CopyZ(song->iAlbum);
            DrawTextFitted(TRect(textLeft, y, right, y + 20), line, 4, textColour);
        }
    }
    // The progress bar with the elapsed and the remaining time.
    const int32_t bit = IsIpodSource(*this) ? 2 : 1;
    if (SettingsWord(KWordProgressBar) & bit) {
        const TRect bar(left, header.bottom - 22, right, header.bottom - 14);
        iCanvas->FillRect(bar, MakeColourRgb(0x404040), KFlatFill);
        const int32_t progress = std::clamp(server->Progress(), 0, 100);
        // The iPod has its own fixed blue. For the other source the theme decides, and a theme
        // colour of 0 counts as not set and falls back to the same blue.
        const int32_t colour = bit == 2 ? MakeColour(88, 162, 230) : GetThemeColour(KMp3BarColour);
        iCanvas->FillRect(TRect(bar.left, bar.top, bar.left + (bar.right - bar.left) * progress / 100, bar.bottom),
                          colour ? colour : MakeColour(88, 162, 230), KFlatFill);
        const int32_t length = server->TrackLengthMs(), position = server->TrackPositionMs();
        if (length > 0 && position > 0) {
            char elapsed[16], remaining[20];
            // At 100 percent the full length is shown even if the reported position still lags a
            // little behind.
            ClockText(elapsed, sizeof elapsed, progress >= 100 ? length : position);
            remaining[0] = '-';
            // Written behind the minus sign, hence the size less one. For a length of 200000 ms at
            // position 65400 the texts are 1:05 and -2:14; each is cut to whole seconds, so they
            // can add up to a second less than the length.
            ClockText(remaining + 1, sizeof remaining - 1, length - position);
            line.CopyZ(elapsed);
            DrawTextInWidth(TRect(left, bar.bottom + 1, left + 60, bar.bottom + 14), line, 2, textColour);
            line.CopyZ(remaining);
            DrawTextInWidth(TRect(right - 60, bar.bottom + 1, right, bar.bottom + 14), line, 2, textColour);
        }
        if (iRequest && iRequest->iAudioBook && song && song->iChapterCount && song->iChapterCount != KNoChapters)
            DrawChapterMarks(bar, bit == 2);
    }
    // The chapter buttons: a double triangle towards their end of the row.
    for (int32_t hotspot : {KPreviousChapter, KNextChapter}) {
        // Layout adds these hotspots for audio books only, so their presence decides whether they
        // are drawn.
        if (!IsHotspotPresent(hotspot)) continue;
        const TRect rect = GetHotspot(hotspot).Rect();
        iCanvas->FillRect(rect, MakeColourRgb(iPressedHotspot == hotspot ? 0x5078B4 : 0x30405A), KFlatFill);
        const int32_t size = std::min(rect.bottom - rect.top, rect.right - rect.left) * 3 / 5;
        const TRect glyph = CentreRect(rect, TPoint(size, size));
        const int32_t half = size / 2;
        const bool next = hotspot == KNextChapter;
        FillTriangle(*iCanvas, TRect(glyph.left, glyph.top, glyph.left + half, glyph.bottom), next, textColour);
        FillTriangle(*iCanvas, TRect(glyph.left + half, glyph.top, glyph.right, glyph.bottom), next, textColour);
    }
    // The playback buttons.
    for (int32_t i = 0; i < 3; ++i) {
        // Relies on previous, pause and next having consecutive hotspot numbers.
        if (!IsHotspotPresent(KPrevious + i)) continue;
        const TRect rect = GetHotspot(KPrevious + i).Rect();
        iCanvas->FillRect(rect, MakeColourRgb(iPressedHotspot == KPrevious + i ? 0x5078B4 : 0x30405A), KFlatFill);
        const int32_t size = std::min(rect.bottom - rect.top, rect.right - rect.left) * 3 / 5;
        const TRect glyph = CentreRect(rect, TPoint(size, size));
        const int32_t bar = std::max(2, size / 6);
        if (i == 1 && !server->IsPaused()) {  // pause: two bars
            // For a glyph size of 27, bar is 4: each stripe is 8 wide and starts 4 in from its
            // edge, which leaves a gap of 3 between them.
            iCanvas->FillRect(TRect(glyph.left + size / 6, glyph.top, glyph.left + size / 6 + bar * 2, glyph.bottom), textColour, KFlatFill);
            iCanvas->FillRect(TRect(glyph.right - size / 6 - bar * 2, glyph.top, glyph.right - size / 6, glyph.bottom), textColour, KFlatFill);
        } else if (i == 1) {  // play
            FillTriangle(*iCanvas, glyph, true, textColour);
        } else {  // previous: bar and a triangle to the left; next: the mirror
            const bool next = i == 2;
            // The triangle gives up the width of the bar on the side it points to, and the bar
            // fills that strip.
            const TRect tri(glyph.left + (next ? 0 : bar), glyph.top, glyph.right - (next ? bar : 0), glyph.bottom);
            FillTriangle(*iCanvas, tri, next, textColour);
            const int32_t x = next ? glyph.right - bar : glyph.left;
            iCanvas->FillRect(TRect(x, glyph.top, x + bar, glyph.bottom), textColour, KFlatFill);
        }
    }
}

void CMp3Slider::Skip(int32_t aNext) {
    CMusicServer* server = Server(*this);
    if (!server || server->QueueCount() == 0) return;
    if (SettingsWord(KWordRepeat) & SourceBit()) FlashTextById(TextOf("StrRepeatTrackEnabled"), KFlashShort);
    // PointerUp clears both times before it passes a release on, so an ordinary tap does not stop
    // here; this catches a skip command that arrives while a button is still held down.
    if (iPressTime[0] >= 0 || iPressTime[1] >= 0) {
        // A press that was being held ends without a skip.
        iPressTime[0] = iPressTime[1] = -1;
        return;
    }
    if (aNext) server->Next(1, 0);
    else server->Previous(1, 0);
    // The skip itself may leave the queue empty, and then there is nothing left to show.
    if (server->QueueCount() == 0) Close();
    Invalidate();
}

// Pause while a prompt or a call holds a shared output after the user
// paused: the music stays paused and the screen says why.
void CMp3Slider::TogglePause() {
    CMusicServer* server = Server(*this);
    if (!server || !server->QueueCount()) return;
    // Only a pause made by the user on a shared output is held back. Interruptions 1 and 2 show
    // the text about instructions, 3 the one about the phone; with no interruption the toggle goes
    // ahead.
    if (server->SharesOutputWithVoice() && server->IsPausedByUser()) {
        const int32_t interruption = server->Interruption();
        if (interruption == 1 || interruption == 2) FlashTextById(TextOf("StrBusyWithInstructions"), KFlashShort);
        else if (interruption == 3) FlashTextById(TextOf("StrPhoneBusyCalling"), KFlashCall);
        if (interruption) return;
    }
    server->TogglePause(1);
    Invalidate();
    if (SettingsWord(KWordMapAfterStart) && Controller()) Controller()->CloseAll();
}

void CMp3Slider::StepChapter(int32_t aNext) {
    CMusicServer* server = Server(*this);
    if (!server || !server->IsActive() || server->IsPaused()) return;
    const TMusicItem* song = server->QueueItem(server->CurrentIndex());
    // Songs without chapter data get a notice instead of a step.
    if (!song || song->iChapterCount == 0 || song->iChapterCount == KNoChapters) {
        FlashTextById(TextOf("StrAudioBookNoChaptInfo"), KFlashShort);
        return;
    }
    if (aNext) {
        // Chapters count from 1 here, so chapter 12 of 12 is the last and is not left. The success
        // text shows only if the engine accepts the step.
        if (song->iChapter >= song->iChapterCount) FlashTextById(TextOf("StrAudioBookChaptLast"), KFlashShort);
        else if (server->NextChapter()) FlashTextById(TextOf("StrAudioBookChaptNext"), KFlashChapter);
        return;
    }
    // In chapter 1 a step back is normally refused with a notice, but the iPod is still asked once
    // 15 seconds have played: at 20000 ms the step is sent, at 9000 ms the notice appears. Chapter
    // 0 is refused for both sources.
    const int32_t ipodLate = IsIpodSource(*this) && server->TrackPositionMs() >= KChapterBackMs;
    if (song->iChapter == 0 || (song->iChapter == 1 && !ipodLate))
        FlashTextById(TextOf("StrAudioBookChaptFirst"), KFlashShort);
    else if (server->PreviousChapter())
        FlashTextById(TextOf("StrAudioBookChaptPrev"), KFlashChapter);
}

void CMp3Slider::PointerDown(const TPoint& aPoint) {
    // The base call comes first because it determines iPressedHotspot, which decides whose press
    // time starts.
    CGenericSliderGadget::PointerDown(aPoint);
    if (iPressedHotspot == KPrevious) iPressTime[0] = TickCountMs();
    else if (iPressedHotspot == KNext) iPressTime[1] = TickCountMs();
}

void CMp3Slider::Update() {
    CGenericSliderGadget::Update();
    CMusicServer* server = Server(*this);
    // The pictures take over a while after the last touch, while music plays.
    if (server && (SettingsWord(KWordPictures) & SourceBit()) && !iDragging && TickCountMs() >= iHideDeadline &&
        server->IsActive() && !server->IsPaused() && server->SeekState() == 0 && HasScreenClass(TParamsImgBrowser::KGadgetNumber)) {
        // The pictures are shown at normal brightness; ChildResult dims again afterwards for all
        // but iPod audio books.
        RestoreOtherLevels();
        iPictures.Reset();
        iPictures.iSlideShow = 1;
        // Moved on before opening, since the old deadline has passed and would still satisfy the
        // test above.
        iHideDeadline = TickCountMs() + KHideMs;
        OpenGadget(TParamsImgBrowser::KGadgetNumber, &iPictures, KPicturesClosed);
        return;
    }
    // A press held for more than 1.5 s seeks until it is released.
    for (int32_t i = 0; i < 2 && server; ++i) {
        if (iPressTime[i] >= 0 && HasTimeElapsed(iPressTime[i], KLongPressMs)) {
            if (i == 0) server->FastBackward();
            else server->FastForward();
            // Clearing the time makes the seek start once per press; iSeeking then tells PointerUp
            // that the release ends a seek.
            iPressTime[i] = -1;
            iSeeking = 1;
        }
    }
    // Redrawn at every update because the elapsed time and the bar move without any message from
    // the server.
    Invalidate();
}

int32_t CMp3Slider::PointerUp(const TPoint& aPoint) {
    iHideDeadline = TickCountMs() + KHideMs;
    // Read before the release below resets the pressed state.
    const int32_t pressed = iPressedHotspot;
    if (iSeeking && (pressed == KPrevious || pressed == KNext)) {
        // Released after seeking: the seek ends, and the song does not change.
        if (CMusicServer* server = Server(*this)) server->StopFastForBackward();
        iSeeking = 0;
        iSeekHappened = 1;
        iPressTime[0] = iPressTime[1] = -1;
        // Releases the button here and skips the base method, which would otherwise treat the
        // release as a tap and change the song.
        ReleasePressedHotspot();
        Invalidate();
        return 1;
    }
    iPressTime[0] = iPressTime[1] = -1;
    return CGenericSliderGadget::PointerUp(aPoint);
}

// The playback hotspots use their own numbers as command codes, so touches and keys share one
// path.
void CMp3Slider::OnSliderButton(int32_t aHotspot) { HandleCommand(aHotspot); }

int32_t CMp3Slider::HandleCommand(int32_t aCode) {
    // Any command, even one not handled here, puts the pictures off for another seven seconds.
    iHideDeadline = TickCountMs() + KHideMs;
    switch (aCode) {
        case KButton2:
        case KCommandOptions:
            OpenOptions();
            return 1;
        case KPrevious:
        // The arrow keys change songs on this screen and are taken before the base slider sees
        // them: left and down go back, right and up go forward.
        case KKeyLeft:
        case KKeyDown:
            Skip(0);
            return 1;
        case KNext:
        case KKeyRight:
        case KKeyUp:
            Skip(1);
            return 1;
        case KPause:
            TogglePause();
            return 1;
        case KNextChapter:
        case KCommandNextChapter:
            StepChapter(1);
            return 1;
        case KPreviousChapter:
        case KCommandPreviousChapter:
            StepChapter(0);
            return 1;
        case KKeyBack:
            Close();
            return 1;
        default: break;
    }
    const int32_t handled = CGenericSliderGadget::HandleCommand(aCode);
    // Whatever the base class did with the slider, it is set again from the settings, or to 100
    // for a fixed speaker.
    ShowVolumeSetting();
    return handled;
}

void CMp3Slider::OnValueChanged(int32_t aRow, int32_t aValue) {
    if (aRow != 0) return;
    if (FixedSpeaker()) {
        FlashTextById(TextOf("StrCarRadioVolume"), KFlashCarRadio);
        // Puts the slider back to 100; the stored volume is left untouched, so it is still there
        // when another speaker is chosen.
        ShowVolumeSetting();
        return;
    }
    ApplyMusicVolume(aValue);
}

void CMp3Slider::OnError(int32_t aCode) {
    CMusicServer* server = Server(*this);
    const int32_t text = MusicErrorText(aCode, iRequest && iRequest->iAudioBook && server ? 1 : 0);
    // A negative number means that the code has no text, and the error passes without a notice.
    if (text >= 0) FlashTextById(text, KFlashLong);
}

void CMp3Slider::DescribeStateForScript(CInfoForScript& aWriter) {
    CGenericSliderGadget::DescribeStateForScript(aWriter);
    CMusicServer* server = Server(*this);
    if (!server) return;
    const TMusicItem* song = server->QueueItem(server->CurrentIndex());
    aWriter.WriteString("song", song && song->iTitle ? song->iTitle : "");
    aWriter.WriteInt("index", server->CurrentIndex());
    aWriter.WriteInt("paused", server->IsPaused());
    aWriter.WriteInt("seek", server->SeekState());
    // Set when a seek ends and cleared only by Start, so a script can still see it after the
    // button is released.
    aWriter.WriteInt("seeked", iSeekHappened);
    aWriter.WriteInt("progress", server->Progress());
    aWriter.WriteInt("chapter", song ? song->iChapter : 0);
    aWriter.WriteInt("chapters", song ? song->iChapterCount : 0);
    aWriter.WriteInt("cover", iCoverShown);
    aWriter.WriteInt("slider_enabled", iRowCount > 0 ? iRows[0].iEnabled : 0);
}

// Also reached from OnQueueEnded, that is, from within a message of the server. The observer is
// taken away before the base class closes the screen, so that no later message goes to a closed
// gadget.
void CMp3Slider::Close() {
    RestoreOtherLevels();
    if (CMusicServer* server = Server(*this)) server->SetObserver(nullptr);
    CGenericSliderGadget::Close();
}

// ---- the wait for the accessory link

CIPODConnectGadget::CIPODConnectGadget(CGameEnvironment* aEnvironment) : CGenericQueryGadget(aEnvironment) {
    iClassName = "CIPODConnectGadget";
}

CIPODEngine* CIPODConnectGadget::Engine() const {
    CMusicServer* server = Server(*this);
    // The cast is unchecked and relies on the engine under KSourceIpod being a CIPODEngine.
    // Without a server the result is null, which the callers test.
    return server ? static_cast<CIPODEngine*>(server->GetEngine(CMusicServer::KSourceIpod)) : nullptr;
}

void CIPODConnectGadget::Start(void* aParameters) {
    // The caller's number is written only in Close, so it must live until then; null is allowed
    // and drops the result.
    iResult = static_cast<int32_t*>(aParameters);
    Tbuf<128> device;
    GetDeviceName(device);
    const int32_t none[1] = {0};
    // The count of 0 means that no numbers are filled in; only the device's name goes into the
    // text.
    music_screens::FillText(iMessage, GetText(TextOf("StriPodConnectFmt")), none, 0, device.PtrZ());
    iQuery = TParamsQueryGadget();
    iQuery.InitWithText(0, TParamsQueryGadget::KBusy, -1, TextOf("StriPodIconTitle"), iMessage);
    CGenericQueryGadget::Start(&iQuery);
    Prepare();
}

void CIPODConnectGadget::Prepare() {
    if (CIPODEngine* engine = Engine()) engine->Connect(1, 1, nullptr);
}

void CIPODConnectGadget::Update() {
    CGenericQueryGadget::Update();
    CIPODEngine* engine = Engine();
    // Both conditions are needed: a link that is connected but not yet available keeps the dialog
    // waiting.
    if (engine && engine->IsConnected() && engine->IsAvailable()) {
        // Close reads this field to tell success from an abort, so it is cleared before closing.
        iQuery.iAnswerCancelled = 0;
        Close();
    }
}

void CIPODConnectGadget::Draw() {
    CGenericQueryGadget::Draw();
    ClearHotspotHighlights();
}

// Ends both ways of waiting: the caller gets 0 when the link came up and 1 when the user gave up,
// in which case the connection attempt is also ended. The result is stored before the base class
// closes, so it is ready once the caller goes on.
void CIPODConnectGadget::Close() {
    const int32_t aborted = iQuery.iAnswerIndex == 3 || iQuery.iAnswerCancelled ? 1 : 0;
    if (aborted) {
        FlashTextById(TextOf("StrCommErrorCancel"), KFlashShort);
        if (CIPODEngine* engine = Engine()) engine->Disconnect(-1);
    }
    if (iResult) *iResult = aborted;
    CGenericQueryGadget::Close();
}
