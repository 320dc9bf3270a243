#include "screens/destination/address/PostcodeBrowser.h"

#include <algorithm>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "device/PDDevice.h"
#include "graphics/canvas/Canvas.h"
#include "screens/destination/DestinationCommon.h"

using namespace destination;

namespace {

constexpr uint32_t KFlagsPostcodes = 0x20028E;
constexpr int32_t KColourNoPlace = 220;
constexpr int32_t KProductPhoneBrowser = 3902;

int32_t IsPhoneBuild() {
    const int32_t model = CPDDevice::Instance().ModelId();
    return model >= 3000 && model <= 3999 ? 1 : 0;
}

}  // namespace

CBrowsePostcodes::CBrowsePostcodes(CGameEnvironment* aEnvironment) : CGenericBrowserGadget(aEnvironment) {
    iClassName = "CBrowsePostcodes";
}

void CBrowsePostcodes::Start(void* aParameters) {
    iRecord = static_cast<TParamsBrowsePostcodes*>(aParameters);
    if (!iRecord) {
        CGenericBrowserGadget::Close();
        return;
    }
    iCandidates.Clear();
    iFirstFound = 0;
    if (!iRecord->IsIreland()) {
        if (iFile.Open(iRecord->iPath) != 0) {
            ShowFlashMessage("FILE ACCESS ERROR", KFlashShort);
            OnCancel();
            return;
        }
    } else if (InitialiseIrishConverter(iEnvironment, iConverter) == 0) {
        iConverter.AllowedCodeCharacters(iAllowed);
        iCandidates.SetAlphabet(iAllowed);
    }
    if (MapChooserDue(iEnvironment)) {
        MarkMapChooserShown();
        if (OpenScreen(*this, KGadgetMapChooser, nullptr, KResultMapChooser)) return;
    }
    Prepare();
}

void CBrowsePostcodes::Release() {
    iFile.Close();
    iCandidates.Clear();
}

void CBrowsePostcodes::ChildResult(int32_t aCode) {
    if (aCode != KResultMapChooser || !iRecord) {
        CGenericBrowserGadget::ChildResult(aCode);
        return;
    }
    Release();
    if (!SettingsWord(KWordAskForMap)) iRecord->iCountryChanged = 1;
    Close();
}

void CBrowsePostcodes::InitList() {
    if (!iRecord) return;
    SetFlags(KFlagsPostcodes);
    SetFlags2(0);
    iInputText.SetLength(0);
    SetTitleColourScheme(0);
    SetListCaption(iRecord->iTitle, Text("StrGoPostal"), -1);
    if (IsPhoneBuild() || CPDDevice::Instance().ModelId() == KProductPhoneBrowser) {
        SetDoneButtonText(Text("StrCancel"));
        SetExtraButtons(iRecord->iBackText, -1);
    } else {
        SetDoneButtonText(iRecord->iBackText);
        SetExtraButtons(-1, -1);
    }
    SetSnapToPage(1);
    if (!iRecord->IsIreland()) ApplyKeyboardLengths(0);
    SetItemCount(iRecord->IsIreland() ? iCandidates.Count() : iFile.EntryCount(), 0);
}

int32_t CBrowsePostcodes::OnTextChanged() {
    if (!iRecord) return 1;
    Tbuf<256> text;
    NormalisePostcodeText(iInputText, IsPhoneBuild() && !IsShown(KBrowseKeyboard), text);
    if (iRecord->IsIreland()) {
        if (text.Length() > KIrishCodeLength) text.SetLength(KIrishCodeLength);
        bool allowed = iConverter.IsInitialised();
        for (int32_t i = 0; i < text.Length() && allowed; ++i) allowed = iAllowed.Locate(text.CharAt(i)) >= 0;
        if (!allowed) {
            iCandidates.Clear();
        } else {
            std::string start;
            for (int32_t i = 0; i < text.Length(); ++i) start.push_back(char(DecodeWideChar(text.CharAt(i))));
            iCandidates.Generate(iConverter, start, text.Length() == KIrishCodeLength ? KWantedWhole : KWantedPartial,
                                 1);
        }
        SetItemCount(iCandidates.Count(), 0);
        return 1;
    }
    // Singapore's codes are six digits.
    if (iRecord->iCountryText == Text("StrSingapore") && text.Length() > 6) {
        bool digits = true;
        for (int32_t i = 0; i < 6; ++i) {
            const uint32_t c = DecodeWideChar(text.CharAt(i));
            digits = digits && c >= '0' && c <= '9';
        }
        if (digits) text.SetLength(6);
    }
    iFile.SetSearchPrefix(text);
    iFirstFound = text.Length() >= iFile.MinSearchLength() ? iFile.FindFirst(text) : 0;
    const int32_t count = iFile.EntryCount();
    iFirstFound = std::min(iFirstFound, std::max(count - 1, 0));
    SetSnapToPage(0);
    SetItemCount(count, iFirstFound);
    if (ApplyKeyboardLengths(text.Length())) Layout();
    return 1;
}

