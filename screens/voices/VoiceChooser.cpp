/*
 * Lets the user step through the voices, test one, choose one and, where permitted, delete one,
 * and logs how the group files relate to the chosen pack. Start derives iMode and the items from
 * the opener's record; VoiceOfItem maps an item to a voice, and ItemState decides whether a step
 * may stop there. Questions open as separate gadgets, and their answers come back through
 * ChildResult, whose code tells which waiting step, deletion or closing to carry on. ApplyChoice
 * stores the selection, whereas Preview loads a voice just for the test, which Back undoes.
 */
#include "screens/voices/VoiceChooser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "app/settings/GameSettings.h"
#include "app/voices/VoiceManager.h"
#include "device/ModelRules.h"
#include "device/files/FileManager.h"
#include "device/sound/SoundManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/FileScanner.h"
#include "foundation/files/GameFile.h"
#include "foundation/text/Collation.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/images/ImageFiles.h"
#include "ui/framework/GadgetController.h"
#include "ui/generic/QueryDialog.h"

namespace {

enum : int32_t {
    KTextSelect = 34, KTextBack = 10, KTextTestSound = 29, KTextFinished = 9, KTextDelete = 27,
    KTextSexMale = 76, KTextSexFemale = 77, KTextComputerVoice = 78, KTextInstallLanguage = 761,
    KTextErrOneVoice = 112, KTextVoiceSelector = 2206, KTextQueryDelete = 390, KTextFmtDeleted = 757,
    KTextErrNoVoiceSelected = 769, KTextVoiceNotFound = 3864, KTextNoHeadset = 1400
};
constexpr int32_t KWordLanguage = 2;
constexpr int32_t KWordSoundOn = 371;
constexpr int32_t KWordShowAll = 686;  // also: voices may be deleted, the first button selects
constexpr int32_t KFirstLanguage = 2041;
constexpr int32_t KNoFlag = 0xAC0000;
constexpr int32_t KVoicePictureGroup = 146;  // + gender
constexpr int32_t KVoicesFolder = 39;
constexpr int32_t KTypeInfoFile = 24;
constexpr int32_t KTypePicture = 3;
constexpr int32_t KFlashShort = 1500;
constexpr int32_t KFlashLong = 2500;

const char* const KNoDeleteMarker = "nodelete.dat";
const char* const KKeepGroup = "dontremove.grp";
const char* const KLogName = "deletedvoices.log";

// The marker file rules out deletion and also the group log. Start, DeleteShownVoice and
// ApplyChoice each ask for it.
int32_t NoDeleteMarker() { return CFileExistsCache::Instance().FileExists(Tptr(KNoDeleteMarker)); }

int32_t W(const TRect& aRect) { return aRect.right - aRect.left; }
int32_t H(const TRect& aRect) { return aRect.bottom - aRect.top; }

bool SameCaseless(const std::string& aA, const std::string& aB) {
    if (aA.size() != aB.size()) return false;
    for (size_t i = 0; i < aA.size(); ++i) {
        const char a = aA[i] >= 'a' && aA[i] <= 'z' ? char(aA[i] - 32) : aA[i];
        const char b = aB[i] >= 'a' && aB[i] <= 'z' ? char(aB[i] - 32) : aB[i];
        if (a != b) return false;
    }
    return true;
}

std::string TextOf(const Tdes& aText) {
    // Room for 512 characters of up to three UTF-8 bytes each and the closing zero, 1537 bytes in
    // all.
    char utf8[3 * 512 + 1] = {};
    aText.ToUtf8(utf8, sizeof utf8);
    return utf8;
}

} // namespace

std::string VoicePackFileName(int32_t aNumber) {
    char name[32];
    // Numbers are padded to at least two digits: 7 gives "data07.chk" and 123 gives "data123.chk".
    std::snprintf(name, sizeof name, "data%02d.chk", int(aNumber));
    return name;
}

// ---- the voice-group log ---------------------------------------------------------------------------------------

