/*
 * Lists point-of-interest categories, safety-camera types or category icons, and hands the user's
 * choice back through the record the screen was started with. A category choice crosses two
 * mappings: iRows turns a list row into an adapter row, and the adapter turns that into a table
 * index, because the adapter sorts by name and the list filters and regroups. Building the list
 * creates a new adapter, then fills iRows from it, so the rows are valid for that adapter alone.
 * Choosing a row closes the screen, switches a category in place, or fills the search criteria and
 * opens a child screen, whose answer is read from the same criteria when it ends.
 */
#include "screens/destination/poi/PoiCategoryList.h"

#include <algorithm>

#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "app/settings/GameSettings.h"
#include "foundation/containers/TextCompare.h"
#include "device/language/LanguageHandler.h"
#include "foundation/text/Collation.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/fonts/SpriteFont.h"
#include "poi/PoiCategories.h"
#include "poi/PoiDatabase.h"
#include "poi/PoiSets.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/places/PlaceCommon.h"
#include "screens/destination/poi/PoiFinders.h"
#include "screens/destination/poi/PoiHotlist.h"
#include "screens/destination/poi/PoiResultList.h"
#include "screens/destination/poi/PoiScreenServices.h"

using destination::Text;

namespace destpoi {

namespace {

constexpr int32_t KCameraIconSet = 186;
constexpr int32_t KCameraIcon = 23;
constexpr int32_t KWarnMarkSet = 496;
constexpr int32_t KWarnMark = 91;
constexpr int32_t KFeatureDangerZones = 263;
constexpr int32_t KFeatureDun = 68;
constexpr int32_t KFeatureGprs = 33;
constexpr int32_t KFuelServiceReady = 4;
// Fills the square behind a 16-pixel icon when the category brings no colour of its own.
constexpr int32_t KIconSquareColour = 215;
constexpr int32_t KPreselectedColour = 164, KPreselectedText = 165;
// The warning record of a camera type: its mode word (0 never).
constexpr int32_t KCameraModeWord = 135;

// Indexed by camera type, which is the adapter row minus 1, so the order must stay as it is:
// IsHidden picks out rows 8 and 13 by position, and TypeText falls back on entry 5.
const char* const KCameraTypeTexts[13] = {
    "StrCamFixed",         "StrCamMobile",           "StrCamRedLight",        "StrCamToll",
    "StrCamSluipweg",      "StrCamMiscellaneous",    "StrCamLikelyMobile",    "StrCamAverageSpeedStart",
    "StrCamAverageSpeedEnd", "StrCamBidirectional",  "StrCamBlackspot",       "StrCamRailway",
    "StrCamRandomizedZone",
};

}  // namespace

// ---- the categories --------------------------------------------------------------------------------------

CEnginePoiCategories::CEnginePoiCategories(CGameEnvironment* aEnvironment, int32_t aCarParkGrouping)
    : iEnvironment(aEnvironment), iCarParkGrouping(aCarParkGrouping) {
    // Without a category table iCount stays 0, and the bounds checks on the row then make the
    // adapter behave as an empty list.
    CPoiCategories* table = Table();
    if (!table) return;
    // iPairs has a fixed size, so categories past the 338th in table order get no row.
    iCount = std::min(table->Count(), int32_t(KMaxRows));
    for (int32_t i = 0; i < iCount; ++i) {
        iPairs[i].iIndex = i;
        // With grouping on, a car park takes the shared name instead of its own.
        // CBrowsePoiCat::IsHidden drops the second car-park category, so one row stands for both.
        if (iCarParkGrouping && IsCarParkCategory(table->GetId(i))) {
            const char* text = aEnvironment->GetLanguageHandler() ? aEnvironment->GetLanguageHandler()->String(CarParkNameTextId()) : nullptr;
            iPairs[i].iName.CopyZ(text && *text ? text : "Car park");
        } else {
            PoiCategoryName(iEnvironment, *table, i, iPairs[i].iName);
        }
    }
    // After the sort a row number is a place in name order, and iIndex is the way back to the
    // table. The stable sort keeps categories of equal name in table order, so rows do not swap
    // between two builds of the list.
    std::stable_sort(iPairs, iPairs + iCount, [](const TPair& a, const TPair& b) { return Compare(a.iName, b.iName) < 0; });
}

// The table is fetched again at each call, so every caller has to cope with null. The indexes in
// iPairs are a snapshot: if categories are added to or removed from the table, the adapter must be
// built again.
CPoiCategories* CEnginePoiCategories::Table() const { return iEnvironment ? iEnvironment->GetPoiCategories() : nullptr; }

void CEnginePoiCategories::Name(int32_t aRow, Tdes& aOut) {
    aOut.SetLength(0);
    if (aRow >= 0 && aRow < iCount) aOut.Copy(iPairs[aRow].iName);
}

// Returns -1 when there is no table, the same value the list uses for no category chosen.
int32_t CEnginePoiCategories::CategoryId(int32_t aRow) {
    CPoiCategories* table = Table();
    return table ? table->GetId(CategoryIndex(aRow)) : -1;
}

int32_t CEnginePoiCategories::IsUserCategory(int32_t aRow) {
    CPoiCategories* table = Table();
    return table && table->IsUserCategory(CategoryIndex(aRow)) ? 1 : 0;
}

int32_t CEnginePoiCategories::IsLinked(int32_t aRow) {
    CPoiCategories* table = Table();
    const int32_t index = CategoryIndex(aRow);
    if (!table || !table->Valid(index)) return 0;
    const TPoiCategory& entry = table->Entry(index);
    return entry.iLinked || entry.iHasChildren ? (entry.iLinked ? 1 : 0) : 0;
}

int32_t CEnginePoiCategories::Warns(int32_t aRow) {
    CPoiCategories* table = Table();
    const int32_t index = CategoryIndex(aRow);
    return table && table->Valid(index) && table->Entry(index).iWarnOn ? 1 : 0;
}

int32_t CEnginePoiCategories::IsExcluded(int32_t aRow) {
    CPoiCategories* table = Table();
    const int32_t index = CategoryIndex(aRow);
    return table && table->Valid(index) && table->Entry(index).iExcluded ? 1 : 0;
}

int32_t CEnginePoiCategories::IsCameraCategory(int32_t aRow) {
    CPoiCategories* table = Table();
    return table ? table->GetDisplayFlag(CategoryIndex(aRow)) : 0;
}

int32_t CEnginePoiCategories::IsShownOnMap(int32_t aRow) {
    CPoiCategories* table = Table();
    return table ? table->IsEnabled(CategoryIndex(aRow)) : 0;
}

const CSprite* CEnginePoiCategories::Icon(int32_t aRow) {
    const int32_t index = CategoryIndex(aRow);
    return iEnvironment && index >= 0 ? iEnvironment->GetPoiIcon(index, 0, 0) : nullptr;
}

// Flips the map display of the row's category. The caller gets the new state, but -1 both when
// nothing could be switched and when the car parks were switched together, so -1 does not mean
// failure.
int32_t CEnginePoiCategories::ToggleShownOnMap(int32_t aRow) {
    CPoiCategories* table = Table();
    const int32_t index = CategoryIndex(aRow);
    if (!table || !table->Valid(index)) return -1;
    const int32_t on = table->IsEnabled(index) ? 0 : 1;
    table->SetEnabled(index, on);
    if (iCarParkGrouping && IsCarParkCategory(table->GetId(index))) {
        // The garages follow the open areas, shown as one.
        CCarParkCategorySupplier supplier(*table);
        // The others are set to the state just given to this category rather than flipped one by
        // one, so car parks that differed before end up equal.
        for (int32_t next = supplier.NextCategory(); next >= 0; next = supplier.NextCategory())
            if (next != index) table->SetEnabled(next, on);
        return -1;
    }
    return on;
}

// ---- the camera types ------------------------------------------------------------------------------------

int32_t CEngineSafetyCameraTypes::TypeText(int32_t aType) {
    // An unknown type is shown as miscellaneous, entry 5, which also keeps the index inside the
    // table.
    if (aType < 0 || aType >= 13) aType = 5;
    return Text(KCameraTypeTexts[aType]);
}

void CEngineSafetyCameraTypes::Name(int32_t aRow, Tdes& aOut) {
    // Row 0 stands for all types, so row 1 is type 0 and row 13 is type 12.
    const int32_t text = aRow == 0 ? Text("StrCamAll") : TypeText(aRow - 1);
    const char* language =
        iEnvironment && iEnvironment->GetLanguageHandler() ? iEnvironment->GetLanguageHandler()->String(text) : nullptr;
    aOut.CopyZ(language ? language : "");
}

int32_t CEngineSafetyCameraTypes::Warns(int32_t aRow) {
    CGameSettings* settings = iEnvironment ? iEnvironment->GetSettings() : nullptr;
    if (!settings) return 0;
    // The row for all types warns as soon as a single warning record has a mode other than 0.
    if (aRow == 0) {
        for (int32_t type = 0; type < CGameSettings::KWarningRecords; ++type)
            if (settings->GetWarningCategory(type)[KCameraModeWord]) return 1;
        return 0;
    }
    return settings->GetWarningCategory(aRow - 1)[KCameraModeWord] ? 1 : 0;
}

// Every type shows the camera icon, which the list takes from its images.
const CSprite* CEngineSafetyCameraTypes::Icon(int32_t) { return nullptr; }

// ---- the category list -----------------------------------------------------------------------------------

CBrowsePoiCat::CBrowsePoiCat(CGameEnvironment* aEnvironment) : CGenericBrowserGadget(aEnvironment) {
    iClassName = "CBrowsePoiCat";
}

// The list owns its adapter: InitList replaces it and this frees the last one.
CBrowsePoiCat::~CBrowsePoiCat() { delete iAdapter; }

int32_t CBrowsePoiCat::CarParkGrouping() const {
    return iParams ? CarParkGroupingOf(iEnvironment, iParams->iSearch.iCarParkGrouping) : 0;
}

// Takes the caller's record, or an own one if none is given, so iParams is set from here on. A
// preset category skips the choice and goes straight to the results; camera types are left out of
// that, as the preset is a category id.
void CBrowsePoiCat::Start(void* aParameters) {
    iParams = aParameters ? static_cast<TParamsBrowsePoi*>(aParameters) : &iOwnRecord;
    SetExtraButtons(-1, -1);
    // Noted before the list is built, so that the first Layout does not take the language for
    // changed and build everything again.
    iLanguage = SettingsWord(destination::KWordLanguage);
    if (!iParams->iCameraTypes && iParams->iPresetCategory >= 0) {
        iParams->iChosenCategory = iParams->iPresetCategory;
        if (CGameSettings* settings = GetSettings()) CountPoiCategoryUse(*settings, iParams->iPresetCategory);
        // The list is prepared even though the results cover it at once, because this screen stays
        // underneath and becomes current again when they close.
        Prepare();
        OpenResults();
        return;
    }
    Prepare();
    if ((iParams->iFilterBits & 1) && iRowCount > 0) {
        // When just the user's own categories are listed, turns to the page that holds the
        // category chosen last.
        for (int32_t row = 0; row < iRowCount; ++row)
            if (iAdapter && iAdapter->CategoryId(iRows[row]) == iLastChosen) ShowItemPage(row);
    }
}

void CBrowsePoiCat::Layout() {
    const int32_t language = SettingsWord(destination::KWordLanguage);
    if (language != iLanguage) {
        // The names in the new language.
        iLanguage = language;
        // The adapter copied and sorted the names when it was built, so drawing again would still
        // show the old language; the list has to be prepared anew.
        Prepare();
        return;
    }
    CGenericBrowserGadget::Layout();
}

// Takes an adapter row, not a list row. The camera types must be dealt with first: their adapter
// answers 1 to both IsLinked and IsCameraCategory, so the category tests further down would hide
// every one of them.
int32_t CBrowsePoiCat::IsHidden(int32_t aRow) {
    if (!iAdapter || !iParams) return 1;
    if (iParams->iCameraTypes) {
        // Row 0 is the entry for all types and row 8 is type 7, the start of an average-speed
        // section; its end, type 8, stays in the list as row 9.
        if (aRow == 0 || aRow == 8) return 1;
        if (aRow == 13 && !IsFeatureEnabled(KFeatureDangerZones)) return 1;
        return 0;
    }
    // Filter bit 0 keeps the user's categories and bit 2, tested below, removes them, so a caller
    // that sets both gets an empty list.
    if ((iParams->iFilterBits & 1) && !iAdapter->IsUserCategory(aRow)) return 1;
    if (iAdapter->IsLinked(aRow)) return 1;
    // Filter bit 1 hides the categories whose type entry refuses new
    // points; no category of the map database or of the user's files is
    // of that kind, so it hides none.
    if ((iParams->iFilterBits & 4) && iAdapter->IsUserCategory(aRow)) return 1;
    if (CarParkGrouping() && IsSecondCarParkCategory(iAdapter->CategoryId(aRow))) return 1;
    if (iAdapter->IsCameraCategory(aRow)) return 1;
    return iAdapter->IsExcluded(aRow);
}

// Fills iRows from the typed text, or with every visible row when there is none, and sets the item
// count to match. It returns 0 if there is no list to search yet, otherwise 1.
int32_t CBrowsePoiCat::ApplySearch() {
    if (!iAdapter || !iParams) return 0;
    const int32_t rows = iAdapter->RowCount();
    // Each round tries the current text; if nothing matches, the last character is dropped and the
    // shorter text is tried. With "parx" typed and a category "Parking" visible, the first round
    // finds nothing and the second finds it with "par". If the text shrinks to nothing, the full
    // list below takes over. A phone build leaves the text alone and shows an empty list instead.
    while (iInputText.Length() > 0) {
        iRowCount = 0;
        const Tbuf<403> typed(iInputText);
        bool taken[KMaxRows] = {};
        Tbuf<128> name;
        // First pass: names that begin with the typed text. The head is cut to the typed length so
        // that a folded comparison for equality is enough, and names shorter than the text are
        // passed over.
        for (int32_t r = 0; r < rows && iRowCount < KMaxRows; ++r) {
            if (IsHidden(r)) continue;
            iAdapter->Name(r, name);
            if (name.Length() < typed.Length()) continue;
            Tptr head;
            name.Left(head, typed.Length());
            const Tbuf<128> start(head);
            if (CompareTdesFolded(&start, &typed) == 0) iRows[iRowCount++] = r, taken[r] = true;
        }
        // Second pass: names that hold the text further in, listed after the first group. The
        // taken array keeps a name from being listed twice.
        for (int32_t r = 0; r < rows && iRowCount < KMaxRows; ++r) {
            if (taken[r] || IsHidden(r)) continue;
            iAdapter->Name(r, name);
            if (FindFolded(name, typed) > 0) iRows[iRowCount++] = r;
        }
        if (iRowCount > 0) break;
        if (places::IsPhoneBuild(places::DeviceModel())) break;
        FlashTextById(Text("StrNoMatches"), KNoMatchesFlash);
        iInputText.SetLength(iInputText.Length() - 1);
    }
    if (iInputText.Length() == 0) {
        iRowCount = 0;
        bool taken[KMaxRows] = {};
        // Appends the visible rows that pass a test and are not yet listed. Each call adds a group
        // below the earlier ones, and name order holds within a group, so the last call, which
        // accepts everything, completes the list.
        auto add = [&](auto aTest) {
            for (int32_t r = 0; r < rows && iRowCount < KMaxRows; ++r)
                if (!taken[r] && !IsHidden(r) && aTest(r)) iRows[iRowCount++] = r, taken[r] = true;
        };
        if (iParams->iWarnedFirst) add([this](int32_t r) { return iAdapter->Warns(r) != 0; });
        if (iParams->iToggleMode) add([this](int32_t r) { return iAdapter->IsShownOnMap(r) != 0; });
        add([](int32_t) { return true; });
    }
    SetItemCount(iRowCount, 0);
    if (iParams->iPreselectedCategory >= 0)
        for (int32_t row = 0; row < iRowCount; ++row)
            if (iAdapter->CategoryId(iRows[row]) == iParams->iPreselectedCategory) ShowItemPage(row);
    return 1;
}

// Can run many times on one screen, for instance after a change of language, and so starts by
// freeing the old adapter and clearing the typed text.
void CBrowsePoiCat::InitList() {
    if (!iParams) return;
    delete iAdapter;
    if (iParams->iCameraTypes) iAdapter = new CEngineSafetyCameraTypes(iEnvironment);
    else iAdapter = new CEnginePoiCategories(iEnvironment, CarParkGrouping());
    iInputText.SetLength(0);
    // Must come before the flags, which depend on iRowCount. As the text is empty here, the count
    // is that of the whole visible list.
    ApplySearch();
    uint32_t flags = KBrowseList | KBrowseInput;
    // A long list opens with the keyboard: 66 rows do without it, 67 bring it up. Switching
    // categories on and off does not ask for it.
    if (!iParams->iToggleMode && iRowCount >= 67) flags |= KBrowseKeyboard;
    SetFlags(flags);
    if (iParams->iOptionBits & 1) SetFlags2(Flags2() | 2);
    if (iParams->iCameraTypes) {
        SetListCaption(Text("StrCamTypesTitle"), Text("StrSelectCamTypes"), -1);
    } else {
        const int32_t title = iParams->iToggleMode ? iParams->iTitle : Text("StrSelectPoiCat");
        if (iParams->iTitleAsPrompt) SetListCaption(iParams->iTitle, iParams->iTitle, -1);
        else SetListCaption(title, iParams->iPrompt, -1);
    }
    SetDoneButtonText(iParams->iBottomText);
    SetTitleColourScheme(0);
    if (iRowCount <= 12) SetFlags(Flags() & ~KBrowseKeyboard);
    // Comes last because a caller's own flags replace everything worked out above instead of
    // adding to it.
    if (iParams->iListFlagsOverride) SetFlags(iParams->iListFlagsOverride);
}

// Fills the search criteria from the list's record and opens the next screen on them. The criteria
// lie inside the caller's record, so they outlive the child screen and carry its answer back to
// ChildResult.
void CBrowsePoiCat::OpenResults() {
    if (!iParams) return;
    TParamsPoiSearch& criteria = iParams->iSearch;
    // Reset clears the criteria left from an earlier search; the action was set by the caller and
    // has to be carried across.
    const int32_t action = criteria.iAction;
    criteria.Reset();
    criteria.iAction = action;
    criteria.iTitle = iParams->iTitle;
    criteria.iPrompt = Text("StrPromptPoi");
    criteria.iChooseText = iParams->iSelectText;
    criteria.iListFlags = KBrowseList | KBrowseInput;
    criteria.iCategoryId = iParams->iChosenCategory;
    criteria.iWords[1] = iParams->iOptionWords[0];
    criteria.iPhoneMode = iParams->iOptionWords[1];
    criteria.iStrictResolve = iParams->iOptionWords[2];
    criteria.iAlongRouteMode = iParams->iOptionWords[3];
    criteria.iPhoneOutput = iParams->iPhoneOutput;
    criteria.iInitialText = iParams->iInitialText;
    criteria.iRadius = iParams->iRadius;
    criteria.iOptionWords[0] = (iParams->iFilterBits & 4) ? 1 : 0;
    criteria.iOptionWords[1] = FuelPriceCategoryId(iEnvironment) < 0 ? 1 : 0;
    criteria.iExtraBits |= 1;
    // ChildResult takes 0 or more as a point chosen, so this must be -1 before the child opens, or
    // leaving it with Back could count as a choice.
    criteria.iChosenRow = -1;
    int32_t screen = KResultList;
    CPoiCategories* table = iEnvironment ? iEnvironment->GetPoiCategories() : nullptr;
    // The menu only when the category's prices are loaded.
    const int32_t index = table ? table->FindById(criteria.iCategoryId) : -1;
    // User categories excluded by filter bit 2 also rule out the fuel-price menu, since
    // iOptionWords[0] is then 1.
    const bool fuel = table && table->IsFuelPriceCategoryId(criteria.iCategoryId) && criteria.iOptionWords[0] == 0 &&
                      table->GetFuelPrices(index) != nullptr;
    if (fuel) {
        // With neither feature on, the menu opens without asking the service. With KFeatureGprs
        // on, the service must exist and report status 4, and the menu is told to check it. With
        // KFeatureDun alone, the plain result list opens even though prices are loaded.
        const bool dun = IsFeatureEnabled(KFeatureDun), gprs = IsFeatureEnabled(KFeatureGprs);
        if (!dun && !gprs) {
            screen = KFuelPriceMenu;
        } else if (gprs) {
            IFuelPriceService* service = FuelPriceService();
            if (service && service->ServiceStatus() == KFuelServiceReady) {
                screen = KFuelPriceMenu;
                criteria.iCheckFuelService = 1;
            }
        }
    }
    OpenGadget(screen, &criteria, KResultsCode);
}

// Does one of four things with the chosen row: returns a camera type, switches a category on the
// map, opens the results, or closes with the category id in the record.
void CBrowsePoiCat::SelectItem(int32_t aRow) {
    if (!iParams || !iAdapter) return;
    const int32_t row = RowAt(aRow);
    if (row < 0) return;
    if (iParams->iCameraTypes) {
        // This is the adapter row, so the caller has to subtract 1 to get the camera type.
        iParams->iChosenRow = row;
        Close();
        return;
    }
    if (iParams->iToggleMode) {
        // The list stays open and iRows is not filled again, so a category just switched keeps its
        // place among the rows and does not jump to another group under the user's finger.
        iAdapter->ToggleShownOnMap(row);
        if (iEnvironment) iEnvironment->SoundHooks().SetMapRefreshFlag(1);
        Invalidate();
        return;
    }
    iParams->iChosenCategory = iAdapter->CategoryId(row);
    iLastChosen = iParams->iChosenCategory;
    if (iParams->iOpenResults) {
        if (CGameSettings* settings = GetSettings()) CountPoiCategoryUse(*settings, iParams->iChosenCategory);
        OpenResults();
        return;
    }
    Close();
}

// Layout runs for any child code, so a language changed meanwhile is noticed. After the results, a
// chosen point closes this screen too; without one the list stays for another choice, unless it
// was opened with a preset category and the user never asked for a list.
void CBrowsePoiCat::ChildResult(int32_t aCode) {
    Layout();
    if (aCode != KResultsCode || !iParams) return;
    if (iParams->iSearch.iChosenRow >= 0) {
        Close();
        return;
    }
    if (iParams->iPresetCategory < 0) return;
    // Opened only to show the preset category's results.
    OnCancel();
}

void CBrowsePoiCat::OnCancel() {
    // The id of an earlier choice may still be in the record, for example after results that were
    // left without choosing, and the caller must not take it for an answer.
    if (iParams) iParams->iChosenCategory = -1;
    Close();
}

void CBrowsePoiCat::DrawEmptyList(const TRect& aRect) {
    Tbuf<256> text(Tptr(GetText(Text("StrNoPoiFound"))));
    DrawEmptyText(aRect, text);
}

// Draws one row from left to right: icon, name, then a mark or check box. Screens of at least 480
// by 480 pixels double the icon box to 32, and widths up to 176 drop the margins.
void CBrowsePoiCat::DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) {
    const int32_t row = RowAt(aIndex);
    if (!iCanvas || !iAdapter || !iParams || row < 0) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const bool large = w >= 480 && h >= 480;
    const int32_t iconSize = large ? 32 : 16;
    const int32_t margin = large ? 2 : 0;
    const bool preselected = iParams->iPreselectedCategory >= 0 && iAdapter->CategoryId(row) == iParams->iPreselectedCategory;
    // The focused row keeps its focus colours even when it is the preselected one.
    if (preselected && !aFocused) {
        iCanvas->FillRect(aRect, KPreselectedColour, KFlatFill);
        SetTextColours(KPreselectedColour, KPreselectedText);
    }
    // The icon box at the left.
    const int32_t top = aRect.top + (RectHeight(aRect) - iconSize) / 2;
    TRect iconBox(aRect.left + margin, top, aRect.left + margin + iconSize, top + iconSize);
    if (w <= 176) iconBox = TRect(aRect.left, top, aRect.left + iconSize, top + iconSize);
    const CSprite* icon = iParams->iCameraTypes ? GetImage(KCameraIconSet, KCameraIcon) : iAdapter->Icon(row);
    if (icon) {
        // Icons 16 pixels wide are drawn on a framed colour square that exactly fits the box, at
        // twice the size on large screens. Other icons keep their own shape and, at up to 22
        // pixels in a 16-pixel box, can reach past its edges.
        if (icon->Width() == 16 && w > 176) {
            TRect square = iconBox;
            iCanvas->FillRect(square, 0, KFlatFill);
            square.Shrink(1, 1);
            CPoiCategories* table = iEnvironment ? iEnvironment->GetPoiCategories() : nullptr;
            const int32_t index = iAdapter->CategoryIndex(row);
            // Camera rows have index -1 although their adapter calls them user categories, so the
            // Valid test has to come before the entry is read.
            const int32_t colour = table && table->Valid(index) && iAdapter->IsUserCategory(row) &&
                                           table->Entry(index).iColour >= 0
                                       ? table->Entry(index).iColour
                                       : KIconSquareColour;
            iCanvas->FillRect(square, colour, KFlatFill);
            if (large) SmoothScaledSprite(TPoint(iconBox.left, iconBox.top), icon, 2);
            else iCanvas->DrawSprite(TPoint(iconBox.left, iconBox.top), icon, 1);
        } else {
            int32_t iw = std::min(icon->Width(), 22), ih = std::min(icon->Height(), 22);
            if (large) {
                iw = std::min(icon->Width() * 2, 38);
                ih = std::min(icon->Height() * 2, 38);
                if (iw > 36) iw = 38;
                if (ih > 36) ih = 38;
            }
            if (w <= 176) iw = ih = iconSize;
            iCanvas->DrawSpriteInRect(CentreRect(iconBox, TPoint(iw, ih)), icon, -1, 0);
        }
        if (aFocused && icon->Width() == 16 && h > 160) iCanvas->DrawRect(iconBox, 0, 0);
    }
    // The name, with the warning mark or the check box at the right.
    TRect text(iconBox.right + 8, aRect.top, aRect.right, aRect.bottom);
    if (w <= 176) text.left -= 4;
    if (h <= 120) text.top += 1, text.bottom += 1;
    if (iParams->iWarnedFirst || iParams->iToggleMode) {
        const int32_t column = 38;
        TRect mark(text.right - column, aRect.top, text.right, aRect.bottom);
        // The name ends where the 38-pixel column begins, so a long one cannot run under the mark
        // or check box.
        text.right = mark.left;
        if (iParams->iWarnedFirst && iAdapter->Warns(row)) {
            if (const CSprite* image = GetImage(KWarnMarkSet, KWarnMark))
                iCanvas->DrawSpriteInRect(CentreRect(mark, TPoint(16, 16)), image, -1, 0);
        }
        if (iParams->iToggleMode) DrawCheckBox(aRect, mark.left + (column - KCheckBoxSize) / 2, iAdapter->IsShownOnMap(row));
    }
    Tbuf<128> name;
    iAdapter->Name(row, name);
    DrawItemText(text, name, aFontSize, 0, KTextMiddle);
}

