// The environment's holder of the text that names this unit.
#pragma once
#include <cstdint>

#include "foundation/active/DeviceIdentity.h"

class CGameUtils {
public:
    // The identity text in a form (0 shown, 1 sent); valid until the next call.
    Tptr IdentityText(int32_t aForm) {
        Tptr text;
        GetDeviceIdTptr(iIdentity, text, aForm);
        return text;
    }

private:
    TDeviceIdHolder iIdentity = {};
};