void CVoiceGadgetServices::ReadGroups() {
    iPairs.clear();
    // The groups of every voices folder, in name order so that the log reads
    // the same on every device.
    std::vector<std::pair<std::string, Tbuf<512>>> groups;
    CFileManager::CDirectoryAdder adder(KVoicesFolder);
    CFileScanner scanner(adder, CFileScanner::KFilesOnly);
    for (CFileScanner::TEntry* entry = scanner.First(); entry; entry = scanner.Next()) {
        const Tdes& path = *entry->iPath;
        if (!EndsWithCaseless(path, Tptr(".grp"))) continue;
        Tptr name;
        path.Mid(name, entry->iNameStart);
        groups.emplace_back(TextOf(name), Tbuf<512>(path));
    }
    std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& group : groups) {
        RGameFile file;
        if (file.Open(group.second) != 0) continue;
        char line[KMaxLine + 2];
        while (file.ReadLine(line, KMaxLine + 1) >= 0) {
            // The pack name ends at the first blank, line end, ";", "/" or "#", so "data05.chk ;
            // note" gives "data05.chk". A line that begins with one of these has length 0 and is
            // skipped.
            size_t length = std::strcspn(line, "\r\n ;/#");
            line[length] = 0;
            if (length == 0) continue;
            // The break leaves only the current file's loop, so that the file is still closed; a
            // later group file stops the same way at its first pack name.
            if (int32_t(iPairs.size()) >= KMaxPairs) break;
            iPairs.emplace_back(group.first.substr(0, 40), std::string(line).substr(0, 20));
        }
        file.Close();
    }
}

int32_t CVoiceGadgetServices::WriteGroupLog(CVoiceManager& aManager, int32_t aChosenNumber) {
    ReadGroups();
    Tbuf<512> path;
    CFileManager::GetDirectoryPath(KVoicesFolder, &path);
    path.Append(Tptr(KLogName));
    RGameFile log;
    if (log.OpenWrite(path) != 0) return -1;
    const std::string chosen = VoicePackFileName(aChosenNumber);
    std::string text = "Current voice file is " + chosen + "\n\n";
    // "0" stands for no group. Group names read from the files end in ".grp", so with "0" no pack
    // counts as being in the current group.
    std::string current = "0";
    for (const auto& pair : iPairs) {
        text += "found voice file " + pair.second + " in group " + pair.first + "\n";
        // The keep group never becomes the current group, as its packs are kept for a reason of
        // their own. If the chosen pack is in several other groups, the last one in name order
        // wins.
        if (!SameCaseless(pair.first, KKeepGroup) && SameCaseless(pair.second, chosen)) current = pair.first;
    }
    text += "Current group for currently selected voice file is " + current + "\n\n";
    const auto listedIn = [&](const std::string& aPack, const std::string& aGroup) {
        for (const auto& pair : iPairs) {
            if (SameCaseless(pair.second, aPack) && SameCaseless(pair.first, aGroup)) return true;
        }
        return false;
    };
    std::vector<int32_t> seen;
    for (int32_t i = 0; i < GetVoiceTableSize(); ++i) {
        const int32_t number = VoiceNumberOfIndex(i);
        // The chosen pack and voices that are not installed get no line. Several table indices may
        // share one pack number, and seen makes sure that such a pack is logged once.
        if (number == aChosenNumber || !aManager.IsVoiceAvailable(i)) continue;
        if (std::find(seen.begin(), seen.end(), number) != seen.end()) continue;
        seen.push_back(number);
        const std::string pack = VoicePackFileName(number);
        // The keep group is tested first, so a pack that is in both groups is logged with that
        // reason. These branches only add text to the log; no pack is deleted here.
        if (listedIn(pack, KKeepGroup)) {
            text += "NOT removing " + pack + " because it is in group " + KKeepGroup + "\n";
        } else if (listedIn(pack, current)) {
            text += "NOT removing " + pack + " because like " + chosen + " it is in group " + current + "\n";
        } else {
            text += "removing " + pack + " because it is not in the right group\n";
        }
    }
    const int32_t written = log.Write(text.data(), int32_t(text.size()));
    log.Close();
    // The file may not have existed before, so the cache must drop what it remembers about this
    // path.
    CFileExistsCache::Instance().Forget(path);
    return written == 0 ? 0 : -1;
}

// ---- the chooser -----------------------------------------------------------------------------------------------

CImgChoiceVoice::CImgChoiceVoice(CGameEnvironment* aEnvironment) : CGenericImageChooser(aEnvironment) {
    iClassName = "CImgChoiceVoice";
}

