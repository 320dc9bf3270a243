/*
 * Answers what the GPS idle object and the position tracker ask of the environment, and carries
 * their results back to it. Each fix enters through HandFixToTracker, which runs the tracker first
 * and then tells the trips, the pending destination and the map listener. A demonstration runs
 * through the environment's track player, while its pace and running state are also kept in the
 * positioning words, so the two must be changed together. CreateGpsIdlerL builds the whole and
 * hands its ownership to the idle object; the tracker is registered with the environment only once
 * its set-up has succeeded.
 */
#include "app/environment/Positioning.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/LineSpeeds.h"
#include "DataCore/Database/streets/Location.h"
#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentTrips.h"
#include "app/HostPaths.h"
#include "app/environment/RoutePlanning.h"
#include "app/voices/VoiceManager.h"
#include "device/PDDevice.h"
#include "device/sound/SoundManager.h"
#include "guidance/InstructionList.h"
#include "guidance/lanes/LaneInfoController.h"
#include "poi/PoiCategories.h"
#include "routing/route/RouteSettings.h"
#include "foundation/files/DebugSettings.h"
#include "positioning/GpsIdler.h"
#include "routing/PlanPlaces.h"
#include "routing/PlanningHandler.h"
#include "routing/route/Route.h"

namespace {

// The environment's positioning control words, by index.
enum EPositioningWord {
    // StartDemonstration sets this word; DemoStep at the track's end and StopReplay clear it.
    EWordDemoRunning = 0,
    // In milliseconds; DemoStepInterval reads 0 or less as 1000.
    EWordDemoStepInterval = 1,
    EWordDemoFixCount = 2,
    EWordReplayInterval = 3,
    EWordSourceKind = 5,
    EWordDemoRestart = 6,
    EWordSubKind = 7,
};

// Owns the positioning part it is given, and is the type by which EnvironmentPositioning finds
// that part again.
class CAppGpsIdler : public CGPSIdler {
public:
    explicit CAppGpsIdler(CEnvironmentPositioning* aLink) : CGPSIdler(aLink), iLink(aLink) {}
    ~CAppGpsIdler() override { delete iLink; }
    CEnvironmentPositioning* iLink;
};

// The GPS source the host chose (NAV_GPS_SOURCE), else the debug
// settings' one: false when there is none.
bool ReadGpsSource(char* aOut, size_t aSize) {
    aOut[0] = 0;
    const char* source = std::getenv("NAV_GPS_SOURCE");
    // A variable that is set but empty counts as unset, so the debug setting still applies.
    if (source && *source) {
        std::snprintf(aOut, aSize, "%s", source);
    } else {
        Tbuf<256> setting;
        if (CDebugSettings::GetString("Positioning", "GpsSource", setting)) std::snprintf(aOut, aSize, "%s", setting.PtrZ());
    }
    return aOut[0] != 0;
}

} // namespace

CEnvironmentPositioning::CEnvironmentPositioning(CGameEnvironment& aEnvironment) : iEnvironment(aEnvironment) {
    iTracker.SetEnvironment(this);
    ReadGpsSource(iSource, sizeof iSource);
    // A source chosen: positioning replays or listens to it.
    if (iSource[0]) iEnvironment.MutablePositioningWords()[EWordSourceKind] = 3;
    iTrace = IsDebugSettingSet("Positioning", "TraceFixes");
    iTraceAnnouncements = IsDebugSettingSet("Positioning", "TraceAnnouncements");
    // A destination to plan to once the vehicle is on a road (map units or
    // degrees with a decimal point, "X,Y", quoted in the settings file).
    Tbuf<64> destination;
    if (CDebugSettings::GetString("Positioning", "Destination", destination)) {
        // Text that cannot be read leaves nothing pending, so it is reported once here and no plan
        // is tried.
        iPlanPending = ParseMapPoint(destination.PtrZ(), iDestination);
        if (!iPlanPending) std::fprintf(stderr, "CGameEnvironment: the destination \"%s\" is no point X,Y\n", destination.PtrZ());
    }
}

