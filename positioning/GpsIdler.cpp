/*
 * Runs one positioning pass at a time and turns the engine's diagnostics record into text lines.
 * RunL first lets PrepareTick copy the surroundings into the engine, then passes on a pending
 * map-match hint, ticks the engine and hands out the results. Diagnostics and position history are
 * taken right after the tick, before the new-fix and new-input flags are asked for with 1. While a
 * demo runs, the demo's fixes go to the tracker in place of the engine's. The line formatter keeps
 * no state and works on the record alone, so it can be called without an idler.
 */
#include "positioning/GpsIdler.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "DataCore/Database/views/RoadMatcher.h"
#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "foundation/time/WallClock.h"
#include "positioning/BaseGpsTracker.h"
#include "positioning/PositioningEngine.h"

namespace {

constexpr int32_t KFeatureTripReporting = 143;
constexpr int32_t KFlashImage = 496;
constexpr int32_t KFlashKind = 25;

// Fills a caller-owned array in call order. Text too long for a TDiagnosticsLine is cut by
// vsnprintf, which still ends it with a zero.
class TLineList {
public:
    explicit TLineList(TDiagnosticsLine* aLines) : iLines(aLines) {}
    // The format attribute counts the implicit this as argument 1, hence 2 for the format and 3
    // for the first value.
    void Add(const char* aFormat, ...) __attribute__((format(printf, 2, 3))) {
        if (iCount >= KDiagnosticsLineCount) return;  // lines beyond 16 are dropped
        va_list args;
        va_start(args, aFormat);
        std::vsnprintf(iLines[iCount], sizeof(TDiagnosticsLine), aFormat, args);
        va_end(args);
        ++iCount;
    }
    int32_t Count() const { return iCount; }

private:
    TDiagnosticsLine* iLines;
    int32_t iCount = 0;
};

// A null environment suppresses the message, so lines can be formatted without any display.
void Flash(MPositioningEnvironment* aEnvironment, const char* aText, int32_t aDuration) {
    if (aEnvironment) aEnvironment->ShowFlashMessage(aText, aDuration, KFlashImage, KFlashKind);
}

} // namespace