CImgChoiceVoice::~CImgChoiceVoice() { delete iServices; }

CVoiceManager* CImgChoiceVoice::Manager() const { return iEnvironment ? iEnvironment->GetVoiceManager() : nullptr; }

// The setting counts languages from 0, while voices carry language text ids from 2041 on. The sum
// makes the two comparable: setting 3 becomes 2044.
int32_t CImgChoiceVoice::UiLanguage() const { return SettingsWord(KWordLanguage) + KFirstLanguage; }

int32_t CImgChoiceVoice::IsCurrentScreen() const {
    return iController && iController->CurrentGadgetId() == KGadgetNumber ? 1 : 0;
}

// With a list from the opener an item is a position in iEntries; without one, item and voice index
// are the same number. Anything out of range gives -1, which callers have to test before they ask
// the voice manager.
int32_t CImgChoiceVoice::VoiceOfItem(int32_t aItem) const {
    if (aItem < 0 || aItem >= iItemCount) return -1;
    if (iRecord && iRecord->iUseList) return aItem < iRecord->iEntryCount ? iRecord->iEntries[aItem].iIndex : -1;
    return aItem;
}

void CImgChoiceVoice::LanguageName(int32_t aLanguage, Tdes& aOut) const {
    aOut.SetLength(0);
    if (aLanguage >= KFirstLanguage) aOut.Copy(Tptr(GetText(aLanguage)));
}

void CImgChoiceVoice::Start(void* aParameters) {
    // The services are created at the first opening, reused by later ones and deleted by the
    // destructor.
    if (!iServices) iServices = new CVoiceGadgetServices;
    if (aParameters) {
        iRecord = static_cast<TParamsVoiceChooser*>(aParameters);
    } else {
        // The own record outlives an opening, so it is reset lest the results of the last one,
        // such as iClosedByBack, act on this one.
        iOwnRecord.Reset();
        iRecord = &iOwnRecord;
    }
    CVoiceManager* voices = Manager();
    iDeleteAllowed = iRecord->iDeleteAllowed && SettingsWord(KWordShowAll) && !NoDeleteMarker() ? 1 : 0;
    // Later lines override earlier ones, so their order matters. An opener that wants computer
    // voices only but also gets deletion ends in EModeAll, and iRecordedVoicesOnly comes last
    // because it withdraws deletion as well.
    iMode = iRecord->iUseList ? EModeAll : EModeAsk;
    if (iRecord->iComputerVoicesOnly) iMode = EModeSameLanguage;
    if (iDeleteAllowed) iMode = EModeAll;
    if (iRecord->iRecordedVoicesOnly) {
        iDeleteAllowed = 0;
        iMode = EModeAll;
    }
    iTestCounter = 0;
    iLanguageAsked = 0;
    iUserStep = 0;
    iQuestionOpened = 0;
    iSoundRestore = 0;
    SetWrapAround(iRecord->iUseList ? 0 : 1);
    SetTitleTextId(iRecord->iTitle);
    FillItems();
    // The first voice shown.
    if (iRecord->iUseList && iRecord->iListPosition >= 0 && iRecord->iListPosition < iItemCount) {
        iInitial = iRecord->iListPosition;
    } else if (!iRecord->iUseList && voices && voices->GetSelectedVoice() >= 0 &&
               voices->GetSelectedVoice() < iItemCount) {
        iInitial = voices->GetSelectedVoice();
    } else {
        // With no usable list position or selected voice, the search falls back to a voice for the
        // interface language, and to item 0 if that voice is not among the items.
        const int32_t found = voices ? voices->FindVoiceForLanguage(UiLanguage()) : -1;
        iInitial = 0;
        for (int32_t item = 0; item < iItemCount; ++item) {
            if (VoiceOfItem(item) == found) iInitial = item;
        }
    }
    // The start item found above need not be a computer voice, so the first item that passes
    // ItemState replaces it. If none passes, EModeAll lifts the language limit, and installed
    // computer voices of other languages can be reached.
    if (iRecord->iComputerVoicesOnly) {
        int32_t first = -1;
        for (int32_t item = 0; item < iItemCount && first < 0; ++item) {
            if (ItemState(item, 0) == 0) first = item;
        }
        if (first >= 0) iInitial = first;
        else iMode = EModeAll;
    }
    // A single installed voice is the only one to show.
    if (voices) {
        int32_t available = 0, only = -1;
        for (int32_t item = 0; item < iItemCount; ++item) {
            if (voices->IsVoiceAvailable(VoiceOfItem(item))) {
                ++available;
                only = item;
            }
        }
        if (available == 1) {
            iInitial = only;
            FlashTextById(KTextErrOneVoice, KFlashShort);
        }
    }
    SetStartItem(iInitial);
    Prepare();
}

