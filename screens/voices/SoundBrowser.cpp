/*
 * Holds the screen that browses for a sound and the screen that records one. The browser keeps its
 * folder and depth in the opener's record; BuildList turns them into iEntries, and the item
 * indices refer to that list until it is rebuilt. OpenItem either moves to another folder or
 * writes the choice into the record and closes. The recorder sends keys and touches to Record and
 * Finish, while Update lets iMachine follow the device and report events that change notices and
 * buttons. Both screens need Start first, since it sets the record that most methods use without a
 * test.
 */
#include "screens/voices/SoundBrowser.h"

#include <algorithm>

#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "app/settings/GameSettings.h"
#include "device/HostValues.h"
#include "device/files/FileManager.h"
#include "device/sound/SoundManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/FileScanner.h"
#include "foundation/text/Collation.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/fonts/SpriteFont.h"
#include "music/MusicServer.h"

namespace {

constexpr int32_t KTextRecordOwnWarning = 745;
constexpr int32_t KFeatureZeroVolume = 53;
constexpr int32_t KWordVolume = 800;
constexpr int32_t KWordStoredVolume = 377;
constexpr int32_t KCommandTitleButton = 115;
constexpr int32_t KMaxEntries = 4000;
// The icons: set and frame.
constexpr int32_t KIconSet = 484, KIconUp = 13, KIconFolder = 12, KIconRecording = 14;
constexpr int32_t KSoundIconSet = 446, KSoundIcon = 14;

bool IsSeparator(uint32_t aChar) { return aChar == '\\' || aChar == '/'; }

// The sounds folders (storage kind 35) that exist: below the base path and
// below the second path.
std::vector<Tbuf<512>> SoundsFolders() {
    std::vector<Tbuf<512>> folders;
    Tbuf<512> below;
    CFileManager::GetDirectory(KSoundsFolder, &below);
    for (const Tdes* root : {&HostValues().BasePath(), &HostValues().SecondPath()}) {
        // An unset root is skipped, as the sounds folder's name would otherwise be tested as a
        // path by itself.
        if (root->ByteLength() == 0) continue;
        Tbuf<512> folder(*root);
        folder.Append(below);
        if (DirectoryExists(folder)) folders.push_back(folder);
    }
    return folders;
}

}  // namespace

CSndBrowser::CSndBrowser(CGameEnvironment* aEnvironment) : CGenericImgBrowser(aEnvironment) {
    iClassName = "CSndBrowser";
}

int32_t CSndBrowser::SeparatorCount(const Tdes& aPath) const {
    int32_t count = 0;
    for (int32_t i = 0; i < aPath.Length(); ++i) count += IsSeparator(aPath.CharAt(i)) ? 1 : 0;
    return count;
}

// The sounds folder that holds the path: 1 and the folder, else 0.
int32_t CSndBrowser::SoundsFolderOf(const Tdes& aPath, Tdes& aRoot) const {
    // The folder below the base path is tried first. On failure aRoot is left as it was, so a
    // caller that passes an empty one can recognise the failure by its length.
    for (const Tbuf<512>& folder : SoundsFolders()) {
        if (!StartsWithFolder(aPath, folder)) continue;
        aRoot.Copy(folder);
        return 1;
    }
    return 0;
}

void CSndBrowser::Start(void* aParameters) {
    // Openings without a record share this static one, so iRecord is never null after Start, and
    // the folder and depth of one such visit are still there at the next.
    static TParamsSoundBrowser none;
    iRecord = aParameters ? static_cast<TParamsSoundBrowser*>(aParameters) : &none;
    // Cleared at each opening, so that a recording asked for on an earlier visit is not reported
    // again.
    iRecord->iRecordRequested = 0;
    CGenericImgBrowser::Start(aParameters);
}

void CSndBrowser::ShowFolder(const Tdes& aFolder, int32_t aDepth) {
    // BuildList takes folder and depth from the record, so both are set before it runs.
    iRecord->iFolder.Copy(aFolder);
    iRecord->iDepth = aDepth;
    BuildList();
}

