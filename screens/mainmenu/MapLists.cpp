// The map list and the country list. The map list scans the map folders
// afresh each time it is built; its rows show a map's display name with
// blanks for underscores, the current map's row marked. Leaving it keeps the
// current map, and is refused while the current folder holds no listed map.
// The country list offers incremental search from seven entries on.
#include "screens/mainmenu/MapLists.h"

#include <cstring>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/MapLister.h"
#include "DataCore/Database/records/CityTable.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "app/voices/VoiceManager.h"
#include "device/files/FileManager.h"
#include "device/language/StringNames.h"
#include "foundation/text/CharClass.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "tracking/GpsTracker.h"
#include "ui/factory/GadgetFactory.h"
#include "app/environment/InfoForScript.h"

namespace {

enum : int32_t { KSelect = 13, KBack = 27 };
// Word 931 holds a country's region index, compared below with iRegionIndex and not with a row or
// table number. While word 932 is non-zero, building the country list may overwrite word 931 from
// the position.
enum : int32_t { KWordCountry = 931, KWordCountryByGps = 932 };
constexpr int32_t KThemeMarkedRow = 164;
constexpr int32_t KThemeMarkedText = 165;
constexpr uint32_t KIncrementalSearch = KBrowseList | KBrowseInput | KBrowseKeyboard;
// From this many countries the list offers incremental search.
constexpr int32_t KPlainListLimit = 6;

int32_t Text(const char* aName) { return StringNumberOfName(aName); }

// The folder without trailing separators, compared ignoring letter case.
bool SameFolder(const Tdes& aA, const Tdes& aB) {
    // Gives a length and leaves the text alone: "maps/" and "maps" both give 4, so a folder
    // matches with or without its closing separator.
    const auto trimmed = [](const Tdes& aText) {
        int32_t n = aText.Length();
        while (n > 0 && (aText.CharAt(n - 1) == '/' || aText.CharAt(n - 1) == '\\')) --n;
        return n;
    };
    const int32_t n = trimmed(aA);
    // An empty folder matches nothing, not even another empty one, so a record without a map name
    // marks no row. Equal lengths also keep the loop below inside both texts.
    if (n == 0 || n != trimmed(aB)) return false;
    for (int32_t i = 0; i < n; ++i)
        if (FoldAt(aA, i) != FoldAt(aB, i)) return false;
    return true;
}

CGadget* NewBrowseMaps(CGameEnvironment& aEnvironment) { return new CBrowseMaps(&aEnvironment); }
CGadget* NewBrowseMapCountries(CGameEnvironment& aEnvironment) { return new CBrowseMapCountries(&aEnvironment); }

}  // namespace

void AddMapListScreenClasses() {
    AddScreenClass(CBrowseMaps::KGadgetNumber, &NewBrowseMaps);
    AddScreenClass(CBrowseMapCountries::KGadgetNumber, &NewBrowseMapCountries);
}

// ---- the switch-map flow ----------------------------------------------------------------------------------------

void PrepareSwitchMap(TParamsBrowseMaps& aRecord, CAnyGadget& aOpener) {
    // Reset comes first, as it would wipe the fields set after it. iMapName is what InitList looks
    // up to mark the current map's row.
    aRecord.Reset();
    aRecord.iMapName.Copy(CFileManager::MapFolder());
    // Overrides iUnloadFirst in both places that test it: Start then leaves the map open and Close
    // leaves the voice alone.
    aRecord.iKeepLoaded = 1;
    // Feature 231 is asked first and wins when both are on: 231 gives 10, 246 alone gives 9,
    // neither gives 8.
    aRecord.iBrowseMode = aOpener.IsFeatureEnabled(231) ? 10 : aOpener.IsFeatureEnabled(246) ? 9 : 8;
}

// Reads the record that CBrowseMaps::SelectItem filled in. A negative index means the list was
// left without a choice, and then neither the message nor the load happens.
int32_t SwitchToChosenMap(const TParamsBrowseMaps& aRecord, CAnyGadget& aOpener, CGameEnvironment& aEnvironment) {
    if (aRecord.iSelectedIndex < 0) return -1;
    Tbuf<256> message;
    FillText(Tptr(aOpener.GetText(Text("StrFmtMsgSwitchingToMap"))), {aRecord.iDisplayName}, message);
    aOpener.ShowFlashMessage(message.PtrZ(), 2502);
    return aEnvironment.LoadMap(aRecord.iMapName, aRecord.iSelectedIndex);
}

