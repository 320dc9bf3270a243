// CAddressBrowseCities (gadget 36): the first screen of address entry. The
// user types the beginning of a city name and picks a city of the open map;
// the search runs in the background on the record's address search. With
// the full-postcodes feature the same list takes full postcodes of the
// current map's country (the Netherlands, Great Britain and Singapore from
// their postcode files, Ireland through the location-code converter): a
// postcode pick leaves a plain position in the record. Typing the hidden
// access code opens the calculator when the list closes.
#pragma once
#include <cstdint>
#include <memory>

#include "screens/destination/address/AddressList.h"
#include "screens/destination/address/PostcodeText.h"
#include "search/LocationCodeConverter.h"
#include "search/PostcodeFile.h"

class CAddressBrowseCities : public CAddressList {
public:
    static constexpr int32_t KGadgetNumber = 36;
    static constexpr const char* KCalculatorCode = "..--vimbortek";

    explicit CAddressBrowseCities(CGameEnvironment* aEnvironment);
    ~CAddressBrowseCities() override;

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsAddressPicker); }
    int32_t PointerUp(const TPoint& aPoint) override;
    void ChildResult(int32_t aCode) override;
    void Close() override;

    int32_t OnTextChanged() override;
    void InitList() override;
    void OnCancel() override;
    void SelectItem(int32_t aIndex) override;
    const char* GetItemText(int32_t aIndex) override;
    void DrawEmptyList(const TRect& aRect) override;
    CKeyboard* GetScreenKeyboard() override;

    // ---- what the screen decided (the tests read it)
    int32_t PostcodeMode() const { return iPostcodeMode; }
    int32_t CalculatorRequested() const { return iCalculatorRequested; }
    int32_t IsPostcodeText();
    // Ireland: whether a completion of the typed code resolved, and the
    // completions offered.
    int32_t CodeResolved() const { return iIrishResolved; }

private:
    void ChoosePostcodeMode();
    void ReleasePostcodes();
    void ApplyPostcodeText();
    void ApplyIrishCode();
    // The candidate code of row aRow (Ireland).
    void IrishRowCode(int32_t aRow, Tdes& aOut);
    // Resolves an Irish code into the record's location: 1 when it lies on
    // the road map.
    int32_t ResolveIrishCode(const Tdes& aCode);
    int32_t State() const;
    // Whether the typed text is the access code as this list shows it.
    int32_t IsCalculatorCode() const;

    int32_t iPostcodeMode = EPostcodeNone;
    CPostcodeFile* iPostcodes = nullptr;      // owned, modes 1 to 3
    CLocationCodeConverter* iConverter = nullptr;  // owned, mode 4
    Tbuf<64> iAllowedLast;                    // the characters a code may end in
    int32_t iIrishResolved = 0;
    int32_t iIrishMissing = 0;                // the typed code lacks its last character
    int32_t iCalculatorRequested = 0;
};
