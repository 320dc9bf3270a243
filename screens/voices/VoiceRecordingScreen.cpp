#include "screens/voices/VoiceRecordingScreen.h"

#include <algorithm>

#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "app/settings/GameSettings.h"
#include "device/sound/SoundManager.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "guidance/VoiceRecordings.h"
#include "music/MusicServer.h"

namespace {

enum : int32_t {
    KTextFinished = 9, KTextDelete = 27, KTextCreateNewVoice = 2263, KTextPromptRecord = 2271,
    KTextRecordButton = 2273, KTextStopRecording = 2274, KTextPlayButton = 2279, KTextBusy = 2400,
    KTextRecordingDeleted = 2283, KTextRecordingStopped = 2284, KTextRecordingFailed = 2285,
    KTextRecordingStarted = 2286, KTextPhoneBusy = 1682
};
constexpr int32_t KKindFiltered = 1;  // the phrases of the current units
constexpr int32_t KKindAll = 0;
constexpr int32_t KFlash = 1500;
constexpr int32_t KSoundRecordingStarts = -2;  // the sound notice of a recording about to start

// No phone stack is built in: no call ever holds the audio.
bool IsCallActive() { return false; }

}  // namespace

CVoiceRecordingGadget::CVoiceRecordingGadget(CGameEnvironment* aEnvironment)
    : CTitledGadget(aEnvironment, KHotspotTotal) {
    iClassName = "CVoiceRecordingGadget";
}

CVoiceRecordingHandler* CVoiceRecordingGadget::Handler() const {
    return iEnvironment ? static_cast<CVoiceRecordingHandler*>(iEnvironment->Services().VoiceRecordingHandler())
                        : nullptr;
}

int32_t CVoiceRecordingGadget::PhraseCount() const {
    CVoiceRecordingHandler* handler = Handler();
    return handler ? handler->FilteredCount() : 0;
}

void CVoiceRecordingGadget::Start(void* aParameters) {
    iOpenerWord = static_cast<int32_t*>(aParameters);
    // The music gives way to the recording: the environment holds it as for
    // a recording's start (when the settings let music give way to the voice).
    if (CMusicServer* music = iEnvironment ? iEnvironment->MusicServer() : nullptr;
        music && (IsFeatureEnabled(CMusicServer::KFeatureMp3) || IsFeatureEnabled(CMusicServer::KFeatureIpod)) &&
        music->IsActive())
        iEnvironment->OnSoundPrompt(KSoundRecordingStarts);
    if (CVoiceRecordingHandler* handler = Handler()) handler->RebuildPhraseList();
    iMachine.Reset(Now());
    iPhrase = SettingsWord(KWordNextPhrase);
    if (iPhrase < 0 || iPhrase >= PhraseCount()) iPhrase = 0;
    Prepare();
    PlayPhrase();
}

void CVoiceRecordingGadget::Prepare() {
    SetTitleColourScheme(10);
    SetMessageTextId(KTextCreateNewVoice);
    SetTitle(-1, KTextFinished, 0);
    const int32_t state = iMachine.State();
    CVoiceRecordingHandler* handler = Handler();
    if (state == TRecordingMachine::ERecording || state == TRecordingMachine::EEnding) {
        SetExtraButtons(-1, -1);
    } else {
        const int32_t recorded = handler && handler->HasRecording(iPhrase, KKindFiltered);
        SetExtraButtons(KTextPlayButton, recorded ? KTextDelete : -1);
    }
    Layout();
}

void CVoiceRecordingGadget::Layout() {
    CTitledGadget::Layout();
    if (!iCanvas) return;
    TRect body(0, 0, iCanvas->Width(), iCanvas->Height());
    LayoutTitleBar(body, 1);
    LayoutBottomButtons(body);
    AddHotspot(KBody, body, 0);
    const int32_t w = body.right - body.left, h = body.bottom - body.top;
    const TRect prompt(body.left, body.top, body.right, body.top + h / 5);
    AddHotspot(KPromptLine, prompt, 0);
    const int32_t arrow = std::max(24, w / 8);
    const TRect text(body.left + arrow, prompt.bottom, body.right - arrow, body.bottom - h / 3);
    AddHotspot(KPhraseText, text, 0);
    AddHotspot(KPrevious, TRect(body.left, prompt.bottom, body.left + arrow, text.bottom), KHotspotTouchable, "LEFT",
               -1, 22);
    AddHotspot(KNext, TRect(body.right - arrow, prompt.bottom, body.right, text.bottom), KHotspotTouchable, "RIGHT",
               -1, 23);
    const TRect record(body.left + w / 3, text.bottom + 2, body.right - w / 3, body.bottom - 2);
    AddHotspot(KRecordButton, record, KHotspotTouchable, "RECORD", -1, 13);
}