void CBrowsePoiCat::DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot, const int32_t* aIndex) {
    CGenericBrowserGadget::DescribeHotspotForScript(aWriter, aHotspot, aIndex);
    // The base class has its own KMaxRows, the rows on a page; it is named in full because this
    // class hides it with 338, the size of the whole list.
    if (!aIndex || !iAdapter || !iParams || *aIndex < KFirstRow || *aIndex >= KFirstRow + CGenericBrowserGadget::KMaxRows)
        return;
    // Hotspots count from the top of the page. With iFirstShown at 10, hotspot KFirstRow + 2 is
    // list row 12.
    const int32_t row = RowAt(iFirstShown + *aIndex - KFirstRow);
    if (row < 0) return;
    if (iParams->iPreselectedCategory >= 0)
        aWriter.WriteBool("checked", iAdapter->CategoryId(row) == iParams->iPreselectedCategory);
    else if (iParams->iToggleMode)
        aWriter.WriteBool("checked", iAdapter->IsShownOnMap(row));
}

// ---- the icon chooser ------------------------------------------------------------------------------------

const int32_t CBrowsePoiIcons::KIconTable[KRows] = {
    -1, 85, 86, 87, 88, 89, 98, 99, 100, 101, 102, 103, 90, 97, 92, 93, 94, 95, 96, 104, 106, 107, 108, -2,
    112, 113, 39, 0, 12, 10, 13, 25, 63, 32, 33, 97, 42, -3, 5, 7, 8, 29, 18, 62, 4, 39, 19, -4,
    20, 34, 38, 44, 45, 46, 56, 43, 60, 62, 9, 37, 18, 1, -5, 50, 57, 31, 105, 64, 109, 35, 41, 110,
    26, 1, 4, 6, 9, 11, 16, 17, 19, 22, 23, 25, 27, 28, 32, 33, 37, 39, 42, 47, 48, 49, 51, 52,
    53, 54, 55, 58, 60, 61, 90, 91, 92, 96, 97, 104, 106, 107, 108, 112, 113, 40, 21, 36, 2, 3,
};