// ---- the map list ------------------------------------------------------------------------------------------------

CBrowseMaps::CBrowseMaps(CGameEnvironment* aEnvironment) : CGenericBrowserGadget(aEnvironment) {
    iClassName = "CBrowseMaps";
}

void CBrowseMaps::Start(void* aParameters) {
    // The opener's record is used in place, not copied: choices are written straight into it and
    // Close still reads it, so it must live as long as this gadget.
    iRecord = aParameters ? static_cast<TParamsBrowseMaps*>(aParameters) : &iOwnRecord;
    if (!aParameters) iOwnRecord.Reset();
    iRecord->iSelectedIndex = -1;
    // Taken before the map may be closed on the next line; OnCancel later looks for this folder
    // among the listed maps.
    iCurrentFolder.Copy(CFileManager::MapFolder());
    if (iRecord->iUnloadFirst && !iRecord->iKeepLoaded && iEnvironment) iEnvironment->CloseMap();
    iHelpShown = 0;
    Prepare();
    // The index here is the one InitList found for iMapName, not one passed in by the opener,
    // since Start has just set it to -1. If the folder is not listed but other maps are,
    // SelectItem ignores the -1 and the list stays open.
    if (iRecord->iChooseGiven) SelectItem(iRecord->iSelectedIndex);
    else if (iCount == 1 && iRecord->iAutoSelectSingle) SelectItem(0);
}

// The first match wins. The search is bounded by iCount, so iCount has to come from the same scan
// as the lister.
int32_t CBrowseMaps::FindFolder(const Tdes& aFolder) {
    CMapLister* lister = iEnvironment ? iEnvironment->GetMapLister() : nullptr;
    if (!lister) return -1;
    for (int32_t i = 0; i < iCount; ++i)
        if (SameFolder(lister->GetMapFolder(i), aFolder)) return i;
    return -1;
}

void CBrowseMaps::InitList() {
    // A fresh scan: a card or a copied folder shows at once.
    CMapLister* lister = nullptr;
    if (iEnvironment) {
        // Release must come before the get: the lister fetched next is then a new one, and any
        // pointer to the old one is no longer to be used. That is why the other methods fetch the
        // lister each time instead of keeping it.
        iEnvironment->ReleaseMapLister();
        lister = iEnvironment->GetMapLister();
    }
    iCount = lister ? lister->Count() : 0;
    // Needs the new iCount from the line above, as FindFolder searches only that many entries. The
    // result is -1 when the folder is gone, and then no row is marked.
    iRecord->iSelectedIndex = FindFolder(iRecord->iMapName);
    SetFlags(KBrowseList);
    SetFlags2(0);
    SetSearchText("");
    SetTitleColourScheme(iRecord->iInfoOnly ? 3 : 0);
    SetListCaption(iRecord->iCaptionTextId, -1, -1);
    iButtonText[1] = iButtonText[2] = -1;
    SetItemCount(iCount, 0);
}

// The text returned lives in iItemText and is overwritten by the next call, so a caller needing
// two rows must copy the first. A bad index or no lister gives an empty text.
const char* CBrowseMaps::GetItemText(int32_t aIndex) {
    CMapLister* lister = iEnvironment ? iEnvironment->GetMapLister() : nullptr;
    iItemText.SetLength(0);
    if (!lister || aIndex < 0 || aIndex >= lister->Count()) return iItemText.PtrZ();
    iItemText.Copy(lister->GetMapName(aIndex));
    for (int32_t i = 0; i < iItemText.Length(); ++i)
        if (iItemText.CharAt(i) == '_') iItemText.SetCharAt(i, ' ');
    return iItemText.PtrZ();
}