// Reads two numbers split at the first separator. "4.35,50.85" gives 435000 and 5085000, while
// "435000,5085000" is taken as it stands. On a 0 result aOut may already hold a new x.
int32_t CEnvironmentPositioning::ParseMapPoint(const char* aText, TPoint& aOut) {
    // "X,Y" (or "X;Y", "X Y").
    const char* comma = std::strpbrk(aText, ",; ");
    if (!comma) return 0;
    const auto value = [](const char* aFrom, int32_t& aValue) {
        char* end = nullptr;
        const double v = std::strtod(aFrom, &end);
        if (end == aFrom) return false;
        // Each number decides for itself: a decimal point within the digits read makes it degrees.
        const bool degrees = std::memchr(aFrom, '.', size_t(end - aFrom)) != nullptr;
        // The half added or taken away rounds to the nearest unit, since the cast alone cuts
        // towards zero and a product just under 435000 would become 434999.
        aValue = int32_t(degrees ? v * 100000.0 + (v < 0 ? -0.5 : 0.5) : v);
        // The number must run up to a separator or the end of the text, so "12abc" is refused.
        return *end == 0 || *end == ',' || *end == ';' || *end == ' ';
    };
    return value(aText, aOut.x) && value(comma + 1, aOut.y) ? 1 : 0;
}

// Runs after every fix and returns at once until the handler, the map, a valid fix and a matched
// road are all there.
void CEnvironmentPositioning::PlanPendingDestination() {
    CPlanningHandler* handler = iEnvironment.GetPlanningHandler();
    CData* map = iEnvironment.GetMapData();
    if (!iPlanPending || !handler || !map || !iTracker.HasValidFix() || !iTracker.IsOnRoad()) return;
    // Cleared before the search, so a destination with no road near it is reported once and not
    // tried again at each fix.
    iPlanPending = 0;
    TRoutePlace place;
    if (PlaceOnNearestRoad(*map, iDestination, 500, place) != 0) {
        std::fprintf(stderr, "CGameEnvironment: no road within 500 m of the destination\n");
        return;
    }
    handler->PlanToDestination(place);
}

CEnvironmentPositioning::~CEnvironmentPositioning() {
    // Takes back only its own registration. After a failed InitTracker the environment was never
    // given this tracker.
    if (iEnvironment.GetGpsTracker() == &iTracker) iEnvironment.SetGpsTracker(nullptr);
    // The demonstration's track is the tracker's: the replay that plays it
    // must not reach for it once the tracker has gone.
    CTrackReplay& player = iEnvironment.TrackReplay();
    player.Stop();
    player.SetTrack(nullptr);
}

int32_t CEnvironmentPositioning::InitTracker() {
    const int32_t r = iTracker.Init(this);
    // On failure the environment does not get the tracker, and CreateGpsIdlerL deletes this
    // object.
    if (r != 0) return r;
    iEnvironment.SetGpsTracker(&iTracker);
    // The map opened at start-up came before the tracker: its warner takes
    // the categories whose warning is on now (a later map load does it then).
    iTracker.ConfigurePoiWarner(-1);
    return 0;
}

MRoadMatcher* CEnvironmentPositioning::Map() { return iEnvironment.GetMapData(); }

MTrackerPlanning& CEnvironmentPositioning::Planning() {
    CEnvironmentPlanning* planning = iEnvironment.Planning();
    // Without a coordinator the tracker gets the member iPlanning, so the reference it receives
    // stays good while this object lives.
    return planning ? planning->ForTracker() : static_cast<MTrackerPlanning&>(iPlanning);
}

CRouteBase* CEnvironmentPositioning::FollowedRoute() {
    CRoute* route = iEnvironment.GetRoute();
    // A route that exists but is not valid counts as no route.
    return (route && route->IsValid()) ? route : nullptr;
}

// The time played so far in milliseconds, or -1 when nothing plays: 12 points at 500 ms give 6000.
// The interval is the current one, so changing it rescales the time of the points already played.
int64_t CEnvironmentPositioning::DemoTime() {
    if (!DemoIsRunning()) return -1;
    // Widened before the multiplication, so a long track at a slow pace does not overflow 32 bits.
    return int64_t(iEnvironment.TrackReplay().PointsEmitted()) * DemoStepInterval();
}

int32_t CEnvironmentPositioning::DemoStepInterval() {
    const int32_t ms = iEnvironment.PositioningWords()[EWordDemoStepInterval];
    return ms > 0 ? ms : 1000;
}

