#include "screens/destination/places/FavouriteStepper.h"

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
}  // namespace

CFavouriteStepper::CFavouriteStepper(CGameEnvironment* aEnvironment) : CGenericItemStepper(aEnvironment, KLayoutKind) {
    iClassName = "CFavouriteStepper";
}

const TLocation& CFavouriteStepper::Chosen() const {
    static const TLocation empty;
    return iList ? iList->iLocation : empty;
}

void CFavouriteStepper::Start(void* aParameters) {
    iList = static_cast<TParamsBrowseFavs*>(aParameters);
    if (!iList || !iList->iShown) {
        Close();
        return;
    }
    iIndex = iList->iChosenRow;
    iCount = iList->iShownCount;
    CGenericItemStepper::Start(aParameters);
    LoadItems();
}

void CFavouriteStepper::Prepare() {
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
    TLocation place(Chosen());
    if (finder->ReverseGeocode(place, KReverseLookUp) == 0) aOut.Copy(place.iCity);
}

void CFavouriteStepper::GetItemPoint(TPoint& aOut) { aOut = Chosen().iPoint; }

void CFavouriteStepper::GetItemPosition(TPoint& aOut) {
    const TLocation& chosen = Chosen();
    aOut = chosen.iEntered != TPoint() ? chosen.iEntered : chosen.iPoint;
}

void CFavouriteStepper::GetItemName(int32_t aIndex, Tdes& aOut) {
    aOut.SetLength(0);
    CGameSettings* settings = GetSettings();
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
    if (iIndex >= iCount) iIndex = 0;
    if (iIndex < 0) iIndex = iCount - 1;
    LoadLocation();
}

void CFavouriteStepper::ShowItem(int32_t aIndex) {
    CGameSettings* settings = GetSettings();
    if (!iList || !settings || !iList->iShown || aIndex < 0 || aIndex >= iCount) return;
    iIndex = aIndex;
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
    iScratch = *favourite;
    iAdder.iLocation = iScratch;
    iAdder.ClearResult();
    iAdder.iEditExisting = 1;
    OpenGadget(CTask_FavAdder::KGadgetNumber, &iAdder, KRename);
}

void CFavouriteStepper::OnInfo() {
    iQuery = TParamsQueryGadget();
    iQuery.SetWithText(1, Text("StrQueryDelete"), Text("StrCONFIRM"), Chosen().iTitle);
    OpenGadget(places::KGadgetQuery, &iQuery, KDeleteQuestion);
}

void CFavouriteStepper::ChildResult(int32_t aCode) {
    Layout();
    CGameSettings* settings = GetSettings();
    if (aCode == KDeleteQuestion) {
        if (iQuery.iAnswerAffirmative && settings && iList) {
            const Tbuf<256> title(Chosen().iTitle);
            TFrequentDestinations(*settings).Remove(title);
            settings->iFavourites.Remove(iList->iChosenIndex);
            FlashTextById(Text("StrFavouriteDeleted"), destination::KFlashShort);
            if (iEnvironment) iEnvironment->ScheduleSettingsSave(0);
        }
        Close();
        return;
    }
    if (aCode == KRename) {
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
