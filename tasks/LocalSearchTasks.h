// The invisible screens that run local search's exchanges with the back
// end, each through the server request task (gadget 136) behind its wait
// screen:
//   253  one service call (a search or a details request): the back-end
//        request of kind 4, the reply checked into the caller's record;
//   284  the details page of the result chosen on the results list: from
//        the cache of the last six pages, else asked of the back end; it
//        is then shown;
//   252  one call of the back end's message service, whose text is shown
//        as a flash message.
#pragma once
#include <cstdint>
#include <string>

#include "services/backend/AmbroskRequest.h"
#include "services/localsearch/LocalSearchRequest.h"
#include "tasks/HandleRequestTask.h"
#include "tasks/OnlineRequests.h"
#include "screens/html/HtmlBrowserRecord.h"
#include "tasks/ProceduralGadget.h"
#include "ui/generic/QueryDialog.h"

namespace localsearch {
class CSearchResultGadget;
}

class CTask_PlimseyServiceCall : public CProceduralGadget {
public:
    static constexpr int32_t KGadgetNumber = 253;
    static constexpr int32_t KStepCall = 330001;
    static constexpr int32_t KTextTitle = 695;  // StrPlimseySearch

    explicit CTask_PlimseyServiceCall(CGameEnvironment* aEnvironment);
    // aParameters: the caller's localsearch::TPlimseyServiceCall.
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(localsearch::TPlimseyServiceCall); }
    void Step(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;

    // What the last run sent (for tests and the log).
    const CAmbroskRequest& Request() const { return iRequest; }

private:
    void Fail();

    localsearch::TPlimseyServiceCall* iRecord = nullptr;
    CAmbroskRequest iRequest;
    TOnlineRequest iOnline{iRequest};
    TParamsTaskHandleAmbroskRequest iHandle;
};

class CTask_PlimseyDetails : public CProceduralGadget {
public:
    static constexpr int32_t KGadgetNumber = 284;
    enum : int32_t { KStepAsk = 1004, KStepShow = 1005, KStepError = 1006 };
    static constexpr int32_t KHtmlGadget = TParamsHtmlBrowserGadget::KGadgetNumber;
    static constexpr int32_t KQueryGadget = 24;

    explicit CTask_PlimseyDetails(CGameEnvironment* aEnvironment);
    // aParameters: a pointer to the opener's pointer to the results list.
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(localsearch::CSearchResultGadget*); }
    void Step(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;

    const Tdes& Title() const { return iTitle; }
    const localsearch::TDetailsPage& Page() const { return iPage; }
    // The page's text without its tags: a line break ('|') for each
    // "<br>", empty lines dropped.
    const Tdes& ShownText() const { return iShownText; }
    localsearch::CDetailsCache& Cache() { return iCache; }
    // Details requests sent since the task was made.
    int32_t Requests() const { return iRequests; }

private:
    localsearch::CSearchResultGadget** iOwner = nullptr;
    localsearch::CDetailsCache iCache;
    localsearch::TPlimseyServiceCall iCall;
    TParamsQueryGadget iQuery;
    TParamsHtmlBrowserGadget iHtml;
    std::string iPageUtf8;  // the page the browser shows
    Tbuf<256> iTitle;
    localsearch::TDetailsPage iPage;
    Tbuf<localsearch::KPageSize> iShownText;
    int32_t iResult = -1;
    int32_t iRequests = 0;
};

class CTask_WembicServiceCall : public CProceduralGadget {
public:
    static constexpr int32_t KGadgetNumber = 252;
    static constexpr int32_t KStepCall = 252;
    static constexpr int32_t KTextService = 4171;  // StrWembicService
    static constexpr int32_t KFlashMs = 5000;

    explicit CTask_WembicServiceCall(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    void Step(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;

    // The command line the last good reply made ("FlashMessage|text|5000|").
    const Tdes& CommandLine() const { return iCommand; }

private:
    CAmbroskRequest iRequest;
    TOnlineRequest iOnline{iRequest};
    TParamsTaskHandleAmbroskRequest iHandle;
    Tbuf<300> iCommand;
};

// Page text for the dialog screen: the tags removed, "<br>" its line break
// '|' (empty lines dropped), the common entities written out.
void PageToPlainText(const Tdes& aPage, Tdes& aOut);
