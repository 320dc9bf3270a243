/*
 * Fills a record with the included table of property names and picks the record in use, asking
 * PropertiesInUse again at each call.
 */
#include "app/environment/InfoForScript.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/text/Tdes.h"

namespace {

const char* const KPropertyNames[CLuaProperties::KCount] = {
#include "app/environment/LuaPropertyNames.inc"
};

}  // namespace

CLuaProperties::CLuaProperties() {
    for (int32_t i = 0; i < KCount; ++i) iNames[i] = KPropertyNames[i];
}

const char* CLuaProperties::Name(int32_t aNumber) const {
    return aNumber >= 1 && aNumber <= KCount ? iNames[aNumber - 1] : nullptr;
}

const CLuaProperties& LuaProperties() {
    // Made once, at the first call, so references to it stay valid between calls.
    static const CLuaProperties builtIn;
    const CLuaProperties* inUse = PropertiesInUse();
    return inUse ? *inUse : builtIn;
}