void CBrowseMaps::DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) {
    // Painted before the base class draws, so that the text lands on top. The focused row is left
    // to the base class's own look.
    if (aIndex == iRecord->iSelectedIndex && !aFocused && iCanvas && HasThemeColour(KThemeMarkedRow)) {
        iCanvas->FillRect(aRect, GetThemeColour(KThemeMarkedRow), KFlatFill);
        (void)KThemeMarkedText;
    }
    CGenericBrowserGadget::DrawItem(aRect, aIndex, aFontSize, aFocused);
}

// Drawing can happen many times, so iHelpShown lets only the first draw open the help. ChildResult
// clears it, and if the new scan still finds nothing the next draw opens the help again.
void CBrowseMaps::DrawEmptyList(const TRect& aRect) {
    Tptr text(GetText(Text("StrErrNoMaps")));
    DrawEmptyText(aRect, text);
    if (iHelpShown) return;
    // The help on where maps go; the list is built again when it closes.
    iHelpShown = 1;
    // The dialog is given the address of this record, which is why it is a member and not a local
    // that would be gone once drawing ends.
    iHelp = TParamsQueryGadget();
    iHelp.Set(2, Text("StrNoMapsFoundHelp"), Text("StrErrNoMaps"), "", nullptr);
    iHelp.iAffirmativeText = iHelp.iNegativeText = iHelp.iThirdText = -1;
    OpenGadget(CGenericQueryGadget::KGadgetNumber, &iHelp, KHelpClosed);
}

void CBrowseMaps::ChildResult(int32_t aCode) {
    CGenericBrowserGadget::ChildResult(aCode);
    if (aCode != KHelpClosed) return;
    // Cleared before the rebuild, so that a list that is still empty can offer the help again.
    iHelpShown = 0;
    Prepare();
}

// Has three outcomes. With no maps at all it asks the program to exit; with an index out of range
// it does nothing; otherwise it fills the record and closes. The record is complete before Close,
// so the opener finds index, name and folder together.
void CBrowseMaps::SelectItem(int32_t aIndex) {
    CMapLister* lister = iEnvironment ? iEnvironment->GetMapLister() : nullptr;
    if (iCount == 0 || !lister) {
        iRecord->iSelectedIndex = -1;
        FlashTextById(Text("StrErrNoMaps"), 1500);
        if (iEnvironment) iEnvironment->RequestExit();
        return;
    }
    if (aIndex < 0 || aIndex >= lister->Count()) return;
    iRecord->iSelectedIndex = aIndex;
    iRecord->iDisplayName.Copy(lister->GetMapName(aIndex));
    iRecord->iMapName.Copy(lister->GetMapFolder(aIndex));
    Close();
}

void CBrowseMaps::OnCancel() {
    // An information list reports no choice: the -1 makes SwitchToChosenMap return without
    // loading.
    if (iRecord->iInfoOnly) {
        iRecord->iSelectedIndex = -1;
        Close();
        return;
    }
    // When the map was given by the opener, cancelling is ignored and the list stays open.
    if (iRecord->iChooseGiven) return;
    // Leaving keeps the current map: it must be one of those listed.
    const int32_t current = FindFolder(iCurrentFolder);
    if (current >= 0) SelectItem(current);
    else FlashTextById(Text("StrErrMustHaveMap"), 1500);
}

int32_t CBrowseMaps::HandleCommand(int32_t aCode) {
    // With no row to select, the select command is handed on as back.
    if (aCode == KSelect && iCount == 0) aCode = KBack;
    return CGenericBrowserGadget::HandleCommand(aCode);
}

void CBrowseMaps::Close() {
    // The same test as in Start: only when the map was closed there is the selected voice loaded
    // again here.
    if (iRecord->iUnloadFirst && !iRecord->iKeepLoaded && iEnvironment && iEnvironment->GetVoiceManager())
        iEnvironment->GetVoiceManager()->ReloadSelectedVoice();
    CGenericBrowserGadget::Close();
}

void CBrowseMaps::DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot, const int32_t* aIndex) {
    CGenericBrowserGadget::DescribeHotspotForScript(aWriter, aHotspot, aIndex);
    // Row hotspots are numbered from KFirstRow, other hotspots lie outside that range. With item
    // 20 at the top, hotspot KFirstRow + 2 is item 22.
    if (!aIndex || *aIndex < KFirstRow || *aIndex >= KFirstRow + KMaxRows) return;
    aWriter.WriteBool("is_selected", FirstShown() + *aIndex - KFirstRow == iRecord->iSelectedIndex);
}

