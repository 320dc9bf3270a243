/*
 * Runs a list's name search in the background and draws its rows. BindSearch makes the finder over
 * the shared record's search source and hands it to the scheduler; it has to run before
 * StartSearch, which without a finder just clears the busy mark. Typed text travels through the
 * record: KeepText stores it under a search level and RestoreText puts it back into the input
 * field. The finder is owned here, while the record belongs to the opener and must outlive the
 * list.
 */
#include "screens/destination/address/AddressList.h"

#include "DataCore/Database/Data.h"
#include <cstdio>
#include <string>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "foundation/active/Active.h"
#include "foundation/files/DebugSettings.h"
#include "graphics/canvas/Canvas.h"
#include "search/LocationLists.h"
#include "ui/keyboards/LetterKeyboards.h"

CAddressList::CAddressList(CGameEnvironment* aEnvironment) : CGenericBrowserGadget(aEnvironment) {}

CAddressList::~CAddressList() {
    // The finder leaves the scheduler before it is deleted, or the scheduler would keep a pointer
    // to a dead object. iLink is a member, so it is destroyed after this body and outlives the
    // finder that points at it.
    if (iFinder) {
        iFinder->Cancel();
        if (COSALActiveScheduler* scheduler = ActiveScheduler()) scheduler->Remove(iFinder);
    }
    delete iFinder;
    delete iLatin;
}

int32_t CAddressList::IsSearching() const { return iFinder && iFinder->State() != CActiveItemFinder::EIdle ? 1 : 0; }

void CAddressList::BindSearch() {
    if (!iRecord) return;
    if (!iFinder) {
        iLink = std::make_unique<TAddressFinderLink>(iRecord->iSource);
        iFinder = new CActiveItemFinder(this, iRecord, iLink.get());
        if (iFinder && ActiveScheduler()) ActiveScheduler()->Add(iFinder);
    } else if (iFinder->Data() != iRecord) {
        // Another record: the finder follows it.
        StopSearch();
        if (COSALActiveScheduler* scheduler = ActiveScheduler()) scheduler->Remove(iFinder);
        // The old finder goes before iLink is replaced, because it holds a raw pointer to the old
        // link.
        delete iFinder;
        iLink = std::make_unique<TAddressFinderLink>(iRecord->iSource);
        iFinder = new CActiveItemFinder(this, iRecord, iLink.get());
        if (iFinder && ActiveScheduler()) ActiveScheduler()->Add(iFinder);
    }
    // This part runs on every call, also when the finder is kept, so a map opened since the last
    // call reaches the search source.
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    CGameSettings* settings = GetSettings();
    iRecord->iSource.Bind(map, settings ? &settings->iRecentAddresses : nullptr);
}

void CAddressList::StopSearch() {
    if (iFinder) iFinder->Cancel();
}

void CAddressList::StartSearch() {
    if (!iFinder) {
        SetBusy(0);
        return;
    }
    SetBusy(1);
    iFinder->Start(iInputText.PtrZ());
}

void CAddressList::KeepText(int32_t aState) {
    if (iRecord && aState >= 0 && aState < EAddressStateCount) iRecord->iKeptTexts[aState].Copy(iInputText);
}

void CAddressList::RestoreText(int32_t aState) {
    if (!iRecord || aState < 0 || aState >= EAddressStateCount) return;
    // A copy is taken because setting the text can lead back to KeepText, which writes this same
    // slot of the record.
    Tbuf<256> kept(iRecord->iKeptTexts[aState]);
    SetSearchText(kept.PtrZ());
}

int32_t CAddressList::TakeFinderResults() {
    DescribeRows();
    return 0;
}

void CAddressList::DescribeRows() {
    if (!iRecord || !IsDebugSettingSet("AddressEntry", "DescribeRows")) return;
    constexpr int32_t KRowsDescribed = 5;
    CAddressSearchSource& source = iRecord->iSource;
    std::string rows;
    for (int32_t i = 0; i < source.ResultCount() && i < KRowsDescribed; ++i) {
        Tbuf<256> text;
        source.ItemText(i, text);
        char utf8[768] = {};
        text.ToUtf8(utf8, sizeof utf8);
        rows += std::string(i ? " | " : "") + utf8;
    }
    char typed[768] = {};
    iInputText.ToUtf8(typed, sizeof typed);
    std::fprintf(stderr, "%s: \"%s\": %d rows: %s\n", iClassName, typed, int(source.ResultCount()), rows.c_str());
}

void CAddressList::DrawRowText(const TRect& aRect, int32_t aLeft, const Tdes& aText, const TPoint& aPoint,
                               int32_t aFontSize) {
    TRect rect = aRect;
    rect.left = aLeft;
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    // The point (0, 0) stands for no known place, so such a row skips the region lookup and is
    // drawn as plain list text.
    const int32_t region = map && (aPoint.x != 0 || aPoint.y != 0) ? map->GetRegionOfPoint(aPoint) : 0;
    if (region > 0) {
        Tbuf<256> text(aText);
        TPlaceText place;
        place.iText = text.PtrZ();
        place.iRect = rect;
        place.iTextColour = LastTextColour();
        place.iBackgroundColour = LastBackgroundColour();
        place.iFontSize = aFontSize;
        place.iRegion = region;
        place.iFlags = 0x10020;
        DrawPlaceText(place);
        return;
    }
    rect.bottom += 2;
    DrawItemText(rect, aText, aFontSize, 0, KTextMiddle);
}