void CImgChoiceVoice::FillItems() {
    iItemCount = 0;
    CVoiceManager* voices = Manager();
    if (!voices) return;
    const int32_t count = iRecord->iUseList ? std::min(iRecord->iEntryCount, KMaxItems) : GetVoiceTableSize();
    for (int32_t item = 0; item < count; ++item) {
        const int32_t voice = iRecord->iUseList ? iRecord->iEntries[item].iIndex : item;
        const TVoiceInfo& info = voices->GetVoiceInfo(voice);
        const int32_t gender = info.iGender;
        const char* name = info.iName ? info.iName : "";
        // A restricted opener is not shown the encrypted packs' names.
        if (iRecord->iRestricted && voices->IsVoiceAvailable(voice) && voices->IsVoiceEncrypted(voice)) name = "";
        // A voice whose name is withheld is still added: leaving it out would shift the later
        // items, and item numbers would no longer equal voice indices.
        AddItem(-1, gender, name);
    }
}

void CImgChoiceVoice::SetButtons() {
    // With deletion the two extra buttons are test and delete; otherwise they are back, if wanted,
    // and test. PointerUp relies on this arrangement, so both have to change together.
    if (iDeleteAllowed) {
        SetTitle(-1, KTextFinished, 0);
        SetExtraButtons(KTextTestSound, KTextDelete);
    } else {
        SetTitle(-1, SettingsWord(KWordShowAll) ? KTextSelect : KTextBack, 0);
        SetExtraButtons(iRecord && iRecord->iBackButton ? KTextBack : -1, KTextTestSound);
    }
}

void CImgChoiceVoice::Prepare() {
    CGenericImageChooser::Prepare();
    SetButtons();
    // Layout runs again at the end so that it works with the buttons just set.
    Layout();
}

// Returns 0 when a step may stop at the item and -1 when it has to pass over it. The tests run
// from the strictest to the mildest, and only a call with aStepping set can open the language
// question.
int32_t CImgChoiceVoice::ItemState(int32_t aItem, int32_t aStepping) {
    CVoiceManager* voices = Manager();
    const int32_t voice = VoiceOfItem(aItem);
    if (!voices || voice < 0) return -1;
    if (iRecord->iUseList) return 0;
    const int32_t available = voices->IsVoiceAvailable(voice);
    const int32_t usable = voices->CanUseComputerVoice(voice);
    if (iRecord->iRestricted && available && voices->IsVoiceEncrypted(voice)) return -1;
    if (iRecord->iRecordedVoicesOnly && !(available && !usable)) return -1;
    // A computer voice that is not installed is passed over, whereas a recorded one may still be
    // shown, with DrawItem's note that it has to be installed.
    if (!available && usable) return -1;
    if (iRecord->iComputerVoicesOnly && !(available && usable)) return -1;
    // The start item is let through before the deletion and language tests, so the voice in use
    // stays reachable even if its language would rule it out. The computer-voice mode makes no
    // such exception.
    if (aItem == iInitial && !iRecord->iComputerVoicesOnly) return 0;
    if (iDeleteAllowed && !available) return -1;
    // The language test; the first step of an opening past the first voice
    // asks whether the other languages are wanted.
    if (aStepping && aItem != iInitial && (iMode == EModeAsk || iRecord->iSameLanguageOnly) && !iLanguageAsked &&
        iUserStep && IsCurrentScreen()) {
        iLanguageAsked = 1;
        iQuestionOpened = 1;
        const int32_t selected = voices->GetSelectedVoice();
        int32_t language = selected >= 0 ? voices->GetVoiceInfo(selected).iLanguage : -1;
        if (language < KFirstLanguage) language = UiLanguage();
        LanguageName(language, iQuestionText);
        // The dialog is still open after this method has returned, so its record has to be static;
        // its text is likewise kept in a member and not in a local buffer.
        static TParamsQueryGadget query;
        query.SetWithText(0, KTextVoiceSelector, -1, iQuestionText);
        OpenGadget(CGenericQueryGadget::KGadgetNumber, &query, KCodeLanguage);
        return 0;
    }
    // Unless the record demands the same language, a voice with a language text passes in each
    // mode. Where it does, a foreign voice passes only in EModeAll and if installed, and the same
    // goes for a voice without a language text.
    const int32_t language = voices->GetVoiceInfo(voice).iLanguage;
    if (language >= KFirstLanguage) {
        if (!iRecord->iSameLanguageOnly || IsSameVoiceLanguage(language, UiLanguage())) return 0;
        return iMode == EModeAll && available ? 0 : -1;
    }
    return iMode == EModeAll && available ? 0 : -1;
}

