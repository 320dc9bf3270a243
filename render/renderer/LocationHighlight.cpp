#include "render/renderer/LocationHighlight.h"

#include "foundation/text/Tdes.h"

void SpeedSignText(int32_t aKmh, int32_t aMiles, Tdes& aOut) {
    aOut.Copy(Tptr(""));
    if (aKmh < 1) {
        aOut.AppendChar('?');
        return;
    }
    int32_t value = aKmh;
    if (aMiles) {
        // 0.621371 mile per km in fixed point, rounded down, then to fives.
        const int32_t mph = int32_t((int64_t(aKmh) * 1024 * 333589693) >> 39);
        value = (mph + 2) / 5 * 5;
    }
    aOut.AppendNum(value);
}
