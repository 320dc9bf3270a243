/*
 * Takes a typed text or one picked from the history, passes it to the results gadget, and writes
 * the outcome into the selector's record when that gadget closes. Both child gadgets answer
 * through members passed by address, the history selection and the request, and ChildResult reads
 * the one that belongs to the code the child was opened with. Start has to run first, as it points
 * iRecord at the caller's record or at the gadget's own.
 */
#include "screens/destination/localsearch/LocalSearchEntry.h"
#include "screens/destination/localsearch/SearchResultStepper.h"

#include "app/GameEnvironment.h"
#include "screens/destination/localsearch/HelpMeMenu.h"
#include "screens/destination/localsearch/LocalSearchService.h"
#include "ui/factory/GadgetFactory.h"

namespace localsearch {

namespace {

template <class T> CGadget* New(CGameEnvironment& aEnvironment) { return new T(&aEnvironment); }

}  // namespace

CPlimseySearchGadget::CPlimseySearchGadget(CGameEnvironment* aEnvironment) : CGenericInputGadget(aEnvironment) {
    iClassName = "CPlimseySearchGadget";
}

void CPlimseySearchGadget::Start(void* aParameters) {
    iRecord = aParameters ? static_cast<TParamsPlimseySearch*>(aParameters) : &iOwnRecord;
    iInput.Reset(1);
    iInput.SetInput(1, iRecord->iText);
    iInput.iMaxLength = 64;
    iInput.iTitle.CopyZ(GetText(iRecord->iTitle >= 0 ? iRecord->iTitle : KTextTitle));
    iInput.SetFlagButtonText(KTextHistoryTitle);
    iHistorySelection = -1;
    iSavedText.SetLength(0);
    // Lets the service settle its country and provider before a search. The pointer is null when
    // the service could not be allocated.
    if (CLocalSearchService* service = LocalSearchService(iEnvironment)) service->UpdateState(0);
    CGenericInputGadget::Start(&iInput);
}

void CPlimseySearchGadget::OnDone() { Confirm(); }

void CPlimseySearchGadget::Confirm() {
    // A text shorter than iMinLength does not reach StartSearch, whatever Accept returns.
    if (iText.Length() < iInput.iMinLength) {
        Accept(1);  // says the text is too short
        return;
    }
    if (!Accept(1)) return;
    StartSearch();
}

void CPlimseySearchGadget::OnCancel() {
    // ChildResult sets this to 1 when the results list is cancelled, so leaving the entry itself
    // reports 0.
    if (iRecord) iRecord->iEntryCancelled = 0;
    CGenericInputGadget::OnCancel();
}

void CPlimseySearchGadget::OpenHistory() {
    // Stays -1 unless the history gadget writes an index, which is how ChildResult tells a choice
    // from none.
    iHistorySelection = -1;
    iSavedText.Copy(iText);
    OpenGadget(KHistoryGadget, &iHistorySelection, KCodeHistory);
}

void CPlimseySearchGadget::StartSearch() {
    iRequest.Reset();
    iRequest.iText.Copy(iInput.iText);
    if (iRecord) {
        iRequest.iCentre = iRecord->iCentre;
        iRequest.iSelector = iRecord->iSelector;
        if (iRecord->iSelector && iRecord->iSelector->iCityToLocalSearch)
            iRequest.iNearText.Copy(iRecord->iSelector->iLocation.iCity);
    }
    OpenGadget(CSearchResultGadget::KGadgetNumber, &iRequest, KCodeResults);
}

void CPlimseySearchGadget::ChildResult(int32_t aCode) {
    switch (aCode) {
        case KCodeHistory:
            if (iHistorySelection >= 0) {
                if (CLocalSearchService* service = LocalSearchService(iEnvironment))
                    iText.Copy(service->GetHistory().Get(iHistorySelection));
            }
            Layout();
            return;
        case KCodeResults:
            // A nonzero result offset keeps the entry open and leaves the record untouched.
            if (iRequest.iResultOffset != 0) {
                Layout();
                return;
            }
            if (iRecord) {
                // Cancelling is tested before leaving everything, and it keeps iResultChosen as it
                // was.
                if (iRequest.iCancelled) {
                    iRecord->iEntryCancelled = 1;
                } else if (iRequest.iExitAll) {
                    iRecord->iEntryCancelled = 0;
                    iRecord->iResultChosen = 0;
                } else {
                    iRecord->iResultChosen = iRequest.iChosen;
                }
            }
            CGadget::Close();
            return;
        default: CGenericInputGadget::ChildResult(aCode); return;
    }
}

CPlimseySearchHistoryGadget::CPlimseySearchHistoryGadget(CGameEnvironment* aEnvironment)
    : CGenericBrowserGadget(aEnvironment) {
    iClassName = "CPlimseySearchHistoryGadget";
}

void CPlimseySearchHistoryGadget::Start(void* aParameters) {
    iSelection = aParameters ? static_cast<int32_t*>(aParameters) : &iOwnSelection;
    iHistory.Clear();
    if (CLocalSearchService* service = LocalSearchService(iEnvironment)) {
        const CSearchHistory& history = service->GetHistory();
        // Copied from the last index down, the way LoadHistory refills its list, so the copy keeps
        // the service's order. The entry applies the chosen index to the service's own list, so
        // the two orders must match.
        for (int32_t i = history.Count() - 1; i >= 0; --i) iHistory.PushText(history.Get(i));
    }
    Prepare();
}

void CPlimseySearchHistoryGadget::InitList() {
    SetFlags(KBrowseList);
    SetTitleColourScheme(0);
    SetListCaption(CPlimseySearchGadget::KTextHistoryTitle, -1, -1);
    SetItemCount(iHistory.Count(), 0);
}

void CPlimseySearchHistoryGadget::OnCancel() {
    *iSelection = -1;
    Close();
}

void CPlimseySearchHistoryGadget::SelectItem(int32_t aIndex) {
    // An index outside the list is ignored and the list stays open: with 3 texts, 0 to 2 are
    // taken.
    if (aIndex < 0 || aIndex >= iHistory.Count()) return;
    *iSelection = aIndex;
    Close();
}

// The pointer leads into iRow, which the next call overwrites.
const char* CPlimseySearchHistoryGadget::GetItemText(int32_t aIndex) {
    iRow.Copy(iHistory.Get(aIndex));
    return iRow.PtrZ();
}

void CPlimseySearchHistoryGadget::DrawEmptyList(const TRect& aRect) {
    Tbuf<128> text(GetText(KTextNoMatches));
    DrawEmptyText(aRect, text);
}

// The entry opens its children by number, so its KHistoryGadget and the history class's
// KGadgetNumber must stay equal.
void AddLocalSearchScreenClasses() {
    AddScreenClass(CSearchResultGadget::KGadgetNumber, &New<CSearchResultGadget>);
    AddScreenClass(CPlimseySearchGadget::KGadgetNumber, &New<CPlimseySearchGadget>);
    AddScreenClass(CPlimseySearchHistoryGadget::KGadgetNumber, &New<CPlimseySearchHistoryGadget>);
    AddScreenClass(CSearchResultStepper::KGadgetNumber, &New<CSearchResultStepper>);
    AddScreenClass(helpme::CMenuHelpme::KGadgetNumber, &New<helpme::CMenuHelpme>);
}

}  // namespace localsearch
