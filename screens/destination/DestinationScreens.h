// The destination screens' classes for the gadget factory.
#pragma once

// Contributes the location selector (gadgets 27, 28 and 303), the address
// picker (132), the address screens (36 to 39), the country list (123) and
// the postcode browser (126).
void AddDestinationScreenClasses();
