// The keyboards of address entry: which keyboard object each address screen
// hands the list browser. The city and street lists type on the record's
// predictive keyboard when the open map has a smart name index and the
// keyboard can serve the list (it serves the maps whose names are written
// in Chinese), else on a Latin keyboard of their own; the crossing list on
// a Latin keyboard unless the map has the index; the house-number input on
// the house-number keyboard. Without the multi-keyboard feature, or with
// the browser's digits-and-letters flag, the browser's built-in keyboard
// serves instead (no keyboard object).
#pragma once
#include <cstdint>

class CGameEnvironment;
class CKeyboard;
class CLatinKeyboard;
class CHouseNumberKeyboard;
class MKeyboardScreen;
class TParamsAddressPicker;

// Whether the open map has smart-index data: its smart name index can be
// read.
int32_t MapHasSmartIndex(CGameEnvironment* aEnvironment);

// Whether a screen with these browser flags takes a keyboard object at all.
int32_t TakesKeyboardObject(CGameEnvironment* aEnvironment, uint32_t aBrowserFlags);

// The set-up of the city and street lists (aLayer 0 cities, 1 streets):
// with the map's smart index the record's predictive keyboard is made when
// missing and prepared for the screen; one that cannot serve the screen is
// deleted. Without the index the record's keyboard is deleted. aCity, when
// 0 or above, is told to the keyboard.
void AttachAddressKeyboard(CGameEnvironment* aEnvironment, TParamsAddressPicker& aRecord, MKeyboardScreen& aScreen,
                           int32_t aLayer, int32_t aCity);

// The keyboard object of the city and street lists: the record's predictive
// keyboard when the map has the index and the record keeps one, else the
// screen's Latin keyboard (kind 1, value 1), made in aOwn on first use.
CKeyboard* CityOrStreetKeyboard(CGameEnvironment* aEnvironment, uint32_t aBrowserFlags, TParamsAddressPicker* aRecord,
                                CLatinKeyboard*& aOwn);
// The crossing list's: none with the map's index, else its Latin keyboard.
CKeyboard* CrossingKeyboard(CGameEnvironment* aEnvironment, CLatinKeyboard*& aOwn);
// The house-number input's: none in its list view, else its house-number
// keyboard (kind 1, value 5).
CKeyboard* HouseNumberKeyboard(int32_t aListView, CHouseNumberKeyboard*& aOwn);
