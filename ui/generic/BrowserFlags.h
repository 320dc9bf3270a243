// The two input-flag words of a screen with an input field: read by the
// list browser's own keyboard, the keyboard set's keyboards and the text
// input screen alike.
#pragma once
#include <cstdint>

// Browser flags (the first flag word).
constexpr uint32_t KBrowseStartDigits = 0x1;
constexpr uint32_t KBrowseList = 0x2;  // the list is shown
constexpr uint32_t KBrowseInput = 0x4;
constexpr uint32_t KBrowseKeyboard = 0x8;  // the keyboard is shown
constexpr uint32_t KBrowseDigitsOnly = 0x10;  // digits only
constexpr uint32_t KBrowseModeKey = 0x20;  // digits with the screen's mode key
constexpr uint32_t KBrowseDigitsFallBack = 0x40;  // the number keys offer the symbol keys
constexpr uint32_t KBrowseDigitsAndLetters = 0x80;  // letters with a digit row, large keyboard
constexpr uint32_t KBrowseNotSelected = 0x100;
constexpr uint32_t KBrowseUpperCase = 0x200;
constexpr uint32_t KBrowseLowerCase = 0x400;
constexpr uint32_t KBrowseShortNumeric = 0x800;
constexpr uint32_t KBrowseFreeCase = 0x1000;
constexpr uint32_t KBrowseMailKeys = 0x2000;
constexpr uint32_t KBrowseShiftOn = 0x4000;
constexpr uint32_t KBrowseSmsLength = 0x8000;
constexpr uint32_t KBrowseMasked = 0x10000;
constexpr uint32_t KBrowsePhoneKeys = 0x20000;
constexpr uint32_t KBrowseLongitude = 0x40000;
constexpr uint32_t KBrowseLatitude = 0x80000;
constexpr uint32_t KBrowseFileName = 0x100000;
constexpr uint32_t KBrowseCountryButton = 0x200000;
constexpr uint32_t KBrowseOnlyAToZ = 0x400000;
constexpr uint32_t KBrowseDecimal = 0x800000;
constexpr uint32_t KBrowseVariantA = 0x2000000;  // on a keyboard: the voice key is offered
constexpr uint32_t KBrowseVariantB = 0x8000000;
constexpr uint32_t KBrowseInputAlways = 0x10000000;
constexpr uint32_t KBrowseFlagButton = 0x20000000;
constexpr uint32_t KBrowseAltSymbols = 0x40000000;
constexpr uint32_t KBrowseInputWithKeyboard = 0x80000000;
// Browser flags 2.
constexpr uint32_t KBrowse2Quotes = 0x1;
constexpr uint32_t KBrowse2VariantC = 0x2;
constexpr uint32_t KBrowse2Tall = 0x4;  // a digit row above the letters
constexpr uint32_t KBrowse2VariantD = 0x8;
constexpr uint32_t KBrowse2AltQwerty = 0x10;
constexpr uint32_t KBrowse2Letters = 0x20;
constexpr uint32_t KBrowse2LineKeys = 0x40;
constexpr uint32_t KBrowse2DigitLetters = 0x80;
constexpr uint32_t KBrowse2Ranges = 0x100;
constexpr uint32_t KBrowse2Special = 0x20000;
