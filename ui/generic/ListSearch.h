// A long list search run in steps: CActiveItemFinder drives a list source's
// search one step per scheduler pass while the browser waits busy (no
// paging, no row taps), then hands the results to the browser.
//
// Typing into the browser's input field itself is part of
// CGenericBrowserGadget (ListBrowser.h; the code is in ListSearch.cpp).
#pragma once
#include <cstdint>

#include "foundation/active/Active.h"
#include "foundation/text/Tdes.h"

class CGenericBrowserGadget;

// The operations a list source offers for a search in steps (the address
// data source implements them).
class MListSearchSource {
public:
    virtual void BeginSearch(const Tdes& aText) = 0;
    virtual int32_t SearchStep() = 0;  // non-zero when the search finished
    virtual int32_t ResultCount() = 0;
    virtual int32_t FirstResultIndex() = 0;  // the result to show first
    virtual void CancelSearch() = 0;
    virtual int32_t Level() = 0;
    virtual int32_t LevelResultCount(int32_t aLevel) = 0;

protected:
    ~MListSearchSource() = default;
};

class CActiveItemFinder : public COSALActive {
public:
    enum TState : int32_t { EIdle = 0, EStart = 1, ERunning = 2 };

    // Neither the browser nor the source is owned; aData is kept for the caller.
    CActiveItemFinder(CGenericBrowserGadget* aBrowser, void* aData, MListSearchSource* aSource);

    Tptr Name() const override { return Tptr("CActiveItemFinder"); }
    void DoCancel() override;
    void RunL() override;
    bool RunsWhenRestricted() const override { return false; }

    // Cancels a pending run and starts a search for aText at the next pass.
    int32_t Start(const char* aText);
    // 1 when the source is at level 2, the text is empty and that level has
    // no results (the street list then shows no notice at all).
    int32_t IsIdleAndEmpty();

    int32_t State() const { return iState; }
    void* Data() const { return iData; }
    const Tdes& SearchText() const { return iSearchText; }

private:
    int32_t iState = EIdle;
    CGenericBrowserGadget* iBrowser;
    void* iData;
    Tbuf<256> iSearchText;
    MListSearchSource* iSource;
};
