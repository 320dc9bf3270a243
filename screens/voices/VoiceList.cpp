/*
 * Shows the installed voices as a browsable list and hands a picked row to the image chooser.
 * InitList fills the entries of a shared record, and the drawing, text and script methods read
 * them back by row index. The image chooser is opened on that same record, so the position and the
 * closed-by-Back mark travel both ways through it. Results of the chooser and of the message boxes
 * arrive in ChildResult, which either returns to the list or closes it.
 */
#include "screens/voices/VoiceList.h"

#include <algorithm>
#include <cstring>

#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "app/voices/VoiceManager.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/SpriteFont.h"
#include "graphics/images/ImageFiles.h"
#include "screens/voices/VoiceChooser.h"
#include "ui/generic/QueryDialog.h"

namespace {

enum : int32_t {
    KTextBack = 10, KTextCancel = 8, KTextFinished = 9, KTextComputerVoice = 78, KTextNoMatches = 81,
    KTextWarnNoComputerVoice = 94, KTextNoVoicesSuggestion = 3863
};
constexpr int32_t KFeatureTextToSpeech = 37;
constexpr int32_t KFeatureExitButtonsRedesigned = 246;
constexpr int32_t KWordLanguage = 2;
constexpr int32_t KFirstLanguage = 2041;
constexpr int32_t KNoFlag = 0xAC0000;
constexpr int32_t KRowPictureGroup = 149;  // index: the gender, plus 3 highlighted
constexpr int32_t KTypePicture = 3;
constexpr int32_t KScriptTypeRow = 6;  // as the list browser names its rows

// One static record serves every message box here. It is passed by address, so it has to outlive
// the method that opens the box, and each use sets it anew first.
TParamsQueryGadget gQuery;

}  // namespace

CBrowseVoice::CBrowseVoice(CGameEnvironment* aEnvironment) : CGenericBrowserGadget(aEnvironment) {
    iClassName = "CBrowseVoice";
}

CVoiceManager* CBrowseVoice::Manager() const { return iEnvironment ? iEnvironment->GetVoiceManager() : nullptr; }

// A language id is itself a text id, so its name is a plain text lookup.
const char* CBrowseVoice::LanguageName(int32_t aLanguageId) { return GetText(aLanguageId); }

// A record passed in stays the opener's and carries the results back to it. Without one, the
// gadget's own record is reset first, so nothing from an earlier start remains.
void CBrowseVoice::Start(void* aParameters) {
    if (aParameters) {
        iRecord = static_cast<TParamsVoiceChooser*>(aParameters);
    } else {
        iOwnRecord.Reset();
        iRecord = &iOwnRecord;
    }
    Prepare();
    // Worked out after Prepare because it depends on the filled entries. The position is 0 only
    // when the first entry is the selected voice, otherwise -1. The test for >= 0 keeps "nothing
    // selected" from counting as a match.
    iRecord->iListPosition = iRecord->iEntryCount > 0 && iRecord->iEntries[0].iIndex == Manager()->GetSelectedVoice() &&
                                     Manager()->GetSelectedVoice() >= 0
                                 ? 0
                                 : -1;
    if (iEmpty) ShowEmptyMessage();
}

void CBrowseVoice::InitList() {
    CVoiceManager* voices = Manager();
    if (!iRecord || !voices) return;
    TVoiceListFilter filter;
    filter.iComputerVoicesOnly = iRecord->iComputerVoicesOnly;
    filter.iSameLanguageOnly = iRecord->iSameLanguageOnly;
    filter.iRestricted = iRecord->iRestricted;
    filter.iTextToSpeechFeature = IsFeatureEnabled(KFeatureTextToSpeech);
    int32_t selectedFirst = 0;
    // The language setting counts from 0 while the ids start at 2041, so a setting of 3 is passed
    // as 2044. The returned count bounds every later access to iEntries.
    iRecord->iEntryCount = BuildVoiceList(*voices, filter, SettingsWord(KWordLanguage) + KFirstLanguage, *this,
                                          iRecord->iEntries, KVoiceListCapacity, selectedFirst);
    // The compact layout when the opener asks for no back button or when no
    // voice is selected (the list has no search field in either).
    SetFlags(KBrowseList);
    SetListCaption(TParamsVoiceChooser::KTextPromptSelectVoice, -1, -1);
    int32_t button = iRecord->iCancelText ? KTextBack : KTextCancel;
    // With the redesigned exit buttons the caption is the same whatever iCancelText asks for.
    if (IsFeatureEnabled(KFeatureExitButtonsRedesigned)) button = KTextFinished;
    SetDoneButtonText(button);
    SetItemCount(iRecord->iEntryCount, 0);
    // Empty means that no listed voice is available, not that there are no rows: a list of three
    // unavailable voices still brings up the empty message.
    iEmpty = 1;
    for (int32_t i = 0; i < iRecord->iEntryCount; ++i) {
        if (voices->IsVoiceAvailable(iRecord->iEntries[i].iIndex)) iEmpty = 0;
    }
}