int32_t CImgChoiceVoice::IsItemUnavailable() { return ItemState(iCurrent, 0) != 0 ? 1 : 0; }

int32_t CImgChoiceVoice::IsItemUnavailableStep() { return ItemState(iCurrent, 1) != 0 ? 1 : 0; }

void CImgChoiceVoice::StepWithQuestion(int32_t aDirection) {
    const int32_t from = iCurrent;
    // iUserStep is set only around Step, so that steps made by the program, such as the one after
    // a deletion, never open the question.
    iUserStep = 1;
    iQuestionOpened = 0;
    Step(aDirection);
    iUserStep = 0;
    if (iQuestionOpened) {
        // The step waits for the answer.
        iCurrent = from;
        iPendingDirection = aDirection;
    }
    Invalidate();
}

int32_t CImgChoiceVoice::HandleCommand(int32_t aCode) {
    switch (aCode) {
        case 20: case 23: case 24: case 110: StepWithQuestion(1); return 1;
        case 21: case 22: case 25: StepWithQuestion(-1); return 1;
        case 6: case 8: DeleteRequest(); return 1;
        case 27: Back(); return 1;
        default: return CGenericImageChooser::HandleCommand(aCode);
    }
}

int32_t CImgChoiceVoice::PointerUp(const TPoint& aPoint) {
    // Read before the base class handles the release, which may clear it.
    const int32_t pressed = iPressedHotspot;
    // Here the second and third buttons mean test and delete, so CGenericImageChooser's handling
    // is bypassed and CTitledGadget ends the press. A release outside the pressed button takes the
    // usual path and triggers neither.
    if (iDeleteAllowed && (pressed == KButton2 || pressed == KButton3) &&
        FindHotspotAt(aPoint, KHotspotTouchable) == pressed) {
        // Finished, test, delete.
        const int32_t released = CTitledGadget::PointerUp(aPoint);
        if (pressed == KButton2) {
            SetVolume(1);
            Preview(iCurrent);
        } else {
            HandleCommand(8);
        }
        return released;
    }
    return CGenericImageChooser::PointerUp(aPoint);
}

void CImgChoiceVoice::Back() {
    CVoiceManager* voices = Manager();
    // A test may have loaded another voice than the selected one.
    if (voices) voices->SelectVoice(voices->GetSelectedVoice(), 0);
    // Has to be set before closing: ApplyChoice then returns without opening the not-found dialog
    // or writing the group log.
    if (iRecord) iRecord->iClosedByBack = 1;
    ReturnToStart();
    CloseWithResult(-1);
}

void CImgChoiceVoice::DeleteRequest() {
    // Codes 6 and 8 lead here with either set of buttons; where deletion is not allowed they mean
    // back.
    if (!iDeleteAllowed) {
        Back();
        return;
    }
    CVoiceManager* voices = Manager();
    const int32_t voice = VoiceOfItem(iCurrent);
    if (!voices || voice < 0 || !voices->IsVoiceAvailable(voice)) {
        FlashTextById(KTextErrNoVoiceSelected, KFlashShort);
        return;
    }
    const char* name = voices->GetVoiceInfo(voice).iName;
    iQuestionText.Copy(Tptr(name ? name : ""));
    static TParamsQueryGadget query;
    query.SetWithText(0, KTextQueryDelete, -1, iQuestionText);
    OpenGadget(CGenericQueryGadget::KGadgetNumber, &query, KCodeConfirmDelete);
}