void CSndBrowser::Prepare() {
    iRecord->iActive = 1;
    SetTitleColourScheme(0);
    // The folder shown first.
    Tbuf<512> folder;
    int32_t depth = 0;
    if (!iRecord->iHasCurrent) {
        // With no current sound the browser returns to the folder of the last visit, provided it
        // still exists; otherwise it starts at the top with an empty path and depth 0.
        if (iRecord->iFolder.Length() > 0 && iRecord->iDepth > 0 && DirectoryExists(iRecord->iFolder)) {
            folder.Copy(iRecord->iFolder);
            depth = std::min(iRecord->iDepth, TParamsSoundBrowser::KMaxDepth);
        }
    } else if (iRecord->iSound == -1) {
        // A sound number of -1 means that the current sound is a file. Its folder is the path cut
        // back to the last separator, which is kept.
        Tbuf<512> root, parent(iRecord->iFile);
        while (parent.Length() > 0 && !IsSeparator(parent.CharAt(parent.Length() - 1)))
            parent.SetLength(parent.Length() - 1);
        // The depth is the number of separators beyond the sounds folder's own: for root s/ and
        // file s/a/b.wav it is 2 - 1 = 1, and for s/b.wav it is 0, the top. The call also fills
        // root, which the next test needs.
        const int32_t d = SeparatorCount(iRecord->iFile) - (SoundsFolderOf(iRecord->iFile, root) ? SeparatorCount(root) : 0);
        if (root.Length() == 0 || !DirectoryExists(parent) || d < 0 || d > TParamsSoundBrowser::KMaxDepth) {
            // A file outside the sounds folders, in a folder that is gone or too deep is dropped
            // as current sound, and the list opens at the top with its first entry selected.
            iRecord->iHasCurrent = 0;
        } else if (d > 0) {
            folder.Copy(parent);
            depth = d;
        }
    }
    iRecord->iFolder.Copy(folder);
    iRecord->iDepth = depth;
    BuildList();
    iSelected = 0;
    iFirstShown = 0;
    if (iRecord->iHasCurrent) {
        for (int32_t i = 0; i < int32_t(iEntries.size()); ++i) {
            const TEntry& entry = iEntries[size_t(i)];
            // The kind is compared as well because sound numbers are not unique to built-in
            // sounds: the up and folder entries carry 0, files and the recording entry -1.
            const bool match = iRecord->iSound == -1
                                   ? entry.iKind == EFile && IsSamePath(entry.iPath, iRecord->iFile)
                                   : entry.iKind == EBuiltIn && entry.iSound == iRecord->iSound;
            if (match) {
                iSelected = i;
                iRecord->iChosenText.Copy(entry.iText);
                break;
            }
        }
    }
    iRecord->iSelected = iSelected;
    SetTitle(-1, iRecord->iFirstButton, 0);
    SetExtraButtons(iRecord->iSecondButton, -1);
    Layout();
    SelectIndex(iSelected);
}

void CSndBrowser::BuildList() {
    // The order made here is the one shown: up, folders, built-in sounds, files, recording.
    // Built-in sounds and the recording entry appear only at the top, and indices from the
    // previous list lose their meaning.
    iEntries.clear();
    const int32_t depth = iRecord->iDepth;
    const bool top = depth <= 0;
    if (!top) {
        TEntry up{EUp, 0, Tbuf<512>(), Tbuf<128>("..")};
        iEntries.push_back(up);
    }
    // At the greatest depth no folders are listed, in line with OpenItem, which refuses to go
    // deeper.
    if (depth < TParamsSoundBrowser::KMaxDepth) {
        // At the top a null folder is passed instead of the record's path. The entry limit applies
        // to this listing and to the one of files separately.
        for (const Tbuf<512>& path : ListFolderEntries(KSoundsFolder, top ? nullptr : &iRecord->iFolder, false,
                                                       KMaxEntries)) {
            TEntry entry{EFolder, 0, path, Tbuf<128>()};
            Tbuf<512> name;
            LastComponent(path, name);
            entry.iText.Copy(name);
            iEntries.push_back(entry);
        }
    }
    if (top && iRecord->iWithBuiltIn && iEnvironment) {
        for (int32_t i = 0; i < KBuiltInSoundCount; ++i) {
            TEntry entry{EBuiltIn, iEnvironment->GetSoundId(i), Tbuf<512>(),
                         Tbuf<128>(iEnvironment->Units().GetSoundName(i))};
            iEntries.push_back(entry);
        }
    }
    for (const Tbuf<512>& path : ListFolderEntries(KSoundsFolder, top ? nullptr : &iRecord->iFolder, true,
                                                   KMaxEntries)) {
        TEntry entry{EFile, -1, path, Tbuf<128>()};
        ShownFileName(path, entry.iText);
        iEntries.push_back(entry);
    }
    if (top && iRecord->iWithRecording) {
        TEntry entry{ERecording, -1, Tbuf<512>(), Tbuf<128>(GetText(KTextRecordOwnWarning))};
        iEntries.push_back(entry);
    }
    // Comes last, so that the count given to the base class equals the list's size.
    SetItemCount(int32_t(iEntries.size()));
}

