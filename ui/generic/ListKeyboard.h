// The built-in keyboard of the list browser: 81 key strings, one character
// per key (8-bit Latin-1; \b backspace, \t letters/digits switch, \a shift,
// \r done, \x06 voice recognition, \x03 the code-3 key, '|' a half-key
// gap). The browser picks one by screen size, flags, keyboard mode and the
// keyboard-type setting (CGenericBrowserGadget::SelectKeyboardLayout).
#pragma once
#include <cstdint>

// The key string of a layout; a number outside 1 to 81 gives the phone
// keys of layout 5. Layout 2 holds the decimal separator: aSeparator.
// On device model 42, layout 40 has no switch key.
const char* KeyboardLayoutString(int32_t aNumber, char aSeparator = '.');
