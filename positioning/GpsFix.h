// TGpsFix: the record in which a position travels through the system, and
// the coordinate encoding it uses. Coordinates are NMEA-encoded: degrees x
// 1,000,000 + minutes x 10,000 (the field 4916.4500 is 49,164,500), negative
// for west and south with the sign on the whole value.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"
#include "foundation/time/DateTime.h"

// One satellite as the receiver reports it; -1 marks a value not given.
struct TGpsSatellite {
    int32_t iPrn;         // 0 when unreadable
    int32_t iUsed;        // 1 when the latest satellites-in-use list names it
    int32_t iSnr;         // dB, 0..99
    int32_t iElevation;   // degrees, 0..90
    int32_t iAzimuth;     // degrees, 0..359
};

// Which fields an epoch delivered (fix flags) and, accumulated, ever delivered.
constexpr uint32_t KFixStatus = 0x4;
constexpr uint32_t KFixPosition = 0x8;
constexpr uint32_t KFixAltitude = 0x10;
constexpr uint32_t KFixSpeed = 0x40;
constexpr uint32_t KFixHeading = 0x80;
constexpr uint32_t KFixPdop = 0x400;
constexpr uint32_t KFixVdop = 0x800;
constexpr uint32_t KFixHdop = 0x1000;
constexpr uint32_t KFixSatellites = 0x8000;
constexpr uint32_t KFixTime = 0x10000;
constexpr uint32_t KFixDate = 0x20000;
constexpr uint32_t KFixGpsTime = 0x80000;
constexpr uint32_t KFixTimestamps = 0x100000;
constexpr uint32_t KFixValidSeen = 0x200000;
constexpr uint32_t KFixSensorAided = 0x400000;
constexpr uint32_t KFixSensorPosition = 0x800000;
constexpr uint32_t KFixReceiverStatus1 = 0x1000000;
constexpr uint32_t KFixReceiverStatus2 = 0x2000000;
constexpr uint32_t KFixRoutePlaced = 0x4000000;
constexpr uint32_t KFixDeadReckoned = 0x8000000;
// What an epoch needs before it is published: position, speed, heading, time.
constexpr uint32_t KFixRequired = KFixPosition | KFixSpeed | KFixHeading | KFixTime;

constexpr int32_t KGpsFixSatelliteCount = 14;
constexpr int32_t KReceiverKindUnknown = 8;
constexpr int32_t KReceiverKindLogFile = 9;

class TGpsFix {
public:
    TGpsFix() { Clear(); }

    // Every field 0, then receiver kind 8.
    void Clear();
    // Fields up to the satellite block (position to the two spares).
    void CopyMeasurements(const TGpsFix& aSource);
    // The satellite block: count, entries, satellites used, fix mode and validity.
    void CopySatellites(const TGpsFix& aSource);
    // All three blocks, in that order.
    void Copy(const TGpsFix& aSource);
    // The position in 1/100,000 degree (x longitude, y latitude).
    void PositionE5(TPoint& aOut) const;

    int32_t iLongitude;
    int32_t iLatitude;
    int32_t iSpeedKmh;        // whole km/h, rounded to nearest
    double iSpeedMs;          // metres per second
    int32_t iHeading;         // hundredths of a degree, 0..35999
    int32_t iAltitude;        // whole metres
    TDateTime iDateTime;      // UTC as the receiver gives it
    double iHdop;
    double iVdop;
    double iPdop;
    double iSpareAccuracy;
    int64_t iGpsTime;         // ms: the receiver's own clock, else the receive time
    int64_t iReceiveTime;     // ms of the monotonic clock at the epoch's first "$"
    int32_t iReceiverStatus1;
    int32_t iReceiverStatus2;
    int32_t iReversing;
    int32_t iSensorDistance;  // cm since the previous fix
    int32_t iSensorInterval;  // ms
    int32_t iSensorSpeed;     // km/h
    int32_t iSensorHeading;   // hundredths of a degree
    double iSpare[2];
    // The satellite block.
    int32_t iSatelliteCount;
    TGpsSatellite iSatellites[KGpsFixSatelliteCount];
    // How many satellites the receiver uses in its fix, as it counts them:
    // the satellites-in-use lists of the cycle, or the position sentence's
    // count from a receiver that sends no list. Unlike the table it is not
    // bounded by 14 entries.
    int32_t iSatellitesUsed;
    int32_t iFixMode;         // 1 none, 2 2D, 3 3D (the parser's working record only)
    int32_t iPositionValid;
    // The receiver and status block.
    int32_t iReceiverKind;
    int32_t iStatusWords[3];
    int32_t iFixState;        // 0 no receiver, 1 fix, 2 good fix
    uint32_t iFixFlags;
    uint32_t iAccumulatedFlags;
};

// NMEA encoding to 1/100,000 degree: minutes of 60 or more count as
// 59.9999; rounds to nearest for positive values, toward zero for negative.
int32_t NmeaToDegE5(int32_t aValue);
// 1/100,000 degree to the NMEA encoding (exact).
int32_t DegE5ToNmea(int32_t aValue);
// NmeaToDegE5, as radians.
double NmeaToRadians(int32_t aValue);

// The language string name of a receiver kind ("StrWiredGps" ...), the
// literal "Log file" for kind 9, null for kinds without a text.
const char* ReceiverKindText(int32_t aKind);

// One line of text for a fix: UTC date and time, latitude and longitude in
// degrees, speed in km/h (from m/s), heading in degrees, altitude in m,
// valid, the fix flags, the satellite count, how many of those the receiver
// uses in its fix, and how many it uses in all. Returns the length.
int32_t FormatFixLine(const TGpsFix& aFix, char* aOut, int32_t aSize);
