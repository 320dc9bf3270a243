// The mobile-data screens' classes: the set-up wizard (101), the
// access-point list (102), the modem status (211) and the modem wait (251).
// On the desktop a "[MobileData]" section of DebugSettings.ini opens one of
// them once the start-up screens are up: "Open=wizard" (with "StartMode=N",
// default 0) or "Open=gsmstatus".
#pragma once

void AddPhoneDataScreenClasses();