int32_t CBrowsePostcodes::ApplyKeyboardLengths(int32_t aTyped) {
    // The keyboard offers digits only, then letters only, for the first
    // characters the country's codes have so.
    uint32_t flags = Flags();
    if (aTyped < iFile.FirstKeyboardLength()) flags |= KBrowseDigitsOnly;
    else flags &= ~KBrowseDigitsOnly;
    if (aTyped < iFile.SecondKeyboardLength()) flags |= KBrowseOnlyAToZ;
    else flags &= ~KBrowseOnlyAToZ;
    if (flags == Flags()) return 0;
    SetFlags(flags);
    return 1;
}

int32_t CBrowsePostcodes::RowCode(int32_t aRow, Tdes& aCode, TPoint& aPoint) {
    aCode.SetLength(0);
    aPoint = TPoint();
    if (!iRecord) return 0;
    if (iRecord->IsIreland()) {
        const std::vector<std::string>& shown = iCandidates.Shown();
        if (aRow < 0 || aRow >= int32_t(shown.size())) return 0;
        aCode.CopyZ(shown[size_t(aRow)].c_str());
        return IrishCodePoint(iConverter, aCode, aPoint);
    }
    aCode.Copy(iFile.ReadEntry(aRow, &aPoint));
    return aPoint.x != 0 || aPoint.y != 0 ? 1 : 0;
}

const char* CBrowsePostcodes::GetItemText(int32_t aIndex) {
    Tbuf<32> code;
    TPoint point;
    const int32_t located = RowCode(aIndex, code, point);
    iRowText.SetLength(0);
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    if (located && map) map->NearestCityName(point, iRowText);
    iNoPlace = iRowText.Length() == 0 ? 1 : 0;
    if (iRowText.Length() > 0) iRowText.AppendChar(' ');
    iRowText.Append(code);
    return iRowText.PtrZ();
}

void CBrowsePostcodes::PageDown() {
    if (iRecord && iRecord->IsIreland() && iFirstShown / KMorePerPage + 2 >= iCandidates.Count() / KMorePerPage) {
        iCandidates.GenerateMore(iConverter, KMorePerPage);
        SetItemCount(iCandidates.Count(), -1);
    }
    CGenericBrowserGadget::PageDown();
}

void CBrowsePostcodes::SelectItem(int32_t aIndex) {
    if (!iRecord) return;
    Tbuf<32> code;
    TPoint point;
    if (!RowCode(aIndex, code, point)) {
        FlashTextById(Text("StrErrNoLocNearPosFound"), KFlashShort);
        return;
    }
    if (iRecord->iRequirePlace) {
        GetItemText(aIndex);
        if (iNoPlace) {
            FlashTextById(Text("StrErrNoLocNearPosFound"), KFlashShort);
            return;
        }
    }
    iRecord->iChosen = point;
    Release();
    Close();
}

void CBrowsePostcodes::OnCancel() {
    if (iRecord) iRecord->iChosen = TPoint();
    Release();
    Close();
}

void CBrowsePostcodes::DrawEmptyList(const TRect& aRect) {
    Tptr text(GetText(iRecord ? iRecord->iEmptyText : KTextNoMatches));
    DrawEmptyText(aRect, text);
}

void CBrowsePostcodes::DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) {
    GetItemText(aIndex);
    // A code without a place cannot be chosen: its row is greyed.
    if (iNoPlace && !aFocused && iCanvas) iCanvas->FillRect(aRect, KColourNoPlace, KFlatFill);
    CGenericBrowserGadget::DrawItem(aRect, aIndex, aFontSize, aFocused);
}