void CSndBrowser::Layout() {
    if (iRecord && iRecord->iDepth > 0) {
        // The folder below the sounds folder, from a separator.
        Tbuf<512> root;
        iPathLine.SetLength(0);
        if (SoundsFolderOf(iRecord->iFolder, root)) {
            iPathLine.Append(Tptr("\\"));
            Tbuf<512> rest;
            // Only the part after the sounds folder is shown: with root s/ the folder s/horns/
            // leaves horns/, placed after the leading separator.
            iRecord->iFolder.CopyMid(rest, root.Length(), iRecord->iFolder.Length() - root.Length());
            iPathLine.Append(rest);
        } else {
            iPathLine.Copy(iRecord->iFolder);
        }
        // The text lies in a member, so the pointer handed over stays valid after this method
        // returns.
        SetMessageText(iPathLine.PtrZ());
    } else if (iRecord && iRecord->iMessage >= 0) {
        SetMessageTextId(iRecord->iMessage);
    }
    CGenericImgBrowser::Layout();
}

const char* CSndBrowser::GetItemName(Tdes& aOut, int32_t aIndex) {
    aOut.SetLength(0);
    // An index outside the list gives an empty text. The pointer returned is into aOut and lives
    // only as long as the caller's buffer.
    if (aIndex >= 0 && aIndex < int32_t(iEntries.size())) aOut.Copy(iEntries[size_t(aIndex)].iText);
    return aOut.PtrZ();
}

CSprite* CSndBrowser::GetThumbnail(int32_t aIndex, int32_t& aOwned) {
    // Tells the caller that the icon is not its to delete, which holds for the null result too.
    aOwned = 0;
    if (aIndex < 0 || aIndex >= int32_t(iEntries.size())) return nullptr;
    const CSprite* icon = nullptr;
    switch (iEntries[size_t(aIndex)].iKind) {
        case EUp: icon = GetImage(KIconSet, KIconUp); break;
        case EFolder: icon = GetImage(KIconSet, KIconFolder); break;
        case ERecording: icon = GetImage(KIconSet, KIconRecording); break;
        default: icon = GetImage(KSoundIconSet, KSoundIcon); break;
    }
    // The cast only meets the return type; the icon comes from GetImage as const and must not be
    // changed.
    return const_cast<CSprite*>(icon);
}

void CSndBrowser::PlayChosen(const TEntry& aEntry) {
    CGameSettings* settings = GetSettings();
    // At volume 0 the chosen sound could not be heard, so with this feature the stored volume is
    // borrowed for it: with volume 0 and stored 60, the word becomes 60, the sound is started and
    // the word returns to 0.
    const bool raise = IsFeatureEnabled(KFeatureZeroVolume) && settings && (*settings)[KWordVolume] == 0;
    Audio::IAudioPreferences* audio = iEnvironment ? iEnvironment->GetAudioPreferences() : nullptr;
    if (raise) {
        (*settings)[KWordVolume] = (*settings)[KWordStoredVolume];
        if (audio) audio->SetVolumeLevel((*settings)[KWordVolume]);
    }
    if (aEntry.iKind == EFile) {
        // A file has no sound number of its own, only -1, and is therefore played by its path.
        if (Audio::ISoundPromptPlayer* player = iEnvironment ? iEnvironment->GetSoundPlayer() : nullptr)
            player->PlayFile(aEntry.iPath, 0, 0, 1, 0);
    } else {
        PlaySound(aEntry.iSound);
    }
    if (raise) {
        (*settings)[KWordVolume] = 0;
        // This sound plays at the raised volume; the output goes back to the
        // setting's with the next sound, so that setting and output agree.
        if (audio) audio->SetVolumePercent(0);
        if (iEnvironment) iEnvironment->ScheduleSettingsSave(0);
    }
}

