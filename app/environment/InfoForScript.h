// The fixed record of the names that the screens and the environment write
// through the test scripts' state writer (foundation/text/InfoForScript.h).
//
// Each value becomes one line: the name, a kind between two "=" ("S" text,
// "I" integer, "B" boolean) and the value, then "\n"; a group opens with its
// marker (the group name and "=T=", no line end) directly followed by its
// first line, and an empty line closes it. Texts are written as UTF-8.
//
// CLuaProperties holds the 293 property names in their fixed order (the
// external script library gets the same record, so the order is part of its
// interface); CInfoForScript makes the record it is given the one in use.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/text/InfoForScript.h"

class CLuaProperties : public CBase {
public:
    static constexpr int32_t KCount = 293;
    CLuaProperties();
    // Name aNumber, counted from 1 as the record lists them; null outside.
    const char* Name(int32_t aNumber) const;
    const char* const* Names() const { return iNames; }

private:
    const char* iNames[KCount];
};

// The record in use: the one the last writer was made with (the built-in
// one before any).
const CLuaProperties& LuaProperties();

