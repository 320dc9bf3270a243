// The base of the address lists (cities, streets, crossings): a list
// browser over the address picker's record whose search runs in the
// background on the record's address search, one slice a scheduler pass,
// with what they share: the finder's lifetime, the text kept per level of
// the search and the drawing of a row's text with the country of its place.
#pragma once
#include <cstdint>
#include <memory>

#include "screens/destination/address/AddressPicker.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/generic/ListBrowser.h"

class CLatinKeyboard;

class CAddressList : public CGenericBrowserGadget, public MBackgroundSearchScreen {
public:
    explicit CAddressList(CGameEnvironment* aEnvironment);
    ~CAddressList() override;

    const COSALActive* BackgroundSearch() const override { return iFinder; }
    // A search ended: its first rows go to the standard error stream with
    // the debug settings' [AddressEntry] DescribeRows=true (a test aid).
    int32_t TakeFinderResults() override;
    TParamsAddressPicker* Record() const { return iRecord; }
    // Whether the background search is under way.
    int32_t IsSearching() const;

protected:
    // Makes the finder on first use (in the scheduler) and links the
    // record's search to the open map and the recent addresses.
    void BindSearch();
    void StopSearch();
    // Starts the background search of the typed text (the list busy).
    void StartSearch();
    void KeepText(int32_t aState);
    // The kept text of a level back in the input field (which starts its
    // search).
    void RestoreText(int32_t aState);
    // A row's text from aLeft on: with the country of its place when the
    // map places the point in a known region, else as plain list text.
    void DrawRowText(const TRect& aRect, int32_t aLeft, const Tdes& aText, const TPoint& aPoint, int32_t aFontSize);
    void DescribeRows();

    TParamsAddressPicker* iRecord = nullptr;  // the opener's
    CActiveItemFinder* iFinder = nullptr;     // owned, in the scheduler
    std::unique_ptr<TAddressFinderLink> iLink;
    CLatinKeyboard* iLatin = nullptr;         // owned
    Tbuf<256> iRowText;
};
