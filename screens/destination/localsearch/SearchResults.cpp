/*
 * Runs a local search from the request record to the choice handed back in it. The first page is
 * fetched through the service call screen and parsed into iResults; later pages come quietly in
 * the background, or through that screen when the user pages ahead of them. Screens opened from
 * here report back through ChildResult, while Update polls for the background reply. iSeeAll,
 * iItemCountValue and iShowWhenIn tie the held results to the rows on show and must change
 * together. Before closing, the outcome is written to the request, which belongs to the caller
 * unless Start was given none.
 */
#include "screens/destination/localsearch/SearchResults.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "foundation/geometry/MapDistance.h"
#include "poi/PoiText.h"
#include "routing/route/Route.h"
#include "tracking/GpsTracker.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/localsearch/LocalSearchService.h"
#include "app/environment/EnvironmentOnline.h"
#include "services/backend/AmbroskRequest.h"
#include "services/backend/AmbroskRequestsExecutor.h"

namespace localsearch {

namespace {

constexpr int32_t KTextContinue = 6;       // StrContinue
constexpr int32_t KTextSeeAll = 689;       // StrPlimseySeeAllResults
constexpr int32_t KTextSponsored = 682;    // StrPlimseySponsored
constexpr int32_t KTextRating = 685;       // StrPlimseyDetailRatingText
constexpr int32_t KTextConnFailed = 1218;  // StrCommErrorConnFailed
constexpr int32_t KFlashConnection = 1500;
constexpr int32_t KKindImages = 496;  // the distance kinds' icons
constexpr int32_t KStarImages = 216;  // a rating's stars, by their count
constexpr int32_t KResultLocationKind = 6;
constexpr int32_t KNearRouteMetres = 1500;   // nearer counts as near, farther from the route as away
// Wider than the near limit, yet with the same outcome beyond it: a result 1700 m off is found on
// the route and then classed as away, just like one not found.
constexpr int32_t KRouteSearchMetres = 2000; // how far from the route a result is projected onto it

constexpr int32_t KSilent = 2;  // the request core's display kind of failures not shown

}  // namespace

// The selector record is only let go, not deleted; it belongs to whoever set it.
void TLocalSearchRequest::Reset() {
    iText.SetLength(0);
    iCentre = TPoint();
    iOption = 0;
    iNearText.SetLength(0);
    iSelector = nullptr;
    iExitAll = iChosen = iResultOffset = iCancelled = 0;
}

void CDetailsLanguageTexts::Text(int32_t aTextId, Tdes& aOut) { aOut.CopyZ(iGadget.GetText(aTextId)); }

void CDetailsLanguageTexts::RatingText(int32_t aStars, Tdes& aOut) {
    FillTemplate(iGadget.GetText(KTextRating), &aStars, 1, nullptr, 0, aOut);
}

// For an id that is no content provider, both outputs keep their old values. Id 2 gives entry 6,
// so the name reads "6".
bool CDetailsLanguageTexts::ContentProvider(int32_t aId, Tdes& aName, int32_t& aImage) {
    if (!iProvider.IsContentProvider(aId)) return false;
    // The language's table of content providers is not installed on this
    // unit: the entry's number stands for the name.
    aName.Format("%d", iProvider.ContentProviderTextEntry(aId));
    aImage = iProvider.ContentProviderImage(aId);
    return true;
}

// Fills %d and %s from two separate lists, each in its own order: "%d-%d of %s" with 1, 6 and
// "pizza" becomes "1-6 of pizza". A placeholder with no value left vanishes. The output is emptied
// first, so it must not be one of the texts passed in.
void FillTemplate(const char* aTemplate, const int32_t* aNumbers, int32_t aNumberCount, const Tdes* const* aTexts,
                  int32_t aTextCount, Tdes& aOut) {
    aOut.SetLength(0);
    if (!aTemplate) return;
    int32_t number = 0, text = 0;
    for (const char* p = aTemplate; *p; ++p) {
        if (p[0] == '%' && p[1] == 'd') {
            if (number < aNumberCount) aOut.AppendNum(aNumbers[number++]);
            ++p;
        } else if (p[0] == '%' && p[1] == 's') {
            if (text < aTextCount && aTexts[text]) {
                // A text too long for the room left is cut to it: with a capacity of 16 and 10
                // characters written, 5 more fit. A negative room is taken as 0.
                const int32_t room = aOut.MaxLength() - aOut.Length() - 1;
                Tptr part;
                aOut.Append(aTexts[text]->Length() > room ? aTexts[text]->Left(part, std::max(room, 0)) : *aTexts[text]);
            }
            // Counted even when the text is null, so that later placeholders keep their own texts.
            ++text;
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            aOut.AppendChar('%');
            ++p;
        } else if (aOut.Length() + 1 < aOut.MaxLength()) {
            aOut.AppendChar(uint8_t(*p));
        }
    }
}

CSearchResultGadget::CSearchResultGadget(CGameEnvironment* aEnvironment) : CGenericBrowserGadget(aEnvironment) {
    iClassName = "CSearchResultGadget";
    iResults.reserve(64);
}

CSearchResultGadget::~CSearchResultGadget() { ReleaseBackground(); }

// The handler was given the request by reference when it was sent, so it is closed and deleted
// before the request. The pointers are cleared because this runs on closing and again in the
// destructor.
void CSearchResultGadget::ReleaseBackground() {
    CancelBackgroundFetch();
    if (iBackHandler) iBackHandler->Close();
    delete iBackHandler;
    iBackHandler = nullptr;
    delete iBackRequest;
    iBackRequest = nullptr;
}

void CSearchResultGadget::CloseWithResult(int32_t aCode) {
    // The handler belongs to the back end, which may end before the screen
    // object does.
    ReleaseBackground();
    CGenericBrowserGadget::CloseWithResult(aCode);
}

// The fallback covers a list without a page size yet. It also keeps the remainders by Rows()
// further down from dividing by 0.
int32_t CSearchResultGadget::Rows() const { return PageSize() > 0 ? PageSize() : KDefaultCompactRows; }

void CSearchResultGadget::Start(void* aParameters) {
    if (aParameters) {
        // The caller's record is kept by pointer and written to until the list closes, so it must
        // live that long. Without one, iOwnRequest takes the outcome.
        iRequest = static_cast<TLocalSearchRequest*>(aParameters);
    } else {
        iOwnRequest.Reset();
        iRequest = &iOwnRequest;
    }
    iService = LocalSearchService(iEnvironment);
    iPageOffset = 0;
    Prepare();
    FirstSearch();
}

void CSearchResultGadget::InitList() {
    SetFlags(KBrowseList);
    SetTitleColourScheme(0);
    SetDoneButtonText(8);  // StrCancel
    SetLiteralTitle(iTitle.PtrZ());
    // Passing the first shown row keeps the list's place when the screen is prepared again after
    // another screen closes.
    SetItemCount(iItemCountValue, FirstShown());
}

// Holds what every page of one search has in common. The callers add iCount, iFirst and
// iFirstPage.
TServiceCall CSearchResultGadget::BaseCall() const {
    TServiceCall call;
    call.iKind = TServiceCall::EKindSearch;
    call.iProviderKind = iService ? iService->GetProvider().ProviderKind() : KProviderPlaces;
    call.iText.Copy(iQuery);
    if (iService) call.iCountry.Copy(iService->CountryText());
    Tbuf<16> language;
    if (iEnvironment) iEnvironment->CurrentLanguageCode(language);
    // A longer code is cut to its first two characters, so "en-GB" would be sent as "en".
    if (language.Length() > 2) language.SetLength(2);
    call.iLanguage.Copy(language);
    call.iLongitude = iCentre.x;
    call.iLatitude = iCentre.y;
    // A search near a chosen place carries that place's name.
    call.iNear = iRequest && iRequest->iNearText.Length() > 0 ? 1 : 0;
    if (call.iNear && iRequest) call.iNearText.Copy(iRequest->iNearText);
    return call;
}

void CSearchResultGadget::FirstSearch() {
    if (!iRequest) return;
    iQuery.Copy(iRequest->iText);
    iCentre = iRequest->iCentre;
    // A centre of (0, 0) stands for none given; the search is then made around the display
    // position.
    if (iCentre.x == 0 && iCentre.y == 0) GetDisplayPosition(iCentre);
    ClearResults();
    iCall.ClearResult();
    iCall.iCall = BaseCall();
    iCall.iCall.iCount = Rows();
    iCall.iCall.iFirst = 0;
    iCall.iCall.iFirstPage = 1;
    ++iRequests;
    // The call record is a member because the opened screen works on it after this method returns.
    // The answer is handled in FirstSearchDone.
    OpenGadget(KServiceCallGadget, &iCall, KCodeFirstSearch);
}

void CSearchResultGadget::FirstSearchDone() {
    if (!iRequest) return;
    const COstragArg* payload = iCall.Reply();
    if (iCall.iFailed || !payload) {
        // With nothing to show, the screens that led here are asked to close too. iExitFlag is for
        // the error dialog: when it returns with KCodeError, ChildResult closes the list.
        iRequest->iExitAll = 1;
        iExitFlag = 1;
        if (iCall.iCheck == EReplyError && payload) {
            ShowError(payload);
            // The list stays open beneath the dialog; without a dialog it closes at once below.
            return;
        }
        ShowConnectionMessage();
        ClearResults();
        Close();
        return;
    }
    TSearchReplyHead head;
    ReadSearchHead(*payload, head);
    iTotal = head.iTotal;
    iSetKey.Copy(head.iKey);
    iCaption.Copy(head.iCaption);
    ParseReply(*payload);
    // Reached only after an answer, so failed searches leave no trace in the history.
    if (iService) iService->AddToHistory(iQuery);
    const int32_t rows = Rows();
    const int32_t held = HeldCount();
    // When less than a page came but more exist, an extra row after the results offers the rest.
    // With 6 rows, 4 held and 30 in total, iSeeAll is 4 and the list has 5 rows.
    iSeeAll = held < rows && iTotal > held ? held : -1;
    // Otherwise the list is as long as it may become, not as long as what is held, so the user can
    // page on before the rows are in.
    iItemCountValue = iSeeAll >= 0 ? iSeeAll + 1 : std::min(rows * KPagesHeld, iTotal);
    // With the extra row on show, nothing more is fetched until the user asks for it.
    if (iTotal > held && iSeeAll < 0) StartBackgroundFetch();
    UpdateTitle();
    Prepare();
}

void CSearchResultGadget::ShowConnectionMessage() { FlashTextById(KTextConnFailed, KFlashConnection); }

// Appends to the results already held, up to the limit of KPagesHeld pages. An entry that cannot
// be read is skipped, so fewer may be added than the reply carries.
void CSearchResultGadget::ParseReply(const COstragArg& aPayload) {
    TSearchReplyHead head;
    ReadSearchHead(aPayload, head);
    if (!head.iResults) return;
    const int32_t limit = Rows() * KPagesHeld;
    const int32_t take = std::min(head.iResults->Count(), limit - HeldCount());
    const int32_t provider = iService ? iService->GetProvider().ProviderKind() : KProviderPlaces;
    for (int32_t i = 0; i < take; ++i) {
        TSearchResultItem item;
        if (!ReadResult(*head.iResults->ItemAt(i), provider, item)) continue;
        // Worked out once, on arrival. The stored distance and kind do not follow the vehicle
        // afterwards.
        ComputeDistance(item);
        if (HeldCount() < limit) iResults.push_back(item);
    }
}

// Starts from the straight distance and replaces it only for a result on or beside the route
// ahead. aRouteReference is the length of route still to go; without a usable route or with 0 to
// go, the straight distance stands.
void ClassifyResultDistance(const TPoint& aCentre, IRoute* aRoute, int32_t aRouteReference, TSearchResultItem& aItem) {
    const TPoint point(aItem.iLongitude, aItem.iLatitude);
    const int32_t straight = MapDistance(aCentre, point);
    aItem.iDistanceKind = KDistanceStraight;
    aItem.iDistance = straight;
    const int32_t b = aRouteReference;
    if (!aRoute || aRoute->NodeCount() < 2 || b <= 0) return;
    if (straight < KNearRouteMetres) aItem.iDistanceKind = KDistanceNear;
    int32_t p = 0, node = -1, shape = 0;
    TPoint on;
    // Gives the distance from the route, negative when none is found within reach, and sets p to
    // the route left from that spot to the end. So p at or above b means the spot lies behind.
    const int32_t c = aRoute->ProjectPosition(point, &p, KRouteSearchMetres, 0, -1, &on, &node, &shape);
    // Far from the route, or where the route has already passed.
    if (c < 0 || c > KNearRouteMetres || p >= b || node < 0 || node >= aRoute->NodeCount()) {
        aItem.iDistanceKind = KDistanceAway;
        return;
    }
    const TDetourAllowance allowance = DetourAllowanceByRoadClass(aRoute->Node(node).iClass);
    // Too far off for the class of road at that node: near, without the closer test.
    if (c >= allowance.iFirst) {
        aItem.iDistanceKind = KDistanceNear;
        return;
    }
    int32_t reached = -1;
    // Sets p again for the place reached, which is why p is compared with b a second time.
    const int32_t r = aRoute->DistanceToRoute(point, on, node, allowance.iSecond, &reached, &p);
    if (r < 0) {
        aItem.iDistanceKind = KDistanceNear;
    } else if (p >= b) {
        aItem.iDistanceKind = KDistanceAway;
    } else if (r == 0) {
        aItem.iDistanceKind = KDistanceOnRoute;
        // With 5000 m to go and 3200 m left from the result, it lies 1800 m ahead.
        aItem.iDistance = b - p;
    } else {
        aItem.iDistanceKind = KDistanceBesideRoute;
        // The way off the route is added: 150 m beside it, the same example gives 1950.
        aItem.iDistance = c + b - p;
    }
}

// Returns 0 and a null route when there is none to measure by; DrawItem takes a result above 0 as
// the sign that a route exists.
int32_t CSearchResultGadget::RouteReference(IRoute*& aRoute) const {
    aRoute = nullptr;
    CRoute* route = iEnvironment && iEnvironment->HasRoute() ? iEnvironment->GetRoute() : nullptr;
    if (!route || route->NodeCount() < 2) return 0;
    aRoute = route;
    // Driving the route: what is left of it; else the whole planned route.
    CGpsTracker* tracker = iEnvironment->GetGpsTracker();
    if (tracker && tracker->HasValidFix() && tracker->IsFollowingRoute()) return tracker->GetDistanceToDestination();
    return route->GetTotalLength();
}

void CSearchResultGadget::ComputeDistance(TSearchResultItem& aItem) const {
    IRoute* route = nullptr;
    const int32_t b = RouteReference(route);
    ClassifyResultDistance(iCentre, route, b, aItem);
}

void CSearchResultGadget::StartBackgroundFetch() {
    const int32_t rows = Rows();
    // One fetch at a time, and none once the page limit or the total is reached.
    if (iPending || HeldCount() >= rows * KPagesHeld || HeldCount() >= iTotal || !iEnvironment) return;
    CAmbroskServicesManager* manager = iEnvironment->GetServicesManager();
    CEnvironmentOnline* online = iEnvironment->Online();
    if (!manager || !online) return;
    if (!iBackHandler) {
        iBackHandler = new CAmbroskServiceRequestHandler(*manager);
        if (!iBackHandler) return;
        iBackHandler->Register(*online);
    }
    if (!iBackRequest) iBackRequest = new CAmbroskRequest();
    if (!iBackRequest) return;
    TServiceCall call = BaseCall();
    // Asks for just enough to end on a page boundary: with 6 rows and 8 held it asks for 4, with
    // 12 held for a full 6.
    call.iCount = rows - HeldCount() % rows;
    call.iFirst = HeldCount() + iPageOffset;
    call.iFirstPage = 0;
    // Without a sent request iPending stays 0, so a later call can try again.
    if (!SetupLocalSearchRequest(*iBackRequest, *manager, call, &online->Connection())) return;
    // Quietly: a page that does not come is asked for again when needed.
    iBackRequest->iErrorDisplayKind = KSilent;
    ++iRequests;
    if (iBackHandler->SendRequest(*iBackRequest) == 1) iPending = 1;
}

void CSearchResultGadget::TakeBackgroundReply() {
    // Cleared whatever the reply holds, so that the next fetch is not blocked by this one.
    iPending = 0;
    // Taking the reply passes its ownership here; it is freed on every way out.
    std::unique_ptr<COstragMsg> reply(iBackHandler ? iBackHandler->TakeTaggedReply() : nullptr);
    const bool done = iBackHandler && iBackHandler->Status() == ERequestRunning && reply;
    TPlimseyServiceCall answer;
    answer.iCall.iKind = TServiceCall::EKindSearch;
    if (done && answer.TakeAnswer(reply.get())) {
        ParseReply(*answer.Reply());
        // While the see-all row is on show the count stays as it is, since that row must remain
        // the last.
        if (iSeeAll < 0) iItemCountValue = std::min(Rows() * KPagesHeld, iTotal);
    }
    const int32_t target = iShowWhenIn;
    // Taken and cleared before the page is turned, so that one request to page on is served once.
    iShowWhenIn = -1;
    if (target >= 0) {
        // The user paged on while the page was under way.
        if (HeldCount() > target) ShowPageAt(target);
        else PageUp();
        UpdateTitle();
        return;
    }
    ApplyItemCount(FirstShown());
}

void CSearchResultGadget::CancelBackgroundFetch() {
    if (iPending && iBackHandler) iBackHandler->Reset();
    iPending = 0;
    // A page turn waiting for the dropped reply is forgotten with it.
    iShowWhenIn = -1;
}

void CSearchResultGadget::Update() {
    // A pending request whose handler has gone idle is finished, well or badly; this is where the
    // background reply is noticed.
    if (iPending && iBackHandler && iBackHandler->IsIdle()) TakeBackgroundReply();
    CGenericBrowserGadget::Update();
}

void CSearchResultGadget::ApplyItemCount(int32_t aFirst) { SetItemCount(iItemCountValue, aFirst); }

void CSearchResultGadget::ShowMore() {
    const int32_t rows = Rows();
    // From the see-all row the same page is filled up, so the place stays; otherwise the next page
    // is wanted. This is read before iSeeAll is cleared.
    const int32_t target = iSeeAll < 0 ? FirstShown() + rows : FirstShown();
    iSeeAll = -1;
    iItemCountValue = std::min(iTotal, rows * KPagesHeld);
    UpdateTitle();
    // The last page may be short: with 6 rows, target 12 and 15 rows in all, 15 are needed rather
    // than 18.
    const int32_t needed = std::min(iItemCountValue, target + rows);
    if (HeldCount() >= needed) {
        // Keeps a few pages in hand: with 6 rows and row 6 shown first, more is fetched while
        // fewer than 24 are held.
        if (!iPending && HeldCount() < iTotal && HeldCount() < FirstShown() + 3 * rows) StartBackgroundFetch();
        ShowPageAt(target);
        return;
    }
    if (iPending) {
        // The page is under way in the background: turned to when it is in.
        iShowWhenIn = target;
        ApplyItemCount(FirstShown());
        return;
    }
    // Kept for MoreDone, which turns to this row when the call screen returns.
    iShowWhenIn = target;
    iCall.ClearResult();
    iCall.iCall = BaseCall();
    // Fetches the wanted page and one beyond it, ending on a page boundary: with 6 rows and 8 held
    // it asks for 10, which makes 18.
    iCall.iCall.iCount = 2 * rows - HeldCount() % rows;
    iCall.iCall.iFirst = HeldCount() + iPageOffset;
    iCall.iCall.iFirstPage = 0;
    ++iRequests;
    OpenGadget(KServiceCallGadget, &iCall, KCodeMore);
}

void CSearchResultGadget::MoreDone() {
    const int32_t target = iShowWhenIn;
    iShowWhenIn = -1;
    const COstragArg* payload = iCall.Reply();
    // Unlike a failed first search, this leaves the list open with the results it already has.
    if (iCall.iFailed || !payload) {
        if (iCall.iCheck == EReplyError && payload) ShowError(payload);
        else ShowConnectionMessage();
        UpdateTitle();
        ApplyItemCount(FirstShown());
        return;
    }
    ParseReply(*payload);
    if (HeldCount() < iTotal) StartBackgroundFetch();
    ShowPageAt(target >= 0 ? target : FirstShown());
}

void CSearchResultGadget::ShowPageAt(int32_t aTarget) {
    // Limited to the last row, and to 0 for an empty list. The count is applied before turning so
    // that the list accepts the row.
    const int32_t index = std::min(aTarget, std::max(0, iItemCountValue - 1));
    ApplyItemCount(index);
    ShowItemPage(index);
    UpdateTitle();
}

void CSearchResultGadget::PageDown() {
    // Nothing follows the last page, unless the see-all row is there to be opened up.
    if (FirstShown() + Rows() >= iItemCountValue && iSeeAll < 0) return;
    ShowMore();
}

void CSearchResultGadget::UpdateTitle() {
    const int32_t rows = Rows();
    const int32_t limit = iSeeAll >= 0 ? iSeeAll : HeldCount();
    // Rows count from 1: with 6 rows, row 6 first and 10 held, the title shows 7 and 10. An empty
    // list gives 0 and 0, and the see-all row is not counted.
    const int32_t numbers[2] = {std::min(FirstShown() + 1, HeldCount()), std::min(FirstShown() + rows, limit)};
    const Tdes* texts[1] = {&iQuery};
    const int32_t titleId = iService ? iService->GetProvider().ResultListTitleId() : 672;
    FillTemplate(GetText(titleId), numbers, 2, texts, 1, iTitle);
    SetLiteralTitle(iTitle.PtrZ());
}

void CSearchResultGadget::ShowError(const COstragArg* aErrorPayload) {
    // A member, as the dialog uses the record after this method has returned; it is cleared of the
    // previous error first.
    iQueryRecord = TParamsQueryGadget();
    const int32_t code = aErrorPayload ? ErrorCode(*aErrorPayload) : 0;
    iQueryRecord.Set(TParamsQueryGadget::KError, ErrorTextId(code), -1, nullptr, nullptr);
    // One button: Continue.
    iQueryRecord.iAffirmativeText = KTextContinue;
    iQueryRecord.iNegativeText = -1;
    OpenGadget(KQueryGadget, &iQueryRecord, KCodeError);
}

void CSearchResultGadget::ChildResult(int32_t aCode) {
    switch (aCode) {
        case KCodeFirstSearch: FirstSearchDone(); return;
        case KCodeMore: MoreDone(); return;
        case KCodeDetails: Prepare(); return;
        case KCodeStepper:
            // The stepper's choice: every screen closes on an exit, the list
            // returns a chosen result, else it stays.
            if (iRequest && iExitFlag) {
                iRequest->iExitAll = 1;
                ClearResults();
                Close();
                return;
            }
            if (iRequest && iChosenFlag && iChosenIndex >= 0 && iChosenIndex < HeldCount()) {
                // The index was checked again because it came back from another screen.
                ReturnChosen(iChosenIndex);
                return;
            }
            Prepare();
            return;
        case KCodeError:
            // Set by a failed first search; MoreDone does not set it, so the user returns to the
            // list after its errors.
            if (iExitFlag) {
                ClearResults();
                Close();
            }
            return;
        default: CGenericBrowserGadget::ChildResult(aCode); return;
    }
}

// Reports a cancel, whereas OnButton2 asks for all the search screens to close.
void CSearchResultGadget::OnCancel() {
    if (iRequest) iRequest->iCancelled = 1;
    ClearResults();
    Close();
}

void CSearchResultGadget::OnButton2() {
    if (iRequest) iRequest->iExitAll = 1;
    ClearResults();
    Close();
}

void CSearchResultGadget::SelectItem(int32_t aIndex) {
    // The see-all row's index equals the number of results held, so it must be caught before the
    // range check turns it away.
    if (aIndex == iSeeAll) {
        ShowMore();
        return;
    }
    if (aIndex < 0 || aIndex >= HeldCount()) return;
    Choose(aIndex);
}

void CSearchResultGadget::Choose(int32_t aIndex) {
    iChosenIndex = aIndex;
    iChosenFlag = 1;
    if (!iRequest) return;
    // With the preview on selection (the default) the result is shown in
    // the stepper first.
    if (SettingsWord(KWordPreview)) {
        // Cleared so that an exit left from earlier cannot close the list when the stepper
        // returns. The stepper sets both flags anew through MarkChosen.
        iExitFlag = 0;
        OpenGadget(KStepperGadget, this, KCodeStepper);
        return;
    }
    ReturnChosen(aIndex);
}

// Needs a request and an index in range; both callers check them first.
void CSearchResultGadget::ReturnChosen(int32_t aIndex) {
    iRequest->iChosen = 1;
    // A reference into iResults, so it must not be used after ClearResults below.
    const TSearchResultItem& result = iResults[size_t(aIndex)];
    // The result snapped to the map, for the selector that opened the search.
    TLocation location;
    const bool placed = iEnvironment && iEnvironment->ResolveLocation(location, TPoint(result.iLongitude, result.iLatitude),
                                                                        KResultLocationKind, 12, &result.iName, 0, 0);
    if (placed) location.iTitle.Copy(result.iName);
    if (TParamsLocationSelector* record = iRequest->iSelector) {
        if (placed) record->iLocation = location;
        // A result that cannot be placed on the map reaches the selector as a cancel, with its old
        // location untouched.
        record->iCancelled = placed ? 0 : 1;
    }
    if (!placed) iRequest->iChosen = 0;
    ClearResults();
    Close();
}

void CSearchResultGadget::ClearResults() {
    // First, so that a reply still under way is not added to the emptied list.
    CancelBackgroundFetch();
    iResults.clear();
    iItemCountValue = 0;
    iSeeAll = -1;
}

const char* CSearchResultGadget::GetItemText(int32_t aIndex) {
    if (aIndex == iSeeAll) return GetText(KTextSeeAll);
    if (aIndex < 0 || aIndex >= HeldCount()) return "";
    // The text returned lives in iRowText and lasts until the next call or the next drawn row.
    iRowText.Copy(iResults[size_t(aIndex)].iName);
    return iRowText.PtrZ();
}

void CSearchResultGadget::DrawEmptyList(const TRect& aRect) {
    Tbuf<128> text(GetText(KTextNoMatches));
    DrawEmptyText(aRect, text);
}

// The icon takes its part from the left of the row and the badge from the right; the text is drawn
// last in what remains.
void CSearchResultGadget::DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) {
    DrawRowBackground(aRect, aFocused);
    if (aIndex == iSeeAll) {
        iRowText.Copy(Tptr(" "));
        iRowText.Append(Tptr(GetText(KTextSeeAll)));
        DrawItemText(aRect, iRowText, aFontSize, 1, 0);
        return;
    }
    if (aIndex < 0 || aIndex >= HeldCount()) return;
    const TSearchResultItem& item = iResults[size_t(aIndex)];
    TRect row = aRect;
    // Images in their own colours: the text colours' map (left on by the
    // rows drawn before) is set aside while they are drawn.
    uint8_t textMap[KPaletteSize];
    const bool mapped = iCanvas && iCanvas->ColourMapOn();
    // Copied, since the canvas's own map is cleared next and has to be put back for the text.
    if (mapped) std::memcpy(textMap, iCanvas->ColourMap(), sizeof textMap);
    if (iCanvas) iCanvas->ClearColourMap();
    // A sponsored result stands out in its own blue.
    if (item.iSponsored && !aFocused && iCanvas) iCanvas->FillRect(row, NearestColourIndex(149, 181, 207), KFlatFill);
    // With a route, the kind of distance as an icon at the left: along the
    // route, with a detour, near the route.
    IRoute* route = nullptr;
    if (RouteReference(route) > 0 && iCanvas) {
        // In a row 20 high the icon is 16 square, centred in a square of 20.
        const int32_t side = RectHeight(row) * 4 / 5;
        const int32_t frame = item.iDistanceKind == KDistanceOnRoute       ? 71
                              : item.iDistanceKind == KDistanceBesideRoute ? 70
                              : item.iDistanceKind == KDistanceNear        ? 69
                                                                           : -1;
        const TRect square(row.left, row.top, row.left + RectHeight(row), row.bottom);
        if (frame >= 0)
            if (const CSprite* image = GetImage(KKindImages, frame))
                iCanvas->DrawSpriteInRect(CentreRect(square, TPoint(side, side)), image, -1, 0);
        // Moved in even when the kind has no icon, so that the texts of all rows line up.
        row.left = square.right;
    }
    // A badge area twice the row's height at the right: the stars, and for
    // a sponsored result the sponsored mark below them (the whole area
    // without a rating). Without the star images the stars are asterisks
    // after the name.
    const int32_t stars = ListStars(item.iRating);
    const CSprite* starImage = stars >= 0 ? GetImage(KStarImages, stars) : nullptr;
    if ((starImage || item.iSponsored) && iCanvas) {
        // At a height of 20 the badge is 40 wide, or wider if the star image with 4 pixels to
        // spare needs it.
        const int32_t width = std::max(2 * RectHeight(row), starImage ? starImage->Size().x + 4 : 0);
        const TRect badge(row.right - width, row.top, row.right, row.bottom);
        const TRect upper(badge.left, badge.top, badge.right, badge.top + RectHeight(badge) / 2);
        const TRect lower(badge.left, upper.bottom, badge.right, badge.bottom);
        if (starImage) {
            // At the image's own size where it fits, centred.
            const TRect area = item.iSponsored ? upper : badge;
            const TPoint size = starImage->Size();
            const bool fits = size.x <= RectWidth(area) && size.y <= RectHeight(area);
            iCanvas->DrawSpriteInRect(fits ? CentreRect(area, size) : area, starImage, -1, 0);
        }
        if (item.iSponsored) {
            const Tbuf<64> sponsored(GetText(KTextSponsored));
            DrawTextFitted(starImage ? lower : badge, sponsored, 0, aFocused ? KIndexWhite : KIndexBlack);
        }
        row.right = badge.left;
    }
    // Restored before the row's text is drawn, as the text depends on it.
    if (mapped) iCanvas->SetColourMap(textMap);
    // Distance, then the name.
    Tbuf<64> distance;
    FormatDistance(distance, item.iDistance, 2, nullptr);  // with the short unit
    iRowText.Copy(Tptr(" "));
    iRowText.Append(distance);
    iRowText.Append(Tptr("  "));
    iRowText.Append(item.iName);
    if (stars >= 0 && !starImage) {
        iRowText.Append(Tptr("  "));
        iRowText.AppendRepeated('*', stars);
    }
    DrawItemText(row, iRowText, aFontSize, 1, 0);
}

void CSearchResultGadget::ShowDetails(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= HeldCount()) return;
    iChosenIndex = aIndex;
    // The flag has no effect on the way back: KCodeDetails only prepares the list again and
    // returns no result.
    iChosenFlag = 1;
    OpenGadget(KDetailsGadget, SelfPointer(), KCodeDetails);
}

}  // namespace localsearch