void CVoiceRecordingGadget::PlayPhrase() {
    if (CVoiceRecordingHandler* handler = Handler()) handler->PlayRecording(iPhrase, KKindFiltered);
}

void CVoiceRecordingGadget::StopRecordingIfAny() {
    const int32_t state = iMachine.State();
    if (state != TRecordingMachine::ERequested && state != TRecordingMachine::ERecording) return;
    if (Audio::ISoundPromptRecorder* recorder = EnvironmentRecorder(iEnvironment)) recorder->StopRecording();
}

void CVoiceRecordingGadget::Record() {
    if (EnvironmentSoundPlaying(iEnvironment)) StopSounds();
    if (iOpenerWord) *iOpenerWord = 1;
    const int32_t state = iMachine.State();
    if (state == TRecordingMachine::ERecording) {
        if (Audio::ISoundPromptRecorder* recorder = EnvironmentRecorder(iEnvironment)) recorder->StopRecording();
        return;
    }
    if (state != TRecordingMachine::EIdle) return;
    // A call holds the audio; without phone features nothing does.
    if (IsFeatureEnabled(67) && IsCallActive()) {
        FlashTextById(KTextPhoneBusy, 1502);
        return;
    }
    CVoiceRecordingHandler* handler = Handler();
    if (!handler || handler->StartRecording(iPhrase, KKindFiltered) != 0) {
        FlashTextById(KTextRecordingFailed, KFlash);
        return;
    }
    iMachine.Requested(Now());
    Prepare();
}

void CVoiceRecordingGadget::Delete() {
    CVoiceRecordingHandler* handler = Handler();
    if (!handler) return;
    const int32_t recorded = handler->HasRecording(iPhrase, KKindFiltered);
    if (!recorded && SettingsWord(KWordNothingRecorded)) return;
    if (recorded) handler->DeleteRecording(iPhrase, KKindFiltered);
    FlashTextById(KTextRecordingDeleted, KFlash);
    Prepare();
}

void CVoiceRecordingGadget::Move(int32_t aDirection) {
    StopRecordingIfAny();
    const int32_t count = PhraseCount();
    if (count <= 0) return;
    iPhrase = (iPhrase + aDirection + count) % count;
    Prepare();
    PlayPhrase();
}

int32_t CVoiceRecordingGadget::HandleCommand(int32_t aCode) {
    switch (aCode) {
        case 13: Record(); return 1;
        case 6: case 8: Delete(); return 1;
        case 20: case 22: Move(-1); return 1;
        case 21: case 23: Move(1); return 1;
        case 32: PlayPhrase(); return 1;
        case 14: case 27:
            StopRecordingIfAny();
            Close();
            return 1;
        default: return CTitledGadget::HandleCommand(aCode);
    }
}

int32_t CVoiceRecordingGadget::PointerUp(const TPoint& aPoint) {
    const int32_t pressed = iPressedHotspot;
    const int32_t released = CTitledGadget::PointerUp(aPoint);
    if (released < 0 || FindHotspotAt(aPoint, KHotspotTouchable) != pressed) return released;
    switch (pressed) {
        case KButton1: HandleCommand(27); break;
        case KButton2: HandleCommand(32); break;
        case KButton3: HandleCommand(6); break;
        case KPrevious: HandleCommand(22); break;
        case KNext: HandleCommand(23); break;
        case KRecordButton: HandleCommand(13); break;
        default: break;
    }
    return released;
}