int32_t CEnvironmentPositioning::FixedStartPosition(TPoint& aOut) {
    // The free functions are meant here. They give x first, unlike this class's own
    // GetStartPosition, and aOut is left alone when there is no start position.
    if (!::HasStartPosition()) return 0;
    ::GetStartPosition(aOut.x, aOut.y);
    return 1;
}

int64_t CEnvironmentPositioning::FreeMemory() { return CPDDevice::Instance().FreeMemory(); }

void CEnvironmentPositioning::ReleaseMemory(int64_t aBytes) {
    (void)aBytes;
    // ShrinkCaches takes no amount, so the number of bytes asked for has no effect.
    if (CData* map = iEnvironment.GetMapData()) map->ShrinkCaches();
}

// Sound on is settings word 371, the volume word 800. The switch for the
// speed-dependent volume has no settings word yet: it stays off, and the
// volume the user set stands.
void CEnvironmentPositioning::ReadSpeedVolume(TSpeedVolumeSettings& aOut) {
    // Reset first, so that the fields not filled below, the speed-dependent switch among them,
    // hold their defaults.
    aOut = TSpeedVolumeSettings();
    aOut.iSoundOn = SettingsWord(371) ? 1 : 0;
    aOut.iBaseVolume = SettingsWord(800);
}

void CEnvironmentPositioning::SetVolumeLevel(int32_t aLevel, int32_t aMusicToo) {
    (void)aMusicToo;  // the music engine follows the sound manager's level
    if (CSoundManager* sound = iEnvironment.GetSoundManager()) sound->SetVolumeLevel(aLevel);
}

// Copies the words as they are now. A later change, such as ClearDemoRestart, reaches the
// environment's words and not this copy.
void CEnvironmentPositioning::ReadSource(TPositioningSource& aOut) {
    const int32_t* w = iEnvironment.PositioningWords();
    aOut.iKind = w[EWordSourceKind];
    aOut.iSubKind = w[EWordSubKind];
    aOut.iReplayInterval = w[EWordReplayInterval];
    aOut.iDemoRunning = w[EWordDemoRunning];
    aOut.iDemoStepInterval = w[EWordDemoStepInterval];
    aOut.iDemoRestart = w[EWordDemoRestart];
}

void CEnvironmentPositioning::ClearDemoRestart() { iEnvironment.MutablePositioningWords()[EWordDemoRestart] = 0; }

int32_t CEnvironmentPositioning::IsSensorModeAllowed() {
    return CPDDevice::Instance().SensorsMgr().CachedIsBuiltIn() ? 1 : 0;
}

// Changes the player's pace only. The word that DemoTime counts with is set by
// SetDemoStepInterval.
void CEnvironmentPositioning::DemoSetStepInterval(int32_t aMs) { iEnvironment.TrackReplay().SetSpeed(aMs); }
void CEnvironmentPositioning::DemoStep() {
    CTrackReplay& player = iEnvironment.TrackReplay();
    player.Step();
    // At the track's end the demonstration is over (the player would start
    // it again).
    if (!player.IsActive()) iEnvironment.MutablePositioningWords()[EWordDemoRunning] = 0;
}
int32_t CEnvironmentPositioning::DemoFixCounter() { return iEnvironment.TrackReplay().PointsEmitted(); }
void CEnvironmentPositioning::SetDemoFixCounterCopy(int32_t aCount) {
    iEnvironment.MutablePositioningWords()[EWordDemoFixCount] = aCount;
}
// Asks the player and not the running word, which other methods here keep for ReadSource.
int32_t CEnvironmentPositioning::DemoIsRunning() { return iEnvironment.TrackReplay().IsActive(); }

// Hands over each ready fix once: the ready mark is cleared before the tracker fills aOut from the
// player's fix and the number of points played. With nothing ready it returns 0 and leaves aOut
// alone.
int32_t CEnvironmentPositioning::DemoTakeNewFix(TGpsFix& aOut) {
    CTrackReplay& player = iEnvironment.TrackReplay();
    if (!player.IsReady()) return 0;
    player.ClearReady();
    iTracker.DemonstrationFix(player.Fix(), player.PointsEmitted(), aOut);
    return 1;
}

