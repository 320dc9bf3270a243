// The destination screens' classes for the gadget factory.
#pragma once

// Contributes the location selector (gadgets 27, 28 and 303), the address
// picker (132), the address screens (36 to 39), the country list (123), the
// postcode browser (126), the stored-place lists (25, 33, 87), the
// favourite screens (34, 285) and the favourite adder (131), the route
// stepper (127), the instruction browser (43) and the itinerary (85, 86).
void AddDestinationScreenClasses();