void CSndBrowser::OpenItem(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= int32_t(iEntries.size())) return;
    // A copy, not a reference: ShowFolder rebuilds iEntries, which would destroy the entry while
    // its path is still in use.
    const TEntry entry = iEntries[size_t(aIndex)];
    const int32_t depth = iRecord->iDepth;
    switch (entry.iKind) {
        case EUp: {
            Tbuf<512> parent(iRecord->iFolder);
            // From depth 1 the way up leads to the top, which is an empty path.
            if (depth <= 1) {
                parent.SetLength(0);
            } else {
                // The closing separator goes first, or the loop would stop at once: s/a/b/ becomes
                // s/a/b and then s/a/.
                if (parent.Length() > 0 && IsSeparator(parent.CharAt(parent.Length() - 1)))
                    parent.SetLength(parent.Length() - 1);
                while (parent.Length() > 0 && !IsSeparator(parent.CharAt(parent.Length() - 1)))
                    parent.SetLength(parent.Length() - 1);
            }
            ShowFolder(parent, depth - 1);
            iFirstShown = 0;
            Layout();
            // Selects the folder through which this level was entered: going up from depth 2 reads
            // place 1, which the folder case wrote at depth 1.
            SelectIndex(iLevelSelection[std::max(depth - 1, 0)]);
            return;
        }
        case EFolder:
            if (depth >= TParamsSoundBrowser::KMaxDepth) return;
            // Kept under the depth being left, so that the way back up finds the same item.
            iLevelSelection[depth] = aIndex;
            ShowFolder(entry.iPath, depth + 1);
            iFirstShown = 0;
            Layout();
            SelectIndex(0);
            return;
        case EBuiltIn:
            iRecord->iSound = entry.iSound;
            iRecord->iChosenText.Copy(entry.iText);
            if (iRecord->iPlayOnChoice) PlayChosen(entry);
            break;
        case ERecording:
            // A chosen file sets -1 as well; iRecordRequested is what tells the two apart.
            iRecord->iSound = -1;
            iRecord->iRecordRequested = 1;
            break;
        case EFile:
            iRecord->iFile.Copy(entry.iPath);
            iRecord->iSound = -1;
            iRecord->iChosenText.Copy(entry.iText);
            if (iRecord->iPlayOnChoice) PlayChosen(entry);
            break;
    }
    // Reached only by the kinds that end the browsing; the folder kinds have returned. The choice
    // is already copied into the record, since Close empties the list.
    iRecord->iActive = 0;
    iRecord->iSelected = aIndex;
    Close();
}

int32_t CSndBrowser::HandleCommand(int32_t aCode) {
    if (aCode == KCommandTitleButton) {
        // Set before Close, so that the opener finds the cancellation in the record.
        iRecord->iCancelled = 1;
        Close();
        return 1;
    }
    return CGenericImgBrowser::HandleCommand(aCode);
}

void CSndBrowser::Close() {
    iEntries.clear();
    // Clearing alone keeps the vector's memory, which can be large with thousands of paths. After
    // this GetItemName and GetThumbnail find no entry and answer with an empty text and null.
    iEntries.shrink_to_fit();
    CGenericImgBrowser::Close();
}

void CSndBrowser::DescribeStateForScript(CInfoForScript& aWriter) {
    CGenericImgBrowser::DescribeStateForScript(aWriter);
    aWriter.WriteInt("depth", iRecord ? iRecord->iDepth : 0);
    aWriter.WriteInt("selected", iSelected);
    Tbuf<512> name;
    aWriter.WriteString("entry", GetItemName(name, iSelected));
}

// ---- the sound recording screen ----------------------------------------------------------------------------

namespace {

enum : int32_t {
    KTextFinished = 9, KTextCancel = 8, KTextDelete = 27, KTextPlayButton = 2279, KTextRecordButton = 2273,
    KTextStopRecording = 2274, KTextBusy = 2400, KTextWarnSoundPrompt = 748, KTextWarnRecording = 749,
    KTextRecordingDeleted = 2283, KTextRecordingStopped = 2284, KTextRecordingFailed = 2285,
    KTextRecordingStarted = 2286, KTextPhoneBusy = 1682
};
constexpr int32_t KFeaturePhone = 67;
constexpr int32_t KFlash = 1500;
constexpr int32_t KSoundRecordingStarts = -2;  // the sound notice of a recording about to start
constexpr int32_t KButtonFonts[] = {0, 2, 4, 4, 5};
constexpr int32_t KTextFonts[] = {4, 6, 7, 7, 8};

// No phone stack is built in: the phone's audio link is never up.
bool PhoneAudioUp() { return false; }

}  // namespace

