// TParamsWhereAmI: the record with which a screen opens where-am-I
// (gadget 219). The opener owns it while the screen is open; the screen
// reads the kind, the title and the help place, and writes its result
// (which button closed it) into iResult when it closes. A screen without a
// record of its own opens where-am-I with a plain one (kind 0).
#pragma once
#include <cstdint>

#include "DataCore/Database/streets/Location.h"
#include "foundation/text/Tdes.h"

struct TParamsWhereAmI {
    enum : int32_t { KPlain = 0, KHelpPlace = 1, KAlarmNumber = 2, KCallHome = 3, KNamedHelpPlace = 4 };
    enum : int32_t { KResultClosed = 0, KResultSimpleHelp = 1, KResultNavigate = 2, KResultWalk = 3, KResultPhone = 4 };
    int32_t iKind = KPlain;
    int32_t iTitleText = -1;
    TLocation iLocation;  // the help place; empty (kind 15) when there is none
    Tbuf<20> iPhone;
    const char* iTitle = nullptr;  // kind 4
    int32_t iResult = KResultClosed;
};