// ---- the country list -----------------------------------------------------------------------------------------------

CBrowseMapCountries::CBrowseMapCountries(CGameEnvironment* aEnvironment) : CGenericBrowserGadget(aEnvironment) {
    iClassName = "CBrowseMapCountries";
}

void CBrowseMapCountries::Start(void* aParameters) {
    // The parameter is a plain int32_t, copied at once; none given means 0, no voice check.
    iVoiceCheck = aParameters ? *static_cast<const int32_t*>(aParameters) : 0;
    // The country table must be built before Prepare, because InitList filters it into iListed.
    if (iEnvironment) iEnvironment->BuildCountryList();
    Prepare();
    // One country: nothing to choose.
    if (iListed.Count() == 1) SelectItem(0);
}

// iListed holds table indexes, so a row number must go through it to reach a country. With France,
// Georgia and Germany at 0, 1 and 2, the text "ger" leaves {2}, and row 0 is then country 2. An
// empty text lists them all.
int32_t CBrowseMapCountries::Filter(const Tdes& aText) {
    iListed.Reset();
    const int32_t count = iEnvironment ? iEnvironment->CountryCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        const Tdes& name = iEnvironment->Country(i).iName;
        // Skipping names shorter than the text keeps the comparison from reading past their end.
        if (name.Length() < aText.Length()) continue;
        bool match = true;
        for (int32_t c = 0; c < aText.Length() && match; ++c) match = FoldAt(name, c) == FoldAt(aText, c);
        if (match) iListed.Append(i);
    }
    return iListed.Count();
}

void CBrowseMapCountries::InitList() {
    const int32_t count = iEnvironment ? iEnvironment->CountryCount() : 0;
    SetSearchText("");
    // Has to run before the search for the first row and before PositionEntry, as both walk
    // iListed.
    Filter(InputText());
    // Counts the whole table, not the rows listed: 6 countries give a plain list, 7 give the
    // search.
    iIncremental = count > KPlainListLimit ? 1 : 0;
    SetFlags(iIncremental ? KIncrementalSearch : KBrowseList);
    SetFlags2(0);
    SetTitleColourScheme(0);
    int32_t states = 0;
    for (int32_t i = 0; i < count; ++i) {
        // A code of only two characters counts as a state; one such entry is enough to change the
        // caption.
        const char third = iEnvironment->Country(i).iCode[2];
        if (third == 0 || third == ' ') states = 1;
    }
    SetListCaption(Text(states ? "StrSelectCountryOrState" : "StrSelectCountry"), -1, -1);
    iButtonText[1] = iButtonText[2] = -1;
    // The current country first, unless the position says where the user is.
    int32_t first = 0;
    for (int32_t i = 0; i < iListed.Count(); ++i)
        if (iEnvironment->Country(iListed[i]).iRegionIndex == SettingsWord(KWordCountry)) first = i;
    const int32_t here = PositionEntry();
    if (here >= 0) {
        first = here;
        // Without word 932 the position only moves the starting row. With it, the setting and the
        // map's current section are changed together, so that both name the same country.
        if (CGameSettings* settings = GetSettings(); settings && (*settings)[KWordCountryByGps]) {
            const int32_t id = iEnvironment->Country(iListed[here]).iRegionIndex;
            (*settings)[KWordCountry] = id;
            if (CData* map = iEnvironment->GetMapData()) map->CityTable().SetCurrentSection(id);
        }
    }
    iStartEntry = first;
    SetItemCount(iListed.Count(), first);
}

