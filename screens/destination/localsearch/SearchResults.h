// The local-search results list (gadget 277): runs the first search,
// shows the results page by page with a see-all row when the back end has
// more than it sent, fetches further pages (in the background, on the
// list's next update, or at once behind the list when the user pages past
// what is held), adds the search text to the history, shows a result's
// details page and returns the chosen result as a location on the map.
#pragma once
#include <cstdint>
#include <vector>

#include "screens/destination/selector/LocationSelectorRecord.h"
#include "services/localsearch/LocalSearchMessages.h"
#include "ui/generic/ListBrowser.h"
#include "ui/generic/QueryDialog.h"

namespace localsearch {

class CLocalSearchService;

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

// Runs one service call against the back end: 1 and the reply, or 0 when
// the exchange failed (no address, no connection, not a reply).
class MLocalSearchBackEnd {
public:
    virtual ~MLocalSearchBackEnd() = default;
    virtual int32_t Call(const TServiceCall& aCall, COstragArg& aReply) = 0;
};
// The back end the screens use; null gives the one at the service
// directory's local-search address.
void SetLocalSearchBackEnd(MLocalSearchBackEnd* aBackEnd);
MLocalSearchBackEnd& LocalSearchBackEnd(CGameEnvironment* aEnvironment);

// A language text with "%d" and "%s" filled in order from aNumbers and
// aTexts (never used as a printf format).
void FillTemplate(const char* aTemplate, const int32_t* aNumbers, int32_t aNumberCount, const Tdes* const* aTexts,
                  int32_t aTextCount, Tdes& aOut);

class CSearchResultGadget : public CGenericBrowserGadget {
public:
    static constexpr int32_t KGadgetNumber = 277;
    static constexpr int32_t KQueryGadget = 24;
    static constexpr int32_t KHtmlGadget = 178;
    enum : int32_t {
        KCodeFirstSearch = 401000, KCodeMore = 401001, KCodeError = 401002, KCodeStepper = 401003,
        KCodeWait = 401004, KCodeSelector = 401005, KCodeDetails = 7800128
    };
    static constexpr int32_t KPagesHeld = 10;
    static constexpr int32_t KWordPreview = 661;

    explicit CSearchResultGadget(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    void Update() override;
    void ChildResult(int32_t aCode) override;
    int32_t OnTextChanged() override { return 0; }
    void InitList() override;
    void OnCancel() override;
    void OnButton2() override;
    void SelectItem(int32_t aIndex) override;
    const char* GetItemText(int32_t aIndex) override;
    void DrawEmptyList(const TRect& aRect) override;
    void DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) override;
    void PageDown() override;

    // ---- what the tests and the stepper read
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
    int32_t Requests() const { return iRequests; }
    // The details page of a result: from the cache, else asked of the back
    // end (a failed exchange: false, and the error query when the back end
    // sent an error); the page is then shown.
    bool ShowDetails(int32_t aIndex);
    const Tdes& DetailsPage() const { return iPage; }
    static CDetailsCache& Cache();
    // The more-results step: turns a page, asking for more when needed.
    void ShowMore();
    // Takes the background page now (as the list's next update would).
    void RunBackgroundFetch();

private:
    TServiceCall BaseCall() const;
    bool Exchange(TServiceCall& aCall, COstragArg& aReply, const COstragArg*& aPayload, TReplyCheck& aCheck);
    void FirstSearch();
    void ParseReply(const COstragArg& aPayload);
    void ComputeDistance(TSearchResultItem& aItem) const;
    void StartBackgroundFetch();
    void UpdateTitle();
    void ShowError(const COstragArg* aErrorPayload);
    void Choose(int32_t aIndex);
    void ClearResults();
    void ApplyItemCount(int32_t aFirst);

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
    TParamsQueryGadget iQueryRecord;
    TDetailsPage iPage;
    Tbuf<512> iRowText;
};

}  // namespace localsearch
