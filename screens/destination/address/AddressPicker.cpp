/*
 * Keeps the state that the address screens share, and passes the predictive keyboard's questions
 * on to the map's smart name index. ClearOutcome empties what a run reports, while Reset drops its
 * working state and leaves the result and location readable. The keyboard and its index link are
 * made and deleted as a pair.
 */
#include "screens/destination/address/AddressPicker.h"

#include <new>

#include "foundation/containers/Array.h"
#include "search/SmartIndex.h"

// ---- the smart index as the keyboard sees it -----------------------------------------------------

void TSmartIndexLink::SetCity(int32_t aCity) { iIndex.SetCity(aCity); }

int32_t TSmartIndexLink::Reset() { return iIndex.Restart(iLayer); }

void TSmartIndexLink::SetWholeCharacters(int32_t aOn) { iIndex.iWholeCharacter = aOn ? 1 : 0; }

int32_t TSmartIndexLink::HasMatchState() { return iIndex.HasMatchState() ? 1 : 0; }

void TSmartIndexLink::SetMatched(int32_t aOn) { iIndex.iMatched = aOn ? 1 : 0; }

int32_t TSmartIndexLink::IsMatched() { return iIndex.iMatched; }

int32_t TSmartIndexLink::CanContinue(uint32_t aCodePoint) { return iIndex.CanContinue(aCodePoint); }

int32_t TSmartIndexLink::Match(const std::vector<uint16_t>& aTyped, int32_t aWhole) {
    CSimpleArray<uint16_t> typed(16);
    // A failed append gives 0 at once, so a shortened text is not matched in place of the typed
    // one.
    for (uint16_t code : aTyped)
        if (typed.Append(code) != 0) return 0;
    return iIndex.Match(iLayer, typed, aWhole);
}

void TSmartIndexLink::NextCharacters(uint32_t aCodePoint, std::vector<uint32_t>& aOut) {
    aOut.clear();
    CSimpleArray<uint16_t> next(16);
    // The index takes 16-bit codes: 0x4E2D is passed as it is, but 0x20000 would lose its upper
    // bits and is passed as 0.
    iIndex.NextCharacters(next, aCodePoint <= 0xFFFF ? uint16_t(aCodePoint) : 0);
    for (int32_t i = 0; i < next.Count(); ++i) aOut.push_back(next[i]);
}

// ---- the record ------------------------------------------------------------------------------------

TParamsAddressPicker::TParamsAddressPicker() {
    Reset(0);
    ClearOutcome();
}

TParamsAddressPicker::~TParamsAddressPicker() {
    Reset(0);
    iSource.Reset(1);
}

void TParamsAddressPicker::Reset(int32_t aKeep) {
    // The outcome of a run (the flags and the location) stays for its
    // opener to read.
    iTitle = -1;
    iCodeResolved = 0;
    iCrossingOffer = 1;
    // The flag is turned round for the source: keeping passes 0, dropping everything passes 1.
    iSource.Reset(aKeep ? 0 : 1);
    if (!aKeep)
        for (Tbuf<256>& text : iKeptTexts) text.SetLength(0);
    DeleteSmartKeyboard();
}

void TParamsAddressPicker::ClearOutcome() {
    iCountryChanged = 0;
    iResult = 0;
    iDone = 0;
    iStreetChosen = iCrossingChosen = iHouseNumberChosen = 0;
    iCodeResolved = 0;
    iHouseNumberCount = KHouseNumbersNone;
    iLowest = iHighest = 0;
    iLocation.Reset();
    iSecondLocation.Reset();
    iCityChosen = iNumberGiven = 0;
}

CSmartKeyboard* TParamsAddressPicker::EnsureSmartKeyboard(CSmartIndex& aIndex) {
    // An existing keyboard is returned whatever index is passed, so a change of index needs
    // DeleteSmartKeyboard first.
    if (iSmartKeyboard) return iSmartKeyboard;
    // A link can be left from an earlier call that made the link but not the keyboard.
    delete iSmartLink;
    iSmartLink = new (std::nothrow) TSmartIndexLink(aIndex);
    if (!iSmartLink) return nullptr;
    iSmartKeyboard = new (std::nothrow) CSmartKeyboard(iSmartLink, CreateLibraryRecogniser());
    return iSmartKeyboard;
}

void TParamsAddressPicker::DeleteSmartKeyboard() {
    // The keyboard goes first, since it was built on the link's pointer.
    delete iSmartKeyboard;
    iSmartKeyboard = nullptr;
    delete iSmartLink;
    iSmartLink = nullptr;
}

void TParamsAddressPicker::TellSmartKeyboardCity(int32_t aCity) {
    if (iSmartKeyboard && iSmartLink) iSmartLink->SetCity(aCity);
}
