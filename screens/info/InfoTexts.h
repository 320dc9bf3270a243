// The rules behind the texts of the weather screens and the owner screen:
// units of wind, pressure and temperature, the temperature colour bands,
// the wind-direction picture, the forecast's day steps, and the owner's
// lines joined into one text with "|" line breaks.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

namespace weathertext {

// Barometer units (settings word 38145) and wind units (38146).
enum : int32_t { KMillibar = 0, KHectopascal = 1, KMercury = 2 };
enum : int32_t { KBeaufort = 0, KMetresPerSecond = 1, KDistancePerHour = 2 };

int32_t Beaufort(int32_t aKmh);
int32_t MetresPerSecond(int32_t aKmh);                 // km/h x 10 / 36
int32_t ShownPressure(int32_t aHectopascal, int32_t aUnit);  // mm of mercury: x 0.75028, truncated
int32_t Fahrenheit(int32_t aCelsius);                  // x 9 / 5 + 32
// The fill of a temperature box: 0xRRGGBB of the band holding aCelsius.
uint32_t TemperatureBandColour(int32_t aCelsius);
// The image of the wind-direction group for a direction in degrees (-1
// unknown counts as 359; any value is brought into 0..359).
int32_t WindDirectionImage(int32_t aDegrees);
// The forecast's five days: the previous and the next, round the ends.
inline int32_t PreviousDay(int32_t aDay) { return aDay <= 0 ? 4 : aDay - 1; }
inline int32_t NextDay(int32_t aDay) { return aDay >= 4 ? 0 : aDay + 1; }

}  // namespace weathertext

// The owner's four lines as one text: each non-empty line appended, and
// after each of the first three a "|" while the text is not empty.
void ComposeOwnerText(const Tdes* const aLines[4], Tdes& aOut);