// Drops the current selection before telling the user, so no voice stays selected when none can be
// used. The gadget closes later, from ChildResult, once the message is answered.
void CBrowseVoice::ShowEmptyMessage() {
    if (CVoiceManager* voices = Manager()) voices->SetSelectedVoice(-1);
    gQuery.Set(TParamsQueryGadget::KSingleContinue, iRecord->iEmptyMessage, -1, nullptr, nullptr);
    OpenGadget(CGenericQueryGadget::KGadgetNumber, &gQuery, KCodeEmpty);
}

void CBrowseVoice::ChildResult(int32_t aCode) {
    switch (aCode) {
        case KCodeEmpty:
            // The usual message is followed by a second one with a suggestion, and closing waits
            // for that answer. An opener's own message closes the list at once.
            if (iRecord->iEmptyMessage == TParamsVoiceChooser::KTextNoVoicesWithSelectedUI) {
                gQuery.Set(TParamsQueryGadget::KSingleContinue, KTextNoVoicesSuggestion, -1, nullptr, nullptr);
                OpenGadget(CGenericQueryGadget::KGadgetNumber, &gQuery, KCodeSuggestion);
                return;
            }
            iRecord->iClosedByBack = 1;
            Close();
            return;
        case KCodeSuggestion:
            iRecord->iClosedByBack = 1;
            Close();
            return;
        case KCodeChooser:
            // The mark was left in the shared record by the chooser. It is cleared because the
            // list stays open, and its own opener would otherwise read it as a Back from the list.
            if (iRecord->iClosedByBack) {
                // Back in the chooser: the list again, at the voice shown last.
                iRecord->iClosedByBack = 0;
                // Taken before the page is changed and laid out again, so that it tells whether a
                // row was pressed when the chooser opened.
                const int32_t hadFocus = iPressedHotspot >= KFirstRow;
                if (iRecord->iListPosition >= 0) ShowItemPage(iRecord->iListPosition);
                Layout();
                // Rows are numbered from the first one shown: position 12 with FirstShown() at 10
                // selects KFirstRow + 2.
                if (hadFocus && iRecord->iListPosition >= 0)
                    SelectHotspot(KFirstRow + iRecord->iListPosition - FirstShown());
                return;
            }
            // iClosedByBack is still 0 here, which lets the opener tell a choice from a cancelled
            // list.
            Close();  // a voice was applied
            return;
        default: Layout(); return;
    }
}

// Prepares the shared record so that the chooser steps through exactly these entries, starts at
// the pressed one and offers Back to return here. Indexes outside the list are ignored.
void CBrowseVoice::SelectItem(int32_t aIndex) {
    if (!iRecord || aIndex < 0 || aIndex >= iRecord->iEntryCount) return;
    iRecord->iBackButton = 1;
    iRecord->iListPosition = aIndex;
    iRecord->iUseList = 1;
    OpenGadget(CImgChoiceVoice::KGadgetNumber, iRecord, KCodeChooser);
}

void CBrowseVoice::OnCancel() {
    if (iRecord) iRecord->iClosedByBack = 1;
    Close();
}

// Builds the row in iRowText and returns a pointer into it, so the text holds only until the next
// call. "Anna" with language "English" gives "Anna, English", and a usable computer voice gets a
// space and its label after that. An index outside the list gives an empty text.
const char* CBrowseVoice::GetItemText(int32_t aIndex) {
    iRowText.SetLength(0);
    if (!iRecord || aIndex < 0 || aIndex >= iRecord->iEntryCount) return iRowText.PtrZ();
    const TVoiceListEntry& entry = iRecord->iEntries[aIndex];
    iRowText.Copy(Tptr(entry.iName ? entry.iName : ""));
    if (entry.iLanguage[0]) {
        iRowText.Append(Tptr(", "));
        iRowText.Append(Tptr(entry.iLanguage));
    }
    if (CVoiceManager* voices = Manager(); voices && voices->CanUseComputerVoice(entry.iIndex)) {
        iRowText.Append(Tptr(" "));
        iRowText.Append(Tptr(GetText(KTextComputerVoice)));
    }
    return iRowText.PtrZ();
}

void CBrowseVoice::DrawEmptyList(const TRect& aRect) {
    const int32_t text = iRecord && iRecord->iComputerVoicesOnly ? KTextWarnNoComputerVoice : KTextNoMatches;
    Tptr empty(GetText(text));
    DrawEmptyText(aRect, empty);
}

