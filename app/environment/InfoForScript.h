// The test-script state writer lives with the text helpers of the
// foundation, where the tracker reaches it too; the environment's screens
// and services include it from here.
#pragma once
#include "foundation/text/InfoForScript.h"
