#include "screens/mainmenu/MenuData.h"

#include "screens/mainmenu/MenuData.inc"
