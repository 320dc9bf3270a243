// Numeric constants of the positioning engine (the acceleration-sensor
// conversion and the consistency checks of speed and heading). Each
// translation unit that includes this gets its own copy, as the engine's
// units expect; only the acceleration preprocessor and the consistency
// algorithm read them.
#pragma once

namespace positioning {

// km/h to m/s and degrees to radians, as the engine multiplies them.
constexpr double KKmhToMs = 0.2777777777777778;
constexpr double KDegreesToRadians = 0.017453292519943334;

constexpr double KAdcVoltsPerCount = 3.3 / 4096;                           // 0.0008056640625
constexpr double KAccZeroGVolts = KAdcVoltsPerCount * 2048;                // 1.65
constexpr double KAccScale = -9.81 / (KAdcVoltsPerCount * 819);            // m/s^2 per volt
constexpr double KAccOffset = -(KAccZeroGVolts * KAccScale);               // m/s^2

// The tachometer-against-GPS speed comparison runs only farther than 300 m
// from this position (51.45498 N, 5.39634 E).
constexpr double KReferenceLatitude = 51.45498 * KDegreesToRadians;
constexpr double KReferenceLongitude = 5.39634 * KDegreesToRadians;
constexpr double KReferenceExclusionMetres = 300;

constexpr double KTurnLimit = 120 * KDegreesToRadians;
constexpr double KSpeed10Kmh = 10 * KKmhToMs;
constexpr double KSpeed1Kmh = 1 * KKmhToMs;
constexpr double KSpeed360Kmh = 360 * KKmhToMs;            // first use
constexpr double KSpeed200KmhFifth = 200 * KKmhToMs * 0.2;
constexpr double KAngle15 = 15 * KDegreesToRadians;
constexpr double KJumpSpeed360Kmh = 360 * KKmhToMs;        // the jump test
constexpr double KJumpAngle95 = 95 * KDegreesToRadians;

} // namespace positioning