// Reads every city of the map to find the nearest, then turns that city's section into a listed
// row by its code.
int32_t CBrowseMapCountries::PositionEntry() {
    CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    TPoint position;
    // A position equal to a default TPoint is taken as no position.
    if (!tracker || !map || !tracker->GetPosition(position) || position == TPoint()) return -1;
    // The country of the city nearest the position.
    CCityTable& cities = map->CityTable();
    // Squared distances are enough for comparing, so no root is taken. They need 64 bits: a
    // difference of 100000 squares to 10,000,000,000. Of two equally near cities the first one
    // read stays.
    int64_t best = INT64_MAX;
    int32_t nearest = -1;
    int32_t record[ECityWords];
    for (int32_t city = 0; city < cities.CityCount(); ++city) {
        if (cities.ReadCity(city, record) != 0) continue;
        const int64_t dx = int64_t(record[ECityX]) - position.x, dy = int64_t(record[ECityY]) - position.y;
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = city;
        }
    }
    const TCountrySection* section = nearest >= 0 ? cities.Section(cities.FindSectionOfId(nearest)) : nullptr;
    if (!section) return -1;
    // Compares at most three characters of the code. The search covers the listed rows only, so a
    // country that is filtered out gives -1.
    for (int32_t i = 0; i < iListed.Count(); ++i)
        if (std::strncmp(iEnvironment->Country(iListed[i]).iCode, section->iCode, 3) == 0) return i;
    return -1;
}

int32_t CBrowseMapCountries::OnTextChanged() {
    Tbuf<64> text;
    text.Copy(InputText());
    if (Filter(text) == 0) {
        // For "gex" with Germany listed, the loop drops the x and stops at "ge". Each test refills
        // iListed, so the rows already fit the shortened text when it is put back in the input. An
        // empty text ends the loop at the latest.
        FlashTextById(Text("StrNoMatchesFound"), 1500);
        // The last letter goes until something matches.
        while (text.Length() > 0 && Filter(text) == 0) text.SetLength(text.Length() - 1);
        SetSearchText(text.PtrZ());
    }
    // The row numbers mean other countries after filtering, so the list starts again at row 0.
    SetItemCount(iListed.Count(), 0);
    Invalidate();
    return 1;
}

const char* CBrowseMapCountries::GetItemText(int32_t aIndex) {
    iItemText.SetLength(0);
    // iEnvironment needs no test here: without one Filter lists nothing, and the index check fails
    // first.
    if (aIndex >= 0 && aIndex < iListed.Count()) iItemText.Copy(iEnvironment->Country(iListed[aIndex]).iName);
    return iItemText.PtrZ();
}

namespace {

// A one-pixel frame in an RGB colour.
void FrameRgb(CCanvas& aCanvas, const TRect& aRect, uint32_t aRgb) {
    // Right and bottom lie just outside the rectangle, hence the - 1 for the last column and row.
    aCanvas.FillRectRgb(TRect(aRect.left, aRect.top, aRect.right, aRect.top + 1), aRgb, 0);
    aCanvas.FillRectRgb(TRect(aRect.left, aRect.bottom - 1, aRect.right, aRect.bottom), aRgb, 0);
    aCanvas.FillRectRgb(TRect(aRect.left, aRect.top, aRect.left + 1, aRect.bottom), aRgb, 0);
    aCanvas.FillRectRgb(TRect(aRect.right - 1, aRect.top, aRect.right, aRect.bottom), aRgb, 0);
}

TRect Shrunk(const TRect& aRect, int32_t aBy) {
    return TRect(aRect.left + aBy, aRect.top + aBy, aRect.right - aBy, aRect.bottom - aBy);
}

}  // namespace

TRect CBrowseMapCountries::FlagRect(const TRect& aRow) const {
    // 30 x 18, 40 x 24 on screens wider than 479 pixels, at the row's left.
    const bool wide = iCanvas && iCanvas->Width() > 479;
    const int32_t width = wide ? 40 : 30, height = wide ? 24 : 18;
    // Centres the flag in the row: on a wide screen a row from 100 to 140 gives (240 - 24) / 2 =
    // 108, so the flag runs from 108 to 132.
    const int32_t top = (aRow.top + aRow.bottom - height) / 2;
    return TRect(aRow.left + 2, top, aRow.left + 2 + width, top + height);
}

