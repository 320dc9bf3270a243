// The environment's side of positioning: what the GPS idle object reads and
// does through MPositioningEnvironment (the positioning source, the route
// demonstration, the fix hand-over, diagnostics lines, flash messages), the
// environment's copy of the latest fix, and the position tracker that takes
// each fix, matches it to the open map and keeps the current location. The
// tracker reaches the planning coordinator, the guidance instructions, the
// point-of-interest warner and the location tracker through their
// interfaces: the planning coordinator of the open map, the open map's
// point-of-interest categories for the warner, and until the others exist
// their null services.
//
// The GPS source is chosen by the host (NAV_GPS_SOURCE, set by navhost's
// --gps) or by the debug setting [Positioning] GpsSource: an NMEA file or a
// positioning log, a serial device ("/dev/ttyUSB0", "/dev/ttyACM0@9600") or
// "gpsd" (a local GPS daemon's raw NMEA on 127.0.0.1:2947).
// [Positioning] TraceFixes prints every fix handed over on standard error,
// with the street the environment then puts the vehicle on;
// TraceAnnouncements each announcement the tracker has spoken (instruction,
// stage, distance, fix time, samples); Destination="X,Y" plans a route there
// once the vehicle is on a road.
#pragma once
#include <vector>
#include <cstdint>

#include "foundation/active/Active.h"
#include "guidance/InstructionVoice.h"
#include "tracking/ListenedVoice.h"
#include "positioning/BaseGpsTracker.h"
#include "tracking/GpsTracker.h"
#include "tracking/PoiServices.h"
#include "tracking/TrackerServices.h"
#include "positioning/PositioningData.h"
#include "positioning/PositioningEnvironment.h"

class CGameEnvironment;

// What the tracker's point-of-interest warner reads of the environment: the
// open map's categories with their warnings and points, settings word 38
// (the follow-up search of the computer voice), the user category of a
// "school" point file; the dispatcher's settings are the categories' own
// warnings. No camera-type table exists: cameras warn as their category.
class TPoiWarnerForTracker : public MPoiWarnerEnvironment {
public:
    explicit TPoiWarnerForTracker(CGameEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}
    MPoiWarningSource* PoiWarnings() override;
    int32_t UserCategoryForFile(const char* aFileName, int32_t& aId) override;
    void SetRoadBoundWarnings(int32_t aOn) override;
    void SetRoadBoundDisplay(int32_t aValue) override;
    int32_t IsComputerVoiceSelected() override;
    int32_t FollowUpSearchSetting() override;

private:
    CGameEnvironment& iEnvironment;
    std::vector<int32_t> iShownForCameras;  // the ids of the categories shown only for a camera's place
};

