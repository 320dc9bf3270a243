/*
 * Turns replayed sensor records into samples and pushes them into channels of a shared data block,
 * one driver object per sensor type, built by CreateSensorDriver. A driver's constructor creates
 * its channel and its destructor deletes it. The record drivers pull text through NextRecord and
 * make one sample of each accepted record. GPS text passes through an NMEA parser instead: at most
 * one fix leaves per pass, through Deliver, which updates the shared input fix and the channel
 * together. The direct-location driver needs no replay and fills that same input fix from the
 * host's start position.
 */
#include "positioning/SensorDrivers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/active/Active.h"
#include "positioning/Geodesy.h"
#include "positioning/PositioningLog.h"

namespace {

// One model serves all TCoordinateOffset objects. While it is null, Apply only converts the
// coordinates to the finer unit and back.
TCoordinateOffsetModel gOffsetModel = nullptr;

// Days from 1980-01-06 (the start of GPS week 0) to the date.
int64_t DaysSinceGpsEpoch(const TDateTime& aDate) {
    TDateTime start;
    // Month and day count from zero here, so 0 and 5 stand for 6 January.
    start.Set(1980, 0, 5, 0, 0, 0);
    TDateTime day = aDate;
    // With the time of day cleared both ends are midnights and the division is exact: any hour of
    // 1980-01-14 gives 8. The 64-bit casts are made before the subtraction, so a date before the
    // start gives a negative count.
    day.iHour = day.iMinute = day.iSecond = day.iMicroSecond = 0;
    return (int64_t(DateTimeToSeconds(day)) - int64_t(DateTimeToSeconds(start))) / 86400;
}

// A record driver: its type, channel and behaviour per record.
class CTypedDriver : public SensorDriver {
public:
    CTypedDriver(TPositioningData* aData, int32_t aType) : SensorDriver(aData), iType(aType) {}

protected:
    // Returns false without touching the outputs outside replay mode or without a log, so the Read
    // methods built on it do nothing there.
    bool NextRecord(double& aTime, const char*& aText) {
        return Replaying() && iData->iLog->ReadRecord(iType, aTime, aText);
    }
    // Recording does not depend on the mode, so records being replayed can go into the log being
    // written, under the same type number.
    void WriteBack(double aTime, const char* aText) {
        if (Recording()) iData->iLog->WriteRecord(aTime, iType, aText);
    }
    bool Docked() const { return iData->iDocked != 0; }
    int32_t iType;
};

// A record is a bare pulse: only its time counts, so the text is ignored on reading and written
// back as null. Read raises iPulseFlag with each pulse, and in this class only EmptyChannel lowers
// it.
class PpsStandardDriver : public CTypedDriver {
public:
    explicit PpsStandardDriver(TPositioningData* aData) : CTypedDriver(aData, EDriverPps) {
        CreateChannel(iData->iPpsStandardBuffer, 10);
        if (iData->iMode != EModeReplay && iData->iLog) iData->iLog->Table().iRows[EDriverPps].iDataPeriod = 1000;
    }
    ~PpsStandardDriver() override { DeleteChannel(iData->iPpsStandardBuffer); }
    void Restart() override { EmptyChannel(); }
    void EmptyChannel() override {
        ResetChannel(iData->iPpsStandardBuffer);
        iData->iPulseFlag = 0;
    }
    void Read() override {
        double time = 0;
        const char* text = nullptr;
        if (!NextRecord(time, text)) return;  // at most one pulse per tick
        WriteBack(time, nullptr);
        if (iData->iPpsStandardBuffer) iData->iPpsStandardBuffer->Push(TPulseSample{time});
        iData->iPulseFlag = 1;
    }
};

// Accelerometers of types 2, 3 and 12; the last two carry a factory
// calibration, the third with its scale values negated.
class CAccelerometerDriver : public CTypedDriver {
public:
    CAccelerometerDriver(TPositioningData* aData, int32_t aType) : CTypedDriver(aData, aType) {
        CreateChannel(iData->iAccStandardBuffer, 100);
        TSampleTraits<TSensorTriple>::Clear(iSample);
        if (iData->iLog) {
            int32_t value = 0;
            iData->iLog->ReadIntSetting(1, "DebugOutputEnable_Accelerometer_Output", value);
            iData->iDebugAccelerometer = value;
            if (aType != EDriverKxp74) {
                value = 0;
                iData->iLog->ReadIntSetting(1, "DebugOutputEnable_FactoryAccelerometer_Output", value);
                iData->iDebugFactoryAccelerometer = value;
            }
        }
        iData->iDiagnostics.iAccelerometer.iShown = iData->iDebugAccelerometer;
        if (aType != EDriverKxp74 && iData->iMode != EModeReplay && iData->iLog) {
            int32_t values[6] = {};
            // All six values or none: a shorter read leaves the row's extra values as they were.
            if (iData->iLog->ReadFactoryData(2, values, 6) == 6) iData->iLog->SetExtraValues(aType, values, 6);
            TDriverRow& row = iData->iLog->Table().iRows[aType];
            // The row may hold no values or too few, hence the checks. Indexes 3 to 5 change sign
            // and 0 to 2 stay: 10, 20, 30, 2, 2, 2 becomes 10, 20, 30, -2, -2, -2.
            if (aType == EDriverKxp94nonHDI && row.iExtraValues && row.iExtraCount >= 6) {
                for (int32_t i = 3; i < 6; ++i) row.iExtraValues[i] = -row.iExtraValues[i];
            }
        }
    }
    ~CAccelerometerDriver() override {
        DeleteChannel(iData->iAccStandardBuffer);
        if (iData->iMode != EModeReplay && iData->iLog) iData->iLog->DeleteExtraValues(iType);
        iData->iDebugAccelerometer = 0;
        if (iType != EDriverKxp74) iData->iDebugFactoryAccelerometer = 0;
    }
    void Restart() override { EmptyChannel(); }
    void EmptyChannel() override { ResetChannel(iData->iAccStandardBuffer); }
    void Read() override {
        // While undocked nothing is pulled from the log and no sample is pushed.
        if (!Docked()) return;
        double time = 0;
        const char* text = nullptr;
        while (NextRecord(time, text)) {
            // sscanf leaves the arguments it cannot match untouched, so a value missing from the
            // text keeps that of the cleared sample. All three axes are marked present either way.
            double a[3] = {iSample.iAxes[0].iValue, iSample.iAxes[1].iValue, iSample.iAxes[2].iValue};
            std::sscanf(text, "%lf,%lf,%lf", &a[0], &a[1], &a[2]);
            iSample.iTime = time;
            for (int32_t i = 0; i < 3; ++i) iSample.iAxes[i] = {a[i], 1};
            char back[96];
            std::snprintf(back, sizeof back, "%.04lf,%.04lf,%.04lf", a[0], a[1], a[2]);
            WriteBack(time, back);
            auto& smooth = iData->iDiagnostics.iAccelerometer;
            // The diagnostics hold an exponential average with weight 0.1: starting at 0, a steady
            // input of 1 gives 0.1, 0.19, 0.271. The channel gets the unsmoothed values.
            smooth.iX += (a[0] - smooth.iX) * 0.1;
            smooth.iY += (a[1] - smooth.iY) * 0.1;
            smooth.iZ += (a[2] - smooth.iZ) * 0.1;
            if (iData->iAccStandardBuffer) iData->iAccStandardBuffer->Push(iSample);
            // Clearing after each push keeps a short record from inheriting an axis value of the
            // record before it.
            TSampleTraits<TSensorTriple>::Clear(iSample);
        }
    }

private:
    TSensorTriple iSample;
};

// Integer gyroscopes: type 4 (one axis, "%d") and type 5 (two axes, "%d,%d").
class CIntegerGyroDriver : public CTypedDriver {
public:
    CIntegerGyroDriver(TPositioningData* aData, int32_t aType) : CTypedDriver(aData, aType) {
        // Channel() depends on iType, which the base class constructor has set by this point.
        CreateChannel(Channel(), 100);
        TSampleTraits<TGyroSample>::Clear(iSample);
        if (aType == EDriverIdgPX101 && iData->iLog) {
            int32_t value = 0;
            iData->iLog->ReadIntSetting(1, "DebugOutputEnable_Gyroscope_Output", value);
            iData->iDebugGyroscope = value;
            iData->iDiagnostics.iGyroscope.iShown = value;
        }
    }
    ~CIntegerGyroDriver() override {
        DeleteChannel(Channel());
        if (iType == EDriverIdgPX101) iData->iDebugGyroscope = 0;
    }
    void Restart() override { EmptyChannel(); }
    void EmptyChannel() override { ResetChannel(Channel()); }
    void Read() override {
        double time = 0;
        const char* text = nullptr;
        while (NextRecord(time, text)) {
            // The sample is not cleared between records, so a value that the text fails to give
            // repeats the last one read and still counts as present.
            int v[2] = {iSample.iAxes[0].iValue, iSample.iAxes[1].iValue};
            char back[48];
            iSample.iTime = time;
            // The one-axis type writes axis 0 only and leaves the gyroscope diagnostics alone.
            if (iType == EDriverOptionalGyro) {
                std::sscanf(text, "%d", &v[0]);
                iSample.iAxes[0] = {v[0], 1};
                std::snprintf(back, sizeof back, "%d", v[0]);
            } else {
                std::sscanf(text, "%d,%d", &v[0], &v[1]);
                iSample.iAxes[0] = {v[0], 1};
                iSample.iAxes[1] = {v[1], 1};
                std::snprintf(back, sizeof back, "%d,%d", v[0], v[1]);
                iData->iDiagnostics.iGyroscope.iX = v[0];
                iData->iDiagnostics.iGyroscope.iY = v[1];
            }
            WriteBack(time, back);
            if (Channel()) Channel()->Push(iSample);
        }
    }

private:
    // Returns a reference to the pointer in the shared block, not a copy, so creating and deleting
    // the channel act on that member. The two-axis type uses the same member as RemoteGyroDriver.
    CSensorBuffer<TGyroSample>*& Channel() {
        return iType == EDriverOptionalGyro ? iData->iYGyroBuffer : iData->iGyroStandardBuffer;
    }
    TGyroSample iSample;
};

// Derives an altitude from each pressure record. The sample's axes are altitude, pressure and
// temperature in that order; only the last two are in the record text, so the altitude is computed
// afresh whenever a log is replayed.
class SCP1000Driver : public CTypedDriver {
public:
    explicit SCP1000Driver(TPositioningData* aData) : CTypedDriver(aData, EDriverSCP1000) {
        CreateChannel(iData->iAltimeterBuffer, 50);
        TSampleTraits<TSensorTriple>::Clear(iSample);
        if (iData->iLog) {
            int32_t value = 0;
            iData->iLog->ReadIntSetting(1, "DebugOutputEnable_Altitude_Output", value);
            iData->iDebugAltitude = value;
            iData->iDiagnostics.iBarometer.iShown = value;
        }
    }
    ~SCP1000Driver() override {
        DeleteChannel(iData->iAltimeterBuffer);
        iData->iDebugAltitude = 0;
    }
    void Restart() override { EmptyChannel(); }
    void EmptyChannel() override { ResetChannel(iData->iAltimeterBuffer); }
    void Read() override {
        if (!Docked()) return;
        double time = 0;
        const char* text = nullptr;
        while (NextRecord(time, text)) {
            double pressure = iSample.iAxes[1].iValue, temperature = iSample.iAxes[2].iValue;
            std::sscanf(text, "%lf,%lf", &pressure, &temperature);
            char back[96];
            std::snprintf(back, sizeof back, "%.03lf,%.03lf", pressure, temperature);
            WriteBack(time, back);
            // Barometric formula with 101325 Pa as sea level: that pressure gives 0 m, and 90000
            // Pa gives about 987 m. Weather moves the result, since the reference pressure is
            // fixed.
            const double altitude = 44330 * (1 - std::pow(pressure / 101325, 0.19));
            iSample.iTime = time;
            iSample.iAxes[0] = {altitude, 1};
            iSample.iAxes[1] = {pressure, 1};
            iSample.iAxes[2] = {temperature, 1};
            auto& baro = iData->iDiagnostics.iBarometer;
            baro.iPressure = pressure;
            baro.iTemperature = temperature;
            baro.iAltitude = altitude;
            if (iData->iAltimeterBuffer) iData->iAltimeterBuffer->Push(iSample);
            TSampleTraits<TSensorTriple>::Clear(iSample);
        }
    }

private:
    TSensorTriple iSample;
};

// Two-axis gyroscope; the sample is kept between records, so a second value
// once read stays marked present.
class EWTS98PA21Driver : public CTypedDriver {
public:
    explicit EWTS98PA21Driver(TPositioningData* aData) : CTypedDriver(aData, EDriverEWTS98PA21) {
        CreateChannel(iData->iXYGyroBuffer, 100);
        TSampleTraits<TSensorTriple>::Clear(iSample);
        if (iData->iLog) {
            int32_t value = 0;
            iData->iLog->ReadIntSetting(1, "DebugOutputEnable_Gyroscope_Output", value);
            iData->iDebugGyroscope = value;
            iData->iDiagnostics.iGyroscope.iShown = value;
        }
    }
    ~EWTS98PA21Driver() override {
        DeleteChannel(iData->iXYGyroBuffer);
        iData->iDebugGyroscope = 0;
    }
    // The kept sample has to be cleared as well as the channel: otherwise a one-value record after
    // the restart would bring back the second axis from before it.
    void Restart() override {
        TSampleTraits<TSensorTriple>::Clear(iSample);
        EmptyChannel();
    }
    void EmptyChannel() override { ResetChannel(iData->iXYGyroBuffer); }
    void Read() override {
        if (!Docked()) return;
        double time = 0;
        const char* text = nullptr;
        while (NextRecord(time, text)) {
            double x = iSample.iAxes[0].iValue, y = iSample.iAxes[1].iValue;
            iSample.iTime = time;
            // The comma tells a two-value record from a one-value one; without it, axis 1 keeps
            // both its value and its presence mark.
            if (std::strchr(text, ',')) {
                std::sscanf(text, "%lf,%lf", &x, &y);
                iSample.iAxes[0] = {x, 1};
                iSample.iAxes[1] = {y, 1};
            } else {
                std::sscanf(text, "%lf", &x);
                iSample.iAxes[0] = {x, 1};
            }
            char back[96];
            // Both axes are written even when the record held one: after "1,2", a record "3" is
            // written back as "3.0000,2.0000".
            std::snprintf(back, sizeof back, "%.04lf,%.04lf", iSample.iAxes[0].iValue, iSample.iAxes[1].iValue);
            WriteBack(time, back);
            iData->iDiagnostics.iGyroscope.iX = iSample.iAxes[0].iValue;
            iData->iDiagnostics.iGyroscope.iY = iSample.iAxes[1].iValue;
            if (iData->iXYGyroBuffer) iData->iXYGyroBuffer->Push(iSample);
        }
    }

private:
    TSensorTriple iSample;
};

// This class and the two after it add no code of their own. They only fix the type number, by
// which the base class picks the log records and decides on the calibration.
class Kxp74Driver : public CAccelerometerDriver {
public:
    explicit Kxp74Driver(TPositioningData* aData) : CAccelerometerDriver(aData, EDriverKxp74) {}
};
class Kxp94Driver : public CAccelerometerDriver {
public:
    explicit Kxp94Driver(TPositioningData* aData) : CAccelerometerDriver(aData, EDriverKxp94) {}
};
class Kxp94nonHDIDriver : public CAccelerometerDriver {
public:
    explicit Kxp94nonHDIDriver(TPositioningData* aData) : CAccelerometerDriver(aData, EDriverKxp94nonHDI) {}
};
// As with the accelerometers, the type number alone selects the channel, the text format and the
// use of the diagnostics.
class OptionalGyroDriver : public CIntegerGyroDriver {
public:
    explicit OptionalGyroDriver(TPositioningData* aData) : CIntegerGyroDriver(aData, EDriverOptionalGyro) {}
};
class IdgPX101Driver : public CIntegerGyroDriver {
public:
    explicit IdgPX101Driver(TPositioningData* aData) : CIntegerGyroDriver(aData, EDriverIdgPX101) {}
};

// A one-axis gyroscope whose records may come without a value: when the text does not start with a
// digit, the last value is pushed again under the new time.
class RemoteGyroDriver : public CTypedDriver {
public:
    explicit RemoteGyroDriver(TPositioningData* aData) : CTypedDriver(aData, EDriverRemoteGyro) {
        CreateChannel(iData->iGyroStandardBuffer, 100);
        TSampleTraits<TGyroSample>::Clear(iSample);
    }
    ~RemoteGyroDriver() override { DeleteChannel(iData->iGyroStandardBuffer); }
    void Restart() override {
        TSampleTraits<TGyroSample>::Clear(iSample);
        // A replay may start again at earlier times. Measured against the old time, these would
        // look like repeated time stamps and be shifted.
        iPreviousTime = 0;
        EmptyChannel();
    }
    void EmptyChannel() override { ResetChannel(iData->iGyroStandardBuffer); }
    void Read() override {
        double time = 0;
        const char* text = nullptr;
        while (NextRecord(time, text)) {
            if (text[0] >= '0' && text[0] <= '9') {
                const char* p = text;
                int64_t value = 0;
                for (; *p >= '0' && *p <= '9'; ++p) {
                    if (value < 100000000000LL) value = value * 10 + (*p - '0');
                }
                // The digits must end at a comma: "512,7" gives 512, while a bare "512" is dropped
                // without a sample, having already been pulled from the log.
                if (*p != ',') return;  // ends reading for this tick
                iSample.iAxes[0] = {int32_t(value), 1};
            }
            // Two records of one time stamp are set 0.01 s apart.
            if (time - iPreviousTime < 0.00001) time += 0.01;
            // The shifted time is the one kept: two records at 5.00 come out at 5.00 and 5.01, and
            // the next is compared with 5.01.
            iPreviousTime = time;
            iSample.iTime = time;
            if (iData->iGyroStandardBuffer) iData->iGyroStandardBuffer->Push(iSample);
        }
    }

private:
    TGyroSample iSample;
    double iPreviousTime = 0;
};

// Each record holds four integers, which go into the sample unchanged; reading does not depend on
// the docked state.
class RemoteDistanceDriver : public CTypedDriver {
public:
    explicit RemoteDistanceDriver(TPositioningData* aData) : CTypedDriver(aData, EDriverRemoteDistance) {
        CreateChannel(iData->iDistanceStandardBuffer, 100);
    }
    ~RemoteDistanceDriver() override {
        DeleteChannel(iData->iDistanceStandardBuffer);
        if (iData->iMode != EModeReplay && iData->iLog) iData->iLog->DeleteExtraValues(iType);
    }
    void Restart() override { EmptyChannel(); }
    void EmptyChannel() override { ResetChannel(iData->iDistanceStandardBuffer); }
    void Read() override {
        double time = 0;
        const char* text = nullptr;
        while (NextRecord(time, text)) {
            int v[4] = {};
            // A record that does not yield all four numbers has already been pulled, so it is
            // dropped, and reading stops until the next call.
            if (std::sscanf(text, "%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3]) != 4) return;
            char back[64];
            std::snprintf(back, sizeof back, "%d,%d,%d,%d", v[0], v[1], v[2], v[3]);
            WriteBack(time, back);
            TDistanceSample sample{time, {v[0], v[1], v[2], v[3]}};
            if (iData->iDistanceStandardBuffer) iData->iDistanceStandardBuffer->Push(sample);
        }
    }
};

// Takes the driver's pointer by reference so that switching off can null it. Switching off also
// discards the remembered last position; switching on again while on keeps it. If the allocation
// fails the pointer stays null and positions are delivered unshifted.
void SetOffset(TCoordinateOffset*& aOffset, int32_t aOn) {
    if (!aOn) {
        delete aOffset;
        aOffset = nullptr;
        return;
    }
    if (!aOffset) aOffset = new (std::nothrow) TCoordinateOffset;
    if (aOffset) aOffset->iEnabled = aOn;
}

} // namespace

// The table is indexed by the type number, so its order must follow EDriverType. A number out of
// range gives an empty string, never null.
const char* DriverName(int32_t aType) {
    static const char* const KNames[KDriverTypeCount] = {"Standard PPS",
                                                         "Standard GPS",
                                                         "KXP74 3-Axis Accelerometer",
                                                         "KXP94 3-Axis Accelerometer",
                                                         "Optional Y-Gyro",
                                                         "IDG-PX101 XY-Gyro",
                                                         "SCP1000 Altimeter",
                                                         "EWTS98PA21 XY-Gyro",
                                                         "Remote Gyro",
                                                         "Remote Distance",
                                                         "Pelmar BT receiver",
                                                         "Direct Location",
                                                         "KXP94 3-Axis Accelerometer non-HDI"};
    return (aType >= 0 && aType < KDriverTypeCount) ? KNames[aType] : "";
}

// A true result also guarantees that iLog is not null, which callers rely on when they use the log
// without a check of their own.
bool SensorDriver::Replaying() const { return iData->iMode == EModeReplay && iData->iLog; }
bool SensorDriver::Recording() const {
    return iData->iLog && iData->iLog->State() == CPositioningLog::ERecording;
}

// ---- coordinate offset ---------------------------------------------------------

void SetCoordinateOffsetModel(TCoordinateOffsetModel aModel) { gOffsetModel = aModel; }

// 102400 is 100 arc-seconds times 1024, about 0.0278 degree. Week and time of week are ignored,
// and the shift is never refused.
bool ConstantCoordinateOffsetModel(int32_t& aLongitude, int32_t& aLatitude, int32_t, int32_t) {
    aLongitude += 102400;
    aLatitude += 102400;
    return true;
}

bool TCoordinateOffset::Apply(int32_t& aLongitude, int32_t& aLatitude, const TDateTime& aDateTime) {
    // A repeated position reuses the last result without asking the model or looking at the time
    // again. A refusal is remembered too, so it is repeated without a new call.
    if (iHasLast && aLongitude == iLastInLongitude && aLatitude == iLastInLatitude) {
        if (!iLastOk) return false;
        aLongitude = iLastOutLongitude;
        aLatitude = iLastOutLatitude;
        return true;
    }
    iHasLast = true;
    iLastInLongitude = aLongitude;
    iLastInLatitude = aLatitude;
    iLastDateTime = aDateTime;
    // Set before the model is asked, so that the early return on a refusal leaves the refusal as
    // the remembered result.
    iLastOk = false;
    // 1/3,686,400 degree: arc-seconds x 1024.
    int32_t x = int32_t(std::llround(NmeaToDeg(aLongitude) * 3686400.0));
    // The unit keeps every coordinate within 32 bits: 180 degrees is 663,552,000. Half a degree is
    // 1,843,200.
    int32_t y = int32_t(std::llround(NmeaToDeg(aLatitude) * 3686400.0));
    const int64_t days = DaysSinceGpsEpoch(aDateTime);
    const int32_t week = int32_t(days / 7);
    // For 1980-01-14 00:00:10 there are 8 days, so week 1 and one day over: 86,400,000 + 10,000 =
    // 86,410,000 ms. The largest value in a week, 604,799,999, still fits 32 bits.
    const int32_t towMs = int32_t((days % 7) * 86400000 + (int64_t(aDateTime.iHour) * 3600 +
                                                          aDateTime.iMinute * 60 + aDateTime.iSecond) * 1000 +
                                  aDateTime.iMicroSecond / 1000);
    // The model works on the local x and y, so a refusal leaves the caller's coordinates as they
    // were.
    if (gOffsetModel && !gOffsetModel(x, y, week, towMs)) return false;
    iLastOutLongitude = RadToNmea(DegToRad(x / 3686400.0));
    iLastOutLatitude = RadToNmea(DegToRad(y / 3686400.0));
    iLastOk = true;
    aLongitude = iLastOutLongitude;
    aLatitude = iLastOutLatitude;
    return true;
}

// ---- GPS ------------------------------------------------------------------------------

GpsStandardDriver::GpsStandardDriver(TPositioningData* aData) : SensorDriver(aData), iParser(&iLive) {
    CreateChannel(iData->iGpsStandardBuffer, 10);
    // Fix state 2 stands while a receiver is present; the destructor and the loss of the replay
    // source set it to 0.
    iData->iInputFix.iFixState = 2;
    if (iData->iMode != EModeReplay && iData->iLog) iData->iLog->Table().iRows[EDriverGps].iDataPeriod = 1000;
}

GpsStandardDriver::~GpsStandardDriver() {
    DeleteChannel(iData->iGpsStandardBuffer);
    iData->iInputFix.iFixState = 0;
    delete iOffset;
}

void GpsStandardDriver::Restart() { EmptyChannel(); }
void GpsStandardDriver::EmptyChannel() { ResetChannel(iData->iGpsStandardBuffer); }
void GpsStandardDriver::SetCoordinateOffset(int32_t aOn) { SetOffset(iOffset, aOn); }

// One pass either hands on a single fix or reads until the due records run out. It first handles a
// lost source, then feeds what is left of the last record followed by new ones, and only when no
// epoch closed does it look at the end of the input and at the silence.
void GpsStandardDriver::Read() {
    iParser.SetForceInvalid(iData->iForceInvalid);
    iStoppedEarly = false;
    if (!Replaying()) return;
    TGpsFix closed;
    TGpsFix& input = iData->iInputFix;
    if (iData->iLog->ReplaySourceLost()) {
        // The loss has been reported already; nothing more is delivered until the source is back.
        if (iReceiverLost) return;
        // The receiver went away: its last epoch can get nothing more, and
        // then one fix says that there is no receiver (fix state 0).
        if (FinishInput(closed)) {
            Deliver(closed, iRecordTime);
            return;
        }
        iReceiverLost = true;
        // Starts from a copy of the last input fix, so the old values stay while validity and
        // flags say that there is no position now. Of the accumulated flags only the one for a
        // valid fix seen earlier is carried over.
        closed = input;
        closed.iPositionValid = 0;
        closed.iFixFlags = KFixStatus | KFixTimestamps | (input.iAccumulatedFlags & KFixValidSeen);
        Deliver(closed, iRecordTime);
        input.iFixState = 0;
        return;
    }
    // The source is back: the state returns to 2, and a later loss will be reported anew.
    if (iReceiverLost) {
        iReceiverLost = false;
        input.iFixState = 2;
    }
    for (;;) {
        // A new record is parsed where the replay holds it; only what is
        // left of it when an epoch closes is kept for the next pass.
        const char* bytes = iRecord + iRecordAt;
        int32_t count = iRecordLength - iRecordAt;
        bool fresh = false;
        if (count <= 0) {
            double time = 0;
            const char* text = nullptr;
            // Leftover bytes come first; a new record is pulled only once they are used up, which
            // keeps the sentences in order.
            if (!iData->iLog->ReadRecord(EDriverGps, time, text, &iRecordLine)) break;
            Record(time, text);
            input.iStatusWords[0] = 0;
            // The length is capped one below the size of iRecord, so whatever remains of the
            // record always fits there.
            count = int32_t(strnlen(text, KLogLineSize - 1));
            bytes = text;
            fresh = true;
            iRecordAt = iRecordLength = 0;
            iRecordTime = time;
        }
        const int32_t refused = iParser.RefusedCount();
        const int32_t taken = iParser.FeedUntilClosed(bytes, count);
        if (!fresh) {
            // These bytes already lie in iRecord, so moving the read position is enough and
            // nothing is copied.
            iRecordAt += taken;
        } else if (taken < count) {
            // An epoch closed inside the record. If 120 of 200 bytes were taken, the other 80 are
            // kept and fed first on the next pass, still under this record's time.
            std::memcpy(iRecord, bytes + taken, size_t(count - taken));
            iRecordLength = count - taken;
        }
        NoteRefused(refused);
        if (iParser.TakeClosedEpoch(closed)) {
            // One epoch a pass: the fix handed on is this epoch's.
            Deliver(closed, iRecordTime);
            // Only real epochs set this clock, not Deliver itself: the fixes made up during a
            // silence pass through Deliver too and must not end the silence.
            iLastEpochMs = TickCountMs();
            iLastEpochValid = closed.iPositionValid != 0;
            // Makes HasPendingInput return true, so the caller can tell that due input may remain
            // after this pass.
            iStoppedEarly = true;
            return;
        }
    }
    // The source has run out: its last epoch can get nothing more.
    if (!iInputFinished && iData->iLog->ReplayEnded()) {
        iInputFinished = true;
        const int32_t refused = iParser.RefusedCount();
        const bool closedOne = FinishInput(closed);
        // What the parser still held had no line end: refused now, it was cut.
        if (iParser.RefusedCount() != refused) iCutShortLine = iRecordLine;
        if (closedOne) {
            Deliver(closed, iRecordTime);
            iLastEpochMs = TickCountMs();
            iLastEpochValid = closed.iPositionValid != 0;
            return;
        }
    }
    WatchSilence();
}

// Compares the parser's refusal count with the one taken before feeding. Several refusals on one
// source line count as one line, because the line noted last is remembered.
void GpsStandardDriver::NoteRefused(int32_t aRefusedBefore) {
    if (iParser.RefusedCount() == aRefusedBefore || iRecordLine == iLastRefusedLine) return;
    // Only the first KRefusedLinesKept lines are stored, but the count goes on, so it can exceed
    // the number of entries that may be read back.
    if (iRefusedLineCount < KRefusedLinesKept) iRefusedLines[iRefusedLineCount] = iRecordLine;
    ++iRefusedLineCount;
    iLastRefusedLine = iRecordLine;
}

bool GpsStandardDriver::FinishInput(TGpsFix& aClosed) {
    // A sentence still being gathered for the log has no later character to end it, so it is
    // written out here.
    RecordSentence(iRecordTime);
    const int32_t refused = iParser.RefusedCount();
    iParser.FinishInput();
    // The sentence the parser held to the end was the last record's.
    NoteRefused(refused);
    return iParser.TakeClosedEpoch(aClosed);
}

// Gives the moment at which WatchSilence would next act, so both must keep the same conditions and
// intervals. With the last valid epoch at 10,000 ms that is 13,000; after a silent fix at 13,000
// it is 14,000.
int64_t GpsStandardDriver::NextTimeRuleMs() const {
    if (iLastEpochMs < 0 || !iLastEpochValid) return KNoTimeRule;
    const int64_t lost = iLastEpochMs + KStreamSilenceMs;
    // A silent fix counts only if it is later than the last epoch. One from an earlier silence is
    // ignored once the stream has delivered again.
    if (iLastSilentFixMs > iLastEpochMs) return std::max(lost, iLastSilentFixMs + KSilentFixIntervalMs);
    return lost;
}

void GpsStandardDriver::WatchSilence() {
    // Only a fix can be lost: before the first, or after the receiver said
    // it has none, the silence changes nothing.
    if (iLastEpochMs < 0 || !iLastEpochValid) return;
    const int64_t now = TickCountMs();
    if (now - iLastEpochMs < KStreamSilenceMs) return;
    // The first silent fix waits for the full silence, and each further one for the shorter
    // interval since the one before.
    if (iLastSilentFixMs > iLastEpochMs && now - iLastSilentFixMs < KSilentFixIntervalMs) return;
    iLastSilentFixMs = now;
    // What a receiver says when it has lost its fix: a status without a
    // position; the last values stay, no longer marked as delivered.
    const TGpsFix& input = iData->iInputFix;
    // A copy is needed because Deliver writes into the input fix while reading the fix it is
    // given.
    TGpsFix silent = input;
    silent.iPositionValid = 0;
    silent.iFixFlags = KFixStatus | KFixTimestamps | (input.iAccumulatedFlags & KFixValidSeen);
    silent.iReceiveTime = silent.iGpsTime = now;
    // The sample time moves on with the real time elapsed: with the last record at 50.0 s and
    // 3,000 ms of silence it is 53.0.
    Deliver(silent, iRecordTime + double(now - iLastEpochMs) / 1000.0);
}

void GpsStandardDriver::Record(double aTime, const char* aText) {
    if (!Recording()) return;
    // Each sentence from its "$" to its end, without the line end, as the
    // parser frames it: one that a record leaves unfinished is finished by
    // the next record (a line longer than a record, input without line ends).
    for (const char* p = aText; *p; ++p) {
        // A "$" ends the sentence before it as well as starting a new one, so sentences without
        // line ends are still separated. A sentence split over two records is written with the
        // time of the record that ends it.
        if (*p == '$' || *p == '\r' || *p == '\n') RecordSentence(aTime);
        if (*p == '$' || (iSentenceLength > 0 && *p != '\r' && *p != '\n')) {
            // Characters beyond the buffer are dropped, leaving room for the terminating zero.
            // Text before the first "$" is not gathered at all.
            if (iSentenceLength < int32_t(sizeof iSentence) - 1) iSentence[iSentenceLength++] = *p;
        }
    }
}

void GpsStandardDriver::RecordSentence(double aTime) {
    if (iSentenceLength == 0) return;
    iSentence[iSentenceLength] = 0;
    // The length is reset even when nothing is being recorded, so the gathered text is not written
    // later. The characters stay in the buffer for the write below.
    iSentenceLength = 0;
    if (Recording()) iData->iLog->WriteRecord(aTime, EDriverGps, iSentence);
}

// Every GPS fix leaves through here, whether parsed or made up for a silence or a lost receiver.
// The input fix is updated first and the channel sample is then built from it, so the two agree.
void GpsStandardDriver::Deliver(const TGpsFix& aFix, double aTime) {
    TGpsFix& input = iData->iInputFix;
    input.CopyMeasurements(aFix);
    input.CopySatellites(aFix);
    input.iFixFlags = aFix.iFixFlags;
    input.iAccumulatedFlags = aFix.iAccumulatedFlags;
    ++iData->iInputCounter;
    TGpsChannelSample sample;
    TSampleTraits<TGpsChannelSample>::Clear(sample);
    // Epochs that arrived together (a burst, a whole file in one read) keep
    // their order: each sample is later than the one before.
    if (aTime <= iLastSampleTime) aTime = iLastSampleTime + 0.001;
    // Keeps the adjusted time, so a burst goes on rising: three epochs at 12.000 come out at
    // 12.000, 12.001 and 12.002.
    iLastSampleTime = aTime;
    sample.iTime = aTime;
    sample.iLongitude = input.iLongitude;
    sample.iLatitude = input.iLatitude;
    sample.iAltitude = input.iAltitude;
    sample.iSpeed = input.iSpeedMs;
    sample.iHeading = CentiDegToRad(input.iHeading);
    sample.iPositionValid = input.iPositionValid;
    sample.iReceiverStatus1 = input.iReceiverStatus1;
    sample.iReceiverStatus2 = input.iReceiverStatus2;
    for (int32_t i = 0; i < input.iSatelliteCount && i < KGpsFixSatelliteCount; ++i) {
        // Counts satellites that are both used in the fix and above an SNR of 20; exactly 20 does
        // not count.
        if (input.iSatellites[i].iUsed && input.iSatellites[i].iSnr > 20) ++sample.iStrongSatellites;
    }
    // A zero in either coordinate is treated as no position and is not shifted.
    if (iOffset && sample.iLongitude != 0 && sample.iLatitude != 0) {
        int32_t lon = sample.iLongitude, lat = sample.iLatitude;
        if (iOffset->Apply(lon, lat, input.iDateTime)) {
            // The shifted position goes into the input fix as well, so readers of the fix and of
            // the channel see the same place.
            sample.iLongitude = input.iLongitude = lon;
            sample.iLatitude = input.iLatitude = lat;
        }
    }
    // Computed after the offset, so that the vector matches the shifted coordinates. The helper
    // gives degrees times 100,000, hence the division before the change to radians.
    LatLonToVector(DegToRad(NmeaToDegE5(sample.iLatitude) / 100000.0),
                   DegToRad(NmeaToDegE5(sample.iLongitude) / 100000.0), sample.iVector);
    if (iData->iGpsStandardBuffer) iData->iGpsStandardBuffer->Push(sample);
}

// ---- direct location ------------------------------------------------------------------

int32_t TarvishLocationReader::HasLocation() { return iSource ? iSource->HasStartPosition() : 0; }

void TarvishLocationReader::GetLocation(TGpsFix& aFix) {
    int32_t first = 0, second = 0;
    // The source gives latitude first, then longitude, in units of 1/100,000 degree. Without a
    // position both stay 0 and are converted as such.
    if (iSource && iSource->HasStartPosition()) iSource->GetStartPosition(first, second);
    aFix.iLatitude = DegE5ToNmea(first);
    aFix.iLongitude = DegE5ToNmea(second);
    aFix.iSpeedKmh = 0;
    aFix.iAltitude = 0;
    // The time is the monotonic millisecond clock, not a satellite time.
    aFix.iGpsTime = TickCountMs();
}

DirectLocationDriver::DirectLocationDriver(TPositioningData* aData)
    : SensorDriver(aData), iReader(new (std::nothrow) TarvishLocationReader(aData->iStartPosition)) {
    CreateChannel(iData->iGpsStandardBuffer, 10);
    iData->iInputFix.iFixState = 2;
}

DirectLocationDriver::~DirectLocationDriver() {
    DeleteChannel(iData->iGpsStandardBuffer);
    iData->iInputFix.iFixState = 0;
    delete iReader;
    delete iOffset;
}

void DirectLocationDriver::Restart() { EmptyChannel(); }
void DirectLocationDriver::EmptyChannel() { ResetChannel(iData->iGpsStandardBuffer); }
// The offset would shift only this driver's own sample, which carries no
// position: it changes nothing the algorithms read, so it is kept but unused.
void DirectLocationDriver::SetCoordinateOffset(int32_t aOn) { SetOffset(iOffset, aOn); }

void DirectLocationDriver::Read() {
    // The reader may be null if its allocation failed. Without a start position the input fix is
    // left untouched.
    if (!iReader || !iReader->HasLocation()) return;
    TGpsChannelSample sample;
    TSampleTraits<TGpsChannelSample>::Clear(sample);
    TGpsFix& input = iData->iInputFix;
    // The position goes straight into the input fix; the sample pushed below has only its time
    // set.
    iReader->GetLocation(input);
    input.iFixState = 2;
    input.iStatusWords[0] = 0;
    input.iStatusWords[1] = 1;
    input.iStatusWords[2] = 1;
    // The reader supplies a position only, so the rest of a valid fix is filled with constants:
    // three satellites with an SNR of 90, the position marked valid and the required flags set.
    input.iSatelliteCount = 3;
    for (int32_t i = 0; i < 3; ++i) input.iSatellites[i].iSnr = 90;
    input.iPositionValid = 1;
    input.iFixFlags = KFixRequired;
    input.iAccumulatedFlags = KFixRequired;
    sample.iTime = double(TickCountMs());
    if (iData->iGpsStandardBuffer) iData->iGpsStandardBuffer->Push(sample);
}

// The caller owns the returned driver. Building it already creates its channel in the shared
// block, and deleting it through the base pointer removes the channel again, as the destructor is
// virtual.
SensorDriver* CreateSensorDriver(int32_t aType, TPositioningData* aData) {
    switch (aType) {
    case EDriverPps: return new (std::nothrow) PpsStandardDriver(aData);
    case EDriverGps: return new (std::nothrow) GpsStandardDriver(aData);
    case EDriverKxp74: return new (std::nothrow) Kxp74Driver(aData);
    case EDriverKxp94: return new (std::nothrow) Kxp94Driver(aData);
    case EDriverKxp94nonHDI: return new (std::nothrow) Kxp94nonHDIDriver(aData);
    case EDriverOptionalGyro: return new (std::nothrow) OptionalGyroDriver(aData);
    case EDriverIdgPX101: return new (std::nothrow) IdgPX101Driver(aData);
    case EDriverSCP1000: return new (std::nothrow) SCP1000Driver(aData);
    case EDriverEWTS98PA21: return new (std::nothrow) EWTS98PA21Driver(aData);
    case EDriverRemoteGyro: return new (std::nothrow) RemoteGyroDriver(aData);
    case EDriverRemoteDistance: return new (std::nothrow) RemoteDistanceDriver(aData);
    case EDriverDirectLocation: return new (std::nothrow) DirectLocationDriver(aData);
    default: return nullptr;
    }
}
