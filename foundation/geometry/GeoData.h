// CGeoData: one coordinate as the location, map-browse, status and
// coordinate-entry screens show it, in the display format the user chose
// (settings word 810).
//
// The value is packed degrees and minutes: degrees x 1,000,000 + whole
// minutes x 10,000 + ten-thousandths of a minute, negative for south, west
// or a negative signed value (the NMEA form of positioning/GpsFix.h;
// DegE5ToNmea converts a map coordinate into it).
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/text/Tdes.h"

class CGeoData : public CBase {
public:
    enum TKind : int32_t { ELatitude = 0, ELongitude = 1, ESigned = 2 };
    enum TFormat : int32_t { EDecimalDegrees = 0, EDecimalMinutes = 1, EMinutesSeconds = 2, EPackedDigits = 3 };
    // The byte the system's fonts draw as a degree mark.
    static constexpr uint8_t KDegreeMark = 0xBA;

    CGeoData(int32_t aDisplayFormat, int32_t aKind);

    void SetValue(int32_t aValue) { iValue = aValue; }
    int32_t Value() const { return iValue; }
    int32_t DisplayFormat() const { return iDisplayFormat; }
    int32_t Kind() const { return iKind; }

    // The text in the object's buffer, valid until the next call. Style 0
    // right-aligns the degrees in three places after the marker, style 1
    // puts a blank between them; leading blanks are removed.
    const char* Format(int32_t aStyle);
    const char* FormatDefault() { return Format(0); }

private:
    int32_t iDisplayFormat;
    int32_t iKind;
    int32_t iValue = 0;
    char iPositiveMarker;
    char iNegativeMarker;
    Tbuf<16> iText;
};
