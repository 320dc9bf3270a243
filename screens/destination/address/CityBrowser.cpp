/*
 * Lets the user find a city by name or, where the map's country allows it, a place by postcode.
 * Each text change is stored in the record and then takes one of two paths: text that looks like a
 * postcode fills the list at once from the postcode file or the Irish code converter, and other
 * text starts the background name search. GetItemText and SelectItem repeat the same postcode
 * test, so rows are read from the source that filled them. A selection writes the location and
 * iDone to the record before closing, which is what the address flow reads next.
 */
#include "screens/destination/address/CityBrowser.h"

#include <algorithm>
#include <new>
#include <string>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "foundation/active/Active.h"
#include "foundation/text/Collation.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/address/AddressKeyboards.h"
#include "search/LocationLists.h"
#include "ui/framework/GadgetController.h"
#include "ui/keyboards/HandwriteKeyboards.h"
#include "ui/keyboards/LetterKeyboards.h"

using namespace destination;

namespace {

// Browser flags of the lists: the postcode entry with letters and digits,
// with digits only, and the city search.
constexpr uint32_t KFlagsAlphanumericPostcodes = 0x20028E;
constexpr uint32_t KFlagsNumericPostcodes = 0x20001F;
constexpr uint32_t KFlagsCities = 0x20000E;
constexpr uint32_t KFlags2Alphanumeric = 0x10;
// The message that no location was found for a location code.
constexpr int32_t KTextNoLocationForCode = 114;
// The countries whose postcodes mix letters and digits.
constexpr const char* KAlphanumericCountries[] = {"NLD", "CAN", "GBR", "AND", "IRL", "MLT", "VEN",
                                                  "ARG", "BRN", "JAM", "BRA", "DNK", "LVA", "PRT"};
// The recent cities stand in for a search of at most this many characters.
constexpr int32_t KRecentCitiesUpTo = 2;

int32_t IsPhoneBuild() {
    const int32_t model = CPDDevice::Instance().ModelId();
    return model >= 3000 && model <= 3999 ? 1 : 0;
}

}  // namespace

CAddressBrowseCities::CAddressBrowseCities(CGameEnvironment* aEnvironment) : CAddressList(aEnvironment) {
    iClassName = "CAddressBrowseCities";
}

// The base class sees to the finder and the Latin keyboard; just the postcode file and the
// converter belong to this class.
CAddressBrowseCities::~CAddressBrowseCities() { ReleasePostcodes(); }

// The value picks both the level searched in the source and the slot of the kept text, so the two
// stay in step. A city for interest points uses the ordinary city level.
int32_t CAddressBrowseCities::State() const {
    return iRecord && iRecord->iKind == EAddressCityCentre ? EAddressCityCentres : EAddressCities;
}

// ---- start -------------------------------------------------------------------------------------------

void CAddressBrowseCities::Start(void* aParameters) {
    iRecord = static_cast<TParamsAddressPicker*>(aParameters);
    iFirstShown = 0;
    iCalculatorRequested = 0;
    if (!iRecord) {
        CGenericBrowserGadget::Close();
        return;
    }
    if (MapChooserDue(iEnvironment)) {
        MarkMapChooserShown();
        // When the chooser opens, the list is left unprepared and ChildResult takes over after it
        // closes. If it cannot open, the list is prepared straight away.
        if (OpenScreen(*this, KGadgetMapChooser, nullptr, KResultMapChooser)) return;
    }
    Prepare();
    OfferTip(*this, KTipCities);
}

void CAddressBrowseCities::ChildResult(int32_t aCode) {
    if (aCode != KResultMapChooser || !iRecord) {
        CGenericBrowserGadget::ChildResult(aCode);
        return;
    }
    // The typed text is stored before the list is prepared again or closed, so InitList can
    // restore it.
    KeepText(State());
    const int32_t askForMap = SettingsWord(KWordAskForMap);
    // With two or more maps, a postcode request closes the list in either case and reports a
    // changed country only when askForMap is 0. Other requests close only when askForMap is set.
    // In the remaining cases the list is prepared again for the map now open.
    if (InstalledMapCount(iEnvironment) >= 2) {
        if (iRecord->iKind == EAddressPostcode) {
            iRecord->iDone = 0;
            iRecord->iCountryChanged = askForMap ? 0 : 1;
            Close();
            return;
        }
        if (askForMap) {
            iRecord->iDone = 0;
            iRecord->iCountryChanged = 0;
            Close();
            return;
        }
    }
    Prepare();
}

// ---- the list ---------------------------------------------------------------------------------------------