int32_t CEnvironmentPositioning::HandFixToTracker(const TGpsFix& aFix) {
    // The tracker and the trace work from this copy, which LastFix also gives out.
    iLastFix.Copy(aFix);
    if (iTrace) {
        char line[256];
        FormatFixLine(iLastFix, line, sizeof line);
        std::fprintf(stderr, "CGameEnvironment: fix %s\n", line);
    }
    const int32_t result = iTracker.OnFix(iLastFix);
    // The trips hear of every fix, a useless one too; the point (0, 0) then stands for no
    // position.
    if (CEnvironmentTrips* trips = iEnvironment.Trips())
        trips->OnPosition(iTracker.HasValidFix() ? iTracker.GetDisplayPosition() : TPoint(0, 0));
    // Must follow OnFix, because it asks whether the tracker now has a valid fix and is on a road.
    PlanPendingDestination();
    if (MMapLoadListener* listener = iEnvironment.MapLoadListener()) listener->OnPositionFix();
    if (iTrace) {
        // Where the environment puts the vehicle after the fix.
        TLocation location;
        char street[512] = {};
        // The street stays empty in the trace unless the location lies on a line that has a name.
        if (iEnvironment.GetCurrentLocation(location) && location.IsOnLine() && location.iName.Length() > 0)
            location.iName.ToUtf8(street, int32_t(sizeof street));
        std::fprintf(stderr, "CGameEnvironment: location \"%s\"%s\n", street, iTracker.IsOnRoad() ? " on the road" : "");
    }
    return result;
}

int32_t CEnvironmentPositioning::IsFeatureEnabled(int32_t aFeature) {
    return iEnvironment.Features().IsEnabled(aFeature);
}

void CEnvironmentPositioning::SetDiagnosticsLines(const TDiagnosticsLine* aLines, int32_t aCount) {
    // Lines beyond the table's size are dropped, and a line too long for its entry is cut.
    iLineCount = aCount < KDiagnosticsLineCount ? aCount : KDiagnosticsLineCount;
    for (int32_t i = 0; i < iLineCount; ++i) std::snprintf(iLines[i], sizeof iLines[i], "%s", aLines[i]);
}

void CEnvironmentPositioning::ShowFlashMessage(const char* aText, int32_t aDuration, int32_t aImage, int32_t aKind) {
    iEnvironment.ShowFlashMessage(Tptr(aText), aDuration, aImage, aKind);
}

int32_t CEnvironmentPositioning::SettingsWord(int32_t aWord) { return iEnvironment.SettingsWord(aWord); }

// ---- guidance and sound

CInstructions* CEnvironmentPositioning::Instructions() {
    CEnvironmentPlanning* planning = iEnvironment.Planning();
    // The coordinator alone is not enough: without a route that has instructions the tracker gets
    // null.
    return planning && planning->HasRouteWithInstructions() ? &planning->Instructions() : nullptr;
}

// Returns the same wrapper in both cases, pointed afresh at the voice in use. Through it OnPhrase
// and OnAnnounce hear what is spoken, and a newly selected voice is picked up at the next call.
MInstructionToVoice* CEnvironmentPositioning::InstructionVoice() {
    // The selected voice's converter, which the voice manager binds to the
    // user's recordings too; before a voice was selected, one of our own.
    CVoiceManager* voices = iEnvironment.GetVoiceManager();
    if (CInstructionToVoice* selected = voices ? voices->InstructionVoice() : nullptr) {
        iTracingVoice.Use(*selected);
        return &iTracingVoice;
    }
    // Bound again on each call, so the voice follows the preferences, player and instruction list
    // the environment has at that moment.
    iVoice.Bind(iEnvironment.GetAudioPreferences(), nullptr, iEnvironment.GetSoundPlayer(),
                iEnvironment.Planning() ? &iEnvironment.Planning()->Instructions() : nullptr);
    iTracingVoice.Use(iVoice);
    return &iTracingVoice;
}

void CEnvironmentPositioning::OnPhrase(int32_t aCode, int32_t aResult) {
    if (iTraceAnnouncements) std::fprintf(stderr, "CGpsTracker: phrase %d%s\n", aCode, aResult ? "" : " (silent)");
}

