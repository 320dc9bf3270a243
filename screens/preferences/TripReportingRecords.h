// The record the odometer setter (gadget 273) is opened with, apart from the
// screen, so that the driving view opens it at the end of a trip without
// seeing the trip-reporting screens. In return-value mode the setter writes
// the reading back into it.
#pragma once
#include <cstdint>

struct TParamsOdometerSetter {
    int32_t iTripType = 0;      // 0 commuting, 1 private, 2 business; 3 ending a trip
    int32_t iTitleText = 4302;  // StrOdometerStartConfirm
    int32_t iReturnValue = 0;   // 1: only hand the value back
    int32_t iCancelButton = 0;
    int32_t iValue = 0;         // written in return-value mode
};