void CAddressBrowseCities::InitList() {
    if (!iRecord) return;
    // The mode must be settled first: the prompt depends on it, and so does the text restored at
    // the end, which may be a postcode.
    if (IsFeatureEnabled(KFeatureFullPostcodes)) ChoosePostcodeMode();
    // The finder has to exist before RestoreText, whose text change starts a search.
    BindSearch();
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    CGameSettings* settings = GetSettings();
    // On a Taiwanese map the whole island is kept as a city of its own for
    // the points of interest in a city.
    if (map && settings && map->IsTaiwanMap() && (*settings)[KWordTaiwanCityKept] &&
        iRecord->iKind == EAddressPoiCity && settings->iRecentAddresses.CountCities() > 0) {
        settings->iRecentAddresses.Add(settings->iPlace28845);
    }
    // The level is set before the text is restored, so the search that follows runs on the right
    // list.
    iRecord->iSource.SetState(State());

    uint32_t flags = KFlagsCities;
    uint32_t flags2 = 0;
    if (iRecord->iKind == EAddressPostcode) {
        char country[4];
        CurrentMapCountry(iEnvironment, country);
        bool letters = false;
        for (const char* code : KAlphanumericCountries) letters = letters || std::string(country) == code;
        flags = letters ? KFlagsAlphanumericPostcodes : KFlagsNumericPostcodes;
        if (letters) flags2 |= KFlags2Alphanumeric;
    }
    SetFlags(flags);
    SetFlags2(flags2);
    const int32_t prompt = iRecord->iKind == EAddressPostcode ? Text("StrGoPostal")
                           : iPostcodeMode != EPostcodeNone   ? Text("StrPromptCityPostcode")
                                                              : Text("StrPromptCity");
    SetListCaption(iRecord->iTitle, prompt, -1);
    SetExtraButtons(-1, -1);
    SetDoneButtonText(Text("StrBack"));
    // Layer 0 is the city layer, and -1 means that there is no chosen city to tell the keyboard
    // yet.
    if (TakesKeyboardObject(iEnvironment, Flags())) AttachAddressKeyboard(iEnvironment, *iRecord, KeyboardLink(), 0, -1);
    // The text typed before comes back, and with it its list.
    RestoreText(State());
}

int32_t CAddressBrowseCities::IsPostcodeText() {
    return iPostcodeMode != EPostcodeNone && IsPostcodeLike(iPostcodeMode, iInputText, iConverter) ? 1 : 0;
}

int32_t CAddressBrowseCities::IsCalculatorCode() const {
    // The list writes the words it is typed as it shows them (a word
    // starts with a capital after the dashes): both forms are the code.
    Tbuf<32> shown(KCalculatorCode);
    // The two forms differ at index 4 alone; every other character has to match exactly.
    shown.SetCharAt(4, 'V');
    const Tbuf<32> code(KCalculatorCode);
    return CompareCodePoints(iInputText, code) == 0 || CompareCodePoints(iInputText, shown) == 0 ? 1 : 0;
}

int32_t CAddressBrowseCities::OnTextChanged() {
    if (!iRecord) return 1;
    KeepText(State());
    if (IsPostcodeText()) {
        // A name search still running is stopped first, as its results would otherwise compete
        // with the postcode rows for the same list.
        StopSearch();
        // Singapore codes are held to six characters: "1234567" becomes "123456".
        if (iPostcodeMode == EPostcodeSingapore && iInputText.Length() > 6) iInputText.SetLength(6);
        SetBusy(0);
        if (iPostcodeMode == EPostcodeIreland) ApplyIrishCode();
        else ApplyPostcodeText();
        Layout();
        return 1;
    }
    const int32_t state = State();
    const int32_t shortText = iInputText.Length() <= KRecentCitiesUpTo;
    // With recent cities present, "Am" still shows them, while "Ams" has three characters and
    // searches the map. Without recent entries even short text is searched.
    iRecord->iSource.SetShowRecent(state, shortText && iRecord->iSource.RecentEntriesExist(state) ? 1 : 0);
    StartSearch();
    // The request is only noted here; Close acts on it once the list has gone.
    if (IsCalculatorCode()) iCalculatorRequested = 1;
    return 1;
}

void CAddressBrowseCities::ApplyPostcodeText() {
    if (!iPostcodes) return;
    Tbuf<256> text;
    NormalisePostcodeText(iInputText, IsPhoneBuild() && !IsShown(KBrowseKeyboard), text);
    iPostcodes->SetSearchPrefix(text);
    // A prefix shorter than the file's minimum is not looked up, and the list starts at its first
    // row.
    const int32_t first = text.Length() >= iPostcodes->MinSearchLength() ? iPostcodes->FindFirst(text) : 0;
    const int32_t count = iPostcodes->EntryCount();
    SetSnapToPage(0);
    // The starting row is held inside the list: row 45 of 40 entries becomes 39, and an empty list
    // gives 0 instead of -1.
    SetItemCount(count, std::min(first, std::max(count - 1, 0)));
}

