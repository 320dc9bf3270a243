// The information screens: where-am-I.
#pragma once

void AddInformationScreenClasses();
