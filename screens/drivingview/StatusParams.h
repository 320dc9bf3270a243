// The route status screen's record lives with the records that stand alone,
// so that the task flows can open the screen with it.
#pragma once
#include "screens/drivingview/records/StatusParams.h"