// Sections are written in a fixed order, and that order decides what survives the limit of 16.
// With GPS (4), dead reckoning (8) and misalignment (3) shown, 15 lines are used and just the
// first run line still fits. Flash messages don't pass through the list, so they go out even when
// it is full.
int32_t FormatDiagnosticsLines(const TPositioningDiagnostics& d, TDiagnosticsLine* aLines,
                               MPositioningEnvironment* aFlashTarget) {
    TLineList out(aLines);
    if (d.iGps.iShown) {
        // Speeds are held in m/s: 10 prints as "GPS Speed 36.00 [km/h]".
        out.Add("GPS Speed %03.02lf [km/h]", d.iGps.iSpeed * 3.6);
        out.Add("GPS Heading %0d deg", int(d.iGps.iHeading));
        out.Add("GPS Valid %0d", int(d.iGps.iValid));
        out.Add("GPS Calibrate %0d", int(d.iGps.iCalibrate));
    }
    if (d.iDeadReckoning.iShown) {
        const auto& r = d.iDeadReckoning;
        out.Add("DR Speed %03.02lf[km/h]", r.iSpeed * 3.6);
        out.Add("DR Altitude %03.01lf[m]", r.iAltitude);
        out.Add("DR Pitch %03.02lf[deg]", r.iPitchDegrees);
        out.Add("DR Pitch %03.02lf[%%]", r.iPitchPercent);
        out.Add("Quality %03.02lf[%%]", r.iQuality);
        out.Add("PAccel %03.02lf[m/s2]", r.iPitchAcceleration);
        out.Add("AltNoise %03.02lf[m]", r.iAltitudeNoise);
        out.Add("AltTotalNoise %03.02lf[m]", r.iTotalAltitudeNoise);
    }
    if (d.iMisalignment.iShown) {
        out.Add("PitchMisalign %03.02lf[deg]", d.iMisalignment.iPitch);
        out.Add("YawMisalign %03.02lf[deg]", d.iMisalignment.iYaw);
        out.Add("RollMisalign %03.02lf[deg]", d.iMisalignment.iRoll);
    }
    if (d.iRun.iShown) {
        // Exactly 60 still prints as "Time 60[s]"; 61 becomes "Time 1[m] 1[s]".
        if (d.iRun.iSeconds <= 60) out.Add("Time %d[s]", int(d.iRun.iSeconds));
        else out.Add("Time %d[m] %d[s]", int(d.iRun.iSeconds / 60), int(d.iRun.iSeconds % 60));
        // The width counts the point and decimals: 7.5 prints as "007.50" here and as "07.50" with
        // the 05 of the next line.
        out.Add("Distance %06.02lf[m]", d.iRun.iDistance);
        out.Add("DHeading %05.02lf", d.iRun.iHeadingChange);
        out.Add("Jump %d[m]", int(d.iRun.iJump));
    }
    if (d.iDeviations.iShown) {
        out.Add("StDev PitchM %2.2le", d.iDeviations.iPitch);
        out.Add("StDev YawM %2.2le", d.iDeviations.iYaw);
        out.Add("StDev RollM %2.2le", d.iDeviations.iRoll);
    }
    if (d.iAccelerometer.iShown) {
        out.Add("Acc : X Axis %.02lf", d.iAccelerometer.iX);
        out.Add("Acc : Y Axis %.02lf", d.iAccelerometer.iY);
        out.Add("Acc : Z Axis %.02lf", d.iAccelerometer.iZ);
    }
    if (d.iCalibration.iShown) {
        const auto& c = d.iCalibration;
        out.Add("Acc : %.02lf", c.iMagnitude);
        out.Add("Acc : XBias %.02lf", c.iBias[0]);
        out.Add("Acc : YBias %.02lf", c.iBias[1]);
        out.Add("Acc : ZBias %.02lf", c.iBias[2]);
        out.Add("Acc : XScale %.02lf", c.iScale[0]);
        out.Add("Acc : YScale %.02lf", c.iScale[1]);
        out.Add("Acc : ZScale %.02lf", c.iScale[2]);
    }
    if (d.iGyroscope.iShown) {
        out.Add("Gyro: X Axis %.02lf", d.iGyroscope.iX);
        out.Add("Gyro: Y Axis %.02lf", d.iGyroscope.iY);
    }
    if (d.iBarometer.iShown) {
        out.Add("Baro: Press %.03lf", d.iBarometer.iPressure);
        out.Add("Baro: Tempr %.03lf", d.iBarometer.iTemperature);
        out.Add("Baro: Altit %.03lf", d.iBarometer.iAltitude);
    }
    if (d.iZupt.iShown) {
        const auto& z = d.iZupt;
        out.Add("Zupt[%d] GPS[%d]", int(z.iUpdates), int(z.iGpsCount));
        out.Add("Zupt: X [%.01lf/%.01lf]", z.iPairs[0][0], z.iPairs[0][1]);
        out.Add("Zupt: Y [%.01lf/%.01lf]", z.iPairs[1][0], z.iPairs[1][1]);
        out.Add("Zupt: Z [%.01lf/%.01lf]", z.iPairs[2][0], z.iPairs[2][1]);
    }
    if (d.iMovement.iShown) {
        out.Add("Movement: Horiz[%d]", int(d.iMovement.iHorizontal));
        out.Add("Movement: Verti[%d]", int(d.iMovement.iVertical));
        // The message is sent again on each call for as long as the record has iDetected set. Any
        // kind other than 1 is reported as Gyro.
        if (d.iMovement.iDetected) {
            Flash(aFlashTarget, d.iMovement.iKind == 1 ? "Movement Detected! - Kalman" : "Movement Detected! - Gyro",
                  1000);
        }
    }
    if (d.iVerticalGyro.iShown) {
        out.Add("VGyro used: %d", int(d.iVerticalGyro.iUsed));
        out.Add("VG temp: %2.2le", d.iVerticalGyro.iTemperature);
        out.Add("VG %2.2le/%2.2le", d.iVerticalGyro.iValues[0], d.iVerticalGyro.iValues[1]);
    }
    if (d.iMissing.iShown) {
        // "Gps missed = %d" and so on; the heading's name has two spaces after it.
        static const char* const KNames[6] = {"Gps", "Pps", "Gyro", "Tick", "Head ", "Dist"};
        static const char* const KShort[6] = {" Gps", " Pps", "|Gyro", " Tick", "|Head", " Dist"};
        // Shown in this order: pulses, GPS, gyroscope, ticks, heading, distance.
        static const int32_t KOrder[6] = {1, 0, 2, 3, 4, 5};
        // A line appears for any state above 0, whereas the flash message below takes state 1
        // alone. KOrder holds indices into iChannels and both name tables, so the three must keep
        // the same channel numbering.
        if (d.iMissing.iBuffers) {
            for (int32_t k : KOrder) {
                if (d.iMissing.iChannels[k].iState > 0) out.Add("%s missed = %d", KNames[k], int(d.iMissing.iChannels[k].iMissed));
            }
        }
        if (d.iMissing.iRealTime) {
            // With all six names appended the text is 31 characters, which fits the 64. Pulses and
            // gyroscope together give "No: Pps|Gyro".
            char text[64] = "No:";
            bool any = false;
            for (int32_t k : KOrder) {
                if (d.iMissing.iChannels[k].iState == 1) {
                    std::strcat(text, KShort[k]);
                    any = true;
                }
            }
            if (any) Flash(aFlashTarget, text, 2000);
        }
    }
    if (d.iPositionAlgorithm.iSwitch && d.iPositionAlgorithm.iTimeout) {
        Flash(aFlashTarget, "Tarnack timeout detected.", 5000);
    }
    return out.Count();
}

