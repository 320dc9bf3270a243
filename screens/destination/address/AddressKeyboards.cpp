/*
 * Chooses the keyboard object for each address list: the smart keyboard kept in the picker's
 * record, a Latin or house-number keyboard kept by the screen, or none. AttachAddressKeyboard
 * prepares or removes the smart one, and CityOrStreetKeyboard later takes whatever the record then
 * holds. Keyboards of the screen's own are created on first use.
 */
#include "screens/destination/address/AddressKeyboards.h"

#include <new>

#include "app/GameEnvironment.h"
#include "screens/destination/address/AddressPicker.h"
#include "search/NameFinder.h"
#include "search/SmartIndex.h"
#include "ui/generic/BrowserFlags.h"
#include "ui/keyboards/HandwriteKeyboards.h"
#include "ui/keyboards/Keyboard.h"
#include "ui/keyboards/PurposeKeyboards.h"

namespace {

// The Latin keyboard of the address lists: letters, kind 1.
constexpr int32_t KLatinAlphabet = 1;
constexpr int32_t KLatinMode = 1;

CSmartIndex* MapSmartIndex(CGameEnvironment* aEnvironment) {
    CNameFinder* finder = aEnvironment && aEnvironment->HasMap() ? aEnvironment->GetNameFinder() : nullptr;
    return finder ? &finder->SmartIndex() : nullptr;
}

// The caller's pointer keeps the keyboard for later calls. If memory runs out it stays null, and
// the next call tries again.
CLatinKeyboard* OwnLatin(CLatinKeyboard*& aOwn) {
    if (!aOwn) aOwn = new (std::nothrow) CLatinKeyboard(KLatinAlphabet, KLatinMode);
    return aOwn;
}

}  // namespace

// The index must restart before its layers are counted. One filled layer is enough, so a map with
// cities but no streets still gives 1.
int32_t MapHasSmartIndex(CGameEnvironment* aEnvironment) {
    CSmartIndex* index = MapSmartIndex(aEnvironment);
    if (!index || !index->Restart(-1)) return 0;
    return index->LayerSize(CSmartIndex::KCityLayer) + index->LayerSize(CSmartIndex::KStreetLayer) > 0 ? 1 : 0;
}

int32_t TakesKeyboardObject(CGameEnvironment* aEnvironment, uint32_t aBrowserFlags) {
    if (!aEnvironment || !aEnvironment->Features().IsEnabled(KFeatureMultiKeyboards)) return 0;
    return (aBrowserFlags & KBrowseDigitsAndLetters) ? 0 : 1;
}

void AttachAddressKeyboard(CGameEnvironment* aEnvironment, TParamsAddressPicker& aRecord, MKeyboardScreen& aScreen,
                           int32_t aLayer, int32_t aCity) {
    if (!MapHasSmartIndex(aEnvironment)) {
        aRecord.DeleteSmartKeyboard();
        return;
    }
    // The pointer can be dereferenced because MapHasSmartIndex has just found the index. Layer and
    // city are set before Prepare, and a negative city is not passed on.
    CSmartKeyboard* keyboard = aRecord.EnsureSmartKeyboard(*MapSmartIndex(aEnvironment));
    if (!keyboard) return;
    aRecord.SmartLink()->SetLayer(aLayer);
    if (aCity >= 0) aRecord.TellSmartKeyboardCity(aCity);
    // A keyboard that cannot serve this list (its map is not written in
    // the characters it types) goes: the Latin keyboard serves instead.
    if (!keyboard->Prepare(aScreen)) aRecord.DeleteSmartKeyboard();
}

CKeyboard* CityOrStreetKeyboard(CGameEnvironment* aEnvironment, uint32_t aBrowserFlags, TParamsAddressPicker* aRecord,
                                CLatinKeyboard*& aOwn) {
    if (!TakesKeyboardObject(aEnvironment, aBrowserFlags)) return nullptr;
    // The map is asked again, so a smart keyboard left in the record is not used once the map has
    // no index.
    if (aRecord && aRecord->SmartKeyboard() && MapHasSmartIndex(aEnvironment)) return aRecord->SmartKeyboard();
    return OwnLatin(aOwn);
}

// Unlike the city and street lists, a map with a smart index gets no keyboard object here.
CKeyboard* CrossingKeyboard(CGameEnvironment* aEnvironment, CLatinKeyboard*& aOwn) {
    if (MapHasSmartIndex(aEnvironment)) return nullptr;
    return OwnLatin(aOwn);
}

CKeyboard* HouseNumberKeyboard(int32_t aListView, CHouseNumberKeyboard*& aOwn) {
    if (aListView) return nullptr;
    if (!aOwn) aOwn = new (std::nothrow) CHouseNumberKeyboard();
    return aOwn;
}
