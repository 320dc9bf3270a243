/*
 * Steps through the favourites one at a time, reading each from the settings through the index
 * table in the record that Start receives. iList points to that record and is the shared state:
 * ShowItem writes the shown row, its settings index and its location into it, and Chosen hands the
 * location to the title, position and question code. ChooseItem and OnInfo open child gadgets, and
 * ChildResult finishes the work according to the code given when the child was opened. In the
 * panel form FillPanelValues feeds both layout and drawing, and the two panel buttons lead to the
 * same two actions.
 */
#include "screens/destination/places/FavouriteStepper.h"

#include <cstring>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/places/FavouriteAdder.h"
#include "screens/destination/places/FrequentDestinations.h"
#include "screens/destination/places/PlaceCommon.h"
#include "search/LocationLists.h"
#include "search/NameFinder.h"
#include "foundation/text/Collation.h"

using destination::Text;

namespace {
constexpr const char* KNoTitle = "Favourite stepper";
constexpr int32_t KReverseLookUp = 500;
constexpr int32_t KFeaturePanelLayout = 212;
constexpr int32_t KWordNightColours = 386;
constexpr int32_t KTitleIconSet = 425;
constexpr int32_t KPanelButtonImages = 492;
}  // namespace

CFavouriteStepper::CFavouriteStepper(CGameEnvironment* aEnvironment) : CGenericItemStepper(aEnvironment, KLayoutKind) {
    iClassName = "CFavouriteStepper";
}

// The reference points into the list's record, so the next ShowItem changes what it reads. Without
// a record a static default location stands in, which lets the callers read its fields with no
// null check.
const TLocation& CFavouriteStepper::Chosen() const {
    static const TLocation empty;
    return iList ? iList->iLocation : empty;
}

void CFavouriteStepper::Start(void* aParameters) {
    iList = static_cast<TParamsBrowseFavs*>(aParameters);
    // Without a record or its table of shown entries there is nothing to page through, so the
    // screen closes before the base class starts.
    if (!iList || !iList->iShown) {
        Close();
        return;
    }
    iIndex = iList->iChosenRow;
    iCount = iList->iShownCount;
    CGenericItemStepper::Start(aParameters);
    LoadItems();
}

// The panel exists only after a Prepare in panel mode; otherwise the pointer is null and the
// delete does nothing.
CFavouriteStepper::~CFavouriteStepper() { delete iPanel; }

void CFavouriteStepper::Prepare() {
    // On a device with the panel layout the favourite is shown in a panel
    // beside the map, with buttons to delete and to rename it.
    iPanelMode = IsFeatureEnabled(KFeaturePanelLayout) ? 1 : 0;
    if (iPanelMode) {
        // The panel is made once and kept when Prepare runs again, while its settings are filled
        // afresh, so that the texts and the night style follow the current settings.
        if (!iPanel) iPanel = new CGenericStepperPanel(iEnvironment);
        CGenericStepperPanelSettings& p = iPanelSettings;
        p.Reset();
        p.iStyle = SettingsWord(KWordNightColours) ? 3 : 2;
        p.iTitle.CopyZ(GetText(Text("StrGoFavourite")));
        p.iTitleIcon = {KTitleIconSet, 1};
        p.iButtonImage[0] = {KPanelButtonImages, 6};
        p.iButtonLabel[0].CopyZ(GetText(Text("StrDelete")));
        // Button 0 deletes and button 1 renames. The pressed flags in FillPanelValues and the
        // names in LayoutPanel use the same order, so the three must change together.
        p.iButtonCommand[0] = KDeleteButton;
        p.iButtonImage[1] = {KPanelButtonImages, 14};
        p.iButtonLabel[1].CopyZ(GetText(Text("StrRename")));
        p.iButtonCommand[1] = KRenameButton;
    }
    CLocationPreviewBaseGadget::Prepare();
    Layout();
    PreviewOverlay().Clear();
    iLastDialled.SetLength(0);
}

void CFavouriteStepper::UpdateTitleButtons() {
    SetTitle(-1, Text("StrRename"), 0);
    SetExtraButtons(Text("StrBack"), Text("StrDelete"));
}

void CFavouriteStepper::BeforeDraw() { SetExtraButtons(Text("StrBack"), Text("StrDelete")); }

void CFavouriteStepper::AdjustPreviewOptions(TMapViewOptions& aOptions) {
    // The favourites' flags on the preview map.
    aOptions.iShowFavourites = 1;
}