class CEnvironmentPositioning : public CBase,
                                public MPositioningEnvironment,
                                public MStartPositionSource,
                                public MTrackerEnvironment,
                                public MVoiceListener {
public:
    explicit CEnvironmentPositioning(CGameEnvironment& aEnvironment);
    ~CEnvironmentPositioning() override;
    // The tracker's matcher and tables: 0, or -4.
    int32_t InitTracker();
    CGpsTracker& GpsTracker() { return iTracker; }

    const TGpsFix& LastFix() const { return iLastFix; }
    int32_t DiagnosticsLineCount() const { return iLineCount; }
    const char* DiagnosticsLine(int32_t aIndex) const { return iLines[aIndex]; }

    // MPositioningEnvironment
    MGpsTrackerLink* Tracker() override { return &iTracker; }
    MRoadMatcher* Map() override;  // one open map for positioning and tracking
    CRoute* Route() override { return nullptr; }
    void ReadSource(TPositioningSource& aOut) override;
    void ClearDemoRestart() override;
    const char* GpsSource() override { return iSource; }
    int32_t IsSensorModeAllowed() override;
    MStartPositionSource* StartPosition() override { return this; }
    void DemoSetStepInterval(int32_t aMs) override;
    void DemoStep() override;
    int32_t DemoFixCounter() override;
    void SetDemoFixCounterCopy(int32_t aCount) override;
    int32_t DemoTakeNewFix(TGpsFix& aOut) override;
    int32_t DemoIsRunning() override;
    void SetGadgetActivityTime(int64_t) override {}
    int32_t HandFixToTracker(const TGpsFix& aFix) override;
    void BeginFix() override { iTracker.SetFixInProgress(1); }
    void EndFix() override { iTracker.SetFixInProgress(0); }
    int32_t IsFeatureEnabled(int32_t aFeature) override;
    void AddTripLogbookPosition(const TPoint&) override {}
    void SetDiagnosticsLines(const TDiagnosticsLine* aLines, int32_t aCount) override;
    void ShowFlashMessage(const char* aText, int32_t aDuration, int32_t aImage, int32_t aKind) override;
    int32_t SettingsWord(int32_t aWord) override;

    // MStartPositionSource: the host's start position.
    int32_t HasStartPosition() override;
    void GetStartPosition(int32_t& aFirst, int32_t& aSecond) override;

    // MTrackerEnvironment
    CRouteBase* FollowedRoute() override;
    // The coordinator of the open map; without a map, planning that plans nothing.
    MTrackerPlanning& Planning() override;
    // The location tracker's trip event (through the environment's trip services).
    MTrackerTripEvents* TripEvents() override;
    int32_t IsFlightMode() override { return SettingsWord(390); }
    int32_t IsDemoRunning() override { return DemoIsRunning(); }
    int64_t DemoTime() override;
    int32_t DemoStepInterval() override;
    int32_t LogReplayKind() override { return 0; }
    int32_t LogReplayInterval() override { return 1000; }
    int32_t ReplayStartPosition(TPoint&) override { return 0; }
    int32_t FixedStartPosition(TPoint& aOut) override;
    int32_t ReceiverType() override { return 0; }
    int32_t TravelMode() override { return SettingsWord(786); }
    int32_t CoordinateFormat() override { return SettingsWord(810); }
    int64_t FreeMemory() override;
    void ReleaseMemory(int64_t aBytes) override;
    void ReadSpeedVolume(TSpeedVolumeSettings& aOut) override;
    void SetVolumeLevel(int32_t aLevel, int32_t aMusicToo) override;
    int32_t LocationTextChanged(const Tdes&) override { return 0; }
    void SetTripPosition(const TPoint&, int32_t) override {}
    // The route's instructions and the voice that speaks them through the
    // sound manager.
    CInstructions* Instructions() override;
    MInstructionToVoice* InstructionVoice() override;
    int32_t IsVoiceOutputOn() override;
    int32_t IsSoundOn() override;
    Audio::ISoundPromptPlayer* PromptPlayer() override;
    int32_t SoundId(int32_t aIndex) override;
    int32_t DistanceUnitMode() override;
    int32_t IsDocked() override;
    const char* LanguageText(int32_t aStringNumber) override;
    void ShowFlashMessage(const Tdes& aText, int32_t aDurationMs, int32_t aImage, int32_t aKind) override;
    void AddSavedMinutes(int32_t aMinutes) override;
    // The open map's points of interest (null without them).
    MPoiWarnerEnvironment* PoiEnvironment() override;
    // The lane guidance's junction picture, cleared when a demonstration starts.
    void ResetJunctionView() override;
    // The demonstration plays the tracker's track through the environment's
    // track player; word 808 (the demonstration speed, percent / 5 + 1)
    // gives its pace.
    int32_t StartDemonstration(CDemoTrack& aTrack) override;
    void StopReplay() override;
    void SetDemoStepInterval(int32_t aMs) override;
    void SetLogReplayInterval(int32_t aMs) override;
    int32_t RouteMaxSpeedKmh() override;
    // The map's line-speed settings re-estimate the route's times from the
    // vehicle's progress: both of their time switches are on.
    int32_t ReestimatesRouteTimes() override;
    // The minutes saved by traffic re-plans over all arrivals, and the last.
    int32_t TotalSavedMinutes() const { return iTotalSavedMinutes; }
    int32_t LastSavedMinutes() const { return iLastSavedMinutes; }
    // Each announcement the tracker hands to the voice, on standard error
    // with [Positioning] TraceAnnouncements.
    void SetTraceAnnouncements(int32_t aOn) { iTraceAnnouncements = aOn; }

private:
    CGameEnvironment& iEnvironment;
    TGpsFix iLastFix;
    CGpsTracker iTracker;
    TNullTrackerPlanning iPlanning;
    TDiagnosticsLine iLines[KDiagnosticsLineCount] = {};
    int32_t iLineCount = 0;
    char iSource[256] = {};
    int32_t iTrace = 0;
    int32_t iTraceAnnouncements = 0;
    // [Positioning] Destination: planned to once the vehicle is on a road.
    static int32_t ParseMapPoint(const char* aText, TPoint& aOut);
    void PlanPendingDestination();
    int32_t iPlanPending = 0;
    TPoint iDestination;
    int32_t iTotalSavedMinutes = 0;
    int32_t iLastSavedMinutes = 0;
    // The voice output: the list's instructions as the loaded voice's
    // samples; each announcement traced when asked.
    void OnAnnounce(const TAnnouncement& aRequest, int32_t aResult) override;
    void OnPhrase(int32_t aCode, int32_t aResult) override;
    CInstructionToVoice iVoice;
    TListenedVoice iTracingVoice{iVoice, *this};
    TPoiWarnerForTracker iPoi{iEnvironment};
};

// The GPS idle object over the environment's positioning part, which it
// owns; leaves when it cannot be made. The bridge adds it to the scheduler.
COSALActive* CreateGpsIdlerL(CGameEnvironment& aEnvironment);
// The positioning part of the running GPS idle object (null when none).
CEnvironmentPositioning* EnvironmentPositioning(COSALActive* aGpsIdler);
