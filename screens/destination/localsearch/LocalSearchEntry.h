// The text entry of local search (gadget 278) and the history of search
// texts (gadget 279). The entry takes the selector's local-search record,
// opens the results list with the typed text (or a text taken from the
// history) and hands the outcome back to the selector: a result chosen
// (its location in the selector's record), the results list cancelled, or
// everything left.
#pragma once
#include <cstdint>

#include "screens/destination/localsearch/SearchResults.h"
#include "screens/destination/selector/LocationSelectorRecord.h"
#include "ui/generic/InputScreen.h"
#include "ui/generic/ListBrowser.h"

namespace localsearch {

class CPlimseySearchGadget : public CGenericInputGadget {
public:
    static constexpr int32_t KGadgetNumber = 278;
    static constexpr int32_t KHistoryGadget = 279;
    enum : int32_t { KCodeHistory = 301000, KCodeResults = 301001 };
    static constexpr int32_t KTextHistoryTitle = 676;  // StrPlimseySearchHistoryGadgetTitle
    static constexpr int32_t KTextTitle = 675;         // StrPlimseySearchGadgetTitle

    explicit CPlimseySearchGadget(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsPlimseySearch); }
    void ChildResult(int32_t aCode) override;
    void OnDone() override;
    void OnCancel() override;
    void OnFlagButton() override { OpenHistory(); }

    void OpenHistory();
    // Confirms the typed text and, when it is long enough, searches.
    void Confirm();
    const TLocalSearchRequest& Request() const { return iRequest; }
    const Tdes& Text() const { return iText; }
    void SetText(const Tdes& aText) { iText.Copy(aText); }

private:
    void StartSearch();

    TParamsPlimseySearch iOwnRecord;
    TParamsPlimseySearch* iRecord = nullptr;
    TParamsGenericInputGadget iInput;
    TLocalSearchRequest iRequest;
    Tbuf<403> iSavedText;
    int32_t iHistorySelection = -1;
};

class CPlimseySearchHistoryGadget : public CGenericBrowserGadget {
public:
    static constexpr int32_t KGadgetNumber = 279;

    explicit CPlimseySearchHistoryGadget(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(int32_t); }
    int32_t OnTextChanged() override { return 0; }
    void InitList() override;
    void OnCancel() override;
    void SelectItem(int32_t aIndex) override;
    const char* GetItemText(int32_t aIndex) override;
    void DrawEmptyList(const TRect& aRect) override;

private:
    int32_t* iSelection = nullptr;
    int32_t iOwnSelection = -1;
    CSearchHistory iHistory;
    Tbuf<130> iRow;
};

void AddLocalSearchScreenClasses();

}  // namespace localsearch
