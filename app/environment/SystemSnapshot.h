// The record a field-test unit leaves at each standby: a BMP dump of the
// screen in the dump folder and one section appended to "testlog.html".
// Made only when "allowdump.dat" existed when the environment was built.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

class CGameEnvironment;
class RGameFile;

class CSystemSnapshot {
public:
    void SetEnabled(int32_t aEnabled) { iEnabled = aEnabled; }
    int32_t IsEnabled() const { return iEnabled; }
    void SetEnvironment(CGameEnvironment* aEnvironment) { iEnvironment = aEnvironment; }
    // Nothing unless enabled and linked; otherwise the dump and the section.
    void Write();

private:
    int32_t iEnabled = 0;
    CGameEnvironment* iEnvironment = nullptr;
};