void CBrowseMapCountries::DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) {
    if (aIndex < 0 || aIndex >= iListed.Count() || !iCanvas || !iEnvironment) {
        CGenericBrowserGadget::DrawItem(aRect, aIndex, aFontSize, aFocused);
        return;
    }
    const TMapCountry& country = iEnvironment->Country(iListed[aIndex]);
    // Unlike in the map list, the current country's row is filled even when it has the focus.
    if (HasThemeColour(KThemeMarkedRow) && country.iRegionIndex == SettingsWord(KWordCountry))
        iCanvas->FillRect(aRect, GetThemeColour(KThemeMarkedRow), KFlatFill);
    const TRect flag = FlagRect(aRect);
    // The row's text colours map what is drawn: the flag keeps its own.
    uint8_t rowMap[KPaletteSize];
    // The map is copied because it is cleared before the flag is drawn. rowMap is filled only when
    // a map was on, so the same flag must guard putting it back.
    const bool mapped = iCanvas->ColourMapOn();
    if (mapped) std::memcpy(rowMap, iCanvas->ColourMap(), sizeof rowMap);
    iCanvas->ClearColourMap();
    // iImage packs two numbers, the upper and the lower 16 bits: 0x00120003 asks for
    // GetImage(0x12, 3). An image that cannot be had falls through to the drawn code, like an
    // unknown one.
    const CSprite* image =
        country.iImage != KUnknownCountryImage ? GetImage(country.iImage >> 16, country.iImage & 0xFFFF) : nullptr;
    if (image) {
        FrameRgb(*iCanvas, flag, 0xA0A0A0);
        iCanvas->DrawSpriteStretched(Shrunk(flag, 1), image, 0, 0);
    } else {
        // No flag of its own: its code in a green and black frame.
        FrameRgb(*iCanvas, flag, 0x149632);
        FrameRgb(*iCanvas, Shrunk(flag, 1), 0x000000);
        SetTextColours(215, 0);
        TTextExtent extent;
        iCanvas->DrawText(extent, KTextCentre | KTextMiddle, country.iCode, Shrunk(flag, 2), GetFont(1));
    }
    // Put back before the name is drawn, which needs the row's colours again. The grey below must
    // come after this, or the old map would replace it.
    if (mapped) iCanvas->SetColourMap(rowMap);
    // Grey without voice data when that is what the list is for.
    if (iVoiceCheck && !country.iSpeechData) SetTextColours(0, 220);
    // The name 2 pixels right of the flag (the row's text starts 2 in).
    TRect text = aRect;
    text.left = flag.right;
    CGenericBrowserGadget::DrawItem(text, aIndex, aFontSize, aFocused);
}

void CBrowseMapCountries::SelectItem(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= iListed.Count() || !iEnvironment) return;
    const TMapCountry& country = iEnvironment->Country(iListed[aIndex]);
    // A refused country changes no setting and leaves the list open. This also holds when Start
    // selects the only country by itself.
    if (iVoiceCheck && !country.iSpeechData) {
        ShowFlashMessage("No voice data for this country", 1000);
        return;
    }
    // Choosing by hand turns word 932 off; otherwise the next building of the list could replace
    // the choice with the country of the position.
    if (CGameSettings* settings = GetSettings()) {
        (*settings)[KWordCountryByGps] = 0;
        (*settings)[KWordCountry] = country.iRegionIndex;
    }
    if (CData* map = iEnvironment->GetMapData()) map->CityTable().SetCurrentSection(country.iRegionIndex);
    Close();
}

void CBrowseMapCountries::Close() { CGenericBrowserGadget::Close(); }

void CBrowseMapCountries::DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot,
                                                   const int32_t* aIndex) {
    CGenericBrowserGadget::DescribeHotspotForScript(aWriter, aHotspot, aIndex);
    if (!aIndex || *aIndex < KFirstRow || *aIndex >= KFirstRow + KMaxRows) return;
    const int32_t item = FirstShown() + *aIndex - KFirstRow;
    // A filtered list can have fewer items than the screen has rows, so the item is checked before
    // iListed is read; a row past the end reports false.
    aWriter.WriteBool("is_selected", item < iListed.Count() &&
                                         iEnvironment->Country(iListed[item]).iRegionIndex == SettingsWord(KWordCountry));
}
