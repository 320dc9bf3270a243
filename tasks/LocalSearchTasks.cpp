#include "tasks/LocalSearchTasks.h"

#include <cstring>

#include <algorithm>
#include <string>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentOnline.h"
#include "foundation/text/Collation.h"
#include "screens/destination/localsearch/LocalSearchService.h"
#include "screens/destination/localsearch/SearchResults.h"

using namespace localsearch;

namespace {

constexpr int32_t KTextContinue = 6;  // StrContinue
constexpr int32_t KRequestKindMessages = 1;
constexpr uint8_t KReplyResult = 6;
constexpr uint8_t KMessageText = 16;

// The back end's request for a run, or false when the unit has no back end
// (offline, or its online services not started).
bool BackEnd(CGameEnvironment* aEnvironment, CAmbroskServicesManager*& aManager, CDataConnection*& aConnection) {
    aManager = aEnvironment ? aEnvironment->GetServicesManager() : nullptr;
    CEnvironmentOnline* online = aEnvironment ? aEnvironment->Online() : nullptr;
    aConnection = online ? &online->Connection() : nullptr;
    return aManager && aConnection;
}

}  // namespace

// ---- 253: one service call --------------------------------------------------------------------------------

CTask_PlimseyServiceCall::CTask_PlimseyServiceCall(CGameEnvironment* aEnvironment) : CProceduralGadget(aEnvironment) {
    iClassName = "CTask_PlimseyServiceCall";
}

void CTask_PlimseyServiceCall::Start(void* aParameters) {
    BeginRun(aParameters);
    iRecord = static_cast<TPlimseyServiceCall*>(aParameters);
    if (!iRecord) {
        Close();
        return;
    }
    Step(KStepCall);
}

void CTask_PlimseyServiceCall::Fail() {
    if (iRecord) iRecord->iFailed = 1;
    Close();
}

void CTask_PlimseyServiceCall::Step(int32_t aCode) {
    if (aCode != KStepCall || !iRecord) return;
    iRecord->ClearResult();
    CAmbroskServicesManager* manager = nullptr;
    CDataConnection* connection = nullptr;
    if (!BackEnd(iEnvironment, manager, connection) ||
        !SetupLocalSearchRequest(iRequest, *manager, iRecord->iCall, connection)) {
        Fail();
        return;
    }
    // The wait screen: the provider's one-moment message under the
    // services' name.
    CLocalSearchService* service = LocalSearchService(iEnvironment);
    const int32_t wait = service ? service->GetProvider().WaitTextId() : 694;
    const int32_t group = service ? service->GetProvider().ServiceGroupTextId() : 1156;
    iHandle.iRequest = &iOnline;
    iHandle.Set(KRequestKind, GetText(group), wait, 0);
    iOnline.SetReplyKind(CRequest::ETypeBackEnd);
    OpenStep(CTask_HandleRequest::KGadgetNumber, &iHandle, aCode);
}

void CTask_PlimseyServiceCall::ChildResult(int32_t aCode) {
    if (aCode != KStepCall || !iRecord) return;
    const COstragArg* answer = dynamic_cast<const COstragArg*>(iHandle.iReply);
    if (iHandle.iStatus != KRequestStatusRunning || !answer) {
        iRecord->iFailed = 1;
    } else {
        iRecord->TakeAnswer(answer);
    }
    Close();
}

// ---- 284: the details page --------------------------------------------------------------------------------

CTask_PlimseyDetails::CTask_PlimseyDetails(CGameEnvironment* aEnvironment) : CProceduralGadget(aEnvironment) {
    iClassName = "CTask_PlimseyDetails";
}

void CTask_PlimseyDetails::Start(void* aParameters) {
    BeginRun(aParameters);
    iOwner = static_cast<CSearchResultGadget**>(aParameters);
    Step(KStepAsk);
}

