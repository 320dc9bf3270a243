#include "positioning/GpsFix.h"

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

int32_t FormatFixLine(const TGpsFix& aFix, char* aOut, int32_t aSize) {
    const TDateTime& t = aFix.iDateTime;
    // Degrees exactly as the encoding holds them: whole degrees plus minutes / 60.
    auto degrees = [](int32_t aValue) { return aValue / 1000000 + (aValue % 1000000) / 600000.0; };
    int32_t used = 0;
    for (int32_t i = 0; i < aFix.iSatelliteCount && i < KGpsFixSatelliteCount; ++i) used += aFix.iSatellites[i].iUsed ? 1 : 0;
    const int n = std::snprintf(aOut, size_t(aSize), "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ %.7f %.7f %.2f %.2f %d %d 0x%08x %d %d %d",
                                int(t.iYear), int(t.iMonth + 1), int(t.iDay + 1), int(t.iHour), int(t.iMinute),
                                int(t.iSecond), int(t.iMicroSecond / 1000), degrees(aFix.iLatitude),
                                degrees(aFix.iLongitude), aFix.iSpeedMs * 3.6, aFix.iHeading / 100.0,
                                int(aFix.iAltitude), int(aFix.iPositionValid), unsigned(aFix.iFixFlags),
                                int(aFix.iSatelliteCount), int(used), int(aFix.iSatellitesUsed));
    return n < 0 ? 0 : (n < aSize ? n : aSize - 1);
}
