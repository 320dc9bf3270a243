// The information screens: where-am-I, the weather screens, the owner
// screen and the device notices, the tip box and the picture screen, the
// tutorial.
#pragma once

void AddInformationScreenClasses();
