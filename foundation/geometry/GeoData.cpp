/*
 * Renders a packed degrees-and-minutes value as text. The constructor picks the sign markers from
 * the kind; Format splits the magnitude into degrees, minutes and fraction, prints them in the
 * chosen layout and copies the result into iText. The fields are cut, not rounded, so a part can
 * never carry over into the next one.
 */
#include "foundation/geometry/GeoData.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>

CGeoData::CGeoData(int32_t aDisplayFormat, int32_t aKind) : iDisplayFormat(aDisplayFormat), iKind(aKind) {
    static constexpr char KMarkers[3][2] = {{'N', 'S'}, {'E', 'W'}, {' ', '-'}};
    // A kind out of range gets the signed markers, which keeps the table index valid; iKind still
    // holds the value passed in.
    const int32_t kind = aKind >= 0 && aKind <= 2 ? aKind : ESigned;
    iPositiveMarker = KMarkers[kind][0];
    iNegativeMarker = KMarkers[kind][1];
}

const char* CGeoData::Format(int32_t aStyle) {
    // The result keeps at most 15 characters and the terminator.
    char text[40] = {};
    const int32_t marker = iValue > 0 ? iPositiveMarker : iNegativeMarker;  // 0 takes the negative one
    // Widened first, because the magnitude of the lowest 32-bit value does not fit in 32 bits.
    const int64_t magnitude = std::llabs(int64_t(iValue));
    const int32_t degrees = int32_t(magnitude / 1000000);
    const int32_t rest = int32_t(magnitude % 1000000);  // minutes x 10,000
    const int32_t minutes = rest / 10000;
    const int32_t fraction = rest % 10000;  // ten-thousandths of a minute
    // Any other style leaves the text empty in the first three formats; the packed format ignores
    // the style.
    const int32_t style = aStyle == 0 || aStyle == 1 ? aStyle : -1;
    const unsigned char degree = KDegreeMark;
    switch (iDisplayFormat) {
        case EDecimalDegrees: {
            // A degree is 600,000 units of rest, so rest / 6 counts 1/100,000 degree. For
            // 48301234, rest is 301234: hundredths 50, thousandths 50205 - 50000 = 205, printed as
            // 48.50205.
            const int32_t hundredths = rest / 6000;
            const int32_t thousandths = rest / 6 - hundredths * 1000;
            if (style == 0) std::snprintf(text, sizeof text, "%c%3d.%02d%03d%c", marker, degrees, hundredths, thousandths, degree);
            if (style == 1) std::snprintf(text, sizeof text, "%c %d.%02d%03d%c", marker, degrees, hundredths, thousandths, degree);
            break;
        }
        case EDecimalMinutes:
            if (style == 0) std::snprintf(text, sizeof text, "%c%3d%c%02d.%03d'", marker, degrees, degree, minutes, fraction / 10);
            if (style == 1) std::snprintf(text, sizeof text, "%c %d%c%02d.%03d'", marker, degrees, degree, minutes, fraction / 10);
            break;
        case EMinutesSeconds: {
            // Ten-thousandths of a minute times 60 / 10,000: 1234 gives 7404 / 1000 = 7 seconds.
            const int32_t seconds = fraction * 6 / 1000;
            if (style == 0) std::snprintf(text, sizeof text, "%c%3d%c%02d'%02d\"", marker, degrees, degree, minutes, seconds);
            if (style == 1) std::snprintf(text, sizeof text, "%c %d%c%02d'%02d\"", marker, degrees, degree, minutes, seconds);
            break;
        }
        case EPackedDigits:
            std::snprintf(text, sizeof text, "%c%03d.%02d.%04d", marker, degrees, minutes, fraction);
            break;
        default:
            break;
    }
    const char* start = text;
    while (*start == ' ') ++start;
    iText.CopyBytes(start, int32_t(std::min<size_t>(std::strlen(start), 15)));
    return iText.PtrZ();
}
