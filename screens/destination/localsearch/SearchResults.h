// The local-search results list (gadget 277): runs the first search
// through the service-call task (253), shows the results page by page with
// a see-all row when the back end has more than it sent, fetches further
// pages (in the background through a back-end handler of its own, or
// through the service-call task when the user pages past what is held),
// adds the search text to the history, opens a result's details page (the
// details task, 284) and returns the chosen result as a location on the
// map.
#pragma once
#include <cstdint>
#include <vector>

#include "screens/destination/selector/LocationSelectorRecord.h"
#include "services/localsearch/LocalSearchMessages.h"
#include "services/localsearch/LocalSearchRequest.h"
#include "ui/generic/ListBrowser.h"
#include "ui/generic/QueryDialog.h"

class CAmbroskRequest;
class IRoute;
class CAmbroskServiceRequestHandler;
class CAnyGadget;

namespace localsearch {

class CLocalSearchService;
class CSearchProvider;

// The search handed from the entry screen.
struct TLocalSearchRequest {
    Tbuf<65> iText;
    TPoint iCentre;
    int32_t iOption = 0;
    Tbuf<257> iNearText;
    TParamsLocationSelector* iSelector = nullptr;
    // Written back.
    int32_t iExitAll = 0;
    int32_t iChosen = 0;
    int32_t iResultOffset = 0;
    int32_t iCancelled = 0;
    void Reset();
};

// How a result's distance is measured (its distance kind): along the route
// to a result on it, along the route with the detour to one beside it, near
// the route but off it, away from the route (or behind), and straight from
// the search centre without a route.
enum : int32_t {
    KDistanceOnRoute = 0, KDistanceBesideRoute = 1, KDistanceNear = 2, KDistanceAway = 3, KDistanceStraight = 4
};
// Fills the distance and kind of a result: the straight-line distance from
// aCentre, and with a route (aRouteReference the route's metres still to
// drive, 0 without a route) the distance along the route to the result
// where it lies on the route or beside it ahead.
void ClassifyResultDistance(const TPoint& aCentre, IRoute* aRoute, int32_t aRouteReference, TSearchResultItem& aItem);

// A language text with "%d" and "%s" filled in order from aNumbers and
// aTexts (never used as a printf format).
void FillTemplate(const char* aTemplate, const int32_t* aNumbers, int32_t aNumberCount, const Tdes* const* aTexts,
                  int32_t aTextCount, Tdes& aOut);

// The details page's texts from the language of a screen.
class CDetailsLanguageTexts : public MDetailsTexts {
public:
    CDetailsLanguageTexts(CAnyGadget& aGadget, CSearchProvider& aProvider) : iGadget(aGadget), iProvider(aProvider) {}
    void Text(int32_t aTextId, Tdes& aOut) override;
    void RatingText(int32_t aStars, Tdes& aOut) override;
    bool ContentProvider(int32_t aId, Tdes& aName, int32_t& aImage) override;

private:
    CAnyGadget& iGadget;
    CSearchProvider& iProvider;
};

class CSearchResultGadget : public CGenericBrowserGadget {
public:
    static constexpr int32_t KGadgetNumber = 277;
    static constexpr int32_t KQueryGadget = 24;
    static constexpr int32_t KServiceCallGadget = 253;
    static constexpr int32_t KDetailsGadget = 284;
    static constexpr int32_t KStepperGadget = 283;
    enum : int32_t {
        KCodeFirstSearch = 401000, KCodeMore = 401001, KCodeError = 401002, KCodeStepper = 401003,
        KCodeWait = 401004, KCodeSelector = 401005, KCodeDetails = 7800128
    };
    static constexpr int32_t KPagesHeld = 10;
    static constexpr int32_t KWordPreview = 661;

