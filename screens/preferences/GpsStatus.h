// CGPSGadget (gadget 41): the state of the GPS receiver. A status line
// (the receiver's state or a wireless receiver's address, the UTC time of
// the fix, an activity mark that flips with new receiver data), the
// position, speed and heading, a sky view of the satellites by azimuth and
// elevation and a signal bar per satellite. It redraws with the half-second
// blink of the environment, not with every fix; the second button opens
// the unit settings for the coordinate format.
#pragma once
#include <cstdint>

#include "positioning/GpsFix.h"
#include "ui/framework/TitledGadget.h"

class CGPSGadget : public CTitledGadget {
public:
    static constexpr int32_t KGadgetNumber = 41;
    enum : int32_t { KBody = 10, KStatusLine = 13, KPosition = 14, KSkyView = 15, KSignalBars = 16 };
    static constexpr int32_t KUnitSettingsGadget = 51;
    static constexpr int32_t KUnitSettingsCode = 1882883;
    static constexpr int32_t KWordCoordinateFormat = 810;
    static constexpr int32_t KFeatureHideGpsInformation = 177;

    explicit CGPSGadget(CGameEnvironment* aEnvironment);

    void Start(void*) override { Prepare(); }
    void Prepare() override { Layout(); }
    void Layout() override;
    void Update() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    void ChildResult(int32_t aCode) override;

    // The texts the screen draws, for the values given.
    // The satellite number as two digits: 138 "38", 5 "05".
    static void SatelliteLabel(int32_t aNumber, char aOut[3]);
    // "%3d" and the unit, km/h turned into mph without metric units.
    static int32_t ShownSpeed(int32_t aKmh, int32_t aMetric);
    // "%3d" and the degree mark, hundredths of a degree rounded.
    static void HeadingText(int32_t aHeading, char* aOut, int32_t aSize);
    // The position from the receiver's degree-and-minute form, in 1/100,000
    // degree (minutes capped at 60).
    static int32_t ReceiverToDegE5(int32_t aValue);
    // The share of the inner bar height, in 99ths, a signal ratio fills.
    static int32_t BarShare(int32_t aRatio);

    int32_t ActivityCounter() const { return iActivity; }
    int32_t ShowAddress() const { return iShowAddress; }
    const char* StatusText() const { return iStatusText; }
    const char* SpeedLine() const { return iSpeedLine; }
    const char* HeadingLine() const { return iHeadingLine; }
    const char* FixTimeText() const { return iFixTimeText; }
    const char* Latitude() const { return iLatitudeText; }
    const char* Longitude() const { return iLongitudeText; }
    // The satellite table as last drawn: count, then 14 rows of 5 values.
    const TGpsSatellite& Satellite(int32_t aIndex) const { return iSatellites[aIndex]; }
    int32_t SatelliteCount() const { return iSatelliteCount; }
    int32_t PureFix() const { return iPureFix; }

private:
    int32_t ReceiverKind() const;
    int32_t Colour(int32_t aNumber) const;  // theme colour 91 to 98
    bool IsWireless() const;
    void RefreshPureFix();
    void DrawStatusLine();
    void DrawPosition();
    void DrawSatellites();
    void DrawSatelliteDisc(const TPoint& aCentre, int32_t aRadius, int32_t aFill, int32_t aText, int32_t aNumber);
    void ToggleAddress();

    int32_t iActivity = 0;
    int32_t iPureFix = 0;
    int32_t iShowAddress = 0;
    int32_t iFocus = 0;
    int32_t iLastPhase = -1;
    int64_t iLastReceiveTime = -1;
    int32_t iSatelliteCount = 0;
    TGpsSatellite iSatellites[KGpsFixSatelliteCount] = {};
    char iStatusText[160] = {};
    char iSpeedLine[32] = {};
    char iHeadingLine[16] = {};
    char iFixTimeText[32] = {};
    char iLatitudeText[32] = {};
    char iLongitudeText[32] = {};
};