// The result is a bare icon number owned by the caller; it is left untouched until an icon is
// picked or the list is cancelled.
void CBrowsePoiIcons::Start(void* aParameters) {
    iResult = aParameters ? static_cast<int32_t*>(aParameters) : &iOwnResult;
    Prepare();
}

void CBrowsePoiIcons::InitList() {
    // No input flag is set, so this list has no search, and its rows match KIconTable one to one.
    SetFlags(KBrowseList);
    SetListCaption(Text("StrSelectIcon"), -1, -1);
    SetDoneButtonText(Text("StrCancel"));
    SetTitleColourScheme(0);
    iInputText.SetLength(0);
    SetItemCount(KRows, 0);
}

void CBrowsePoiIcons::OnCancel() {
    if (iResult) *iResult = -1;
    Close();
}

void CBrowsePoiIcons::SelectItem(int32_t aRow) {
    if (aRow < 0 || aRow >= KRows) return;
    const int32_t value = KIconTable[aRow];
    // Negative entries are headings: a tap on one shows the prompt again and keeps the list open.
    // The test must be below 0, since 0 is an icon in the table.
    if (value < 0) {
        FlashTextById(Text("StrSelectIcon"), 1501);
        return;
    }
    if (iResult) *iResult = value;
    Close();
}

void CBrowsePoiIcons::DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t) {
    if (!iCanvas || aIndex < 0 || aIndex >= KRows) return;
    const int32_t value = KIconTable[aIndex];
    if (value < 0) {
        // Subtracting the negative value counts upwards: entry -1 takes the text right after
        // StrWarnIfOnRoute and entry -5 the fifth after it. These five texts must therefore stay
        // consecutive.
        const int32_t heading = Text("StrWarnIfOnRoute") - value;
        Tbuf<256> text(Tptr(GetText(heading)));
        DrawItemText(aRect, text, aFontSize, 0, KTextMiddle);
        return;
    }
    // Large screens add 16 to each side of the box, making it 34 by 32 instead of 18 by 16. The
    // inner fill is one pixel smaller all round, which leaves a thin frame and 32 by 30 or 16 by
    // 14 for the icon.
    const int32_t grow = iCanvas->Width() >= 480 && iCanvas->Height() >= 480 ? 16 : 0;
    TRect box = CentreRect(TRect(aRect.left + 4, aRect.top, aRect.left + 4 + 22 + grow, aRect.bottom),
                           TPoint(18 + grow, 16 + grow));
    iCanvas->FillRect(box, 0, KFlatFill);
    box.Shrink(1, 1);
    iCanvas->FillRect(box, 255, KFlatFill);
    if (const CSprite* icon = GetImage(KIconSet, value)) iCanvas->DrawSpriteInRect(box, icon, -1, 0);
}

}  // namespace destpoi
