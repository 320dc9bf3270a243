// The information screens: where-am-I, the weather screens, the owner
// screen and the device notices, the tip box and the picture screen, the
// tutorial.
#pragma once

#include <cstdint>

void AddInformationScreenClasses();

// The word a screen of a number (a tip kind, a tutorial page) is opened
// with: openers pass either the number itself in the parameter or a
// pointer to a 32-bit word holding it (as overlays are started).
int32_t ParameterWord(const void* aParameters);
