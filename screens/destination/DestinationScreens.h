// The destination screens' classes for the gadget factory.
#pragma once

// Contributes the location selector (gadgets 27, 28 and 303), the address
// picker (132), the address screens (36 to 39), the country list (123), the
// postcode browser (126), the stored-place lists (25, 33, 87), the
// favourite screens (34, 285) and the favourite adder (131), the route
// stepper (127), the instruction browser (43), the itinerary (85, 86) and
// the point-of-interest screens: the quick menu (40), the category list
// (31), the result list (32), the stepper (128), the icon chooser (114)
// the POI maintenance menu (113) and the fuel-price menu (228).
void AddDestinationScreenClasses();