void CFavouriteStepper::GetTitleText(Tdes& aOut) {
    const TLocation& chosen = Chosen();
    if (chosen.iKind == ELocationEmpty || chosen.iTitle.Length() == 0) aOut.CopyZ(KNoTitle);
    else aOut.Copy(chosen.iTitle);
}

void CFavouriteStepper::GetPlaceText(Tdes& aOut) {
    aOut.Copy(Chosen().iCity);
    if (aOut.Length() > 0 || !iEnvironment) return;
    // A favourite stored without its city: the city of the place.
    CNameFinder* finder = iEnvironment->GetNameFinder();
    if (!finder) return;
    // The lookup works on a copy, so a city it finds is shown but not written to the list's
    // record. When the lookup fails the text stays empty.
    TLocation place(Chosen());
    if (finder->ReverseGeocode(place, KReverseLookUp) == 0) aOut.Copy(place.iCity);
}

void CFavouriteStepper::GetItemPoint(TPoint& aOut) { aOut = Chosen().iPoint; }

void CFavouriteStepper::GetItemPosition(TPoint& aOut) {
    const TLocation& chosen = Chosen();
    // The entered position wins when there is one; a default TPoint counts as not entered.
    aOut = chosen.iEntered != TPoint() ? chosen.iEntered : chosen.iPoint;
}

void CFavouriteStepper::GetItemName(int32_t aIndex, Tdes& aOut) {
    aOut.SetLength(0);
    CGameSettings* settings = GetSettings();
    // aIndex is a row of the shown table, not an index into the favourites. With iShown holding 4,
    // 7, 9, row 1 reads favourite 7.
    if (!settings || !iList || !iList->iShown || aIndex < 0 || aIndex >= iCount) return;
    if (const TLocation* favourite = settings->iFavourites.Get(iList->iShown[aIndex])) aOut.Copy(favourite->iTitle);
}

void CFavouriteStepper::LoadItems() {
    if (!iList) {
        iCount = 0;
        return;
    }
    iCount = iList->iShownCount;
    if (iCount <= 0) {
        iCount = 0;
        iIndex = 0;
        return;
    }
    // Stepping past either end wraps round: with three favourites, index 3 becomes 0 and index -1
    // becomes 2.
    if (iIndex >= iCount) iIndex = 0;
    if (iIndex < 0) iIndex = iCount - 1;
    LoadLocation();
}

void CFavouriteStepper::ShowItem(int32_t aIndex) {
    CGameSettings* settings = GetSettings();
    if (!iList || !settings || !iList->iShown || aIndex < 0 || aIndex >= iCount) return;
    iIndex = aIndex;
    // The record is brought up to date before the item is loaded and the preview restarted,
    // because the title, point and place text are read from it through Chosen.
    iList->iChosenRow = aIndex;
    iList->iChosenIndex = iList->iShown[aIndex];
    if (const TLocation* favourite = settings->iFavourites.Get(iList->iChosenIndex)) iList->iLocation = *favourite;
    Invalidate();
    LoadItems();
    RestartPreview();
    StartPreviewDraw();
}

void CFavouriteStepper::ChooseItem() {
    CGameSettings* settings = GetSettings();
    const TLocation* favourite = settings && iList ? settings->iFavourites.Get(iList->iChosenIndex) : nullptr;
    if (!favourite) return;
    // iScratch keeps the favourite as it was before the edit. ChildResult needs the old title to
    // find the frequent-destination slot once the adder's record holds the new one.
    iScratch = *favourite;
    iAdder.iLocation = iScratch;
    // One adder record serves each rename, so the result of an earlier one is cleared before it is
    // used again.
    iAdder.ClearResult();
    iAdder.iEditExisting = 1;
    OpenGadget(CTask_FavAdder::KGadgetNumber, &iAdder, KRename);
}