CSndRecordingGadget::CSndRecordingGadget(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, KHotspotTotal) {
    iClassName = "CSndRecordingGadget";
}

void CSndRecordingGadget::Start(void* aParameters) {
    static TParamsSoundRecording none;
    // The music gives way to the recording: the environment holds it as for
    // a recording's start (when the settings let music give way to the voice).
    if (CMusicServer* music = iEnvironment ? iEnvironment->MusicServer() : nullptr;
        music && (IsFeatureEnabled(CMusicServer::KFeatureMp3) || IsFeatureEnabled(CMusicServer::KFeatureIpod)) &&
        music->IsActive())
        iEnvironment->OnSoundPrompt(KSoundRecordingStarts);
    iRecord = aParameters ? static_cast<TParamsSoundRecording*>(aParameters) : &none;
    // Prepare chooses the buttons by the machine's state, so a state left from an earlier opening
    // has to go first.
    iMachine.Reset(Now());
    Prepare();
}

void CSndRecordingGadget::Prepare() {
    SetTitleColourScheme(10);
    if (iRecord->iMessage >= 0) SetMessageTextId(iRecord->iMessage);
    const int32_t state = iMachine.State();
    // Play and delete are offered only for a recording that exists and is not being written.
    // Finished or cancel, play and delete are the buttons 1, 2 and 3 that PointerUp acts on.
    if (iRecord->iRecordingExists && state != TRecordingMachine::ERecording && state != TRecordingMachine::EEnding) {
        SetTitle(-1, KTextFinished, 0);
        SetExtraButtons(KTextPlayButton, KTextDelete);
    } else {
        SetTitle(-1, KTextCancel, 0);
        SetExtraButtons(-1, -1);
    }
    Layout();
}

void CSndRecordingGadget::Layout() {
    CTitledGadget::Layout();
    if (!iCanvas) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    // The products compare width to height without fractions, with limits at 1, 5:4, 7:4 and 5:2.
    // For 320 by 240, 1280 is not below 1200 but is below 1680, giving class 2; 480 by 272 gives
    // class 3.
    iShapeClass = w < h ? 0 : w * 4 < h * 5 ? 1 : w * 4 < h * 7 ? 2 : w * 2 < h * 5 ? 3 : 4;
    // Indexes both font tables, so it must stay within 0 to 4: a height of 240 is class 1, with
    // button font 2 and text font 6.
    iHeightClass = h <= 160 ? 0 : h <= 240 ? 1 : h <= 320 ? 2 : h <= 480 ? 3 : 4;
    iButtonFont = KButtonFonts[iHeightClass];
    iTextFont = KTextFonts[iHeightClass];
    TRect body(0, 0, w, h);
    // The title bar and the bottom buttons take their strips off the body first; the sizes below
    // are measured on what remains.
    LayoutTitleBar(body, 1);
    LayoutBottomButtons(body);
    const int32_t bw = body.right - body.left, bh = body.bottom - body.top;
    // The two widest shapes get half the side margin: a body 480 wide leaves 7 pixels on each side
    // instead of 15.
    const int32_t dx = iShapeClass >= 3 ? bw / 64 : bw / 32, dy = bh / 32;
    body.Shrink(dx, dy);
    AddHotspot(KBody, body, 0);
    const CSpriteFont* font = GetFont(iTextFont);
    const int32_t line = font ? font->Height() : 12;
    const int32_t innerH = body.bottom - body.top, innerW = body.right - body.left;
    // A fifth of the height, but never less than one and a half text lines.
    const int32_t band = std::max(innerH / 5, line * 3 / 2);
    AddHotspot(KTopBand, TRect(body.left, body.top, body.right, body.top + band), 0);
    // The button takes the lowest third of the height and the middle third of the width: 300
    // pixels inside give a button from 100 to 200.
    const int32_t recordTop = body.bottom - innerH / 3;
    AddHotspot(KRecordButton, TRect(body.left + innerW / 3, recordTop, body.right - innerW / 3, body.bottom),
               KHotspotTouchable, "RECORD", -1, 13);
    int32_t top = body.top + band;
    // Keeps room for two text lines by growing upwards into the top band, at most to the body's
    // top. With a height of 100 and lines of 25, the band ends at 37 and the button starts at 67;
    // 30 is less than 50, so the text starts at 17.
    if (recordTop - top < 2 * line) top = std::max(body.top, recordTop - 2 * line);
    AddHotspot(KTextArea, TRect(body.left, top, body.right, recordTop), 0);
}