void CImgChoiceVoice::DeleteShownVoice() {
    CVoiceManager* voices = Manager();
    const int32_t voice = VoiceOfItem(iCurrent);
    // Tested again after the answer, because the voice or the marker may have changed while the
    // question was open.
    if (!voices || voice < 0 || NoDeleteMarker()) return;
    const char* name = voices->GetVoiceInfo(voice).iName;
    Tbuf<256> text;
    FillText(Tptr(GetText(KTextFmtDeleted)), Tptr(name ? name : ""), text);
    ShowFlashMessage(text.PtrZ(), KFlashLong);
    // The loaded pack is let go before its file goes.
    if (voices->GetLoadedVoiceIndex() == voice) voices->SelectVoice(-1, 0);
    voices->DeleteVoiceFiles(voice);
    voices->MarkVoiceRemoved(VoiceNumberOfIndex(voice));
    // The position is saved before the items are rebuilt and then held within the new count. The
    // table may still contain the deleted voice, so the step moves on to the next item that can be
    // shown.
    const int32_t shown = iCurrent;
    FillItems();
    iCurrent = std::min(shown, iItemCount - 1);
    Step(1);
    Invalidate();
}

void CImgChoiceVoice::ChildResult(int32_t aCode) {
    // If the dialog cannot be found the answer counts as no, so nothing is deleted without a yes.
    TParamsQueryGadget* query = nullptr;
    if (CGadget* gadget = iController ? iController->GetGadget(CGenericQueryGadget::KGadgetNumber) : nullptr)
        query = static_cast<CGenericQueryGadget*>(gadget)->Params();
    const int32_t yes = query ? query->iAnswerAffirmative : 0;
    switch (aCode) {
        case KCodeConfirmDelete:
            if (yes) DeleteShownVoice();
            Invalidate();
            return;
        case KCodeLanguage:
            iMode = yes ? EModeSameLanguage : EModeAll;
            // Either answer resumes the step that was held back, in its own direction.
            // iLanguageAsked is still set, so the repeated step does not ask again.
            StepWithQuestion(iPendingDirection ? iPendingDirection : 1);
            return;
        case KCodeVoiceNotFound: Back(); return;
        default: Invalidate(); return;
    }
}

int32_t CImgChoiceVoice::ApplyChoice() {
    CVoiceManager* voices = Manager();
    if (!voices || !iRecord) return 1;
    const int32_t chosen = VoiceOfItem(iCurrent);
    iRecord->iChosenIndex = chosen;
    if (iRecord->iUseList) iRecord->iListPosition = iCurrent;
    int32_t selected = voices->GetSelectedVoice();
    const int32_t available = voices->IsVoiceAvailable(chosen);
    // Here the choice goes to the opener through iChosenIndex and the selected voice stays as it
    // was; only if none was selected does the start item's voice take its place.
    if (iRecord->iRecordedVoicesOnly) {
        if (selected < 0) selected = VoiceOfItem(iInitial);
    } else if (!iRecord->iUseList || available) {
        // A voice from the opener's list has to be installed to be selected. Without a list even a
        // missing one is, and the dialog below then reports it.
        selected = chosen;
    }
    voices->SetSelectedVoice(selected);
    voices->SelectVoice(selected, 1);
    if (iEnvironment) iEnvironment->ScheduleSettingsSave(0);
    if (iRecord->iClosedByBack) return 1;
    if (!available) {
        // Returning 0 keeps the screen open under the dialog. Its answer leads through ChildResult
        // to Back, whose iClosedByBack prevents a second dialog.
        static TParamsQueryGadget query;
        query.Set(TParamsQueryGadget::KSingleContinue, KTextVoiceNotFound, -1, nullptr, nullptr);
        OpenGadget(CGenericQueryGadget::KGadgetNumber, &query, KCodeVoiceNotFound);
        return 0;
    }
    if (!NoDeleteMarker() && iServices) iServices->WriteGroupLog(*voices, VoiceNumberOfIndex(chosen));
    return 1;
}