// With one character still to type, the allowed last characters are tried in turn until one gives
// a place. A single success offers a row for every allowed character, so five allowed characters
// make five rows, though some may lead nowhere; SelectItem therefore checks the chosen row again.
// When nothing resolves, one row remains to carry the message.
void CAddressBrowseCities::ApplyIrishCode() {
    iIrishResolved = 0;
    iIrishMissing = 0;
    if (!iConverter) return;
    Tbuf<64> code;
    CompactIrishCode(iInputText, code);
    const int32_t n = iAllowedLast.Length();
    iIrishMissing = iInputText.Length() == KIrishCodeLength - 1 ? 1 : 0;
    if (iIrishMissing) {
        for (int32_t i = 0; i < n && !iIrishResolved; ++i) {
            Tbuf<64> candidate(code);
            candidate.AppendChar(iAllowedLast.CharAt(i));
            iIrishResolved = ResolveIrishCode(candidate);
        }
    } else {
        iIrishResolved = ResolveIrishCode(code);
    }
    SetSnapToPage(1);
    SetItemCount(iIrishResolved && iIrishMissing ? n : 1, 0);
}

int32_t CAddressBrowseCities::ResolveIrishCode(const Tdes& aCode) {
    TPoint point;
    if (!iConverter || !IrishCodePoint(*iConverter, aCode, point)) return 0;
    // The point goes into the record before the map is asked, so even a failed lookup can change
    // the location. After ApplyIrishCode the record holds the point of the last code converted,
    // not necessarily that of the row the user picks.
    iRecord->iLocation.iEntered = point;
    iRecord->iLocation.iPoint = point;
    TLocation resolved;
    return iEnvironment && iEnvironment->ResolveLocation(resolved, point, 1, 10, nullptr, 0, 0) ? 1 : 0;
}

void CAddressBrowseCities::IrishRowCode(int32_t aRow, Tdes& aOut) {
    CompactIrishCode(iInputText, aOut);
    // Row 0 gets the first allowed last character, row 1 the second, and so on; a fully typed code
    // is returned as it is.
    if (iIrishMissing && aRow >= 0 && aRow < iAllowedLast.Length()) aOut.AppendChar(iAllowedLast.CharAt(aRow));
}

const char* CAddressBrowseCities::GetItemText(int32_t aIndex) {
    iRowText.SetLength(0);
    if (!iRecord) return iRowText.PtrZ();
    if (IsPostcodeText()) {
        if (iPostcodeMode == EPostcodeIreland) {
            if (iIrishResolved) IrishRowCode(aIndex, iRowText);
            else iRowText.CopyZ(GetText(KTextNoLocationForCode));
        } else if (iPostcodes) {
            TPoint point;
            Tbuf<32> code(iPostcodes->ReadEntry(aIndex, &point));
            // The row shows the nearest city before the code, such as "Delft 2611"; without a map
            // or a city name nearby the code stands alone.
            if (CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr) map->NearestCityName(point, iRowText);
            if (iRowText.Length() > 0) iRowText.AppendChar(' ');
            iRowText.Append(code);
        }
        return iRowText.PtrZ();
    }
    iRecord->iSource.ItemText(aIndex, iRowText);
    return iRowText.PtrZ();
}

void CAddressBrowseCities::SelectItem(int32_t aIndex) {
    if (!iRecord) return;
    if (IsPostcodeText()) {
        TLocation& location = iRecord->iLocation;
        if (iPostcodeMode == EPostcodeIreland) {
            Tbuf<64> code;
            IrishRowCode(aIndex, code);
            // Resolving again puts the chosen row's own point into the record. A row whose code
            // has no place is ignored and the list stays open.
            if (!iIrishResolved || !ResolveIrishCode(code)) return;
            iRecord->iCodeResolved = 1;
            // The point is copied out because Reset would clear it along with the rest of the
            // location.
            const TPoint point = location.iPoint;
            location.Reset();
            location.SetPosition(point, 1, nullptr);
        } else {
            if (!iPostcodes) return;
            TPoint point;
            iPostcodes->ReadEntry(aIndex, &point);
            // An entry at (0, 0) has no position, so choosing it does nothing.
            if (point.x == 0 && point.y == 0) return;
            location.Reset();
            location.SetPosition(point, 1, nullptr);
        }
        // The address flow recognises a full postcode by this kind and then looks for a road point
        // instead of opening the street list.
        location.iKind = ELocationPosition;
        location.iOrigin = 1;
        KeepText(State());
    } else {
        KeepText(State());
        if (!iRecord->iSource.GetLocation(aIndex, iRecord->iLocation, 0, 1)) return;
    }
    // The keyboard must learn the city before the list closes, as the street list that may follow
    // types against that city's streets.
    if (IsFeatureEnabled(KFeatureMultiKeyboards)) iRecord->TellSmartKeyboardCity(iRecord->iLocation.iCityId);
    iRecord->iDone = 1;
    Close();
}