void CSndRecordingGadget::Draw() {
    if (!iCanvas) return;
    const TRect body = GetHotspot(KBody).Rect();
    // The margin around the body in the screens' plain ground.
    const int32_t top = IsHotspotPresent(KTitleBand) ? GetHotspot(KTitleBand).Rect().bottom : 0;
    const int32_t bottom = IsHotspotPresent(KBottomBar) ? GetHotspot(KBottomBar).Rect().top : iCanvas->Height();
    iCanvas->FillRect(TRect(0, top, iCanvas->Width(), bottom),
                      HasThemeColour(49) ? GetThemeColour(49) : MakeColourRgb(0xF0F0D8), KFlatFill);
    iCanvas->FillRect(body, MakeColour(153, 204, 255), KFlatFill);
    Tbuf<512> name, text;
    ShownFileName(iRecord->iPath, name);
    Tbuf<512> file;
    LastComponent(iRecord->iPath, file);
    const int32_t state = iMachine.State();
    FillText(Tptr(GetText(state == TRecordingMachine::ERecording ? KTextWarnRecording : KTextWarnSoundPrompt)), file,
             text);
    TTextExtent extent;
    SetTextColourSingle(KIndexBlack);
    DrawTextBox(extent, KTextCentre | KTextMiddle | KTextWrap, text, GetHotspot(KTextArea).Rect(), GetFont(iTextFont));
    // Undoes the black text colour, so that it does not carry over to what is drawn next.
    ResetTextStyle();
    const int32_t label = state == TRecordingMachine::EIdle        ? KTextRecordButton
                          : state == TRecordingMachine::ERecording ? KTextStopRecording
                                                                   : KTextBusy;
    // Grey while playing and ending, when Record ignores the button. The requested state also
    // shows the busy text, but in the full colours.
    const bool dimmed = state == TRecordingMachine::EPlaying || state == TRecordingMachine::EEnding;
    const TRect button = GetHotspot(KRecordButton).Rect();
    iCanvas->FillRect(button, dimmed ? MakeColourRgb(0xB0B0B0) : MakeColourRgb(0xC83232), KFlatFill);
    iCanvas->DrawRect(button, KIndexBlack, 0);
    DrawTextInWidth(button, Tptr(GetText(label)), iButtonFont, dimmed ? MakeColourRgb(0x707070) : KIndexWhite);
    // Drawn last, so that the base class's parts are not covered by the fills above.
    CTitledGadget::Draw();
}

void CSndRecordingGadget::Record() {
    // While a sound plays, the button neither starts nor stops a recording.
    if (EnvironmentSoundPlaying(iEnvironment)) return;
    Audio::ISoundPromptRecorder* recorder = EnvironmentRecorder(iEnvironment);
    switch (iMachine.State()) {
        case TRecordingMachine::ERecording:
            if (recorder) recorder->StopRecording();
            // Only the flag is set here. The machine's state does not change until Update hears
            // from the recorder, and the buttons are renewed by the event reported then.
            iRecord->iRecordingExists = 1;
            return;
        case TRecordingMachine::EIdle: break;
        default: return;
    }
    if (IsFeatureEnabled(KFeaturePhone) && PhoneAudioUp()) {
        FlashTextById(KTextPhoneBusy, 1502);
        return;
    }
    if (!recorder || recorder->StartRecording(iRecord->iPath) != 0) {
        // The machine has not been told of anything yet, so it stays idle and the user can try
        // again. A missing recorder gives the same notice as a failed start.
        FlashTextById(KTextRecordingFailed, KFlash);
        return;
    }
    // Starting may have created the file, so a remembered answer about its existence no longer
    // counts.
    CFileExistsCache::Instance().Forget(iRecord->iPath);
    // Records the request only; the notice that recording has started waits for the machine's
    // event in Update.
    iMachine.Requested(Now());
    HighlightHotspot(KRecordButton);
}

