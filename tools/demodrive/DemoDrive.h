// demodrive: plans a route on a map with the planning coordinator and the
// instruction generator, builds the route demonstration's track and plays it
// through the track player into the position tracker on virtual time, the
// way the device demonstrates a route. It prints a timeline: the instruction
// ahead with the distance to its manoeuvre and the distance and time to go,
// each announcement with its stage, distance and the voice samples spoken,
// the vias passed, the arrival, the point-of-interest warnings with their
// distance and sound, and the motorway exit and signpost ahead. With --wav
// it writes what the prompt player played: the voice pack's samples (and the
// alerts) at the times they were played, silence between.
//
//   demodrive MAP --from X,Y --to X,Y [--via X,Y]... [--poi X,Y[,CAT[,CAMERA]]]... [--warn CATEGORY]...
//             [--voice PACK] [--wav FILE] [--speed KMH] [--every S] [--units MODE] [--track]
//
// --warn switches on the warning of one of the map's point-of-interest
// categories (its name in any case, or its number).
//
// Exit codes: 0 the route was driven to its arrival, 1 no route or no
// arrival, 2 bad arguments, a map that does not open or cannot be read (the
// damaged file is named), a point-of-interest database that cannot be
// read, or a --warn category the map lacks.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "device/services/TrackReplay.h"
#include "device/sound/SoundManager.h"
#include "guidance/InstructionVoice.h"
#include "platform/Clock.h"
#include "tools/demodrive/DemoPois.h"
#include "tools/planrun/PlanRun.h"
#include "tools/tracegen/ToolTracker.h"
#include "tracking/GpsTracker.h"
#include "tracking/ListenedVoice.h"
#include "tracking/TrackerServices.h"

class CResourceHandler;
class CSoundData;

namespace demodrive {

struct TDemoOptions {
    std::string iMap;
    TPoint iFrom, iTo;
    std::vector<TPoint> iVias;
    std::vector<TDrawnPoi> iPois;
    // The map's point-of-interest categories (name or number) whose warning is switched on.
    std::vector<std::string> iWarnOf;
    std::string iVoice;          // the voice pack; empty: the demo data's English voice beside the map
    std::string iWav;
    int32_t iMaxSpeedKmh = 130;  // the demonstration's maximum speed
    int32_t iEvery = 10;         // seconds between plain fix lines (0: only events)
    bool iPrintTrack = false;    // the demonstration track's samples too
    int32_t iUnitMode = 0;       // the distance-unit mode (0 metric, 1 yards, 2 feet and miles, ...)
    // The track's positions handed to the tracker as plain GPS fixes (no
    // demonstration runs): the drive as a receiver would report it.
    bool iAsGps = false;
};

// One line of the timeline.
struct TTimelineEvent {
    enum EKind { EFix, EAnnounce, EVia, EArrival, EWarning, EExit, ESignpost, EPhrase };
    EKind iKind = EFix;
    int64_t iMs = 0;             // since the first fix
    int32_t iInstruction = -1;
    int32_t iDistance = 0;       // to the manoeuvre (announcements, fixes), to the point (warnings)
    int32_t iStages = 0;         // 1 far, 2 near, 4 final
    int32_t iSpoken = 0;         // the stage's distance in the request (spoken for far and near)
    int32_t iToGo = 0, iTimeToGo = 0;  // metres and seconds to the destination
    int32_t iSpeed = 0;          // km/h
    int32_t iToVia = -2;         // metres to the next via (-1 none, -2 not worked out)
    int32_t iOnRoute = 0;        // the tracker follows the route
    std::vector<int32_t> iSamples;
    int64_t iSoundStart = -1, iSoundEnd = -1;  // ms since the first fix, -1 silent
    int32_t iCategory = 0, iCamera = 0, iSound = 0;
    std::string iText;
};

// What the prompt player was asked to play: the voice pack's samples (0 and
// up), built-in alerts (negative ids) and files, queued back to back on the
// platform clock.
class CVirtualPlayer : public Audio::ISoundPromptPlayer {
public:
    struct TClip {
        int64_t iStart = 0;  // platform clock ms
        int64_t iEnd = 0;
        int32_t iSample = 0;
        std::shared_ptr<std::vector<int16_t>> iPcm;  // mono at the player's rate
    };
    CVirtualPlayer() = default;
    ~CVirtualPlayer() override;
    // The voice pack's samples: 0, or -1 when the pack cannot be opened
    // (every voice sample is then refused: the announcements stay silent).
    int32_t OpenVoice(const std::string& aPath);
    int32_t HasVoice() const { return iPack != nullptr; }
    int32_t Rate() const { return iRate; }