void CEnvironmentPositioning::OnAnnounce(const TAnnouncement& aRequest, int32_t aResult) {
    const int32_t r = aResult;
    if (iTraceAnnouncements) {
        const CGpsTracker& tracker = iTracker;
        const int32_t stage = aRequest.iStages;
        const CInstructions* list = iEnvironment.Planning() ? &iEnvironment.Planning()->Instructions() : nullptr;
        // The destination is the last instruction of a list with more than one: index 7 of 8. A
        // single instruction is not marked so.
        const bool destination = list && list->Count() > 1 && aRequest.iIndex == list->Count() - 1;
        // The final stage is tested before the near one, so a request carrying both prints as
        // "final"; one with neither prints as "far".
        std::fprintf(stderr, "CGpsTracker: announce instruction %d %s at %d m%s, fix %d:%02d:%02d, samples", aRequest.iIndex,
                     stage & KStageFinal ? "final" : stage & KStageNear ? "near" : "far",
                     tracker.GetDistanceToNextManoeuvre(), destination ? ", the destination" : "",
                     tracker.Fix().iDateTime.iHour, tracker.Fix().iDateTime.iMinute, tracker.Fix().iDateTime.iSecond);
        // A result of 0 skips the samples, and the line ends in "none" instead.
        for (int32_t k = 0; r && k < iTracingVoice.Voice().SequenceCount(); ++k)
            std::fprintf(stderr, " %d", iTracingVoice.Voice().SequenceSample(k));
        std::fprintf(stderr, "%s\n", r ? "" : " none");
    }
}

int32_t CEnvironmentPositioning::IsVoiceOutputOn() {
    CVoiceManager* voices = iEnvironment.GetVoiceManager();
    // Needs a voice manager, a selected voice and an available output; if one is lacking the
    // answer is 0.
    return voices && voices->HasSelectedVoice() && voices->IsVoiceOutputAvailable() ? 1 : 0;
}

int32_t CEnvironmentPositioning::IsSoundOn() {
    Audio::IAudioPreferences* preferences = iEnvironment.GetAudioPreferences();
    // Two switches must both be on: the settings word and the audio preferences' own. Missing
    // preferences count as off.
    return SettingsWord(371) && preferences && preferences->IsSoundEnabled() ? 1 : 0;
}

Audio::ISoundPromptPlayer* CEnvironmentPositioning::PromptPlayer() { return iEnvironment.GetSoundPlayer(); }

int32_t CEnvironmentPositioning::SoundId(int32_t aIndex) { return iEnvironment.GetSoundId(aIndex); }

int32_t CEnvironmentPositioning::DistanceUnitMode() { return iEnvironment.Units().GetDistanceUnitMode(); }

// A unit in its dock (a type other than none) speaks no announcements.
int32_t CEnvironmentPositioning::IsDocked() {
    MDock& dock = CPDDevice::Instance().Dock();
    return dock.IsDockActive() && dock.Type() > 0 ? 1 : 0;
}

const char* CEnvironmentPositioning::LanguageText(int32_t aStringNumber) {
    const char* text = iEnvironment.GetLanguageHandler()->String(aStringNumber);
    // A missing string becomes an empty one, so the caller can use the result without a null test.
    return text ? text : "";
}

void CEnvironmentPositioning::ShowFlashMessage(const Tdes& aText, int32_t aDurationMs, int32_t aImage, int32_t aKind) {
    iEnvironment.ShowFlashMessage(aText, aDurationMs, aImage, aKind);
}

void CEnvironmentPositioning::AddSavedMinutes(int32_t aMinutes) {
    iTotalSavedMinutes += aMinutes;
    iLastSavedMinutes = aMinutes;
}

// The warner's environment is given out only while there are warnings to read, so its user must
// expect null.
MPoiWarnerEnvironment* CEnvironmentPositioning::PoiEnvironment() { return iPoi.PoiWarnings() ? &iPoi : nullptr; }

void CEnvironmentPositioning::ResetJunctionView() {
    if (CLaneInfoController* lanes = iEnvironment.GetLaneInfoController()) lanes->ResetJunctionView();
}

// ---- the point-of-interest warner's environment

MPoiWarningSource* TPoiWarnerForTracker::PoiWarnings() { return iEnvironment.PoiWarnings(); }

