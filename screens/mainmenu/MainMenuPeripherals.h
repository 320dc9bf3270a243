// What the phone, friends and safety-camera commands of the main menu ask
// of the parts behind them: the safety-camera component (the camera the user
// is near, the region check, the report that is sent), the friends service
// (the friends list and its requests) and the phone. The menu reaches them
// through these interfaces, set on the menu by whoever owns the parts (the
// online services, the Bluetooth stack); without one the menu acts as a
// device without that part: no camera near, no friend, no phone.
//
// Also the camera report record the menu fills and hands to the camera
// component, and the position text of a friends message.
#pragma once
#include <cstdint>

#include "DataCore/Database/streets/Location.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"

// The report of a safety camera, as the menu fills it and the camera
// component receives it.
struct TMenuCameraReport {
    int32_t iKind = 0;       // 0 mobile, 1 fixed speed, 2 red light, 3 average speed, 5 toll, 8 vehicle, 9 other
    TPoint iPoint;           // 1/100,000 degree
    int32_t iSpeed = 0;      // km/h, 0 none
    int32_t iHeading = -1;   // degrees 0..359, -1 none
    int32_t iThisSide = 1;   // 1 on the user's side of the road
    Tbuf<256> iText;         // the title of the chosen place
    int32_t iReportTime = 0;
    int32_t iExpiryTime = 0;
    int32_t iFlags[2] = {1, 0};
    int32_t iSpare = 0;

    void Reset() { *this = TMenuCameraReport(); }
    // Stored modulo 360; -1 stays none.
    void SetHeadingDegrees(int32_t aDegrees) { iHeading = aDegrees < 0 ? -1 : aDegrees % 360; }
};

// The camera the user is near or last looked at.
struct TCurrentCamera {
    TLocation iLocation;
    int32_t iSpeed = 0;     // km/h
    int32_t iHeading = -1;  // degrees, -1 none
};

class MMenuCameraManager {
public:
    virtual ~MMenuCameraManager() = default;
    virtual void CurrentCamera(TCurrentCamera& aOut) = 0;
    // 1 when the camera service is allowed here, else 0 with an optional reason.
    virtual int32_t RegionCheck(Tdes& aReason) = 0;
    virtual void Submit(const TMenuCameraReport& aReport) = 0;
    // The type of the camera service's data connection (-1 none; 6 a
    // Bluetooth phone) and a camera-data update asked for.
    virtual int32_t ConnectionType() { return -1; }
    virtual void RequestUpdate() {}
};

class MMenuBuddyManager {
public:
    virtual ~MMenuBuddyManager() = default;
    virtual int32_t BuddyCount() = 0;
    virtual void BuddyName(int32_t aIndex, Tdes& aOut) = 0;
    // Each request is carried by a task whose end the menu sees as aTask.
    virtual void SendMessage(const Tdes& aText, const Tdes& aBuddy, int32_t aTask) = 0;
    virtual void RequestPositions(const Tdes& aBuddy, int32_t aTask) = 0;
    virtual void SetEnabled(int32_t aOn, int32_t aTask) = 0;
    virtual void SetUpdates(int32_t aOn, int32_t aTask) = 0;
    virtual void AddBuddy(const Tdes& aName, int32_t aTask) = 0;
    virtual void RemoveBuddy(const Tdes& aName, int32_t aTask) = 0;
    // A request's task ended: 1 when it succeeded; its state (2 sent).
    virtual int32_t Step(int32_t aTask, int32_t& aState) = 0;
    // The friend's last known position, (0, 0) none.
    virtual TPoint BuddyPosition(int32_t aIndex) = 0;
};

// The position part of a friends message: "PXPosition:<lat> <lon> " with
// each coordinate as its sign ("-" or nothing), whole degrees and five
// decimals of the 1/100,000-degree value.
void FormatFriendsPosition(const TPoint& aPoint, Tdes& aOut);
// Speeds between the user's unit and km/h, rounded to the nearest.
int32_t KmhToUserSpeed(int32_t aKmh, int32_t aMetric);
int32_t UserSpeedToKmh(int32_t aSpeed, int32_t aMetric);
