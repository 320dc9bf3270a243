// CAddressStreetBrowser (gadget 37) lists the streets of the city chosen in
// the city list, CAddressCrossingBrowser (gadget 39) the streets that cross
// the chosen street. Both search in the background on the record's address
// search (the streets level, the crossings level) and return the chosen
// location in the record; the street list also leaves the house numbers of
// the chosen street (none, some, a range) for the house-number step.
#pragma once
#include <cstdint>

#include "screens/destination/address/AddressList.h"

class CAddressStreetBrowser : public CAddressList {
public:
    static constexpr int32_t KGadgetNumber = 37;

    explicit CAddressStreetBrowser(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsAddressPicker); }
    int32_t TakeFinderResults() override;
    int32_t OnTextChanged() override;
    void InitList() override;
    void OnCancel() override;
    void SelectItem(int32_t aIndex) override;
    const char* GetItemText(int32_t aIndex) override;
    void DrawEmptyList(const TRect& aRect) override;
    void DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) override;
    CKeyboard* GetScreenKeyboard() override;

    // The row shown first when nothing is typed (-1 until a search ended).
    int32_t InitialRow() const { return iInitialRow; }
    // The icon of a row (image set << 16 | frame), 0 for none.
    int32_t RowIcon(int32_t aIndex);

private:
    int32_t IsCityCentreRow(int32_t aIndex);

    int32_t iInitialRow = -1;
};

class CAddressCrossingBrowser : public CAddressList {
public:
    static constexpr int32_t KGadgetNumber = 39;

    explicit CAddressCrossingBrowser(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsAddressPicker); }
    int32_t OnTextChanged() override;
    void InitList() override;
    void OnCancel() override;
    void SelectItem(int32_t aIndex) override;
    const char* GetItemText(int32_t aIndex) override;
    void DrawEmptyList(const TRect& aRect) override;
    void DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) override;
    CKeyboard* GetScreenKeyboard() override;
};
