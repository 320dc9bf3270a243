// The text that names this unit: shown on the about screen and in the system
// report (form 0), and sent with online requests and stored in files
// (form 1). It is derived from the device's unique id (at most 32 bytes);
// a unit that reports no id is named by ten asterisks.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

struct TDeviceIdHolder {
    static constexpr int32_t KMaxLength = 32;
    int32_t iLength;
    char iText[KMaxLength + 1];
};

// Where the unique id comes from: writes at most *aLength bytes (the
// capacity on entry) and sets *aLength to the id's length; 0 when the unit
// has no id. The device layer installs its device object here.
using TUniqueIdQuery = int32_t (*)(uint8_t* aBuffer, int32_t* aLength);
void SetUniqueIdQuery(TUniqueIdQuery aQuery);  // null: no id

enum TDeviceIdForm { EDeviceIdShown = 0, EDeviceIdSent = 1 };

void GetDeviceIdText(TDeviceIdHolder& aHolder, int32_t aForm);
// Fills the holder and sets aOut to a view of its text (up to the NUL).
void GetDeviceIdTptr(TDeviceIdHolder& aHolder, Tptr& aOut, int32_t aForm);