// The environment is checked before the engine is created, since it is read further down. The
// engine belongs to this object; the environment is borrowed and must outlive it.
CGPSIdler::CGPSIdler(MPositioningEnvironment* aEnvironment) : iEnvironment(aEnvironment) {
    if (!aEnvironment) Leave(KErrNotFound);
    iEngine = CPositioningEngine::NewL();
    iEngine->SetLogDirectory(CFileManager::GetDirectoryPath(59).PtrZ());
    iEngine->SetPositioningLogDirectory(CFileManager::GetDirectoryPath(60).PtrZ());
    iEngine->SetThirdDirectory(CFileManager::GetDirectoryPath(61).PtrZ());
    iEngine->SetDeviceDescriptionFile(CFileManager::GetFilePath(4).PtrZ());
    iEngine->SetSensorConfigurationFile(CFileManager::GetFilePath(88).PtrZ());
    iEngine->SetFactoryCalibrationFile(CFileManager::GetFilePath(89).PtrZ());
    iEngine->SetReplaySource(aEnvironment->GpsSource());
    iEngine->Data().iStartPosition = aEnvironment->StartPosition();
}

CGPSIdler::~CGPSIdler() { delete iEngine; }

void CGPSIdler::Suspend() { iEngine->Suspend(); }

void CGPSIdler::Resume() {
    if (MGpsTrackerLink* tracker = iEnvironment->Tracker()) tracker->ResetMatcherOnResume();
    iEngine->Resume();
}

// Runs before the engine's tick so that the tick sees the current mode and surroundings. The
// result is 1 on every path, and RunL ignores it.
int32_t CGPSIdler::PrepareTick() {
    TPositioningData& data = iEngine->Data();
    MGpsTrackerLink* tracker = iEnvironment->Tracker();
    if (tracker) {
        data.iTracker = tracker;
        data.iRoute = iEnvironment->Route();
        data.iMap = iEnvironment->Map();
        // The test uses the centre of the map, not the position of the fix; without a map the
        // offset is switched off.
        const int32_t inChina = data.iMap ? data.iMap->IsInChina(data.iMap->MapCentre()) : 0;
        iEngine->SetCoordinateOffset(inChina);
    }
    // A device without a dock counts as docked when sensor mode is allowed. An existing dock that
    // reports ENotDocked overrides that permission.
    int32_t docked = iEnvironment->IsSensorModeAllowed() ? 1 : 0;
    MDock& dock = CPDDevice::Instance().Dock();
    if (dock.HasDock() && dock.Type() == MDock::ENotDocked) docked = 0;
    iEngine->SetDocked(docked);
    TPositioningSource source;
    iEnvironment->ReadSource(source);
    switch (source.iKind) {
    case 0:
        iEngine->SetLogging(0);
        iEngine->SetMode(EModeOff);
        break;
    case 1:
        iEngine->SetLogging(0);
        // Sub-kinds 0 to 7 map to modes 2 to 9, so sub-kind 3 selects mode 5; anything outside
        // that range idles the engine. Source kinds without a case leave both logging and mode as
        // they were.
        iEngine->SetMode(source.iSubKind >= 0 && source.iSubKind <= 7 ? 2 + source.iSubKind : EModeIdle);
        break;
    case 3:
        iEngine->SetLogging(0);
        iEngine->SetReplaySpeed(source.iReplayInterval);
        iEngine->SetMode(EModeReplay);
        break;
    default:
        break;
    }
    if (source.iDemoRunning) {
        iEnvironment->SetGadgetActivityTime(TickCountMs());
        iEnvironment->DemoSetStepInterval(source.iDemoStepInterval);
    }
    // The request is cleared even when there is no tracker, so it is handled once and doesn't
    // carry over to later passes.
    if (source.iDemoRestart) {
        if (tracker) {
            tracker->ConfigurePoiWarner(-1);
            if (source.iDemoRunning) tracker->DemoCommand(4);
        }
        iEnvironment->ClearDemoRestart();
    }
    return 1;
}