void CImgChoiceVoice::Preview(int32_t aIndex) {
    CVoiceManager* voices = Manager();
    const int32_t voice = VoiceOfItem(aIndex);
    if (!voices || voice < 0) return;
    if (IsModelId9Or20()) FlashTextById(KTextNoHeadset, 1501);  // no headset stack on this build
    voices->SelectVoice(voice, 0);
    const bool playable = voices->HasLoadedVoice() || (voices->IsVoiceAvailable(voice) && voices->CanUseComputerVoice(voice));
    if (!playable) {
        FlashTextById(KTextErrNoVoiceSelected, KFlashShort);
        return;
    }
    CGameSettings* settings = GetSettings();
    // A test has to be heard even with the sound switched off, so it is switched on for now, and
    // iSoundRestore tells Update to undo this.
    if (settings && (*settings)[KWordSoundOn] == 0) {
        (*settings)[KWordSoundOn] = 1;
        if (Audio::IAudioPreferences* audio = iEnvironment->GetAudioPreferences()) audio->SetSoundEnabled(1);
        iSoundRestore = 1;
    }
    static constexpr int32_t KDistance[] = {0, 5, 11, 12};
    static constexpr int32_t KEndOfRoad[] = {49, 53};
    int32_t played = 0;
    // Successive tests play different samples. A voice with an info file goes through four: sound
    // 30, the distance, the end of the road, sound 55. Any other voice skips the first: at counter
    // 0 it plays the distance and leaves the counter at 2, then 3, then 0 again, a round of three.
    int32_t counter = iTestCounter % 4;
    if (counter == 0 && CVoiceManager::IsVoiceWithInfoFile(VoiceNumberOfIndex(voice))) {
        played = PlaySound(30);
        iTestCounter += 1;
    } else {
        if (counter == 0) {
            counter = 1;
            iTestCounter += 1;
        }
        if (counter == 1) played = PlaySounds(KDistance, 4);
        else if (counter == 2) played = PlaySounds(KEndOfRoad, 2);
        else played = PlaySound(55);
        iTestCounter += 1;
    }
    iTestCounter %= 4;
    // If the sample yields nothing to play, one single sound is tried in its place.
    if (played <= 0) PlaySound(49);
}

void CImgChoiceVoice::Update() {
    CGenericImageChooser::Update();
    if (!iSoundRestore) return;
    // Switching off waits until the player is neither playing nor busy, or the test would be cut
    // short. Without a player it happens at the next update.
    Audio::ISoundPromptPlayer* player = iEnvironment ? iEnvironment->GetSoundPlayer() : nullptr;
    if (player && (player->IsPlaying() || player->IsBusy())) return;
    // The test is over: the sound goes off again as the user had it.
    iSoundRestore = 0;
    if (CGameSettings* settings = GetSettings()) (*settings)[KWordSoundOn] = 0;
    if (Audio::IAudioPreferences* audio = iEnvironment->GetAudioPreferences()) audio->SetSoundEnabled(0);
}