    int32_t PlayFile(const Tdes& aPath, int32_t, int32_t, int32_t, int32_t) override;
    int32_t PlayPrompts(int32_t aSample, int32_t, int32_t, int32_t, int32_t) override;
    void Stop() override;
    int32_t IsPlaying() override;
    int32_t IsBusy() override { return 0; }
    int32_t IsPlayingFlagged() override { return 0; }

    const std::vector<TClip>& Clips() const { return iClips; }
    // Writes the clips at their times, silence between, from aOriginMs on:
    // 0, or -1 when the file cannot be written.
    int32_t WriteWav(const std::string& aPath, int64_t aOriginMs, int64_t aEndMs) const;

private:
    std::shared_ptr<std::vector<int16_t>> Decode(const uint8_t* aImage, int32_t aSize);
    int32_t Queue(int32_t aSample, std::shared_ptr<std::vector<int16_t>> aPcm);

    CResourceHandler* iPack = nullptr;
    int32_t iRate = 22050;
    std::vector<std::shared_ptr<std::vector<int16_t>>> iCache;
    std::vector<TClip> iClips;
    int64_t iQueueEnd = 0;
};

class CDemoDrive : public tracegen::TToolTrackerEnvironment, public TNullTrackerPlanning, public MVoiceListener {
public:
    CDemoDrive();
    ~CDemoDrive() override;
    CDemoDrive(const CDemoDrive&) = delete;
    CDemoDrive& operator=(const CDemoDrive&) = delete;

    // Opens the map, plans the route and starts the tracker: 0, 1 no route
    // (aError says why), 2 bad map, unreadable points of interest or a
    // --warn category the map lacks.
    int32_t Prepare(const TDemoOptions& aOptions, std::string& aError);
    // Starts the demonstration (the tracker's command 3): 0 started.
    int32_t Start();
    // One step of aMs virtual milliseconds (a fix each second): false once
    // the demonstration is over and the voice is silent.
    bool Step(int32_t aMs = 100);
    // The whole drive.
    void Drive(int64_t aLimitMs = 3600000);
    // A fix of the drive replaced by one at aPoint (a stray fix far off).
    void InjectFix(const TPoint& aPoint);
    // Plans again to aTo from where the vehicle is (the route is replaced
    // mid-drive): 1 when a new route was assigned.
    int32_t ReplanTo(const TPoint& aTo);

    const std::vector<TTimelineEvent>& Timeline() const { return iTimeline; }
    void PrintTimeline(std::ostream& aOut, int32_t aEvery) const;
    int32_t Arrived() const { return iArrived; }
    CGpsTracker& Tracker() { return iTracker; }
    planrun::CPlanRunEnvironment& PlanEnvironment() { return iPlan; }
    CRoute& RouteObject() { return *iPlan.Route(); }
    CInstructions& List() { return iPlan.Instructions()->List(); }
    CVirtualPlayer& Player() { return iPlayer; }
    CDrawnPoiSet& Pois() { return iPois; }
    int64_t OriginMs() const { return iOrigin; }
    int64_t NowMs() const { return iClock.iNow; }
    int32_t FixCount() const { return iFixes; }
    int32_t WriteWav(const std::string& aPath) const;