void CSndRecordingGadget::Finish() {
    const int32_t state = iMachine.State();
    // A start that was only requested is stopped too, so that no recording begins after the screen
    // has gone. In other states this just closes.
    if (state == TRecordingMachine::ERequested || state == TRecordingMachine::ERecording) {
        if (Audio::ISoundPromptRecorder* recorder = EnvironmentRecorder(iEnvironment)) recorder->StopRecording();
    }
    Close();
}

int32_t CSndRecordingGadget::HandleCommand(int32_t aCode) {
    switch (aCode) {
        case 13: Record(); return 1;
        case 14: case 27: Finish(); return 1;
        default: return CTitledGadget::HandleCommand(aCode);
    }
}

int32_t CSndRecordingGadget::PointerUp(const TPoint& aPoint) {
    // Read before the base class handles the release, which may reset it.
    const int32_t pressed = iPressedHotspot;
    const int32_t released = CTitledGadget::PointerUp(aPoint);
    const int32_t at = FindHotspotAt(aPoint, KHotspotTouchable);
    // A touch beside the record button stops a sound that plays.
    if (at != KRecordButton && EnvironmentSoundPlaying(iEnvironment)) StopSounds();
    // A button acts only when the finger is lifted on the hotspot it pressed; sliding off cancels
    // it. The stop above comes earlier, so pressing play during playback stops the old sound and
    // then starts it anew.
    if (released < 0 || at != pressed) return released;
    switch (pressed) {
        case KButton1: Finish(); break;
        case KButton2:
            if (Audio::ISoundPromptPlayer* player = iEnvironment ? iEnvironment->GetSoundPlayer() : nullptr)
                player->PlayFile(iRecord->iPath, 0, 0, 1, 0);
            break;
        case KButton3:
            DeleteFileUncached(iRecord->iPath);
            FlashTextById(KTextRecordingDeleted, KFlash);
            // Cleared before Prepare, which then takes play and delete away and turns finished
            // into cancel.
            iRecord->iRecordingExists = 0;
            Prepare();
            break;
        case KRecordButton: Record(); break;
        default: break;
    }
    return released;
}

void CSndRecordingGadget::Update() {
    CTitledGadget::Update();
    const int32_t before = iMachine.State();
    // The machine gets the recorder, the playing state and the time, and answers with one event
    // per update. Prepare follows the events after which a different set of buttons may apply.
    switch (iMachine.Update(EnvironmentRecorder(iEnvironment), EnvironmentSoundPlaying(iEnvironment), Now())) {
        case TRecordingMachine::EStarted:
            FlashTextById(KTextRecordingStarted, KFlash);
            Prepare();
            break;
        case TRecordingMachine::EFailed: FlashTextById(KTextRecordingFailed, KFlash); break;
        case TRecordingMachine::EStopped:
            FlashTextById(KTextRecordingStopped, KFlash);
            Prepare();
            break;
        case TRecordingMachine::EFinished:
            iRecord->iRecordingExists = 1;
            // Forgotten again, because the file may have been looked up between the request and
            // the end of the recording.
            CFileExistsCache::Instance().Forget(iRecord->iPath);
            Prepare();
            break;
        default: break;
    }
    // The button's label and colour follow the state, which can change without an event handled
    // above, so the two states are compared.
    if (iMachine.State() != before) HighlightHotspot(KRecordButton);
}

void CSndRecordingGadget::Close() {
    CTitledGadget::Close();
    // Runs at each close, whether or not anything was recorded, so that the recorder is not held
    // after the screen has gone.
    if (Audio::ISoundPromptRecorder* recorder = EnvironmentRecorder(iEnvironment)) recorder->ReleaseRecording();
}

void CSndRecordingGadget::DescribeStateForScript(CInfoForScript& aWriter) {
    CTitledGadget::DescribeStateForScript(aWriter);
    aWriter.WriteInt("state", iMachine.State());
    aWriter.WriteBool("recording_exists", iRecord ? iRecord->iRecordingExists : 0);
}