void CTask_PlimseyDetails::Step(int32_t aCode) {
    CSearchResultGadget* list = iOwner ? *iOwner : nullptr;
    switch (aCode) {
        case KStepAsk: {
            const int32_t index = list ? list->ChosenIndex() : -1;
            CLocalSearchService* service = list ? list->Service() : nullptr;
            if (!list || !service || index < 0 || index >= list->HeldCount()) {
                Close();
                return;
            }
            iResult = index;
            const TSearchResultItem& item = list->Result(index);
            Tptr part;
            iTitle.Copy(item.iName.Left(part, std::min(item.iName.Length(), iTitle.MaxLength() - 1)));
            CDetailsLanguageTexts texts(*this, service->GetProvider());
            iPage.SetLength(0);
            AppendAddressSection(item, texts, iPage);
            iCall.ClearResult();
            iCall.iCall = TServiceCall();
            iCall.iCall.iKind = TServiceCall::EKindDetails;
            iCall.iCall.iProviderKind = service->GetProvider().ProviderKind();
            iCall.iCall.iText.Copy(list->SetKey());
            const int32_t room = iCall.iCall.iText.MaxLength() - 1 - iCall.iCall.iText.Length();
            iCall.iCall.iText.Append(item.iIdentifier.Left(part, std::clamp(item.iIdentifier.Length(), 0, std::max(room, 0))));
            if (const TDetailsHistoryItem* cached = iCache.Find(iCall.iCall.iText)) {
                iPage.Copy(cached->iPage);
                Step(KStepShow);
                return;
            }
            ++iRequests;
            OpenStep(CTask_PlimseyServiceCall::KGadgetNumber, &iCall, KStepAsk);
            return;
        }
        case KStepShow: {
            PageToPlainText(iPage, iShownText);
            // The page in the HTML browser, as UTF-8, titled with the
            // result's name, with a back button and the page buttons.
            iPageUtf8.assign(size_t(iPage.Length()) * 3 + 4, '\0');
            iPage.ToUtf8(iPageUtf8.data(), int32_t(iPageUtf8.size()));
            iPageUtf8.resize(std::strlen(iPageUtf8.c_str()));
            iHtml = TParamsHtmlBrowserGadget();
            iHtml.SetText(Tptr(iPageUtf8.c_str()), 0);
            iHtml.iCharset = 1;
            iHtml.iButtonLayout = 3;
            iHtml.iTitleText = iTitle.PtrZ();
            iHtml.iViewerButtons = 0;
            iHtml.iBackButton = 1;
            OpenStep(KHtmlGadget, &iHtml, KStepShow);
            return;
        }
        default: return;
    }
}

void CTask_PlimseyDetails::ChildResult(int32_t aCode) {
    switch (aCode) {
        case KStepAsk: {
            CSearchResultGadget* list = iOwner ? *iOwner : nullptr;
            if (iCall.iFailed || !iCall.Reply()) {
                if (iCall.iCheck == EReplyError && iCall.Reply()) {
                    iQuery = TParamsQueryGadget();
                    iQuery.Set(TParamsQueryGadget::KError, ErrorTextId(ErrorCode(*iCall.Reply())), -1, nullptr,
                               nullptr);
                    iQuery.iAffirmativeText = KTextContinue;
                    iQuery.iNegativeText = -1;
                    OpenStep(KQueryGadget, &iQuery, KStepError);
                    return;
                }
                iPage.SetLength(0);
                Close();
                return;
            }
            if (!list || !list->Service() || iResult < 0 || iResult >= list->HeldCount()) {
                Close();
                return;
            }
            CDetailsLanguageTexts texts(*this, list->Service()->GetProvider());
            AppendDetailsSections(*iCall.Reply(), list->Result(iResult), iCall.iCall.iProviderKind, texts, iPage);
            iCache.Add(iCall.iCall.iText, iPage);
            Step(KStepShow);
            return;
        }
        case KStepShow:
        case KStepError: Close(); return;
        default: return;
    }
}

