/*
 * Runs the quick menu that starts a nearby POI search and the stepper that pages through the
 * results of one. The menu turns an activated item into a command: by-name commands ask for a name
 * first, and ChildResult then puts radius, text and preset category into the TParamsBrowsePoi
 * record before opening the category list. That list works on the same record, and what it leaves
 * there decides whether the menu closes. The stepper holds no results of its own: it reads them by
 * index from the list gadget passed to Start and reports a choice back to that gadget before
 * closing.
 */
#include "screens/destination/poi/PoiHotlist.h"

#include <algorithm>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/language/LanguageHandler.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/fonts/SpriteFont.h"
#include "poi/PoiCategories.h"
#include "poi/PoiSets.h"
#include "poi/PoiText.h"
#include "foundation/geometry/MapDistance.h"
#include "routing/route/Route.h"
#include <cmath>
#include <cstring>
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/places/PlaceCommon.h"
#include "screens/destination/poi/PoiFinders.h"
#include "screens/destination/poi/PoiResultList.h"

using destination::Text;

namespace destpoi {

namespace {

constexpr int32_t KAnyImageSet = 453;
constexpr int32_t KFeaturePanelLayout = 212;
constexpr int32_t KFeaturePhoneFeatures = 67;
constexpr int32_t KWordNightColours = 386;
constexpr int32_t KPanelButtonImages = 492;
constexpr int32_t KAnyImage = 11;
constexpr int32_t KFrameSet = 186;
constexpr int32_t KFrameImage = 66;
constexpr int32_t KWordMetric = 812;
constexpr int32_t KFeatureRichPoi = 155;
// Greatest distance in metres between a POI and the nearest point of the route at which
// GetPreviewHints still hands out that route point as the second one.
constexpr int32_t KSecondPointMetres = 800;
// Metres for the commands KAnyWithin5 to KAnyWithin250. RadiusFor indexes this by the command's
// offset from KAnyWithin5 and BuildPage indexes the two text tables the same way, so the three
// arrays and the command numbers must keep one order.
constexpr int32_t KRadii[5] = {5000, 25000, 50000, 100000, 250000};
const char* const KMetricTexts[5] = {"StrPoiSrchAny5km", "StrPoiSrchAny25km", "StrPoiSrchAny50km",
                                     "StrPoiSrchAny100km", "StrPoiSrchAny250km"};
const char* const KImperialTexts[5] = {"StrPoiSrchAny3M", "StrPoiSrchAny15M", "StrPoiSrchAny30M",
                                       "StrPoiSrchAny60M", "StrPoiSrchAny150M"};
// The city whose name-index search reaches 300 km on a Taiwan map.
constexpr const char* KTaiwanWideCity = "Taipei";

}  // namespace

// Works directly on the settings words, ids and counts in two parallel runs. With counts 5, 3, 3,
// 1, a further use of the third category makes 5, 3, 4, 1, and the sort then gives 5, 4, 3, 1 with
// the ids moved along.
void CountPoiCategoryUse(CGameSettings& aSettings, int32_t aCategoryId) {
    if (aCategoryId == KPoiAllCategories) return;
    int32_t* ids = aSettings.Words() + KWordMostUsedIds;
    int32_t* counts = aSettings.Words() + KWordMostUsedCounts;
    int32_t slot = -1;
    // A slot matches only while its count is positive, so an id left beside a zero count is
    // treated as an empty slot and starts again at one.
    for (int32_t i = 0; i < KMostUsedSlots && slot < 0; ++i)
        if (ids[i] == aCategoryId && counts[i] > 0) slot = i;
    if (slot >= 0) {
        ++counts[slot];
    } else {
        for (int32_t i = 0; i < KMostUsedSlots && slot < 0; ++i)
            if (ids[i] == 0 || counts[i] <= 0) slot = i;
        // With four slots taken, the last one gives way. The sort at the end of each call leaves
        // the lowest count there, so a newcomer replaces the least used category and starts with a
        // count of 1.
        if (slot < 0) slot = KMostUsedSlots - 1;
        ids[slot] = aCategoryId;
        counts[slot] = 1;
    }
    // Highest count first (a stable exchange, so equal counts keep their order).
    for (int32_t i = 0; i < KMostUsedSlots; ++i)
        for (int32_t j = KMostUsedSlots - 1; j > i; --j)
            if (counts[j] > counts[j - 1]) {
                // Ids and counts must be exchanged together, since a slot's number is the sole
                // link between them.
                std::swap(counts[j], counts[j - 1]);
                std::swap(ids[j], ids[j - 1]);
            }
}

// ---- the quick menu --------------------------------------------------------------------------------------

CPoiHotlistGadget::CPoiHotlistGadget(CGameEnvironment* aEnvironment) : CGenericIconMenuGadget(aEnvironment) {
    iClassName = "CPoiHotlistGadget";
}

CPoiHotlistGadget::~CPoiHotlistGadget() = default;

// Works on the caller's record when there is one, so results reach the opener through it; without
// parameters the gadget's own record takes its place. With four categories or fewer the category
// list opens at once. The preset is then -1, which makes ChildResult close this gadget as soon as
// that list returns.
void CPoiHotlistGadget::Start(void* aParameters) {
    iParams = aParameters ? static_cast<TParamsBrowsePoi*>(aParameters) : &iOwnRecord;
    iMenuState = &iParams->iMenu;
    Prepare();
    CPoiCategories* table = iEnvironment ? iEnvironment->GetPoiCategories() : nullptr;
    if (!table || table->Count() <= 4) {
        // Too few categories for a menu: the category list at once.
        iParams->iInitialText = nullptr;
        iParams->iRadius = 0;
        OnItemActivated(KMoreCategories);
    }
}

// Taiwan is tested before China and has a wider radius. The 300 km case needs three things
// together: a Taiwan map, the name-index option and a reference city that is exactly
// KTaiwanWideCity.
int32_t CPoiHotlistGadget::DefaultRadius() const {
    if (IsTaiwanMap(iEnvironment)) {
        if (iParams && iParams->iSearch.iNameIndexOption && iParams->iSearch.iReference.iCity.Length() > 0) {
            Tbuf<256> city(iParams->iSearch.iReference.iCity);
            // The length test goes with the search: a longer city name that merely begins with the
            // same letters must not get the wide radius.
            if (city.Find(Tptr(KTaiwanWideCity)) == 0 && city.Length() == int32_t(strlen(KTaiwanWideCity)))
                return 300000;
        }
        return 150000;
    }
    if (IsChinaMap(iEnvironment)) return 75000;
    return 50000;
}

// Example: command 330004 is KAnyWithin5 + 2, so it takes KRadii[2], 50000 m. A command outside
// the by-name group keeps the 50000 m set at the start.
int32_t CPoiHotlistGadget::RadiusFor(int32_t aCommand) const {
    int32_t radius = 50000;
    if (aCommand >= KAnyWithin5 && aCommand <= KAnyWithin250) radius = KRadii[aCommand - KAnyWithin5];
    else if (aCommand == KAnyByIndex) radius = IsTaiwanMap(iEnvironment) ? 150000 : IsChinaMap(iEnvironment) ? 75000 : 50000;
    else if (aCommand == KAnyWithin30) radius = 30000;
    // Applied last on purpose of order: when DefaultRadius yields 300 km, that value replaces
    // whatever the command chose, a 5 km item included.
    if (DefaultRadius() == 300000) radius = 300000;
    return radius;
}

// Builds page 0, the menu proper, or page 1, the five distances. Building page 0 also tidies the
// most used slots in the settings, so it is not a pure drawing step.
void CPoiHotlistGadget::BuildPage() {
    if (!iParams) return;
    const int32_t page = CurrentPage();
    BeginItems(-1, page == 0 ? -2 : 0, page == 0 ? 1 : -2);
    SetMessageTextId(iParams->iTitle);
    SetTitle(Text("StrPromptPoiNear"), iParams->iBottomText, 0);
    SetTitleFromLocation(iParams->iSearch.iReference);
    SetTitleColourScheme(5);
    if (places::IsPhoneBuild(places::DeviceModel())) SetExtraButtons(Text("StrSelect"), -1);
    if (page == 1) {
        // Without settings the metric texts are used. The unit changes just the label: row i sends
        // the same command either way, so the first row searches 5000 m under both its metric and
        // its imperial text.
        const bool metric = SettingsWord(KWordMetric) != 0 || !GetSettings();
        for (int32_t i = 0; i < 5; ++i) {
            const int32_t texts[5] = {Text(metric ? KMetricTexts[i] : KImperialTexts[i]), -1, -1, -1, -1};
            AddItem(KAnyWithin5 + i, MakeImageId(KAnyImageSet, KAnyImage), texts);
        }
        return;
    }
    const int32_t any[5] = {Text("StrPoiSrchAny"), -1, -1, -1, -1};
    // With the name-index option the item carries KAnyByIndex, whose radius depends on the map.
    // Otherwise it carries KAnyPoi, which OnItemActivated turns into the 30 km command.
    AddItem(iParams->iSearch.iNameIndexOption ? KAnyByIndex : KAnyPoi, MakeImageId(KAnyImageSet, KAnyImage), any);
    CGameSettings* settings = GetSettings();
    CPoiCategories* table = iEnvironment ? iEnvironment->GetPoiCategories() : nullptr;
    const int32_t grouping = CarParkGroupingOf(iEnvironment, iParams->iSearch.iCarParkGrouping);
    // Both settings and table are part of the loop condition, so without either of them no most
    // used item appears. An empty slot is skipped without renumbering: the command is KMostUsed
    // plus the slot, and OnItemActivated uses that number to find the settings word again.
    for (int32_t slot = 0; settings && table && slot < KMostUsedSlots; ++slot) {
        // A reference into the settings, so the assignments to id below change the stored word and
        // not a copy.
        int32_t& id = (*settings)[KWordMostUsedIds + slot];
        // While car parks are grouped, the second car park category is stored under the first
        // one's id, which makes the lookup, the name and the icon below those of the group.
        if (grouping && IsSecondCarParkCategory(id)) id = KCarParkCategoryId;
        if (id == 0) continue;
        const int32_t index = table->FindById(id);
        // Both words are cleared, which turns the slot into one that CountPoiCategoryUse regards
        // as free. The next counted use also sorts the gap behind the slots still in use.
        if (index < 0 || table->GetDisplayFlag(index)) {
            // Gone from the table, or a camera category: no longer offered.
            id = 0;
            (*settings)[KWordMostUsedCounts + slot] = 0;
            continue;
        }
        Tbuf<128> name;
        if (grouping && IsCarParkCategory(id)) name.CopyZ(GetText(CarParkNameTextId()));
        else PoiCategoryName(iEnvironment, *table, index, name);
        // No text ids here: a category name is not a fixed text, so the label is supplied through
        // iLiteral below.
        const int32_t texts[5] = {-1, -1, -1, -1, -1};
        AddItem(KMostUsed + slot, MakeImageId(KFrameSet, KFrameImage), texts);
        SetItemData(GetText(-1));
        if (TItem* item = LastItem()) {
            // The item receives a bare pointer to its label, so the characters must outlive this
            // call; a local buffer would be gone when the item is drawn. There is one buffer for
            // each slot because a single one would show the last name on all items. Being static,
            // the buffers are shared by all instances of the gadget.
            static Tbuf<128> names[KMostUsedSlots];
            names[slot].Copy(name);
            item->iLiteral = names[slot].PtrZ();
        }
        // The larger icon needs at least 200 pixels in both directions; a missing canvas gets the
        // small one.
        const bool large = iCanvas && iCanvas->Width() >= 200 && iCanvas->Height() >= 200;
        // iEnvironment needs no test here, since table could be non-null only if it was present.
        if (const CSprite* icon = iEnvironment->GetPoiIcon(index, 0, large ? 1 : 0))
            SetItemImage(const_cast<CSprite*>(icon), 0, 1, 0);
    }
    // The theme's "more" image, named so that it reads as the way to every category.
    if (AddThemedItem(KMoreCategories, 0))
        if (TItem* item = LastItem()) item->iTexts[0] = Text("StrSelectPoiCat");
}

int32_t CPoiHotlistGadget::ItemState(int32_t aCommand) {
    if (aCommand == KGreyed) return KItemDisabled;
    // The range runs from 330001 to 330009 and so covers the by-name commands and KInCity, which
    // lead to text entry. KMoreCategories and the most used items have higher numbers and stay
    // available while locked.
    if (aCommand >= KAnyPoi && aCommand <= KAnyWithin30 && IsSafetyLocked()) return KItemDisabled;
    return 0;
}

// Settles the preset category for the category items and passes the other commands on. The most
// used items and "more" end in the same command and differ only in iPresetCategory.
void CPoiHotlistGadget::OnItemActivated(int32_t aCommand) {
    if (!iParams) return;
    // Replaced before anything else, because Dispatch has no branch for KAnyPoi and would ignore
    // it.
    if (aCommand == KAnyPoi) aCommand = KAnyWithin30;
    if (aCommand == KMoreCategories || (aCommand >= KMostUsed && aCommand < KMostUsed + KMostUsedSlots)) {
        iParams->iPresetCategory = -1;
        if (aCommand != KMoreCategories) {
            CGameSettings* settings = GetSettings();
            // The id is copied before the use is counted, because counting may sort this category
            // into another slot. With counts 4, 3, 3 a tap on the third item moves it to the
            // second slot, and reading the word afterwards would give the wrong category.
            const int32_t id = settings ? (*settings)[KWordMostUsedIds + aCommand - KMostUsed] : -1;
            iParams->iPresetCategory = id;
            if (settings) CountPoiCategoryUse(*settings, id);
        }
        // The record can still hold the text of an earlier by-name search, which must not narrow a
        // search by category.
        iParams->iInitialText = nullptr;
        iParams->iRadius = iParams->iSearch.iNameIndexOption ? DefaultRadius() : 0;
        Dispatch(KMoreCategories);
        return;
    }
    Dispatch(aCommand);
}

// Opens the screen a command needs. The command doubles as the result code, so ChildResult later
// learns from it which item began the step.
void CPoiHotlistGadget::Dispatch(int32_t aCommand) {
    if (!iParams) return;
    if ((aCommand >= KAnyWithin5 && aCommand <= KAnyWithin250) || aCommand == KAnyByIndex || aCommand == KAnyWithin30) {
        iInput.Reset(1);
        iInput.iTitle.CopyZ(GetText(Text("StrPoiSrchAnyPrompt")));
        iInput.iMessageText = Text("StrPoiSrchAnyPrompt");
        // The name from the previous search is offered again, as iName keeps it between inputs.
        iInput.SetInput(1, iName);
        OpenGadget(destination::KGadgetInput, &iInput, aCommand);
        return;
    }
    if (aCommand == KInCity) {
        // A city first: the search then runs around it.
        iAddress.Reset(0);
        iAddress.iKind = EAddressPoiCity;
        iAddress.iTitle = iParams->iTitle;
        OpenGadget(destination::KGadgetAddressPicker, &iAddress, KInCity);
        return;
    }
    // The list gets the menu's own record, not a copy, which is how ChildResult can read
    // iChosenCategory afterwards. Any command that reaches this line without a match does nothing.
    if (aCommand == KMoreCategories) OpenGadget(KCategoryList, iParams, KMoreCategories);
}

// Continues after a child screen has closed: a city leads on to the name input, a name leads on to
// the category list, and the category list ends the menu or returns to it.
void CPoiHotlistGadget::ChildResult(int32_t aCode) {
    Layout();
    if (!iParams) return;
    if (aCode == KMoreCategories) {
        // A preset of -1 means the list was opened by "more", and leaving it closes the menu too.
        // After a most used item or a by-name search the preset has another value, so leaving the
        // list without a choice shows the menu again.
        if (iParams->iChosenCategory >= 0 || iParams->iPresetCategory == -1) Close();
        return;
    }
    if (aCode == KInCity) {
        // Without a usable city the earlier reference stays in place, and the name is asked for
        // all the same.
        if (iAddress.iResult && iAddress.iLocation.iKind != ELocationEmpty) {
            iParams->iSearch.iReference = iAddress.iLocation;
            iParams->iSearch.iAllowRoute = 0;
        }
        Dispatch(KAnyByIndex);
        return;
    }
    const bool byName = (aCode >= KAnyWithin5 && aCode <= KAnyWithin250) || aCode == KAnyByIndex || aCode == KAnyWithin30;
    if (!byName) return;
    SetPage(0);
    // The test comes before the copy, so a cancelled input leaves the last accepted name in iName
    // and the search record unchanged.
    if (iInput.iCancelled) return;
    iName.Copy(iInput.iText);
    iParams->iRadius = RadiusFor(aCode);
    // The record keeps the address of iName, a member, because the category list uses it after
    // this method has returned. iName must therefore not be changed while that list is open.
    iParams->iInitialText = &iName;
    iParams->iPresetCategory = KPoiAllCategories;
    OpenGadget(KCategoryList, iParams, KMoreCategories);
}

void CPoiHotlistGadget::OnBack() {
    // The opener shares the record, so a category left from an earlier choice has to be cleared
    // before closing.
    if (iParams) iParams->iChosenCategory = -1;
    Close();
}

// ---- the stepper -----------------------------------------------------------------------------------------

CPoiStepper::CPoiStepper(CGameEnvironment* aEnvironment) : CGenericItemStepper(aEnvironment, KLayoutKind) {
    iClassName = "CPoiStepper";
}

const std::type_info& CPoiStepper::RecordType() const { return typeid(CBrowsePoi); }

// The parameter is the result list gadget itself. The stepper keeps the pointer and asks it for
// each item, so the list must stay alive as long as the stepper is open. Without a list there is
// nothing to show and the stepper closes.
void CPoiStepper::Start(void* aParameters) {
    iList = static_cast<CBrowsePoi*>(aParameters);
    if (!iList) {
        Close();
        return;
    }
    iIndex = iList->CurrentRow();
    CGenericItemStepper::Start(aParameters);
    LoadItems();
}

// The panel belongs to the stepper; on a device without the panel layout the pointer is still
// null, and deleting null does nothing.
CPoiStepper::~CPoiStepper() { delete iPanel; }

void CPoiStepper::Prepare() {
    // On a device with the panel layout the point of interest is shown in a
    // panel beside the map, with a button for its details and, on a unit
    // with the phone, one to call it first.
    iPanelMode = IsFeatureEnabled(KFeaturePanelLayout) ? 1 : 0;
    if (iPanelMode) {
        // Prepare runs again when the details page closes, so the panel is made just once and its
        // settings are refilled each time.
        if (!iPanel) iPanel = new CGenericStepperPanel(iEnvironment);
        CGenericStepperPanelSettings& p = iPanelSettings;
        p.Reset();
        p.iStyle = SettingsWord(KWordNightColours) ? 3 : 2;
        p.iTitle.CopyZ(GetText(Text("StrTraffic")));
        int32_t button = 0;
        // Fills the next free button and moves on. With the phone feature, call is button 0 and
        // information button 1; without it, information becomes button 0. LayoutPanel derives its
        // hotspot names from this order.
        const auto add = [&p, &button, this](int32_t aImage, const char* aText, int32_t aCommand) {
            p.iButtonImage[button] = {KPanelButtonImages, aImage};
            p.iButtonLabel[button].CopyZ(GetText(Text(aText)));
            p.iButtonCommand[button] = aCommand;
            ++button;
        };
        if (IsFeatureEnabled(KFeaturePhoneFeatures)) add(5, "StrCall", KCallButton);
        add(9, "StrShowInfo", KInfoButton);
    }
    CLocationPreviewBaseGadget::Prepare();
    Layout();
    iLastDialled.SetLength(0);
}

int32_t CPoiStepper::HasPhone() {
    Tbuf<64> phone;
    GetItemPhone(iIndex, phone);
    return phone.Length() > 0 ? 1 : 0;
}

// Recomputes what the panel shows for the current item. Layout and drawing both call it, so
// neither depends on the other having run for the same item. The reset comes before the empty
// check, which leaves the values blank when there are no items.
void CPoiStepper::FillPanelValues() {
    CGenericStepperPanelValues& v = iPanelValues;
    v.Reset();
    if (!iList || iCount <= 0) return;
    // The category above, the name, and how far it is from where the search began.
    Tbuf<256> title;
    GetTitleText(title);
    iPanelSettings.iTitle.Copy(title);
    GetItemName(iIndex, v.iFirstText);
    ReferenceText(v.iSecondText);
    for (int32_t i = 0; i < CGenericStepperPanelSettings::KMaxButtons; ++i) {
        const int32_t command = iPanelSettings.iButtonCommand[i];
        if (command == KCallButton) v.iDimmed[i] = HasPhone() ? 0 : 1;
        if (command == KInfoButton) v.iDimmed[i] = HasDetails(iIndex) ? 0 : 1;
        // A button looks pressed only if its own command is the pressed hotspot and it is not
        // dimmed; the test for a non-negative command keeps out a slot without a button.
        v.iPressed[i] = command >= 0 && iPressedHotspot == command && !v.iDimmed[i] ? 1 : 0;
    }
}

void CPoiStepper::LayoutPanel(const TRect& aBody, TRect& aMap) {
    // The map gets the whole body first, which is the final answer when there is no panel.
    aMap = aBody;
    if (!iPanel) return;
    FillPanelValues();
    const char* const names[CGenericStepperPanelSettings::KMaxButtons] = {
        iPanelSettings.iButtonCommand[0] == KCallButton ? "CALL" : "SHOW_INFO",
        iPanelSettings.iButtonCommand[1] == KInfoButton ? "SHOW_INFO" : nullptr, nullptr};
    PlaceStepperPanel(*iPanel, iPanelSettings, iPanelValues, aBody, aMap, KPanelHotspot, names);
}

void CPoiStepper::DrawPanel() {
    if (!iPanel) return;
    FillPanelValues();
    iPanelSettings.iChanged = 1;
    iPanel->SetSettings(&iPanelSettings);
    iPanel->SetValues(&iPanelValues);
    iPanel->Draw(nullptr);
}

void CPoiStepper::OnOtherHotspotTap(int32_t aHotspot) {
    if (!iPanelMode) return;
    // Repeats the conditions that dim the buttons in FillPanelValues, so a tap on a dimmed button
    // has no effect.
    if (aHotspot == KInfoButton && HasDetails(iIndex)) OnInfo();
    else if (aHotspot == KCallButton && HasPhone()) CallItem();
}

// Refreshes count, index, category and fuel flag from the list. The count is read anew each time,
// since the list owns the results.
void CPoiStepper::LoadItems() {
    iCount = iList ? iList->ShownCount() : 0;
    if (iCount <= 0) {
        iCount = iIndex = 0;
        return;
    }
    // Paging wraps round: with five items, index 5 becomes 0 and index -1 becomes 4.
    if (iIndex >= iCount) iIndex = 0;
    if (iIndex < 0) iIndex = iCount - 1;
    const CPOIDataSource::TPOIData* poi = iList->Engine().Result(iIndex);
    CPoiCategories* table = iList->Engine().Categories();
    iCategory = poi && table ? ShownPoiCategory(*table, poi->iCategory) : -1;
    iFuelPricePoi = poi && table && table->HasFuelPrices(iCategory) && poi->iFuelPrice > 0 ? 1 : 0;
    LoadLocation();
}

void CPoiStepper::ShowItem(int32_t aIndex) {
    if (!iList) return;
    iIndex = aIndex;
    Invalidate();
    LoadItems();
    // Uses iIndex and not aIndex: LoadItems has just wrapped it, so the list is told about an item
    // that exists, even after paging past either end.
    iList->SelectResult(iIndex);
    RestartPreview();
    StartPreviewDraw();
}

void CPoiStepper::ReferenceText(Tdes& aOut) {
    aOut.SetLength(0);
    if (!iList) return;
    // This text also serves the reference kinds that have no case of their own below.
    const char* name = "StrDistanceOfPoiFromStart";
    switch (iList->Engine().Kind()) {
        case CEngine_POI::ERefCityCentre: name = "StrDistanceOfPoiFromCityCentre"; break;
        case CEngine_POI::ERefHome: name = "StrDistanceOfPoiFromHome"; break;
        case CEngine_POI::ERefDestination: name = "StrDistanceOfPoiFromDest"; break;
        case CEngine_POI::ERefRoute: name = "StrDistanceOfPoiFromRoute"; break;
        case CEngine_POI::ERefGps: name = "StrDistanceOfPoiFromGps"; break;
        default: break;
    }
    aOut.CopyZ(GetText(Text(name)));
    aOut.Append(Tptr(": "));
    Tbuf<32> distance;
    FormatDistance(distance, GetItemDistance(iIndex), 2, nullptr);
    aOut.Append(distance);
}

// Reserves one text line at the top for the reference distance and leaves the rest to the base
// class. The own line is painted afterwards, and its background reaches two pixels into the area
// already drawn.
void CPoiStepper::DrawInfoArea(const TRect& aRect) {
    const CSpriteFont* font = GetFont(FontSize());
    const int32_t line = font ? font->Height() : 12;
    TRect below = aRect;
    below.top += line;
    CGenericItemStepper::DrawInfoArea(below);
    if (!iCanvas) return;
    TRect first(aRect.left, aRect.top, aRect.right, aRect.top + line + 2);
    const int32_t background = HasThemeColour(0) ? GetThemeColour(0) : KIndexWhite;
    iCanvas->FillRect(first, background, KFlatFill);
    SetTextColours(HasThemeColour(54) ? GetThemeColour(54) : KIndexBlack, background);
    Tbuf<256> text;
    ReferenceText(text);
    TTextExtent extent;
    first.left += 2;
    first.top += 2;
    DrawTextLine(extent, 0, text, first, font);
}

int32_t CPoiStepper::HasBadge() {
    const CPOIDataSource::TPOIData* poi = iList ? iList->Engine().Result(iIndex) : nullptr;
    return poi && (poi->iInfo < 0 || poi->iFuelPrice > 0) ? 1 : 0;
}

void CPoiStepper::DrawBadge(const TRect& aRect) {
    const CPOIDataSource::TPOIData* poi = iList ? iList->Engine().Result(iIndex) : nullptr;
    if (!poi || !iCanvas) return;
    Tbuf<32> price;
    iList->FormatPrice(poi->iFuelPrice, price);
    Tbuf<96> text(Tptr(GetText(Text("StrPrice"))));
    text.Append(Tptr(": "));
    text.Append(price);
    // With an odd height the spare row goes to the lower half: 25 pixels give 12 for the price and
    // 13 for its age.
    const int32_t half = RectHeight(aRect) / 2;
    TRect top(aRect.left, aRect.top, aRect.right, aRect.top + half);
    TRect bottom(aRect.left, aRect.top + half, aRect.right, aRect.bottom);
    iCanvas->FillRect(aRect, HasThemeColour(0) ? GetThemeColour(0) : KIndexWhite, KFlatFill);
    DrawTextFitted(top, text, FontSize(), KIndexBlack);
    if (poi->iPriceDate) {
        Tbuf<64> age;
        FormatPriceAge(*this, poi->iPriceDate, age);
        DrawTextFitted(bottom, age, FontSize(), KIndexBlack);
    }
}

int32_t CPoiStepper::HasDetails(int32_t aIndex) {
    if (!IsFeatureEnabled(KFeatureRichPoi) || !iList) return 0;
    const CPOIDataSource::TPOIData* poi = iList->Engine().Result(aIndex);
    return poi && poi->iDescription >= 0 ? 1 : 0;
}

void CPoiStepper::ShowDetails() {
    // The description as an HTML page, titled with the POI's name.
    const CPOIDataSource::TPOIData* poi = iList ? iList->Engine().Result(iIndex) : nullptr;
    CPoiSets* sets = iEnvironment ? iEnvironment->GetPoiSets() : nullptr;
    if (!poi || poi->iDescription < 0 || !sets) return;
    Tbuf<1536> description;
    // Any result other than 0 means no description could be had, and no page opens.
    if (sets->GetDescriptionHtml(poi->iPlace, description, poi->iCategory, 0) != 0) return;
    // As UTF-8, so that a description in two-byte text keeps its characters.
    std::string text(size_t(description.Length()) * 3 + 4, '\0');
    description.ToUtf8(text.data(), int32_t(text.size()));
    text.resize(std::strlen(text.c_str()));
    // The page and its title are members because the browser record is given pointers to their
    // characters and is used after this method returns. The string must be complete before c_str
    // is taken, as a later change could move it.
    iDetailsPage = "<html><body>" + text + "</body></html>";
    GetItemName(iIndex, iDetailsTitle);
    iDetails = TParamsHtmlBrowserGadget();
    iDetails.SetText(Tptr(iDetailsPage.c_str()), 0);
    iDetails.iCharset = 1;
    iDetails.iTitleText = iDetailsTitle.PtrZ();
    OpenGadget(TParamsHtmlBrowserGadget::KGadgetNumber, &iDetails, KDetailsResult);
}

void CPoiStepper::ChildResult(int32_t aCode) {
    if (aCode == KDetailsResult) {
        Prepare();
        return;
    }
    CGenericItemStepper::ChildResult(aCode);
}

void CPoiStepper::GetPlaceText(Tdes& aOut) {
    aOut.SetLength(0);
    if (iList && iList->Criteria()) aOut.Copy(iList->Criteria()->iResult.iName);
}

void CPoiStepper::GetContactText(Tdes& aOut) { GetItemPhone(iIndex, aOut); }

void CPoiStepper::GetItemPoint(TPoint& aOut) {
    const CPOIDataSource::TPOIData* poi = iList ? iList->Engine().Result(iIndex) : nullptr;
    aOut = poi ? TPoint(poi->iX, poi->iY) : TPoint();
}

void CPoiStepper::GetItemPosition(TPoint& aOut) {
    // The point itself: the chosen result is resolved only once it is chosen.
    GetItemPoint(aOut);
}

int32_t CPoiStepper::GetBaseScale() { return iList && iList->AlongRoute() ? 16 : 8; }

// Starts from harmless values: the second point is the item itself, the distance is 0, and the
// caller's heading stays untouched unless the list runs along a route with a usable node.
void CPoiStepper::GetPreviewHints(int32_t& aHeading, const TPoint& aItem, TPoint& aSecond, int32_t& aDistance) {
    aSecond = aItem;
    aDistance = 0;
    if (!iList || !iList->AlongRoute() || !iEnvironment || !iEnvironment->HasRoute()) return;
    CRoute* route = iEnvironment->GetRoute();
    TPoint onRoute;
    const int32_t node = route ? route->FindNearestNode(aItem, &onRoute, nullptr, 0, 0, -1) : -1;
    // The direction is taken from the nearest node to the one after it, so the last node of the
    // route gives no hint.
    if (node < 0 || node + 1 >= route->NodeCount()) return;
    const TPoint a(route->Node(node).iX, route->Node(node).iY), b(route->Node(node + 1).iX, route->Node(node + 1).iY);
    // Passing x before y gives degrees clockwise from the positive y axis. A step of (10, 0)
    // yields 90; a step of (-10, 0) yields -90, which the next line turns into 270.
    aHeading = int32_t(std::lround(std::atan2(double(b.x - a.x), double(b.y - a.y)) * 180.0 / 3.141592653589793));
    if (aHeading < 0) aHeading += 360;
    const int32_t distance = MapDistance(aItem, onRoute);
    if (distance <= KSecondPointMetres) {
        aSecond = onRoute;
        aDistance = distance;
    }
}

int32_t CPoiStepper::GetItemDistance(int32_t aIndex) { return iList ? iList->Engine().DistanceAt(aIndex) : 0; }

void CPoiStepper::GetItemName(int32_t aIndex, Tdes& aOut) {
    aOut.SetLength(0);
    if (iList) iList->Engine().GetName(aOut, aIndex);
}

void CPoiStepper::GetItemPhone(int32_t aIndex, Tdes& aOut) {
    aOut.SetLength(0);
    if (iList) iList->Engine().GetPhoneNumber(aOut, aIndex);
}

int32_t CPoiStepper::IsItemRouteRelated(int32_t) { return iList ? iList->AlongRoute() : 0; }

int32_t CPoiStepper::GetItemKind(int32_t aIndex) {
    const CPOIDataSource::TPOIData* poi = iList ? iList->Engine().Result(aIndex) : nullptr;
    return poi ? poi->iRouteRelation : 0;
}

int32_t CPoiStepper::GetChooseAction() { return iList && iList->Criteria() ? iList->Criteria()->iAction : 0; }

int32_t CPoiStepper::GetChooseButtonText() {
    const TParamsPoiSearch* criteria = iList ? iList->Criteria() : nullptr;
    switch (GetChooseAction()) {
        case TParamsPoiSearch::EActionSelect: return criteria ? criteria->iChooseText : Text("StrSelect");
        case TParamsPoiSearch::EActionCall: return Text("StrPhoneDialButton");
        case TParamsPoiSearch::EActionNavigate: return Text("StrNavigateLoc");
        case TParamsPoiSearch::EActionWalk: return Text("StrWalkToLoc");
        case TParamsPoiSearch::EActionEdit: return Text("StrEdit");
        case TParamsPoiSearch::EActionDelete: return Text("StrDelete");
        default: return Text("StrSelect");
    }
}

void CPoiStepper::GetTitleText(Tdes& aOut) {
    aOut.SetLength(0);
    if (!iList || iCount == 0) return;
    GetItemName(iIndex, aOut);
    const int32_t w = iCanvas ? iCanvas->Width() : 0, h = iCanvas ? iCanvas->Height() : 0;
    // The phone number is left out only on a wide screen. 480 by 272 shows the name alone, since
    // 480 / 1.5 = 320 is not below 272; 320 by 240 is too narrow and 640 by 480 too tall, so both
    // add the number. Without a canvas the width is 0 and the number is added.
    if (w < 480 || w / 1.5 < h) {
        Tbuf<64> phone;
        GetItemPhone(iIndex, phone);
        if (phone.Length() == 0) return;
        if (IsItemInUsaOrCanada()) {
            const int32_t plus = phone.Locate('+');
            if (plus >= 0) phone.Delete(plus, 1);
        }
        aOut.AppendChar(' ');
        aOut.Append(phone);
    }
}

void CPoiStepper::DrawPreviewOverlay() {
    // The POI itself on the preview: its category's icon in a framed box
    // above a short pin at its point.
    const CPOIDataSource::TPOIData* poi = iList ? iList->Engine().Result(iIndex) : nullptr;
    if (!poi || !iPreviewCanvas || !iEnvironment) return;
    TPoint at;
    Viewport().WorldToScreen(TPoint(poi->iX, poi->iY), at);
    const CSprite* icon = iEnvironment->GetPoiIcon(iCategory >= 0 ? iCategory : poi->iCategory, 0, 0);
    // Four pixels are added so that a one-pixel frame and a one-pixel gap fit on each side of the
    // icon. A 16 by 16 icon gives a box of 20; without an icon the box is 12.
    const int32_t side = icon ? std::max(icon->Width(), icon->Height()) + 4 : 12;
    // The right edge is the left edge plus side, not the centre plus half, so an odd side keeps
    // its full width: 21 runs from at.x - 10 to at.x + 11. The bottom stays six pixels above the
    // point to leave room for the pin.
    const TRect box(at.x - side / 2, at.y - side - 6, at.x - side / 2 + side, at.y - 6);
    iPreviewCanvas->FillRect(TRect(at.x - 1, at.y - 6, at.x + 1, at.y), KIndexBlack, KFlatFill);
    iPreviewCanvas->FillRect(box, KIndexBlack, KFlatFill);
    TRect inside = box;
    inside.Shrink(1, 1);
    iPreviewCanvas->FillRect(inside, KIndexWhite, KFlatFill);
    if (icon) iPreviewCanvas->DrawSprite(TPoint(inside.left + 1, inside.top + 1), icon, 1);
}

void CPoiStepper::ChooseItem() {
    if (iList) {
        // The selection and the flag must both be set before Close, because the list takes over
        // from there.
        iList->SelectResult(iIndex);
        iList->SetStepperChosen(1);
    }
    Close();
}

void CPoiStepper::Back() {
    // Clears the flag explicitly, so the list cannot take a choice from an earlier visit for a new
    // one.
    if (iList) iList->SetStepperChosen(0);
    Close();
}

}  // namespace destpoi
