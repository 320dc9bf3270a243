// A list screen over a table of names for the list browser's tests: the
// typed text narrows the names by prefix (case-blind), selections, cancels
// and completions are recorded; a navigator at a chosen screen size shows
// it as gadget 310.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/ui/UiTestSupport.h"
#include "ui/generic/ListBrowser.h"

namespace uitest {

class CTestList : public CGenericBrowserGadget {
public:
    static constexpr int32_t KNumber = 310;
    explicit CTestList(CGameEnvironment* aEnvironment);

    void Start(void*) override { Prepare(); }
    int32_t OnTextChanged() override;
    void InitList() override;
    void OnCancel() override { ++iCancels; }
    void SelectItem(int32_t aIndex) override { iSelected.push_back(aIndex); }
    void OnDone() override { ++iDones; }
    const char* GetItemText(int32_t aIndex) override;
    int32_t GetDisplayPosition(TPoint& aOut) override {
        aOut = iPosition;
        return iFixValid;
    }

    // Applies the typed text to the names; the subclass's own search.
    void Filter();
    // Sends a string of characters as commands.
    void Type(const char* aKeys);

    std::vector<std::string> iNames;  // sorted
    std::vector<int32_t> iShown;      // indexes into iNames
    std::vector<int32_t> iSelected;
    int32_t iCancels = 0;
    int32_t iDones = 0;
    int32_t iTextChanges = 0;
    int32_t iFilterOnChange = 1;
    uint32_t iStartFlags = KBrowseList | KBrowseInput;
    TPoint iPosition;
    int32_t iFixValid = 0;
};

// A started navigator of the given size and model with gadget 310 created
// (not shown); Show opens it.
class TListUi {
public:
    TListUi(int32_t aWidth = 480, int32_t aHeight = 272, int32_t aModel = 29);
    CTestList& List() { return *iList; }
    // Turns the multi-keyboard feature off before Show: the list draws its
    // built-in keyboard.
    void BuiltInKeyboard();
    void Show();
    TUiBridge iUi;
    CTestList* iList = nullptr;
};

// Some city names, sorted.
std::vector<std::string> CityNames();

} // namespace uitest