void PageToPlainText(const Tdes& aPage, Tdes& aOut) {
    aOut.SetLength(0);
    static const struct {
        const char* iName;
        char iChar;
    } KEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
    const int32_t length = aPage.Length();
    const auto at = [&aPage, length](int32_t aPos) { return aPos < length ? aPage.CharAt(aPos) : 0u; };
    int32_t i = 0;
    while (i < length && aOut.Length() + 1 < aOut.MaxLength()) {
        const uint32_t c = aPage.CharAt(i);
        if (c == '<') {
            std::string tag;
            int32_t end = i + 1;
            for (; end < length && aPage.CharAt(end) != '>'; ++end) {
                const uint32_t t = aPage.CharAt(end);
                if (tag.size() < 8) tag += char(t >= 'A' && t <= 'Z' ? t + 32 : t);
            }
            if ((tag == "br" || tag == "br/") && aOut.Length() > 0 && aOut.CharAt(aOut.Length() - 1) != '|') aOut.AppendChar('|');
            i = end + 1;
            continue;
        }
        if (c == '&') {
            bool taken = false;
            for (const auto& e : KEntities) {
                int32_t n = 0;
                while (e.iName[n] && at(i + n) == uint32_t(uint8_t(e.iName[n]))) ++n;
                if (e.iName[n] == 0) {
                    aOut.AppendChar(uint8_t(e.iChar));
                    i += n;
                    taken = true;
                    break;
                }
            }
            if (taken) continue;
        }
        aOut.AppendChar(c);
        ++i;
    }
}

// ---- 252: the message service -----------------------------------------------------------------------------

CTask_WembicServiceCall::CTask_WembicServiceCall(CGameEnvironment* aEnvironment) : CProceduralGadget(aEnvironment) {
    iClassName = "CTask_WembicServiceCall";
}

void CTask_WembicServiceCall::Start(void* aParameters) {
    BeginRun(aParameters);
    Step(KStepCall);
}

void CTask_WembicServiceCall::Step(int32_t aCode) {
    if (aCode != KStepCall) return;
    CAmbroskServicesManager* manager = nullptr;
    CDataConnection* connection = nullptr;
    if (!BackEnd(iEnvironment, manager, connection)) {
        Close();
        return;
    }
    iRequest.iKind = KRequestKindMessages;
    iRequest.SetupServiceCall(*manager, connection);
    iHandle.iRequest = &iOnline;
    iHandle.Set(KRequestKindMessages, nullptr, KTextService, 0);
    iOnline.SetReplyKind(CRequest::ETypeBackEnd);
    OpenStep(CTask_HandleRequest::KGadgetNumber, &iHandle, aCode);
}

void CTask_WembicServiceCall::ChildResult(int32_t aCode) {
    if (aCode != KStepCall) return;
    const COstragArg* answer = dynamic_cast<const COstragArg*>(iHandle.iReply);
    const COstragArg* result = answer && answer->Type() == COstragArg::ETable ? answer->FindByKey(KReplyResult) : nullptr;
    const COstragArg* text =
        result && result->Type() == COstragArg::ETable ? result->FindByKey(KMessageText) : nullptr;
    iCommand.SetLength(0);
    if (iHandle.iStatus == KRequestStatusRunning && text && text->Type() == COstragArg::EText) {
        Tbuf<256> message;
        text->GetText(message);
        // The external command interface's flash message, as its command
        // line reads; the message is shown for its 5,000 ms.
        iCommand.Copy(Tptr("FlashMessage|"));
        iCommand.Append(message);
        iCommand.Append(Tptr("|5000|"));
        ShowFlashMessage(reinterpret_cast<const char*>(message.PtrZ()), KFlashMs);
    }
    // The reply is not kept past the run.
    delete iHandle.iReply;
    iHandle.iReply = nullptr;
    Close();
}
