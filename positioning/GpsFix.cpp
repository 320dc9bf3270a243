#include "positioning/GpsFix.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

void TGpsFix::Clear() {
    iLongitude = iLatitude = iSpeedKmh = 0;
    iSpeedMs = 0;
    iHeading = iAltitude = 0;
    iDateTime = TDateTime();
    iHdop = iVdop = iPdop = iSpareAccuracy = 0;
    iGpsTime = iReceiveTime = 0;
    iReceiverStatus1 = iReceiverStatus2 = iReversing = 0;
    iSensorDistance = iSensorInterval = iSensorSpeed = iSensorHeading = 0;
    iSpare[0] = iSpare[1] = 0;
    iSatelliteCount = 0;
    std::memset(iSatellites, 0, sizeof iSatellites);
    iSatellitesUsed = 0;
    iFixMode = iPositionValid = 0;
    iReceiverKind = KReceiverKindUnknown;
    iStatusWords[0] = iStatusWords[1] = iStatusWords[2] = 0;
    iFixState = 0;
    iFixFlags = iAccumulatedFlags = 0;
}

void TGpsFix::CopyMeasurements(const TGpsFix& a) {
    iLongitude = a.iLongitude;
    iLatitude = a.iLatitude;
    iSpeedKmh = a.iSpeedKmh;
    iSpeedMs = a.iSpeedMs;
    iHeading = a.iHeading;
    iAltitude = a.iAltitude;
    iDateTime = a.iDateTime;
    iHdop = a.iHdop;
    iVdop = a.iVdop;
    iPdop = a.iPdop;
    iSpareAccuracy = a.iSpareAccuracy;
    iGpsTime = a.iGpsTime;
    iReceiveTime = a.iReceiveTime;
    iReceiverStatus1 = a.iReceiverStatus1;
    iReceiverStatus2 = a.iReceiverStatus2;
    iReversing = a.iReversing;
    iSensorDistance = a.iSensorDistance;
    iSensorInterval = a.iSensorInterval;
    iSensorSpeed = a.iSensorSpeed;
    iSensorHeading = a.iSensorHeading;
    iSpare[0] = a.iSpare[0];
    iSpare[1] = a.iSpare[1];
}

void TGpsFix::CopySatellites(const TGpsFix& a) {
    iSatelliteCount = a.iSatelliteCount;
    std::memcpy(iSatellites, a.iSatellites, sizeof iSatellites);
    iSatellitesUsed = a.iSatellitesUsed;
    iFixMode = a.iFixMode;
    iPositionValid = a.iPositionValid;
}

void TGpsFix::Copy(const TGpsFix& a) {
    CopyMeasurements(a);
    CopySatellites(a);
    iReceiverKind = a.iReceiverKind;
    std::memcpy(iStatusWords, a.iStatusWords, sizeof iStatusWords);
    iFixState = a.iFixState;
    iFixFlags = a.iFixFlags;
    iAccumulatedFlags = a.iAccumulatedFlags;
}

void TGpsFix::PositionE5(TPoint& aOut) const {
    aOut.x = NmeaToDegE5(iLongitude);
    aOut.y = NmeaToDegE5(iLatitude);
}

int32_t NmeaToDegE5(int32_t aValue) {
    const int32_t degrees = aValue / 1000000;
    int32_t minutes = aValue - degrees * 1000000;  // minutes x 10,000, sign of the value
    if (minutes > 599999) minutes = 599999;
    // +3 rounds the division by 6 to nearest for positive values only.
    return degrees * 100000 + (minutes + 3) / 6;
}

int32_t DegE5ToNmea(int32_t aValue) {
    // Whole degrees x 1,000,000 plus the rest x 6; computed in 64 bits so
    // that no input overflows on the way (results beyond int32 wrap).
    return int32_t(int64_t(aValue / 100000) * 400000 + int64_t(aValue) * 6);
}

double NmeaToRadians(int32_t aValue) {
    return double(NmeaToDegE5(aValue)) / 100000.0 / 360.0 * 2 * 3.14159265358979323846;
}

const char* ReceiverKindText(int32_t aKind) {
    switch (aKind) {
    case 0: return "StrWirelessGps";
    case 1: return "StrWiredGps";
    case 2: return "StrWirelessNMEA";
    case 3: return "StrWiredNMEA";
    case 4: return "StrBuiltInGPS";
    case 5:
    case 8: return "StrErrUnknownProvider";
    case 9: return "Log file";
    default: return nullptr;
    }
}