void CVoiceRecordingGadget::Update() {
    CTitledGadget::Update();
    const int32_t before = iMachine.State();
    switch (iMachine.Update(EnvironmentRecorder(iEnvironment), EnvironmentSoundPlaying(iEnvironment), Now())) {
        case TRecordingMachine::EStarted: FlashTextById(KTextRecordingStarted, KFlash); break;
        case TRecordingMachine::EFailed: FlashTextById(KTextRecordingFailed, KFlash); break;
        case TRecordingMachine::EStopped: FlashTextById(KTextRecordingStopped, KFlash); break;
        default: break;
    }
    if (iMachine.State() != before) Prepare();
}

void CVoiceRecordingGadget::Close() {
    CVoiceRecordingHandler* handler = Handler();
    if (iOpenerWord) {
        if (*iOpenerWord && !SettingsWord(KWordOwnRecordings) && handler) {
            handler->RebuildPhraseList();
            *iOpenerWord = handler->HasAnyRecording(KKindAll) ? 1 : 0;
        } else {
            *iOpenerWord = 0;
        }
    }
    if (CGameSettings* settings = GetSettings()) {
        const int32_t any = handler && handler->HasAnyRecording(KKindFiltered);
        (*settings)[KWordNextPhrase] = any ? iPhrase + 1 : 0;
        (*settings)[KWordNothingRecorded] = any ? 0 : 1;
    }
    if (iEnvironment) iEnvironment->ScheduleSettingsSave(15);
    CTitledGadget::Close();
    if (Audio::ISoundPromptRecorder* recorder = EnvironmentRecorder(iEnvironment)) recorder->ReleaseRecording();
}

void CVoiceRecordingGadget::Draw() {
    if (!iCanvas) return;
    const TRect body = GetHotspot(KBody).Rect();
    iCanvas->FillRect(body, HasThemeColour(49) ? GetThemeColour(49) : MakeColourRgb(0xF0F0D8), KFlatFill);
    const int32_t text = HasThemeColour(48) ? GetThemeColour(48) : KIndexBlack;
    Tbuf<128> prompt;
    FillText(Tptr(GetText(KTextPromptRecord)), {iPhrase + 1, PhraseCount()}, prompt);
    DrawTextInWidth(GetHotspot(KPromptLine).Rect(), prompt, 5, text);
    if (CVoiceRecordingHandler* handler = Handler()) {
        const std::string phrase = handler->PhraseText(iPhrase, KKindFiltered);
        Tbuf<512> shown;
        Tptr view;
        shown.CopyFromUtf8(view, phrase.c_str());
        TTextExtent extent;
        SetTextColourSingle(text);
        DrawTextBox(extent, KTextCentre | KTextMiddle | KTextWrap, shown, GetHotspot(KPhraseText).Rect(), GetFont(6));
        ResetTextStyle();
    }
    // The arrows: a triangle each way.
    for (int32_t side : {KPrevious, KNext}) {
        const TRect r = GetHotspot(side).Rect();
        const TPoint c = r.Center();
        const int32_t half = std::min(r.right - r.left, r.bottom - r.top) / 3;
        for (int32_t d = 0; d < half; ++d) {
            const int32_t x = side == KPrevious ? c.x - half / 2 + d : c.x + half / 2 - d;
            iCanvas->DrawLine(TPoint(x, c.y - d), TPoint(x, c.y + d), text, 1);
        }
    }
    const int32_t state = iMachine.State();
    const int32_t label = state == TRecordingMachine::EIdle        ? KTextRecordButton
                          : state == TRecordingMachine::ERecording ? KTextStopRecording
                                                                   : KTextBusy;
    const bool dimmed = state == TRecordingMachine::EPlaying || state == TRecordingMachine::EEnding;
    const TRect button = GetHotspot(KRecordButton).Rect();
    iCanvas->FillRect(button, dimmed ? MakeColourRgb(0xB0B0B0) : MakeColourRgb(0xC83232), KFlatFill);
    iCanvas->DrawRect(button, KIndexBlack, 0);
    DrawTextInWidth(button, Tptr(GetText(label)), 5, dimmed ? MakeColourRgb(0x707070) : KIndexWhite);
    CTitledGadget::Draw();
}

void CVoiceRecordingGadget::DescribeStateForScript(CInfoForScript& aWriter) {
    CTitledGadget::DescribeStateForScript(aWriter);
    aWriter.WriteInt("phrase", iPhrase);
    aWriter.WriteInt("phrases", PhraseCount());
    aWriter.WriteInt("state", iMachine.State());
}
