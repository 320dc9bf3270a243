// CBrowsePostcodes (gadget 126): the user types a full postcode of one
// country and picks it from a list whose rows show the place of each code
// and the code. The Netherlands, Great Britain and Singapore take their
// codes from a postcode file (bisected for the first code not below the
// typed text); Ireland's codes are generated from what was typed and each
// checked with the location-code converter, twelve at most per keystroke
// and within a time budget, six more whenever paging reaches the end.
#pragma once
#include <cstdint>

#include "screens/destination/address/PostcodeText.h"
#include "screens/destination/selector/LocationSelectorRecord.h"
#include "search/LocationCodeConverter.h"
#include "search/PostcodeFile.h"
#include "ui/generic/ListBrowser.h"

class CBrowsePostcodes : public CGenericBrowserGadget {
public:
    static constexpr int32_t KGadgetNumber = 126;
    // Irish candidates asked for per keystroke (a whole code, and fewer
    // characters), and added per page.
    static constexpr int32_t KWantedWhole = 1;
    static constexpr int32_t KWantedPartial = 12;
    static constexpr int32_t KMorePerPage = 6;

    explicit CBrowsePostcodes(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsBrowsePostcodes); }
    void ChildResult(int32_t aCode) override;
    int32_t OnTextChanged() override;
    void InitList() override;
    void OnCancel() override;
    void SelectItem(int32_t aIndex) override;
    const char* GetItemText(int32_t aIndex) override;
    void PageDown() override;
    void DrawEmptyList(const TRect& aRect) override;
    void DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) override;

    // ---- for the tests
    TIrishCandidates& Candidates() { return iCandidates; }
    bool IsIreland() const { return iRecord && iRecord->IsIreland(); }
    int32_t FirstFound() const { return iFirstFound; }

private:
    void Release();
    // The flags of the keyboard for a typed length: 1 when they changed.
    int32_t ApplyKeyboardLengths(int32_t aTyped);
    // The row's code and point: 1 with a point, 0 when it has none.
    int32_t RowCode(int32_t aRow, Tdes& aCode, TPoint& aPoint);

    TParamsBrowsePostcodes* iRecord = nullptr;  // the opener's
    CPostcodeFile iFile;
    CLocationCodeConverter iConverter{KIrishCodeLength};
    Tbuf<64> iAllowed;
    TIrishCandidates iCandidates;
    Tbuf<256> iRowText;
    int32_t iNoPlace = 0;
    int32_t iFirstFound = 0;
};