// Finds the first user category whose whole name equals the file name, with A to Z and a to z
// taken as the same: "School" matches "school", but "schools" does not. aId is -1 whenever the
// result is 0.
int32_t TPoiWarnerForTracker::UserCategoryForFile(const char* aFileName, int32_t& aId) {
    aId = -1;
    CPoiCategories* categories = iEnvironment.GetPoiCategories();
    if (!categories || !aFileName) return 0;
    for (int32_t i = 0; i < categories->Count(); ++i) {
        if (!categories->IsUserCategory(i)) continue;
        const Tdes& name = categories->GetName(i);
        const int32_t length = int32_t(std::strlen(aFileName));
        bool same = name.Length() == length;
        for (int32_t k = 0; same && k < length; ++k) {
            uint32_t c = name.CharAt(k);
            if (c >= 'A' && c <= 'Z') c += 32;
            // Through uint8_t, so that a byte from 128 up does not turn into a huge value where
            // char is signed.
            uint32_t f = uint8_t(aFileName[k]);
            if (f >= 'A' && f <= 'Z') f += 32;
            same = c == f;
        }
        if (!same) continue;
        aId = categories->GetId(i);
        return 1;
    }
    return 0;
}

void TPoiWarnerForTracker::SetRoadBoundWarnings(int32_t aOn) {
    CPoiCategories* categories = iEnvironment.GetPoiCategories();
    if (!categories) return;
    for (int32_t i = 0; i < categories->Count(); ++i) {
        if (!categories->SharesWarning(i)) continue;
        const TPoiCategory& c = categories->Entry(i);
        // Only the switch is meant to change, so the distance, sound, flag, kind and text are
        // passed back as they stand. An iWarnValue of 0 is replaced by 15.
        categories->SetWarning(i, aOn, c.iWarnDistance, 0, c.iWarnValue ? c.iWarnValue : 15, c.iWarnSound,
                               c.iWarnFlag, c.iWarnKind, c.iWarnText);
    }
}

// Showing turns on the hidden categories that share the warning and remembers them; hiding turns
// off just those. Categories that were already on are therefore left on afterwards.
void TPoiWarnerForTracker::SetRoadBoundDisplay(int32_t aValue) {
    CPoiCategories* categories = iEnvironment.GetPoiCategories();
    if (!categories) return;
    if (aValue) {
        for (int32_t i = 0; i < categories->Count(); ++i) {
            // A category that is already on is passed over, which also keeps a repeated call from
            // remembering it twice.
            if (!categories->SharesWarning(i) || categories->IsEnabled(i)) continue;
            categories->SetEnabled(i, 1);
            // The id is kept and not the index; FindById looks up the place again when the
            // category is hidden.
            iShownForCameras.push_back(categories->GetId(i));
        }
        return;
    }
    for (int32_t id : iShownForCameras) categories->SetEnabled(categories->FindById(id), 0);
    iShownForCameras.clear();
}

int32_t TPoiWarnerForTracker::IsComputerVoiceSelected() {
    CVoiceManager* voices = iEnvironment.GetVoiceManager();
    return voices ? voices->IsComputerVoiceSelected() : 0;
}

int32_t TPoiWarnerForTracker::FollowUpSearchSetting() { return iEnvironment.SettingsWord(38); }

// ---- the route demonstration

int32_t CEnvironmentPositioning::StartDemonstration(CDemoTrack& aTrack) {
    CTrackReplay& player = iEnvironment.TrackReplay();
    // The player is stopped before its track is exchanged, so it does not play on in the old one.
    player.Stop();
    player.SetTrack(&aTrack);
    // Word 808 holds the demonstration speed as percent / 5 + 1 (21: real time).
    const int32_t code = SettingsWord(808);
    // Code 2 gives 5 percent and 41 gives 200; anything outside that range, 0 included, plays at
    // 100. The percentage is thus at least 5 and can be divided by below.
    const int32_t percent = code >= 2 && code <= 41 ? (code - 1) * 5 : 100;
    int32_t* words = iEnvironment.MutablePositioningWords();
    // Milliseconds per point: 100 percent gives 1000, 200 gives 500 and 5 gives 20000. The
    // division drops the remainder, so 15 percent gives 6666.
    words[EWordDemoStepInterval] = 1000 * 100 / percent;
    words[EWordDemoRunning] = 1;
    // The word and the player get the same pace, since DemoTime multiplies by the word while the
    // player runs by its own.
    player.SetSpeed(words[EWordDemoStepInterval]);
    // The first step is taken at once, and the result tells whether the player is still active
    // after it.
    player.Step();
    return player.IsActive();
}

