/*
 * Runs a point-of-interest search in time slices, shows its rows while they come in and hands the
 * chosen one back through the opener's criteria record. CBrowsePoi::Start binds that record, gives
 * the engine a source and a centre, and calls ApplySearch, which has CBrowsePoiActive load the
 * source; RunL then works slice by slice until EndSearch. InitList must have created the active
 * object before that, or no search starts. Both classes share iSearching, which drawing, calling
 * and choosing test. SelectItem fills the record through SelectResult and then closes or opens the
 * stepper, whose answer ChildResult settles.
 */
#include "screens/destination/poi/PoiResultList.h"

#include <algorithm>
#include <ctime>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/views/ScreenMap.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "foundation/active/Errors.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/fonts/SpriteFont.h"
#include "poi/FuelPrices.h"
#include "poi/PoiCategories.h"
#include "poi/PoiSets.h"
#include "routing/route/Route.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/places/PlaceCommon.h"
#include "screens/destination/steppers/LocationPreview.h"
#include "app/environment/InfoForScript.h"

using destination::Text;

namespace destpoi {

namespace {

constexpr int32_t KFeatureEskivar = 230;
constexpr int32_t KProductTouchPhones[] = {3901, 3902, 4001, 4002, 4003, 4004, 4005};
constexpr int32_t KPoiLocationKind = 6;
// Under these two titles SelectResult appends the phone number to the name of the chosen place.
constexpr int32_t KTitleFindLocation = 387;
constexpr int32_t KTitleFindNearbyPoi = 383;
// The row colours (theme colours): normal, selected, the price cell and its
// fresh and old prices, the rest of a row with a price.
constexpr int32_t KRowText = 34, KRowBack = 86, KSelectedText = 36, KSelectedBack = 87;
constexpr int32_t KPriceFill = 85, KPriceFresh = 83, KPriceOld = 84, KRowRest = 35;
constexpr int32_t KRouteMarkSet = 496;
constexpr int32_t KPhoneMarkSet = 455;
constexpr int32_t KSearchingText = 0, KSearchingBack = 220;
constexpr int32_t KIconSquareColour = 215;
constexpr int32_t KSecondsPerDay = 86400;

bool IsModel(int32_t aModel, int32_t aFirst, int32_t aLast) { return aModel >= aFirst && aModel <= aLast; }

// The models on which the focused row is called by command 37 and button 3.
bool CallsByButton(int32_t aModel) { return aModel == 4001 || IsModel(aModel, 4003, 4005); }

// Phone and pocket builds, where a POI with a number shows the phone mark.
bool ShowsPhoneMark(int32_t aModel) {
    for (int32_t id : KProductTouchPhones)
        if (aModel == id) return true;
    // The range is inclusive at both ends, so 2000 and 2999 both show the mark.
    return IsModel(aModel, 2000, 2999);
}

// Gives null without an environment or without map data, which the three region tests below turn
// into 0. Without a map none of the regional rules apply.
MScreenMap* ScreenMapOf(CGameEnvironment* aEnvironment) {
    return aEnvironment && aEnvironment->GetMapData() ? aEnvironment->ScreenMap() : nullptr;
}

// The day number of a time (seconds since 1970) in local time.
int64_t LocalDay(int64_t aSeconds) {
    const time_t t = time_t(aSeconds);
    struct tm local {};
    localtime_r(&t, &local);
    // The factor 400 is larger than any day of the year, so two dates cannot share a number. 31
    // December 2023 gives 123 * 400 + 364 = 49564 and 1 January 2024 gives 49600: the numbers can
    // be compared for equality, but their difference is no count of days.
    return (int64_t(local.tm_year) * 400 + local.tm_yday);
}

}  // namespace

// ---- the map's region ------------------------------------------------------------------------------------

int32_t IsNorthAmericanMap(CGameEnvironment* aEnvironment) {
    MScreenMap* map = ScreenMapOf(aEnvironment);
    return map ? map->IsNorthAmericanMap() : 0;
}
int32_t IsTaiwanMap(CGameEnvironment* aEnvironment) {
    MScreenMap* map = ScreenMapOf(aEnvironment);
    return map ? map->IsTaiwanMap() : 0;
}
int32_t IsChinaMap(CGameEnvironment* aEnvironment) {
    MScreenMap* map = ScreenMapOf(aEnvironment);
    return map ? map->IsChinaMap() : 0;
}

// Prefers the category the environment names, provided it exists and carries prices; otherwise
// takes the first category with prices. The result is a category id, not an index, and -1 means
// that there are no fuel prices at all.
int32_t FuelPriceCategoryId(CGameEnvironment* aEnvironment) {
    CPoiCategories* categories = aEnvironment ? aEnvironment->GetPoiCategories() : nullptr;
    if (!categories) return -1;
    // The environment names the category by id.
    const int32_t index = categories->FindById(aEnvironment->FuelPriceCategory());
    if (categories->Valid(index) && categories->HasFuelPrices(index)) return categories->GetId(index);
    for (int32_t i = 0; i < categories->Count(); ++i)
        if (categories->HasFuelPrices(i)) return categories->GetId(i);
    return -1;
}

void FormatPriceAge(CAnyGadget& aScreen, uint32_t aDate, Tdes& aOut) {
    aOut.SetLength(0);
    const int64_t now = int64_t(time(nullptr));
    // Yesterday is worked out from a time one day back, not as today minus 1, because LocalDay's
    // numbers jump at the turn of the year.
    const int64_t day = LocalDay(aDate), today = LocalDay(now), yesterday = LocalDay(now - KSecondsPerDay);
    if (day == today) {
        aOut.CopyZ(aScreen.GetText(Text("StrToday")));
        return;
    }
    if (day == yesterday) {
        aOut.CopyZ(aScreen.GetText(Text("StrYesterday")));
        return;
    }
    const time_t t = time_t(aDate);
    struct tm local {};
    localtime_r(&t, &local);
    char text[16];
    // tm_mon counts from 0 and tm_year from 1900, hence the additions: 5 March 2024 is held as 5,
    // 2 and 124 and comes out as 05/03/2024.
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    aOut.CopyZ(text);
}

// ---- the background search -------------------------------------------------------------------------------

void CBrowsePoiActive::StartSearch() {
    // The whole set-up is repeated on each start, so a change of the typed text or of the criteria
    // takes effect through another ApplySearch.
    CPOIDataSource* source = iList.iEngine.Source();
    TParamsPoiSearch* criteria = iList.iCriteria;
    if (!source || !criteria) return;
    source->SetNameFilter(iList.InputText());
    // The Taiwan name-index search of 300 km or more keeps twice the rows.
    source->SetMaxResults(CBrowsePoi::RowCap(iEnvironment, *criteria));
    SetRouteContext(iEnvironment, *source, iList.iAlongRoute ? CPOIDataSource::EAlongRouteFromCentre : CPOIDataSource::EAroundCentre);
    source->SetSortMode(criteria->iSortMode);
    const TPoint& centre = iList.iEngine.Point();
    source->SetCentre(centre.x, centre.y);
    source->SetOptionWords(criteria->iOptionWords[0], criteria->iOptionWords[1]);
    // The refresh interval counts from here; RunL moves the mark on each time it updates the list.
    iWatch = TickCountMs();
    After(0);
}

void CBrowsePoiActive::RunL() {
    CPOIDataSource* source = iList.iEngine.Source();
    // The source begins on its first slice; a slice after a restart of
    // the criteria begins it anew. A failed slice ends the search as if
    // complete.
    const int32_t step = source ? source->Search(KPoiSearchSliceMs) : 0;
    if (step == 1 || step == CPOIDataSource::KRestart) {
        const int32_t shown = iList.ShownCount();
        if (shown > 0) {
            const int64_t now = TickCountMs();
            // The first rows appear at once, since ApplySearch has set the item count to 0. After
            // that the list is updated at most once per KRefreshMs, however short the slices are.
            if (iList.ItemCount() == 0 || now - iWatch >= KRefreshMs) {
                iList.SetItemCount(shown, 0);
                iWatch = now;
            }
        }
        // The busy state set by ApplySearch ends after the first slice, but iSearching stays 1
        // until the search ends or is stopped.
        iList.SetBusy(0);
        After(-1);
        return;
    }
    iList.EndSearch();
}

// Leaves a stopped search usable: if there are rows or typed text, the input line is switched on,
// as EndSearch will not run to do it. A list opened with an initial text keeps its flags, and a
// null record, as during destruction, ends the work early.
void CBrowsePoiActive::DoCancel() {
    iList.iSearching = 0;
    TParamsPoiSearch* criteria = iList.iCriteria;
    if (!criteria || criteria->iInitialText) return;
    if (iList.ShownCount() > 0 || iList.InputText().Length() > 0) {
        if (!(iList.Flags() & KBrowseInput)) {
            iList.SetFlags(iList.Flags() | KBrowseInput);
            iList.Layout();
        }
    }
}

// ---- the list --------------------------------------------------------------------------------------------

CBrowsePoi::CBrowsePoi(CGameEnvironment* aEnvironment) : CGenericBrowserGadget(aEnvironment), iEngine(aEnvironment) {
    iClassName = "CBrowsePoi";
}

// The order matters: the record is let go before Cancel, because DoCancel reads it, and the active
// object leaves the scheduler before it is deleted so that no dangling pointer stays there.
CBrowsePoi::~CBrowsePoi() {
    // The opener's criteria may be gone already: the search's end no longer reads them.
    iCriteria = nullptr;
    if (iActive) {
        iActive->Cancel();
        if (COSALActiveScheduler* scheduler = ActiveScheduler()) scheduler->Remove(iActive);
        delete iActive;
    }
    delete iCarParks;
}

int32_t CBrowsePoi::CarParkGrouping() const {
    return iCriteria ? CarParkGroupingOf(iEnvironment, iCriteria->iCarParkGrouping) : 0;
}

// All three conditions must hold for the larger cap; a Taiwan map with a smaller radius still gets
// KMaxRows. StartSearch passes the same cap to the source, so the rows collected and the rows
// shown follow one limit.
int32_t CBrowsePoi::RowCap(CGameEnvironment* aEnvironment, const TParamsPoiSearch& aCriteria) {
    if (IsTaiwanMap(aEnvironment) && aCriteria.iNameIndexOption && aCriteria.iRadius >= KTaiwanRadius)
        return KMaxRowsTaiwan;
    return KMaxRows;
}

// Valid rows run from 0 to this count minus 1. The other methods check against it rather than
// against the engine's own count, which may be higher than the cap.
int32_t CBrowsePoi::ShownCount() const {
    const int32_t count = iEngine.ResultCount();
    return iCriteria ? std::min(count, RowCap(iEnvironment, *iCriteria)) : std::min(count, int32_t(KMaxRows));
}

// Decides whether rows get a price cell and which message an empty list shows. A non-zero first
// option word turns prices off even for a fuel category.
int32_t CBrowsePoi::IsFuelPriceList() const {
    if (!iCriteria || iCriteria->iOptionWords[0] != 0) return 0;
    CPoiCategories* categories = iEngine.Categories();
    if (!categories || FuelPriceCategoryId(iEnvironment) < 0) return 0;
    return categories->IsFuelPriceCategoryId(iCriteria->iCategoryId) ? 1 : 0;
}

void CBrowsePoi::Start(void* aParameters) {
    // The opener's record is used in place, not copied, so it must live as long as the list is
    // open. Without parameters the list works on a record of its own.
    iCriteria = aParameters ? static_cast<TParamsPoiSearch*>(aParameters) : &iOwnCriteria;
    // Reset keeps this field, so a row chosen in an earlier use would otherwise still look like an
    // answer.
    iCriteria->iChosenRow = -1;
    CPoiCategories* categories = iEngine.Categories();
    CPoiSets* sets = iEnvironment ? iEnvironment->GetPoiSets() : nullptr;
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    CPOIDataSource* source = nullptr;
    iCategoryIcons = 0;
    if (categories && sets) {
        // Grouped car parks need a source over several categories, which the supplier provides;
        // the supplier is created once and reset for each later start. Any other category gets a
        // plain source.
        if (CarParkGrouping() && IsCarParkCategory(iCriteria->iCategoryId)) {
            if (!iCarParks) iCarParks = new (std::nothrow) CCarParkCategorySupplier(*categories);
            if (iCarParks) {
                iCarParks->Reset();
                source = CreatePOIDataSourceForSupplier(*iCarParks, *categories, *sets, nullptr);
            }
            iCategoryIcons = 1;
        } else {
            source = CreateSourceForCategory(iEnvironment, iCriteria->iCategoryId);
        }
    }
    // The entered point is the centre if it differs from a default TPoint; otherwise the
    // reference's own point is used.
    iEngine.SetSource(source, iCriteria->iReference.iEntered != TPoint() ? iCriteria->iReference.iEntered
                                                                          : iCriteria->iReference.iPoint,
                      iCriteria->iReferenceKind, map);
    const int32_t model = places::DeviceModel();
    // Searching along the route needs the opener's permission, an existing route and the
    // along-route mode together. On the touch phone it stays off whatever the record says.
    iAlongRoute = 0;
    if (model == places::KModelTouchPhone) {
        SetExtraButtons(Text("StrSelect"), Text("StrPhoneDialButton"));
    } else {
        SetExtraButtons(-1, -1);
        iAlongRoute = iCriteria->iAllowRoute && iEnvironment && iEnvironment->HasRoute() &&
                              iCriteria->iAlongRouteMode == TParamsPoiSearch::KAlongRoute
                          ? 1
                          : 0;
    }
    // This changes the opener's record itself, and as Reset keeps iListFlags, the two bits stay
    // set there for later uses.
    iCriteria->iListFlags |= KBrowseUpperCase | KBrowseLowerCase;
    SetTitleColourScheme(5);
    Prepare();
    // Has to come after InitList, which loads the flags from the record and empties iInputText and
    // would undo both changes. The preset text replaces typing, so input line and keyboard go
    // away.
    if (iCriteria->iInitialText) {
        SetFlags((Flags() & ~(KBrowseInput | KBrowseKeyboard)) | KBrowseNotSelected);
        iCategoryIcons = 1;
        iInputText.Copy(*iCriteria->iInitialText);
    }
    // A radius of 0 leaves the source's own default in force. It must be set before ApplySearch,
    // as StartSearch does not pass the radius on.
    if (source && iCriteria->iRadius > 0) source->SetRadius(iCriteria->iRadius, 0);
    if (source) source->SetOptionWords(iCriteria->iOptionWords[0], iCriteria->iOptionWords[1]);
    ApplySearch();
    if (places::IsPhoneBuild(model)) return;
    destination::OfferTip(*this, KTipResults);
}

void CBrowsePoi::InitList() {
    if (!iCriteria) return;
    // The active object is created once and reused when the list is initialised again; a second
    // one would leave two searches driving the same list.
    if (!iActive) {
        iActive = new CBrowsePoiActive(iEnvironment, *this);
        if (iActive)
            if (COSALActiveScheduler* scheduler = ActiveScheduler()) scheduler->Add(iActive);
    }
    SetFlags(iCriteria->iListFlags);
    iInputText.SetLength(0);
    SetListCaption(iCriteria->iTitle, iCriteria->iPrompt, -1);
    SetDoneButtonText(Text("StrBack"));
    SetItemCount(ShownCount(), 0);
    if (iCriteria->iExtraBits & 1) SetFlags2(Flags2() | 2);
    if (IsFuelPriceList() && !IsFeatureEnabled(KFeatureEskivar)) {
        CPoiCategories* categories = iEngine.Categories();
        const int32_t index = categories ? categories->FindById(iCriteria->iCategoryId) : -1;
        CPoiFuelPrices* prices = categories && index >= 0 ? categories->GetFuelPrices(index) : nullptr;
        // With no price data, or data of version 0, the caption becomes the price message. The
        // early return also skips the step below that takes the input line away from an empty
        // list.
        if (!prices || prices->Version() == 0) {
            SetListCaptionText(iCriteria->iTitle, iCriteria->iPrompt, GetText(Text("StrFuelPriceAgeMessage")));
            return;
        }
    }
    // There is nothing to filter yet. ApplyKeyboardFlags or DoCancel brings the input line back
    // once there are rows.
    if (ShownCount() == 0) SetFlags(Flags() & ~(KBrowseInput | KBrowseKeyboard));
}

// Restarts the search from the beginning and returns 1, or 0 if there is no source or no active
// object to run it.
int32_t CBrowsePoi::ApplySearch() {
    if (!iEngine.Source() || !iActive) return 0;
    // Must come before iSearching is set, because cancelling a running search ends in DoCancel,
    // which clears that flag.
    if (iActive->IsActive()) iActive->Cancel();
    iSearching = 1;
    SetBusy(1);
    iActive->StartSearch();
    // Drops the rows of the previous search; the count of 0 also lets RunL show the first new row
    // without waiting for the refresh interval.
    SetItemCount(0, 0);
    return 1;
}

void CBrowsePoi::EndSearch() {
    // Cleared first, so that rows drawn from here on get their normal colours and an empty list no
    // longer asks the user to wait.
    iSearching = 0;
    SetItemCount(ShownCount(), 0);
    SetBusy(0);
    ApplyKeyboardFlags();
}

// No rows and nothing typed removes input line and keyboard. With typed text both stay even at 0
// rows, so that the user can correct a filter that matched nothing. Rows without typed text switch
// on just the input line, and with an initial text this second case changes nothing.
void CBrowsePoi::ApplyKeyboardFlags() {
    const uint32_t before = Flags();
    uint32_t flags = before;
    const int32_t typed = InputText().Length() > 0;
    if (ShownCount() == 0 && !typed) {
        flags &= ~(KBrowseInput | KBrowseKeyboard);
    } else if (iCriteria && !iCriteria->iInitialText) {
        flags |= KBrowseInput;
        if (typed) flags |= KBrowseKeyboard;
    }
    // The layout is redone only on a real change, which spares the screen a rebuild after each
    // search.
    if (flags != before) {
        SetFlags(flags);
        Layout();
    }
}

void CBrowsePoi::OnCancel() {
    if (iActive && iActive->IsActive()) iActive->Cancel();
    iSearching = 0;
    SetBusy(0);
    if (iCriteria) iCriteria->iChosenRow = -1;
    Close();
}

// Turns the pressed hotspot into a row of the whole list: with iFirstShown 20, hotspot KFirstRow +
// 3 is row 23. If no row is pressed, the first visible one counts. The result may lie past the
// end, so the caller has to check it.
int32_t CBrowsePoi::FocusedRow() const {
    const int32_t pressed = PressedHotspot();
    if (pressed >= KFirstRow && pressed < KFirstRow + CGenericBrowserGadget::KMaxRows) return iFirstShown + pressed - KFirstRow;
    return iFirstShown;
}

int32_t CBrowsePoi::HandleCommand(int32_t aCode) {
    const int32_t model = places::DeviceModel();
    if (aCode == KCallCommand || (aCode == 37 && CallsByButton(model))) {
        CallFocused();
        return 1;
    }
    return CGenericBrowserGadget::HandleCommand(aCode);
}

void CBrowsePoi::OnButton3() {
    if (CallsByButton(places::DeviceModel())) HandleCommand(KCallCommand);
}

void CBrowsePoi::CallFocused() {
    if (iSearching) return;
    const int32_t row = FocusedRow();
    if (row < 0 || row >= ShownCount()) return;
    // Number and name go into members, not locals, because ChildResult needs them for dialling
    // after the question has been answered.
    iEngine.GetPhoneNumber(iPhone, row);
    if (iPhone.Length() == 0) {
        FlashTextById(Text("StrErrPoiNoPhone"), destination::KFlashShort);
        return;
    }
    iEngine.GetName(iName, row);
    // Starts from a fresh record so that no answer or text of an earlier question remains;
    // ChildResult later reads the answer from it.
    iQuery = TParamsQueryGadget();
    iQuery.InitWithTexts(0, 0, Text("StrFmt"), -1, iName, iPhone);
    iQuery.iAffirmativeText = Text("StrPhoneDialButton");
    iQuery.iNegativeText = Text("StrCancel");
    OpenGadget(places::KGadgetQuery, &iQuery, KCallQuestion);
}

// Fills the record's result fields and returns 1, or returns 0 with iChosenRow untouched if the
// row is out of range or, under strict resolving, has no location.
int32_t CBrowsePoi::SelectResult(int32_t aRow) {
    if (!iCriteria || aRow < 0 || aRow >= ShownCount()) return 0;
    const CPOIDataSource::TPOIData* poi = iEngine.Result(aRow);
    if (!poi) return 0;
    iEngine.GetName(iName, aRow);
    if (iCriteria->iTitle == KTitleFindLocation || iCriteria->iTitle == KTitleFindNearbyPoi) {
        Tbuf<64> phone;
        iEngine.GetPhoneNumber(phone, aRow);
        if (phone.Length() > 0) {
            // The 3 stands for the blank and the two brackets. In a buffer of 64 with a number of
            // 12 characters the name may keep 49, since 49 + 2 + 12 + 1 = 64; the name is
            // shortened rather than the number.
            const int32_t room = iName.MaxLength() - phone.Length() - 3;
            if (iName.Length() > room) iName.SetLength(std::max(room, 0));
            iName.Append(Tptr(" ("));
            iName.Append(phone);
            iName.AppendChar(')');
        }
    }
    CPoiCategories* categories = iEngine.Categories();
    const int32_t id = categories ? categories->GetId(poi->iCategory) : -1;
    const int32_t flags = iCriteria->iStrictResolve ? 4 : 12;
    const bool placed =
        iEnvironment && iEnvironment->ResolveLocation(iCriteria->iResult, TPoint(poi->iX, poi->iY), KPoiLocationKind,
                                                      flags, &iName, id, 0);
    // Strict resolving refuses the row here. Otherwise the message is shown but the choice still
    // goes through, and the opener gets the point, place and category below.
    if (!placed) {
        FlashTextById(Text("StrErrNoLocNearPosFound"), destination::KFlashShort);
        if (iCriteria->iStrictResolve) return 0;
    }
    iCriteria->iResult.iTitle.Copy(iName);
    iCriteria->iChosenRow = aRow;
    iCriteria->iChosenDescription = poi->iDescription;
    iCriteria->iChosenPlace = poi->iPlace;
    iCriteria->iChosenPoint = TPoint(poi->iX, poi->iY);
    iCriteria->iChosenCategoryIndex = poi->iCategory;
    iCurrentRow = aRow;
    return 1;
}

void CBrowsePoi::SelectItem(int32_t aRow) {
    if (!iCriteria) return;
    if (iSearching) {
        // Choosing while the search runs stops it and chooses nothing.
        SetItemCount(ShownCount(), FirstShown());
        if (iActive) iActive->Cancel();
        iSearching = 0;
        SetBusy(0);
        return;
    }
    // The number is copied out before the row is accepted, and an empty one clears the opener's
    // buffer. Whether something was chosen is told by iChosenRow, not by this text.
    if (iCriteria->iPhoneOutput) {
        Tbuf<64> phone;
        iEngine.GetPhoneNumber(phone, aRow);
        iCriteria->iPhoneOutput->Copy(phone);
        if (iCriteria->iPhoneMode && phone.Length() == 0) {
            FlashTextById(Text("StrErrPoiNoPhone"), destination::KFlashShort);
            return;
        }
    } else if (iCriteria->iPhoneMode) {
        Tbuf<64> phone;
        iEngine.GetPhoneNumber(phone, aRow);
        if (phone.Length() == 0) {
            FlashTextById(Text("StrErrPoiNoPhone"), destination::KFlashShort);
            return;
        }
    }
    if (!SelectResult(aRow)) return;
    if (iCriteria->iStepper && SettingsWord(KWordPreview)) {
        // Cleared before opening, so that leaving the stepper without a choice is not taken for an
        // earlier one.
        iStepperChosen = 0;
        // The stepper receives the list itself, so the list stays open and keeps its source until
        // ChildResult hears the outcome.
        OpenGadget(KStepperGadget, this, KStepperResult);
        return;
    }
    // SelectResult has already copied what the opener needs; rows obtained from the engine must
    // not be used after this.
    iEngine.DeleteSource();
    Close();
}

void CBrowsePoi::ChildResult(int32_t aCode) {
    Layout();
    if (aCode == KStepperResult) {
        if (iStepperChosen) {
            iEngine.DeleteSource();
            Close();
        } else if (iCriteria) {
            // SelectResult had already entered the row before the stepper opened. Backing out
            // takes it back, and the list stays open with its rows for another choice.
            iCriteria->iChosenRow = -1;
        }
        return;
    }
    if (aCode == KCallQuestion && iQuery.iAnswerAffirmative) {
        MPreviewPhone* phone = PreviewPhone();
        if (IsFeatureEnabled(places::KFeaturePhone) && phone) {
            Tbuf<512> text(Tptr(GetText(Text("StrCalling"))));
            text.AppendChar(' ');
            text.Append(iPhone);
            phone->Dial(iPhone, text);
            phone->AddRecentCall(iPhone, iName);
        } else {
            FlashTextById(Text("StrNoDialTone"), destination::KFlashError);
        }
    }
}

// Prices are whole hundredths: 149 becomes 1.49, 105 becomes 1.05, and on a North American map a
// dollar sign goes in front.
void CBrowsePoi::FormatPrice(int32_t aPrice, Tdes& aOut) const {
    char text[24];
    std::snprintf(text, sizeof text, "%s%d.%02d", IsNorthAmericanMap(iEnvironment) ? "$" : "", aPrice / 100,
                  aPrice % 100);
    aOut.CopyZ(text);
}

void CBrowsePoi::DrawEmptyList(const TRect& aRect) {
    int32_t text = Text("StrNoPoiFound");
    // A running search comes first. The pricing message is for a fuel list with no typed text; if
    // a typed filter matched nothing, the plain message stays.
    if (iSearching) text = Text("StrOneMomentPlease");
    else if (IsFuelPriceList() && !(ShownCount() == 0 && InputText().Length() > 0)) text = Text("StrNoPricingInformation");
    Tbuf<256> message(Tptr(GetText(text)));
    DrawEmptyText(aRect, message);
}

void CBrowsePoi::DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) {
    const CPOIDataSource::TPOIData* poi = iEngine.Result(aIndex);
    if (!iCanvas || !poi || !iCriteria) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const bool narrow = w < 177, small = w < 480 || h < 480;
    const int32_t model = places::DeviceModel();
    // This rectangle shrinks as the row is drawn: the route mark takes from the left, then
    // distance, price and phone mark from the right, then the icon from the left. The name gets
    // what remains, so the order of the blocks fixes the order of the columns.
    TRect row = aRect;
    // The route relation, for a search along the route.
    if (iEngine.Source() && iEngine.Source()->AlongRoute()) {
        const TPoint box = w <= 320 ? TPoint(24, 16) : TPoint(36, 24);
        int32_t frame = -1;
        if (poi->iRouteRelation == CPOIDataSource::EBesideRoute) frame = 70;
        else if (poi->iRouteRelation == CPOIDataSource::ENearRoute) frame = 69;
        else if (poi->iRouteRelation == CPOIDataSource::EOnRoute) frame = 71;
        TRect mark(row.left, row.top, row.left + box.x, row.bottom);
        if (frame >= 0)
            if (const CSprite* image = GetImage(KRouteMarkSet, frame))
                iCanvas->DrawSpriteInRect(CentreRect(mark, TPoint(box.x, std::min(box.y, RectHeight(row)))), image, -1, 0);
        // The space is taken even if there is no mark to draw, which keeps the names of all rows
        // in line.
        row.left += box.x;
    }
    // The theme's row colours, the list's own without a theme.
    auto colour = [this](int32_t aTheme, int32_t aList) { return HasThemeColour(aTheme) ? GetThemeColour(aTheme) : ListColour(aList); };
    int32_t text = aFocused ? colour(KSelectedText, 37) : colour(KRowText, 35);
    int32_t back = aFocused ? colour(KSelectedBack, 36) : colour(KRowBack, 34);
    if (iSearching) text = KSearchingText, back = KSearchingBack;
    SetTextColours(text, back);
    // The distance at the right, in the user's units.
    const int32_t distanceFont = narrow || iCriteria->iPhoneMode ? 0 : small ? 2 : 5;
    const CSpriteFont* font = GetFont(distanceFont);
    // A fixed sample sets the width, not the actual distance, so the columns to its left line up
    // from row to row.
    const int32_t sampleWidth = font ? font->TextWidth("9999 km") : 60;
    Tbuf<32> distance;
    FormatDistance(distance, poi->iDistance, 2, nullptr);
    TRect distanceBox(row.right - sampleWidth, row.top, row.right - 2, row.bottom);
    TTextExtent extent;
    DrawTextLine(extent, KTextAlignRight | KTextMiddle, distance, distanceBox, font);
    row.right = distanceBox.left - (narrow ? 3 : 6);
    // The fuel price.
    const bool priceList = IsFuelPriceList();
    Tbuf<64> price;
    if (priceList) {
        const int32_t priceFont = narrow || iCriteria->iPhoneMode ? 2 : small ? 4 : 6;
        const CSpriteFont* pfont = GetFont(priceFont);
        const int32_t priceWidth = pfont ? pfont->TextWidth(" $9.99 ") : 50;
        TRect cell(row.right - priceWidth, row.top, row.right, row.bottom);
        if (poi->iFuelPrice > 0) FormatPrice(poi->iFuelPrice, price);
        else price.CopyZ("--");
        if (!aFocused) {
            iCanvas->FillRect(cell, GetThemeColour(KPriceFill), KFlatFill);
            const int64_t age = int64_t(time(nullptr)) - int64_t(poi->iPriceDate);
            // Fresh means younger than 172800 seconds: a price 47 hours old still is, one of
            // exactly 48 hours is not. A missing date counts as fresh.
            const bool fresh = poi->iPriceDate == 0 || age < 2 * KSecondsPerDay;
            DrawTextFitted(cell, price, priceFont, GetThemeColour(fresh ? KPriceFresh : KPriceOld));
            // The price cell has its own fill, so the rest of the row gets a matching background
            // before the name is drawn. A focused row keeps its selection colours throughout.
            SetTextColours(colour(KRowText, 35), colour(KRowRest, 34));
        } else {
            DrawTextFitted(cell, price, priceFont, text);
        }
        row.right = cell.left;
    }
    // The phone mark.
    Tbuf<64> phone;
    iEngine.GetPhoneNumber(phone, aIndex);
    // In phone mode the box appears on every row, empty where there is no number, so the user sees
    // which rows can be chosen. Otherwise it needs both a number and a suitable model.
    if (iCriteria->iPhoneMode || (phone.Length() > 0 && ShowsPhoneMark(model))) {
        const int32_t side = std::min(RectHeight(row), 20);
        // Centres the box vertically: in a row 32 high the side is 20 and the box starts 6 below
        // the top. The bottom is filled in on the next line.
        TRect box(row.right - side, row.top + (RectHeight(row) - side) / 2, row.right, 0);
        box.bottom = box.top + side;
        const CSprite* mark = phone.Length() > 0 ? GetImage(KPhoneMarkSet, 4) : nullptr;
        if (mark) iCanvas->DrawSpriteInRect(box, mark, -1, 0);
        else iCanvas->DrawRect(box, 0, 0);
        row.right = box.left - 2;
    }
    // The category's icon.
    if (iCategoryIcons) {
        const int32_t column = RectHeight(row) >= 32 ? 32 : 22;
        TRect box(row.left, row.top, row.left + column, row.bottom);
        CPoiCategories* categories = iEngine.Categories();
        const int32_t shown = categories ? ShownPoiCategory(*categories, poi->iCategory) : poi->iCategory;
        if (const CSprite* icon = iEnvironment ? iEnvironment->GetPoiIcon(shown, 0, 0) : nullptr) {
            // Icons 16 wide are set on a coloured field: a 20 by 20 square in colour 0, shrunk to
            // 18 by 18 for the category's colour, with the icon 1 further in. That leaves 2 on
            // each side, 2 + 16 + 2 = 20.
            if (icon->Width() == 16) {
                TRect square = CentreRect(box, TPoint(20, 20));
                iCanvas->FillRect(square, 0, KFlatFill);
                square.Shrink(1, 1);
                const int32_t colour = categories && categories->Valid(shown) && categories->Entry(shown).iColour >= 0
                                           ? categories->Entry(shown).iColour
                                           : KIconSquareColour;
                iCanvas->FillRect(square, colour, KFlatFill);
                iCanvas->DrawSprite(TPoint(square.left + 1, square.top + 1), icon, 1);
            } else {
                iCanvas->DrawSpriteInRect(box, icon, -1, 0);
            }
        }
        row.left = box.right + 2;
    }
    // The name, with the price's age in a fuel-price list.
    Tbuf<256> name;
    iEngine.GetName(name, aIndex);
    TRect nameBox = row;
    if (h <= 120) nameBox.top += 1, nameBox.bottom += 1;
    if (priceList && poi->iFuelPrice > 0 && poi->iPriceDate) {
        // Makes room for the age in brackets. A name of 10 characters stays whole, while "Station
        // Road" with 12 becomes "Station R...".
        if (name.Length() > 10) {
            name.SetLength(9);
            name.Append(Tptr("..."));
        }
        Tbuf<64> age;
        FormatPriceAge(*this, poi->iPriceDate, age);
        name.Append(Tptr(" ("));
        name.Append(age);
        name.AppendChar(')');
    }
    DrawItemText(nameBox, name, aFontSize, 0, KTextMiddle);
}

void CBrowsePoi::DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot, const int32_t* aIndex) {
    CGenericBrowserGadget::DescribeHotspotForScript(aWriter, aHotspot, aIndex);
    // The base class has already described the hotspot; the distance is added just for list rows,
    // using the same mapping from hotspot to row as FocusedRow.
    if (!aIndex || *aIndex < KFirstRow || *aIndex >= KFirstRow + CGenericBrowserGadget::KMaxRows) return;
    const int32_t row = iFirstShown + *aIndex - KFirstRow;
    if (row >= ShownCount()) return;
    aWriter.WriteInt("distance", iEngine.DistanceAt(row));
    Tbuf<32> distance;
    // Uses the same format arguments as DrawItem, so a script reads the text that the row shows.
    FormatDistance(distance, iEngine.DistanceAt(row), 2, nullptr);
    aWriter.WriteString("distance_text", distance.PtrZ());
}

}  // namespace destpoi
