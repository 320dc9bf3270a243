/*
 * Converts weather values to the units, colours and image numbers shown, and joins the owner's
 * lines, all in functions that keep no state.
 */
#include "screens/info/InfoTexts.h"

#include "services/clients/WeatherManager.h"

namespace weathertext {

// Negative speeds stop here, as the unsigned cast would make them huge.
int32_t Beaufort(int32_t aKmh) { return aKmh <= 0 ? 0 : WindSpeedToBeaufort(uint32_t(aKmh)); }

// Multiplying first keeps precision: 50 km/h gives 500 / 36 = 13.
int32_t MetresPerSecond(int32_t aKmh) { return aKmh * 10 / 36; }

int32_t ShownPressure(int32_t aHectopascal, int32_t aUnit) {
    return aUnit == KMercury ? int32_t(aHectopascal * 0.75028) : aHectopascal;
}

int32_t Fahrenheit(int32_t aCelsius) { return aCelsius * 9 / 5 + 32; }

uint32_t TemperatureBandColour(int32_t aCelsius) {
    struct TBand {
        int32_t iUpTo;
        uint32_t iRgb;
    };
    static constexpr TBand KBands[] = {
        {-30, 0xCC99FF}, {-20, 0x99CCFF}, {-10, 0x33FFFF}, {0, 0x99FFCC}, {10, 0xCCFF99},
        {20, 0xFFFF99},  {30, 0xFFCC66},  {40, 0xFF9966},
    };
    // Upper limits are inclusive and ascending, so 0 takes the fourth colour, 1 the fifth, and 41
    // falls through to the last.
    for (const TBand& band : KBands) {
        if (aCelsius <= band.iUpTo) return band.iRgb;
    }
    return 0xFF99CC;
}

int32_t WindDirectionImage(int32_t aDegrees) {
    int32_t d = aDegrees == -1 ? 359 : aDegrees % 360;
    if (d < 0) d += 360;
    // This sector wraps past 0, hence the "or"; -45 becomes 315 and gives image 5.
    if (d >= 338 || d <= 22) return 4;
    if (d <= 67) return 3;
    if (d <= 112) return 2;
    if (d <= 157) return 1;
    if (d <= 202) return 0;
    if (d <= 247) return 7;
    if (d <= 292) return 6;
    return 5;
}

}  // namespace weathertext

// Empty lines between filled ones keep their bar, leading ones do not: "A", "", "C", "" gives
// "A||C|".
void ComposeOwnerText(const Tdes* const aLines[4], Tdes& aOut) {
    aOut.SetLength(0);
    for (int32_t i = 0; i < 4; ++i) {
        if (aLines[i] && aLines[i]->Length() > 0) aOut.Append(*aLines[i]);
        if (i < 3 && aOut.Length() > 0) aOut.AppendChar('|');
    }
}