// Lays a row out from left to right as picture, flag and text. For a row 32 high the picture is 30
// wide and the flag column 45, so the text starts 2 + 30 + 2 + 45 + 3 = 82 from the left edge.
void CBrowseVoice::DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) {
    CVoiceManager* voices = Manager();
    if (!voices || !iRecord || aIndex < 0 || aIndex >= iRecord->iEntryCount || !iCanvas) return;
    const int32_t voice = iRecord->iEntries[aIndex].iIndex;
    const TVoiceInfo info = voices->GetVoiceInfo(voice);
    const int32_t height = aRect.bottom - aRect.top;
    int32_t left = aRect.left + 2;
    // The pictures in their own colours: the row's text colours come back
    // for the text.
    uint8_t textColours[KPaletteSize];
    // The map is copied, since clearing it would lose the colours, and it is put back only if one
    // was on.
    const int32_t coloured = iCanvas->ColourMapOn();
    if (coloured) std::memcpy(textColours, iCanvas->ColourMap(), sizeof textColours);
    iCanvas->ClearColourMap();
    // The picture beside the pack, else the gender's.
    const TRect pictureRect(left, aRect.top + 1, left + height - 2, aRect.bottom - 1);
    CSprite* own = nullptr;
    Tbuf<512> path;
    CVoiceManager::PackPath(info.iNumber, path);
    // The picture has the pack's path with only the extension changed.
    CFileManager::ReplaceExtension(path, KTypePicture);
    // The file is looked for only when the voice is available; otherwise, or if loading fails, own
    // stays null and the gender picture is drawn.
    if (voices->IsVoiceAvailable(voice) && CFileExistsCache::Instance().FileExists(path))
        own = LoadImageFile(path, TPoint(height - 2, height - 2), nullptr, 16, nullptr);
    if (own) {
        iCanvas->DrawSpriteCentred(pictureRect, own);
        // The loaded picture belongs to this call and is freed after each drawing, unlike the
        // sprites from GetImage, which are not freed here.
        CSprite::Free(own);
    } else if (const CSprite* picture = GetImage(KRowPictureGroup, std::clamp(info.iGender, 0, 2) + (aFocused ? 3 : 0))) {
        iCanvas->DrawSpriteInRect(pictureRect, picture, -1, 1);
    }
    left = pictureRect.right + 2;
    // The flag's column is kept for every row, so that the names line up.
    const int32_t flagWidth = (height - 2) * 3 / 2;
    // A flag holds the image group in its upper 16 bits and the index in the lower ones: 0xAC0003
    // is image 3 of group 0xAC. Both 0 and KNoFlag leave the column blank.
    if (info.iFlag != KNoFlag && info.iFlag != 0) {
        if (const CSprite* flag = GetImage(info.iFlag >> 16, info.iFlag & 0xFFFF)) {
            const TRect flagRect(left, aRect.top + 1, left + flagWidth, aRect.bottom - 1);
            iCanvas->DrawSpriteInRect(flagRect, flag, -1, 1);
        }
    }
    left += flagWidth + 3;
    if (coloured) iCanvas->SetColourMap(textColours);
    TRect text = aRect;
    text.left = left;
    text.bottom += 2;
    Tptr row(GetItemText(aIndex));
    DrawItemText(text, row, aFontSize, 0, KTextMiddle);
}

// Adds the voice's details to what the base class writes, for row hotspots only.
void CBrowseVoice::DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot, const int32_t* aIndex) {
    CGenericBrowserGadget::DescribeHotspotForScript(aWriter, aHotspot, aIndex);
    CVoiceManager* voices = Manager();
    if (!aIndex || !voices || !iRecord || aHotspot.iScriptType != KScriptTypeRow || *aIndex < KFirstRow) return;
    // The reverse of the row numbering in ChildResult: KFirstRow + 2 with FirstShown() at 10 is
    // entry 12. The range check covers rows past the last entry.
    const int32_t item = FirstShown() + *aIndex - KFirstRow;
    if (item < 0 || item >= iRecord->iEntryCount) return;
    const int32_t voice = iRecord->iEntries[item].iIndex;
    const TVoiceInfo info = voices->GetVoiceInfo(voice);
    aWriter.WriteString("name", info.iName ? info.iName : "");
    aWriter.WriteString("language", iRecord->iEntries[item].iLanguage);
    // Only bit 2 is tested, so genders 0 and 1 both give text 77.
    aWriter.WriteString("gender", GetText((info.iGender & 2) ? 76 : 77));
    aWriter.WriteBool("is_tts", voices->CanUseComputerVoice(voice));
    aWriter.WriteBool("is_encrypted", voices->IsVoiceEncrypted(voice));
    aWriter.WriteBool("is_selectable", voices->IsVoiceAvailable(voice));
}