void CGPSIdler::RunL() {
    After(0);
    PrepareTick();
    MGpsTrackerLink* tracker = iEnvironment->Tracker();
    TMatcherHint hint;
    // The hint goes in ahead of Tick and is cleared at once, so each hint reaches the engine a
    // single time.
    if (tracker && tracker->GetNewMatcherHint(hint)) {
        iEngine->SetMapMatchHint(hint.iTime, hint.iHeading, hint.iLongitude, hint.iLatitude, hint.iQuality,
                                 hint.iSegment);
        tracker->ClearMatcherHint();
    }
    iEngine->Tick();
    // PrepareTick's copy of the source was local to it, so the state is read again here and
    // decides the demo branch.
    TPositioningSource source;
    iEnvironment->ReadSource(source);
    if (source.iDemoRunning) iEnvironment->DemoStep();
    BuildDiagnosticsLines();
    RecordPositionHistory();
    if (source.iDemoRunning) {
        iEnvironment->SetDemoFixCounterCopy(iEnvironment->DemoFixCounter());
        // The results are dropped on purpose: the engine's own fix and input are not passed on
        // during a demo. The return below also skips the clock, the trip logbook and the
        // housekeeping.
        iEngine->HasNewFix(1);
        iEngine->HasNewInput(1);
        TGpsFix fix;
        if (iEnvironment->DemoTakeNewFix(fix)) {
            if (iEnvironment->HandFixToTracker(fix)) After(-1);
            if (tracker) tracker->RaiseNewInput();
        }
        return;
    }
    if (iEngine->HasNewFix(1)) {
        if (iEngine->HasNewInput(0)) {
            // The clock is fed from the input fix, while the tracker and the logbook get the
            // engine's output fix.
            const TGpsFix& input = iEngine->GetInputFix();
            ClockFeedGpsTime(input.iDateTime, input.iPositionValid);
        }
        const TGpsFix& fix = iEngine->GetFix();
        iEnvironment->BeginFix();
        if (iEnvironment->HandFixToTracker(fix)) After(-1);
        if (tracker) {
            const double speed = tracker->GetMatchedRoadSpeedValue();
            // Zero or a negative speed is not passed on, so the engine's earlier hint is not
            // overwritten.
            if (speed > 0) iEngine->SetRoadSpeedHint(speed);
        }
        iEnvironment->EndFix();
        if (iEnvironment->IsFeatureEnabled(KFeatureTripReporting)) {
            TPoint position;
            // An invalid fix still makes a logbook call, with the point as its constructor left
            // it.
            if (fix.iPositionValid) fix.PositionE5(position);
            iEnvironment->AddTripLogbookPosition(position);
        }
    }
    // HasNewInput(1) stands first so that it is called even without a tracker; swapping the
    // operands would skip it then.
    if (iEngine->HasNewInput(1) && tracker) tracker->RaiseNewInput();
    const int64_t now = TickCountMs();
    // With the last run at 50,000 ms, 59,999 does nothing and 60,000 triggers. The time moves on
    // even if there is no map to refresh.
    if (now - iLastHousekeeping >= KHousekeepingMs) {
        if (MRoadMatcher* map = iEnvironment->Map()) map->RefreshTimeDependentSpeeds();
        iLastHousekeeping = now;
    }
}

void CGPSIdler::RecordPositionHistory() {
    MGpsTrackerLink* tracker = iEnvironment->Tracker();
    // Asks with 0 because RunL still needs the same flag afterwards.
    if (!iEngine->HasNewInput(0) || !tracker || !tracker->KeepsPositionHistory()) return;
    const TGpsFix& input = iEngine->GetInputFix();
    TPositionSample sample = {};
    sample.iClock = input.iReceiveTime;
    TDateTime now;
    // Only the quality of the clock matters here, not the time read. Otherwise iSeconds and iValue
    // keep the zeros of the initialiser.
    if (IsClockQualityGood(GetClockDateTime(now, 0))) {
        sample.iSeconds = DateTimeToSeconds(input.iDateTime);
        sample.iValue = input.iHdop;
    }
    if (input.iPositionValid) {
        // Converts to 1/100,000 degree: 49,164,500 (49 degrees 16.45 minutes) becomes 4,927,417.
        sample.iPosition = TPoint(NmeaToDegE5(input.iLongitude), NmeaToDegE5(input.iLatitude));
        sample.iAltitude = int16_t(input.iAltitude);
    } else {
        // A sample is stored for an invalid position too, marked by -1 in both coordinates and in
        // the altitude.
        sample.iPosition = TPoint(-1, -1);
        sample.iAltitude = -1;
    }
    tracker->AddPositionSample(sample);
}

// Lines are handed over even when the count is 0, which tells the environment that nothing is
// shown now. Formatting also sends the flash messages, so this call does more than build text.
void CGPSIdler::BuildDiagnosticsLines() {
    TPositioningDiagnostics record;
    iEngine->GetDiagnostics(&record);
    TDiagnosticsLine lines[KDiagnosticsLineCount] = {};
    const int32_t count = FormatDiagnosticsLines(record, lines, iEnvironment);
    iEnvironment->SetDiagnosticsLines(lines, count);
}