void CImgChoiceVoice::DrawItem(const TRect& aCanvasRect, int32_t aIndex, const char* aLabel, const TRect& aLabelRect,
                               int32_t aFontSize) {
    CVoiceManager* voices = Manager();
    const int32_t voice = VoiceOfItem(aIndex);
    if (!voices || voice < 0 || !iCanvas) return;
    const TVoiceInfo info = voices->GetVoiceInfo(voice);
    const int32_t available = voices->IsVoiceAvailable(voice);
    const TRect image = GetHotspot(KImage).Rect();
    // The picture beside the pack, else the gender's.
    CSprite* picture = nullptr;
    // Only an installed pack is searched for a picture, under the pack's own path with the picture
    // extension. It is loaded at no more than 240 by 160, or the image area if that is smaller.
    if (available) {
        Tbuf<512> path;
        CVoiceManager::PackPath(info.iNumber, path);
        CFileManager::ReplaceExtension(path, KTypePicture);
        if (CFileExistsCache::Instance().FileExists(path))
            picture = LoadImageFile(path, TPoint(std::min(240, W(image)), std::min(160, H(image))),
                                    nullptr, 16, nullptr);
    }
    if (picture) {
        iCanvas->DrawSpriteCentred(image, picture);
        // The loaded picture belongs to this method and is freed after drawing, unlike the sprites
        // from GetImage, which are not freed here. For those the gender is held to 0 to 2, which
        // gives groups 146 to 148.
        CSprite::Free(picture);
    } else if (const CSprite* sprite = GetImage(KVoicePictureGroup + std::clamp(info.iGender, 0, 2), 0)) {
        if (available) iCanvas->DrawSpriteInRect(image, sprite, -1, 1);
        else iCanvas->DrawSpriteDimmed(TPoint(image.left + (W(image) - sprite->Width()) / 2,
                                              image.top + (H(image) - sprite->Height()) / 2),
                                       sprite, 1);
    }
    // The flag in the picture's top-right corner.
    if (info.iFlag != KNoFlag && info.iFlag != 0) {
        // A canvas up to 176 wide or 160 high gets the flag at half size.
        const bool small = iCanvas->Width() < 177 || iCanvas->Height() < 161;
        const TPoint size = small ? TPoint(40, 24) : TPoint(80, 48);
        // The flag value packs two numbers: the upper 16 bits are the picture group, the lower 16
        // the picture in it. 0x30007 would be picture 7 of group 3.
        if (const CSprite* flag = GetImage(info.iFlag >> 16, info.iFlag & 0xFFFF)) {
            const TRect flagRect(image.right - size.x, image.top, image.right, image.top + size.y);
            iCanvas->DrawSpriteInRect(flagRect, flag, -1, 1);
        }
    }
    // Gender (and computer voice) above the name.
    Tbuf<256> line;
    // Only bit 1 of the gender counts for the text: 2 and 3 read male, 0 and 1 female.
    line.Copy(Tptr(GetText((info.iGender & 2) ? KTextSexMale : KTextSexFemale)));
    if (voices->CanUseComputerVoice(voice)) {
        line.Append(Tptr(", "));
        line.Append(Tptr(GetText(KTextComputerVoice)));
    }
    const CSpriteFont* font = GetFont(aFontSize);
    const int32_t lineHeight = font ? font->Height() : 12;
    // The upper strip takes one line and two pixels, the name the rest of the label. At the
    // fallback line height of 12 the name starts 14 below the top.
    const TRect genderRect(aLabelRect.left, aLabelRect.top, aLabelRect.right, aLabelRect.top + lineHeight + 2);
    const TRect nameRect(aLabelRect.left, genderRect.bottom, aLabelRect.right, aLabelRect.bottom);
    DrawTextInWidth(genderRect, line, std::max(0, aFontSize - 1), iLastTextColour);
    DrawTextInWidth(nameRect, Tptr(aLabel ? aLabel : ""), aFontSize, iLastTextColour);
    if (!available) {
        // Not installed: said in a box over the picture.
        const Tptr install(GetText(KTextInstallLanguage));
        // The box is the text's width plus 8 but never wider than the image, so a long translation
        // stays inside the picture.
        const int32_t width = font ? font->TextWidth(GetText(KTextInstallLanguage)) + 8 : W(image);
        const TRect box = CentreRect(image, TPoint(std::min(width, W(image)), lineHeight + 6));
        DrawFramedBox(box, nullptr, 1, 1, 0, 0);
        DrawTextInWidth(box, install, aFontSize, iLastTextColour);
    }
}

void CImgChoiceVoice::DescribeStateForScript(CInfoForScript& aWriter) {
    CGenericImageChooser::DescribeStateForScript(aWriter);
    aWriter.WriteMarker("voice");
    // This is the item's position, which differs from the voice index when the opener gave a list.
    // Without a valid voice, the marker and this number are all that is written here.
    aWriter.WriteInt("number", iCurrent);
    CVoiceManager* voices = Manager();
    const int32_t voice = VoiceOfItem(iCurrent);
    if (!voices || voice < 0) return;
    const TVoiceInfo info = voices->GetVoiceInfo(voice);
    Tbuf<128> language;
    LanguageName(info.iLanguage, language);
    aWriter.WriteString("name", info.iName ? info.iName : "");
    aWriter.WriteString("language", language.PtrZ());
    aWriter.WriteString("gender", GetText((info.iGender & 2) ? KTextSexMale : KTextSexFemale));
    aWriter.WriteBool("is_tts", voices->CanUseComputerVoice(voice));
    aWriter.WriteBool("is_encrypted", voices->IsVoiceEncrypted(voice));
    aWriter.WriteBool("is_selectable", voices->IsVoiceAvailable(voice));
}