namespace {

// The printing of a fix line, which a replay does for every fix: printf's
// own conversions of its numbers took a fifth of a replay's time.
class TLineWriter {
public:
    explicit TLineWriter(char* aOut) : iAt(aOut) {}
    char* At() const { return iAt; }
    void Char(char aChar) { *iAt++ = aChar; }
    // At least aWidth digits, zeros in front.
    void Unsigned(uint64_t aValue, int32_t aWidth = 1) {
        char digits[20];
        int32_t n = 0;
        do {
            digits[n++] = char('0' + aValue % 10);
            aValue /= 10;
        } while (aValue);
        for (int32_t i = n; i < aWidth; ++i) Char('0');
        while (n) Char(digits[--n]);
    }
    void Int(int32_t aValue) {
        if (aValue < 0) Char('-');
        Unsigned(aValue < 0 ? uint64_t(-int64_t(aValue)) : uint64_t(aValue));
    }
    void Hex8(uint32_t aValue) {
        for (int32_t shift = 28; shift >= 0; shift -= 4) Char("0123456789abcdef"[(aValue >> shift) & 0xF]);
    }
    // aValue with aDecimals places (at most 7), rounded as printf's "%.Nf"
    // rounds: the double's exact value to the nearest, a tie to an even
    // last digit. false for what this does not print (not finite, or too
    // large), which printf then prints.
    bool Fixed(double aValue, int32_t aDecimals) {
        static const uint64_t KPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
        if (!std::isfinite(aValue) || aDecimals < 0 || aDecimals > 7) return false;
        // |value| = mantissa / 2^shift, read from the double's own bits: the
        // significand with its leading one (none below the normal range).
        const uint64_t bits = std::bit_cast<uint64_t>(aValue);
        const int32_t biased = int32_t((bits >> 52) & 0x7FF);
        const uint64_t mantissa = (bits & ((uint64_t(1) << 52) - 1)) | (biased ? uint64_t(1) << 52 : 0);
        const int32_t shift = 1075 - (biased ? biased : 1);
        if (shift <= 0) return false;
        unsigned __int128 scaled = 0;
        if (shift < 128) {
            const unsigned __int128 exact = (unsigned __int128)mantissa * KPowers[aDecimals];
            scaled = exact >> shift;
            const unsigned __int128 rest = exact - (scaled << shift);
            const unsigned __int128 half = (unsigned __int128)1 << (shift - 1);
            if (rest > half || (rest == half && (scaled & 1))) ++scaled;
        }
        if (std::signbit(aValue)) Char('-');
        if (uint64_t(scaled >> 64) == 0) {
            // Every value a fix holds: divided in 64 bits.
            const uint64_t narrow = uint64_t(scaled);
            Unsigned(narrow / KPowers[aDecimals]);
            if (aDecimals > 0) {
                Char('.');
                Unsigned(narrow % KPowers[aDecimals], aDecimals);
            }
            return true;
        }
        Unsigned(uint64_t(scaled / KPowers[aDecimals]));
        if (aDecimals > 0) {
            Char('.');
            Unsigned(uint64_t(scaled % KPowers[aDecimals]), aDecimals);
        }
        return true;
    }

private:
    char* iAt;
};

} // namespace

int32_t FormatFixLine(const TGpsFix& aFix, char* aOut, int32_t aSize) {
    const TDateTime& t = aFix.iDateTime;
    // Degrees exactly as the encoding holds them: whole degrees plus minutes / 60.
    auto degrees = [](int32_t aValue) { return aValue / 1000000 + (aValue % 1000000) / 600000.0; };
    int32_t used = 0;
    for (int32_t i = 0; i < aFix.iSatelliteCount && i < KGpsFixSatelliteCount; ++i) used += aFix.iSatellites[i].iUsed ? 1 : 0;
    const double latitude = degrees(aFix.iLatitude), longitude = degrees(aFix.iLongitude);
    const double speed = aFix.iSpeedMs * 3.6, heading = aFix.iHeading / 100.0;
    // "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ %.7f %.7f %.2f %.2f %d %d 0x%08x %d %d %d"
    char line[256];
    TLineWriter w(line);
    const auto inRange = [](int32_t aValue, int32_t aMost) { return aValue >= 0 && aValue <= aMost; };
    bool ok = inRange(t.iYear, 9999) && inRange(t.iMonth + 1, 99) && inRange(t.iDay + 1, 99) && inRange(t.iHour, 99) &&
              inRange(t.iMinute, 99) && inRange(t.iSecond, 99) && inRange(t.iMicroSecond / 1000, 999);
    if (ok) {
        w.Unsigned(uint64_t(t.iYear), 4), w.Char('-'), w.Unsigned(uint64_t(t.iMonth + 1), 2), w.Char('-');
        w.Unsigned(uint64_t(t.iDay + 1), 2), w.Char('T'), w.Unsigned(uint64_t(t.iHour), 2), w.Char(':');
        w.Unsigned(uint64_t(t.iMinute), 2), w.Char(':'), w.Unsigned(uint64_t(t.iSecond), 2), w.Char('.');
        w.Unsigned(uint64_t(t.iMicroSecond / 1000), 3), w.Char('Z'), w.Char(' ');
        ok = w.Fixed(latitude, 7) && (w.Char(' '), w.Fixed(longitude, 7)) && (w.Char(' '), w.Fixed(speed, 2)) &&
             (w.Char(' '), w.Fixed(heading, 2));
    }
    int n = 0;
    if (ok) {
        w.Char(' '), w.Int(aFix.iAltitude), w.Char(' '), w.Int(aFix.iPositionValid), w.Char(' ');
        w.Char('0'), w.Char('x'), w.Hex8(aFix.iFixFlags), w.Char(' '), w.Int(aFix.iSatelliteCount), w.Char(' ');
        w.Int(used), w.Char(' '), w.Int(aFix.iSatellitesUsed);
        n = int(w.At() - line);
        if (aSize > 0) {
            const int kept = n < aSize ? n : aSize - 1;
            std::memcpy(aOut, line, size_t(kept));
            aOut[kept] = 0;
        }
    } else {
        n = std::snprintf(aOut, size_t(aSize), "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ %.7f %.7f %.2f %.2f %d %d 0x%08x %d %d %d",
                          int(t.iYear), int(t.iMonth + 1), int(t.iDay + 1), int(t.iHour), int(t.iMinute),
                          int(t.iSecond), int(t.iMicroSecond / 1000), latitude, longitude, speed, heading,
                          int(aFix.iAltitude), int(aFix.iPositionValid), unsigned(aFix.iFixFlags),
                          int(aFix.iSatelliteCount), int(used), int(aFix.iSatellitesUsed));
    }
    return n < 0 ? 0 : (n < aSize ? n : aSize - 1);
}