void CFavouriteStepper::FillPanelValues() {
    CGenericStepperPanelValues& v = iPanelValues;
    v.Reset();
    const TLocation& chosen = Chosen();
    if (chosen.iTitle.Length() > 0) v.iFirstText.Copy(chosen.iTitle);
    else v.iFirstText.CopyZ(KNoTitle);
    // The street and the address under the name, or why there is none.
    if (IsResolvedPlace(iLocation)) {
        Tbuf<256> place;
        GetPlaceText(place);
        v.iSecondText.Copy(iLocation.iName);
        // The address text begins with the street when it has one: said once.
        const bool sameStreet = iAddress.ByteLength() >= iLocation.iName.ByteLength() &&
                                std::memcmp(iAddress.Ptr(), iLocation.iName.Ptr(), size_t(iLocation.iName.ByteLength())) == 0;
        // An empty street matches as well, since zero bytes are compared, and leaves the address
        // alone. Street "Main St" with address "Main St 5" gives "Main St 5"; with address
        // "Centre" it gives "Main St - Centre".
        if (sameStreet) v.iSecondText.Copy(iAddress);
        else if (iAddress.Length() > 0) {
            if (v.iSecondText.Length() > 0) v.iSecondText.Append(Tptr(" - "));
            v.iSecondText.Append(iAddress);
        }
        if (place.Length() > 0) {
            if (v.iSecondText.Length() > 0) v.iSecondText.Append(Tptr(", "));
            v.iSecondText.Append(place);
        }
    } else {
        v.iSecondText.CopyZ(GetText(Text("StrErrNoLocNearPosFound")));
    }
    v.iPressed[0] = iPressedHotspot == KDeleteButton ? 1 : 0;
    v.iPressed[1] = iPressedHotspot == KRenameButton ? 1 : 0;
}

void CFavouriteStepper::LayoutPanel(const TRect& aBody, TRect& aMap) {
    // The map gets the whole body first, so without a panel it fills the screen.
    aMap = aBody;
    if (!iPanel) return;
    FillPanelValues();
    static const char* const KNames[CGenericStepperPanelSettings::KMaxButtons] = {"DELETE", "RENAME", nullptr};
    PlaceStepperPanel(*iPanel, iPanelSettings, iPanelValues, aBody, aMap, KPanelHotspot, KNames);
}

void CFavouriteStepper::DrawPanel() {
    if (!iPanel) return;
    // The values are filled again here because the pressed hotspot can have changed since the
    // layout.
    FillPanelValues();
    iPanelSettings.iChanged = 1;
    iPanel->SetSettings(&iPanelSettings);
    iPanel->SetValues(&iPanelValues);
    iPanel->Draw(nullptr);
}

void CFavouriteStepper::OnOtherHotspotTap(int32_t aHotspot) {
    if (!iPanelMode) return;
    if (aHotspot == KRenameButton) ChooseItem();
    else if (aHotspot == KDeleteButton) OnInfo();
}

void CFavouriteStepper::OnInfo() {
    iQuery = TParamsQueryGadget();
    // Nothing is deleted yet: ChildResult removes the favourite once the answer is affirmative.
    iQuery.SetWithText(1, Text("StrQueryDelete"), Text("StrCONFIRM"), Chosen().iTitle);
    OpenGadget(places::KGadgetQuery, &iQuery, KDeleteQuestion);
}

void CFavouriteStepper::ChildResult(int32_t aCode) {
    Layout();
    CGameSettings* settings = GetSettings();
    if (aCode == KDeleteQuestion) {
        if (iQuery.iAnswerAffirmative && settings && iList) {
            const Tbuf<256> title(Chosen().iTitle);
            // The frequent destination is found by title and the favourite by its settings index,
            // so both keys must still describe the same entry here.
            TFrequentDestinations(*settings).Remove(title);
            settings->iFavourites.Remove(iList->iChosenIndex);
            FlashTextById(Text("StrFavouriteDeleted"), destination::KFlashShort);
            if (iEnvironment) iEnvironment->ScheduleSettingsSave(0);
        }
        // The screen closes whatever the answer was. After a removal the indexes in iShown may no
        // longer fit the favourites, so paging on would be wrong.
        Close();
        return;
    }
    if (aCode == KRename) {
        // The titles are compared by code point, so a change of case alone, "gym" to "Gym", still
        // reaches the slot, although slots are found without regard to case.
        if (settings && iAdder.iStored && iAdder.iLocation.iKind != ELocationEmpty &&
            iAdder.iLocation.iTitle.Length() > 0 && CompareCodePoints(iAdder.iLocation.iTitle, iScratch.iTitle) != 0) {
            TFrequentDestinations(*settings).Rename(iScratch.iTitle, iAdder.iLocation.iTitle);
            if (iEnvironment) iEnvironment->ScheduleSettingsSave(0);
        }
        Close();
        return;
    }
    CGenericItemStepper::ChildResult(aCode);
}
