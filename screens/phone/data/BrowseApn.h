// CBrowseAPN (gadget 102): one level of the access-point database as a list
// (the phone makers, the countries, or the networks of the chosen country)
// with an extra button for a choice that is not listed. The mobile-data
// set-up opens it with its TParamsBrowseAPN and reads the choice back from
// the record when the list closes: the row and its database id, -1 when the
// list was left, -2 for the extra button.
#pragma once
#include <cstdint>

#include "screens/phone/data/ApnDatabase.h"
#include "ui/generic/ListBrowser.h"

struct TParamsBrowseAPN {
    bluetooth_interface::IApnData* iDatabase = nullptr;  // not owned
    int32_t iLevel = 0;                                  // 0 makers, 1 countries, 2 networks
    int32_t iBackAllowed = 0;
    int32_t iSuggestedRow = -1;
    int32_t iSelected[3] = {-1, -1, -1};
    int32_t iRecordId[3] = {-1, -1, -1};
};

class CBrowseAPN : public CGenericBrowserGadget {
public:
    static constexpr int32_t KGadgetNumber = 102;

    explicit CBrowseAPN(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsBrowseAPN); }
    int32_t OnTextChanged() override;
    void InitList() override;
    void OnCancel() override;
    void SelectItem(int32_t aIndex) override;
    const char* GetItemText(int32_t aIndex) override;
    void OnButton2() override;
    void DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) override;

private:
    int32_t Level() const;
    TParamsBrowseAPN* iParams = nullptr;
    char iRow[128] = {};
};