void CEnvironmentPositioning::StopReplay() {
    // The track stays set in the player; StartDemonstration replaces it and the destructor takes
    // it away.
    iEnvironment.TrackReplay().Stop();
    iEnvironment.MutablePositioningWords()[EWordDemoRunning] = 0;
}

void CEnvironmentPositioning::SetDemoStepInterval(int32_t aMs) {
    // Writes the word only; DemoSetStepInterval passes a pace to the player.
    iEnvironment.MutablePositioningWords()[EWordDemoStepInterval] = aMs;
}

void CEnvironmentPositioning::SetLogReplayInterval(int32_t aMs) {
    iEnvironment.MutablePositioningWords()[EWordReplayInterval] = aMs;
}

// Travel mode 5 drives at its fixed speed.
int32_t CEnvironmentPositioning::RouteMaxSpeedKmh() {
    CRoute* route = iEnvironment.GetRoute();
    CRouteSettings* settings = route ? route->Settings() : nullptr;
    // 0 stands for no fixed speed: no route, no settings or another travel mode.
    if (!settings || TravelMode() != 5) return 0;
    return settings->FixedSpeed(5);
}

int32_t CEnvironmentPositioning::ReestimatesRouteTimes() {
    CData* map = iEnvironment.GetMapData();
    if (!map) return 0;
    const CLineSpeedSettings& speeds = map->LineSpeedSettings();
    return speeds.iFeatureSwitch1 && speeds.iFeatureSwitch2 ? 1 : 0;
}

// The leading colons matter: without them the method would call itself without end.
int32_t CEnvironmentPositioning::HasStartPosition() { return ::HasStartPosition(); }

void CEnvironmentPositioning::GetStartPosition(int32_t& aFirst, int32_t& aSecond) {
    int32_t x = 0, y = 0;
    ::GetStartPosition(x, y);
    aFirst = y;  // latitude first
    aSecond = x;
}

// Until the idle object exists the positioning part belongs to this function, so each way out by a
// failure deletes it first. Afterwards the idle object's destructor does so.
COSALActive* CreateGpsIdlerL(CGameEnvironment& aEnvironment) {
    CEnvironmentPositioning* link = LeaveIfNull(new CEnvironmentPositioning(aEnvironment));
    if (link->InitTracker() != 0) {
        delete link;
        // Whatever code InitTracker returned, the caller sees a lack of memory.
        LeaveNoMemory();
    }
    CAppGpsIdler* idler = nullptr;
    // A leave in the constructor is caught here so that the part can be deleted before leaving
    // again. The destructor of an object whose constructor failed does not run, so the part is
    // deleted only once.
    const int32_t error = Trap([&] { idler = new CAppGpsIdler(link); });
    if (error != KErrNone || !idler) {
        delete link;
        Leave(error != KErrNone ? error : KErrNoMemory);
    }
    return idler;
}

CEnvironmentPositioning* EnvironmentPositioning(COSALActive* aGpsIdler) {
    // The cast gives null for a null pointer and for an idle object of another type.
    auto* idler = dynamic_cast<CAppGpsIdler*>(aGpsIdler);
    return idler ? idler->iLink : nullptr;
}

IGpsPosition* CGameEnvironment::GetGpsPosition() { return iGpsTracker; }

int32_t CGameEnvironment::GetCurrentLocation(TLocation& aOut) {
    // Emptied first, so without a tracker the caller gets a blank location and not its old one.
    aOut.Reset();
    return iGpsTracker ? iGpsTracker->GetCurrentLocation(aOut) : 0;
}

MTrackerTripEvents* CEnvironmentPositioning::TripEvents() {
    // Trip events need the location tracker: without it the tracker gets null even if the trip
    // services exist.
    return iEnvironment.GetLocationTracker() ? iEnvironment.Trips() : nullptr;
}

int32_t CGameEnvironment::TrackerHasValidFix() { return iGpsTracker ? iGpsTracker->HasValidFix() : 0; }

int32_t CGameEnvironment::HasGpsSource() const {
    // Read as positioning will read it: the start screens ask before
    // positioning has opened the source.
    char source[256];
    return ReadGpsSource(source, sizeof source) ? 1 : 0;
}

// 0 can mean standing still or no tracker; TrackerHasValidFix helps to tell whether there is a
// position at all.
int32_t CGameEnvironment::TrackerSpeedKmh() { return iGpsTracker ? iGpsTracker->GetSpeed() : 0; }