    // ---- MTrackerEnvironment (beside the tools' answers)
    MRoadMatcher* Map() override;
    CRouteBase* FollowedRoute() override;
    MTrackerPlanning& Planning() override { return *this; }
    int32_t IsFeatureEnabled(int32_t aFeature) override;
    void EnableFeature(int32_t aFeature) { iFeatures.push_back(aFeature); }
    void ShowFlashMessage(const Tdes& aText, int32_t aDurationMs, int32_t aImage, int32_t aKind) override;
    // The flash messages shown (UTF-8).
    const std::vector<std::string>& FlashMessages() const { return iFlashMessages; }
    int32_t IsDemoRunning() override { return iReplay.IsActive() && !iOptions.iAsGps; }
    int64_t DemoTime() override { return IsDemoRunning() ? int64_t(iReplay.PointsEmitted()) * 1000 : -1; }
    int32_t DemoStepInterval() override { return iDemoStepInterval; }
    int32_t LogReplayKind() override { return iLogReplayKind; }
    int32_t LogReplayInterval() override { return iLogReplayInterval; }
    void SetDemoStepInterval(int32_t aMs) override { iDemoStepInterval = aMs; }
    void SetLogReplayInterval(int32_t aMs) override { iLogReplayInterval = aMs; }
    // A log replay of a kind (3 a log file) runs beside the drive.
    void SetLogReplay(int32_t aKind, int32_t aIntervalMs) {
        iLogReplayKind = aKind;
        iLogReplayInterval = aIntervalMs;
    }
    CInstructions* Instructions() override;
    MInstructionToVoice* InstructionVoice() override { return &iVoiceLog; }
    int32_t IsVoiceOutputOn() override { return 1; }
    int32_t IsSoundOn() override { return 1; }
    Audio::ISoundPromptPlayer* PromptPlayer() override { return &iPlayer; }
    int32_t SoundId(int32_t aIndex) override { return -76 - aIndex; }
    int32_t DistanceUnitMode() override { return iOptions.iUnitMode; }
    const char* LanguageText(int32_t aStringNumber) override;
    int32_t DemoSpeedSetting() override { return iOptions.iMaxSpeedKmh; }
    int32_t StartDemonstration(CDemoTrack& aTrack) override;
    void StopReplay() override { iReplay.Stop(); }
    MPoiWarnerEnvironment* PoiEnvironment() override { return iPois.HasCategories() ? &iPois : nullptr; }

    // ---- MTrackerPlanning (the coordinator of the planning environment)
    int32_t IsPlanning() override;
    int32_t IsPlanningInForeground() override;
    int32_t RunningPlanKind() override;
    int32_t PendingViaCount() override;
    int32_t HasDestination() override;
    void CancelPlanning() override;
    void PopVia() override;
    int32_t PendingVia(int32_t aIndex, TRoutePlace& aOut) override;

private:
    // The voice as the tracker reaches it: the real instruction-to-voice
    // converter, each call written to the timeline.
    void OnAnnounce(const TAnnouncement& aRequest, int32_t aResult) override;
    void OnPhrase(int32_t aCode, int32_t aResult) override;
    TTimelineEvent NewEvent(TTimelineEvent::EKind aKind);
    void AfterFix();
    void NoteSound(TTimelineEvent& aEvent, size_t aClipsBefore);
    int32_t PlaceAt(const TPoint& aPoint, TRoutePlace& aOut);

    TDemoOptions iOptions;
    platform::TVirtualClock iClock{100000};
    // The drive runs on the virtual clock from the first planning step on.
    struct TClockInstaller {
        explicit TClockInstaller(platform::IClock& aClock) { platform::SetClock(&aClock); }
        ~TClockInstaller() { platform::SetClock(nullptr); }
    } iClockInstaller{iClock};
    planrun::CPlanRunEnvironment iPlan;
    CGpsTracker iTracker;
    CTrackReplay iReplay;
    CVirtualPlayer iPlayer;
    CInstructionToVoice iVoice;
    TListenedVoice iVoiceLog{iVoice, *this};
    size_t iClipsBefore = 0;
    CDrawnPoiSet iPois;
    std::vector<TTimelineEvent> iTimeline;
    std::vector<int32_t> iFeatures;
    int32_t iDemoStepInterval = 1000;
    int32_t iLogReplayKind = 0;
    int32_t iLogReplayInterval = 1000;
    std::vector<std::string> iFlashMessages;
    std::vector<std::pair<std::string, std::string>> iTexts;
    std::string iTextScratch;
    int64_t iOrigin = -1;
    int32_t iFixes = 0;
    int32_t iArrived = 0;
    int32_t iLastInstruction = -1;
    int32_t iLastPassedVias = 0;
    int32_t iLastRouteState = 2;
    std::string iLastExit, iLastSign;
    std::vector<int64_t> iWarnedTimes;
    TPoint iInjected;
    int32_t iHasInjected = 0;
    int32_t iSilentAfter = 0;
};

int Run(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr);

}  // namespace demodrive