void CAddressBrowseCities::OnCancel() {
    StopSearch();
    KeepText(State());
    // A cleared iDone is how the address flow tells backing out from a choice.
    if (iRecord) iRecord->iDone = 0;
    Close();
}

void CAddressBrowseCities::Close() {
    StopSearch();
    if (IsFeatureEnabled(KFeatureFullPostcodes)) ReleasePostcodes();
    // The request is copied and cleared before the base class closes the list, so it is served
    // once, and the calculator opens after the list has closed.
    const int32_t calculator = iCalculatorRequested;
    iCalculatorRequested = 0;
    CGenericBrowserGadget::Close();
    if (calculator) OpenGadget(KGadgetCalculator, nullptr, KResultRelayout);
}

int32_t CAddressBrowseCities::PointerUp(const TPoint& aPoint) {
    // The second button opens the map chooser.
    if (FindHotspotAt(aPoint, KHotspotTouchable) == KButton2) {
        ReleasePressedHotspot();
        HandleCommand(KKeyInsert);
        // The title gadget's handler is called directly, so the browser's own handling does not
        // run for a press already dealt with.
        return CTitledGadget::PointerUp(aPoint);
    }
    return CGenericBrowserGadget::PointerUp(aPoint);
}

void CAddressBrowseCities::DrawEmptyList(const TRect& aRect) {
    // Without a map there are no cities to find: the list says so.
    const bool noMap = iEnvironment && !iEnvironment->HasMap();
    // A running search is tested first, so the list does not claim that nothing was found before
    // the search has ended; a missing map comes next, as it explains the empty list better.
    Tptr text(GetText(Text(IsSearching() ? "StrOneMomentPlease" : noMap ? "StrErrNoMaps" : "StrNoCitiesFound")));
    DrawEmptyText(aRect, text);
}

CKeyboard* CAddressBrowseCities::GetScreenKeyboard() {
    return CityOrStreetKeyboard(iEnvironment, Flags(), iRecord, iLatin);
}

// ---- postcodes ------------------------------------------------------------------------------------------

void CAddressBrowseCities::ChoosePostcodeMode() {
    int32_t mode = EPostcodeNone;
    // Postcodes are offered when at least two maps are installed and the request is not for a city
    // as such, since a postcode leads to a point and not to a city.
    if (iRecord->iKind != EAddressCityCentre && iRecord->iKind != EAddressPoiCity &&
        InstalledMapCount(iEnvironment) >= 2) {
        char country[4];
        CurrentMapCountry(iEnvironment, country);
        const std::string code(country);
        for (int32_t m = EPostcodeNetherlands; m <= EPostcodeIreland; ++m) {
            if (code != PostcodeCountryCode(m)) continue;
            // The Irish mode computes its points with the converter and needs no file; any other
            // mode counts only if its postcode file is present.
            if (m == EPostcodeIreland || WellKnownFileExists(PostcodeFileNumber(m))) mode = m;
        }
    }
    // Nothing is reloaded when the mode is unchanged and its file or converter is still there.
    // After Close has released them the mode is back at none, so the next start loads them anew.
    if (mode == iPostcodeMode && (mode == EPostcodeNone || iPostcodes || iConverter)) return;
    ReleasePostcodes();
    iPostcodeMode = EPostcodeNone;
    if (mode == EPostcodeIreland) {
        iConverter = new (std::nothrow) CLocationCodeConverter(KIrishCodeLength);
        if (iConverter && InitialiseIrishConverter(iEnvironment, *iConverter) == 0) {
            iConverter->AllowedCharacters(KIrishCodeLength, iAllowedLast);
            // The mode is set only after the converter, or below the file, is ready. A mode other
            // than none thus means that its data can be used.
            iPostcodeMode = mode;
        } else {
            ReleasePostcodes();
        }
    } else if (mode != EPostcodeNone) {
        iPostcodes = new (std::nothrow) CPostcodeFile;
        Tbuf<520> path(CFileManager::GetFilePath(PostcodeFileNumber(mode)));
        if (iPostcodes && iPostcodes->Open(path) == 0) iPostcodeMode = mode;
        else ReleasePostcodes();
    }
}

// Called from the destructor, from Close and on a change of mode, possibly several times in a row;
// setting the pointers to null makes a repeated call harmless. The mode is cleared with them, so
// IsPostcodeText stops matching once the data is gone.
void CAddressBrowseCities::ReleasePostcodes() {
    delete iPostcodes;
    iPostcodes = nullptr;
    delete iConverter;
    iConverter = nullptr;
    iAllowedLast.SetLength(0);
    iPostcodeMode = EPostcodeNone;
}