    explicit CSearchResultGadget(CGameEnvironment* aEnvironment);
    ~CSearchResultGadget() override;

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TLocalSearchRequest); }
    void Update() override;
    void ChildResult(int32_t aCode) override;
    // The background request and its handler end with the list.
    void CloseWithResult(int32_t aCode) override;
    int32_t OnTextChanged() override { return 0; }
    void InitList() override;
    void OnCancel() override;
    void OnButton2() override;
    void SelectItem(int32_t aIndex) override;
    const char* GetItemText(int32_t aIndex) override;
    void DrawEmptyList(const TRect& aRect) override;
    void DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) override;
    void PageDown() override;

    // ---- what the tests, the stepper and the details task read
    int32_t Rows() const;
    int32_t Total() const { return iTotal; }
    int32_t SeeAllIndex() const { return iSeeAll; }
    int32_t HeldCount() const { return int32_t(iResults.size()); }
    const TSearchResultItem& Result(int32_t aIndex) const { return iResults[size_t(aIndex)]; }
    int32_t BackgroundPending() const { return iPending; }
    const Tdes& Title() const { return iTitle; }
    const Tdes& Caption() const { return iCaption; }
    const Tdes& SetKey() const { return iSetKey; }
    int32_t ChosenIndex() const { return iChosenIndex; }
    int32_t ChosenFlag() const { return iChosenFlag; }
    int32_t ExitFlag() const { return iExitFlag; }
    // Service calls asked (the first search, further pages, background pages).
    int32_t Requests() const { return iRequests; }
    CLocalSearchService* Service() const { return iService; }
    // The stepper's side: the result it shows, and what it chose (a
    // resolved result, or an exit).
    void SetChosenIndex(int32_t aIndex) { iChosenIndex = aIndex; }
    void MarkChosen(int32_t aChosen, int32_t aExit) {
        iChosenFlag = aChosen;
        iExitFlag = aExit;
    }
    // What the details task is opened with: a pointer to this list.
    CSearchResultGadget** SelfPointer() {
        iSelf = this;
        return &iSelf;
    }
    // The details page of a result: marks it chosen and opens the details
    // task, which shows the page from its cache or asks the back end.
    void ShowDetails(int32_t aIndex);
    // The more-results step: turns a page, asking for more when needed.
    void ShowMore();

private:
    TServiceCall BaseCall() const;
    void FirstSearch();
    void FirstSearchDone();
    void MoreDone();
    void ParseReply(const COstragArg& aPayload);
    void ComputeDistance(TSearchResultItem& aItem) const;
    // The route a result's distance is measured along (null none) and its
    // metres still to drive.
    int32_t RouteReference(IRoute*& aRoute) const;
    void StartBackgroundFetch();
    void TakeBackgroundReply();
    void CancelBackgroundFetch();
    void UpdateTitle();
    void ShowError(const COstragArg* aErrorPayload);
    void ShowConnectionMessage();
    void Choose(int32_t aIndex);
    void ReturnChosen(int32_t aIndex);
    void ClearResults();
    void ApplyItemCount(int32_t aFirst);
    void ShowPageAt(int32_t aTarget);
    void ReleaseBackground();

    TLocalSearchRequest iOwnRequest;
    TLocalSearchRequest* iRequest = nullptr;
    CLocalSearchService* iService = nullptr;
    Tbuf<256> iTitle;
    Tbuf<65> iQuery;
    TPoint iCentre;
    int32_t iSeeAll = -1;
    int32_t iTotal = 0;
    int32_t iItemCountValue = 0;
    Tbuf<400> iSetKey;
    Tbuf<200> iCaption;
    std::vector<TSearchResultItem> iResults;
    int32_t iChosenIndex = -1;
    int32_t iChosenFlag = 0;
    int32_t iExitFlag = 0;
    int32_t iPageOffset = 0;
    int32_t iPending = 0;
    int32_t iRequests = 0;
    int32_t iShowWhenIn = -1;  // the page to turn to once the background page is in
    TPlimseyServiceCall iCall;
    CAmbroskRequest* iBackRequest = nullptr;                // owned
    CAmbroskServiceRequestHandler* iBackHandler = nullptr;  // owned
    CSearchResultGadget* iSelf = this;                      // for the details task
    TParamsQueryGadget iQueryRecord;
    Tbuf<512> iRowText;
};

}  // namespace localsearch
