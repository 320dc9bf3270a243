// The preference screens' classes for the gadget factory.
#pragma once

// Contributes the option screens (gadgets 4 to 8, 20, 44, 48, 51 to 54, 56
// to 58, 66 to 69, 73 to 76, 79, 80, 129, 153, 233, 234, 237, 241, 286 and
// 288), the route type screens (70 to 72), the clock, date and number
// setters (45, 287, 235), the start screen (9), the wait dialog (124) and
// the service error box (125).
void AddPreferenceScreenClasses();
