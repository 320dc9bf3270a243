/*
 * Plans a route on a map, drives it in simulated time and reports what the guidance said and when.
 * Run reads the command line and calls Prepare, Start, Drive and PrintTimeline in that order, then
 * WriteWav if a sound file was asked for. Each Step advances the clock and, when the replay has a
 * new point, hands it to the tracker as a GPS fix; the OnAnnounce and OnPhrase hooks and then
 * AfterFix turn the results into timeline events. The player makes no sound: it records clips with
 * start and end times, from which events get their sound times and WriteWav mixes its output. Clip
 * times come from platform::Clock() and event times from iClock, and they are subtracted from each
 * other, so both must tell the same time.
 */
#include "tools/demodrive/DemoDrive.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>

#include "device/language/StringNames.h"
#include "device/sound/SoundImage.h"
#include "foundation/active/Active.h"
#include "foundation/active/Errors.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/geometry/MapDistance.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "guidance/InstructionList.h"
#include "platform/Audio.h"
#include "routing/PlanPlaces.h"
#include "routing/route/Route.h"
#include "tools/mapdump/MapDump.h"

namespace demodrive {

namespace {

constexpr int32_t KAlertMs = 400;
constexpr int32_t KAlertHz = 880;

// The samples of a decoded sound as mono 16-bit at aRate.
std::shared_ptr<std::vector<int16_t>> ToMono(const CSoundData& aSound, int32_t aRate) {
    auto out = std::make_shared<std::vector<int16_t>>();
    const int32_t channels = std::max(aSound.iChannels, 1);
    // Every depth other than 8 bits is read as 16-bit samples.
    const int32_t bytesPer = aSound.iBitsPerSample == 8 ? 1 : 2;
    // The integer division drops an incomplete frame at the end of the data.
    const int64_t frames = aSound.iBytes / (bytesPer * channels);
    // Scales the length to the new rate: 11025 frames at 22050 Hz become 22050 frames at 44100 Hz.
    // An unknown source rate (0 or less) copies the frames one to one.
    const int64_t outFrames = aSound.iSampleRate > 0 ? frames * aRate / aSound.iSampleRate : frames;
    out->resize(size_t(std::max<int64_t>(outFrames, 0)));
    for (int64_t i = 0; i < outFrames; ++i) {
        // Picks the source frame at or just before the output time, without interpolation: going
        // from 22050 to 44100 Hz, output 3 reads frame 1. As outFrames was rounded down, f stays
        // below frames.
        const int64_t f = aSound.iSampleRate > 0 ? i * aSound.iSampleRate / aRate : i;
        // The channels are summed in 32 bits and divided by their number afterwards, so the
        // average fits 16 bits again without clipping.
        int32_t sum = 0;
        for (int32_t c = 0; c < channels; ++c) {
            const int64_t at = (f * channels + c) * bytesPer;
            // 8-bit samples are unsigned with silence at 128, so 128 becomes 0 and 255 becomes 127
            // * 256 = 32512. 16-bit samples are put together low byte first.
            if (bytesPer == 1) sum += (int32_t(aSound.iData[at]) - 128) << 8;
            else sum += int16_t(aSound.iData[at] | (aSound.iData[at + 1] << 8));
        }
        (*out)[size_t(i)] = int16_t(sum / channels);
    }
    return out;
}

// A sine of KAlertMs length that stands in for the built-in alerts; at 22050 Hz it has 22050 * 400
// / 1000 = 8820 samples. The peak of 9000 stays well under the 16-bit limit of 32767.
std::shared_ptr<std::vector<int16_t>> AlertTone(int32_t aRate) {
    auto out = std::make_shared<std::vector<int16_t>>(size_t(int64_t(aRate) * KAlertMs / 1000));
    for (size_t i = 0; i < out->size(); ++i)
        (*out)[i] = int16_t(9000 * std::sin(2 * 3.14159265358979 * KAlertHz * double(i) / aRate));
    return out;
}

// aStages is a set of bits. If several are set, final wins over near and near over far, the same
// precedence OnAnnounce uses for the spoken distance.
const char* StageName(int32_t aStages) {
    if (aStages & KStageFinal) return "final";
    if (aStages & KStageNear) return "near";
    if (aStages & KStageFar) return "far";
    return "phrase";
}

// One decimal is kept: 12340 ms gives "12.3".
std::string Seconds(int64_t aMs) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", double(aMs) / 1000.0);
    return text;
}

std::string Utf8Of(const Tdes& aText) {
    if (aText.Length() == 0) return std::string();
    // Four bytes for each text unit, with four more to leave room for the terminator. The result
    // is cut at the first zero byte, and a failed conversion gives an empty string.
    std::string buffer(size_t(aText.Length()) * 4 + 4, '\0');
    return aText.ToUtf8(&buffer[0], int32_t(buffer.size())) ? std::string(buffer.c_str()) : std::string();
}

}  // namespace

// ---- CVirtualPlayer

CVirtualPlayer::~CVirtualPlayer() { delete iPack; }

// Returns 0 with a pack open, or -1 with none, in which case the voice samples fail but the alert
// tones still work. The cache is emptied along with the old pack because its entries are indexed
// by that pack's sample numbers and were decoded at its rate.
int32_t CVirtualPlayer::OpenVoice(const std::string& aPath) {
    delete iPack;
    iPack = nullptr;
    iCache.clear();
    Tbuf<8> noKey;
    CResourceHandler* pack = nullptr;
    // Trap turns a leave from NewL into an error code. The local pointer keeps iPack null until
    // the pack is really there.
    if (Trap([&] { pack = CResourceHandler::NewL(Tptr(aPath.c_str()), 0, noKey, nullptr); }) != KErrNone || !pack)
        return -1;
    iPack = pack;
    // The pack's own rate: that of its first sample.
    int32_t size = 0;
    // A first sample that cannot be loaded or decoded is no failure: iRate keeps its earlier value
    // and the pack stays open.
    if (iPack->LoadGroup(0) == 0) {
        if (const uint8_t* image = iPack->GetRawItem(0, 0, size)) {
            std::atomic<int32_t> counter{0};
            CSoundData* sound = SoundImageKind(image, size) == ESoundImageOgg ? DecodeOggImage(&counter, image, size, 0)
                                                                              : ParseWavImage(&counter, image, size);
            if (sound && sound->iSampleRate > 0) iRate = sound->iSampleRate;
            delete sound;
        }
    }
    return 0;
}

// Gives PCM at iRate, so the rate has to be settled before the first call. Null for a missing or
// empty image, for a format that is neither Ogg nor WAV, and for a failed decode.
std::shared_ptr<std::vector<int16_t>> CVirtualPlayer::Decode(const uint8_t* aImage, int32_t aSize) {
    if (!aImage || aSize <= 0) return nullptr;
    std::atomic<int32_t> counter{0};
    const int32_t kind = SoundImageKind(aImage, aSize);
    CSoundData* sound = kind == ESoundImageOgg ? DecodeOggImage(&counter, aImage, aSize, 0)
                        : kind == ESoundImageWav ? ParseWavImage(&counter, aImage, aSize)
                                                 : nullptr;
    if (!sound) return nullptr;
    // ToMono fills a buffer of its own, so the decoded sound can be deleted straight away.
    auto pcm = ToMono(*sound, iRate);
    delete sound;
    return pcm;
}

// Puts a clip behind those already waiting, so that clips follow one another instead of
// overlapping. With the clock at 5000, the queue ending at 5600 and one second of samples, the
// clip runs from 5600 to 6600. aPcm must not be null; it may be shared with the cache, so its
// samples must not be changed.
int32_t CVirtualPlayer::Queue(int32_t aSample, std::shared_ptr<std::vector<int16_t>> aPcm) {
    const int64_t now = platform::Clock().NowMs();
    const int64_t start = std::max(now, iQueueEnd);
    const int32_t duration = int32_t(int64_t(aPcm->size()) * 1000 / std::max(iRate, 1));
    TClip clip;
    clip.iStart = start;
    clip.iEnd = start + duration;
    clip.iSample = aSample;
    clip.iPcm = std::move(aPcm);
    iClips.push_back(clip);
    iQueueEnd = clip.iEnd;
    // At least 1, so that a clip shorter than a millisecond still counts as queued and is told
    // apart from the -1 of a failure.
    return std::max(duration, 1);
}

// Returns the duration in milliseconds, or -1 if the sample cannot be had. Voice samples are
// decoded on first use and then shared by all clips that play them; the other arguments have no
// effect here.
int32_t CVirtualPlayer::PlayPrompts(int32_t aSample, int32_t, int32_t, int32_t, int32_t) {
    // Built-in alerts (negative ids) come from the main pack: a tone here.
    if (aSample < 0) return Queue(aSample, AlertTone(iRate));
    if (!iPack) return -1;
    // The sample number is the index into the cache. Negative numbers have returned above, so the
    // cast cannot wrap to a huge size.
    if (size_t(aSample) >= iCache.size()) iCache.resize(size_t(aSample) + 1);
    // A null entry means not decoded yet. A failed decode leaves it null, so the next request for
    // that sample tries again.
    if (!iCache[size_t(aSample)]) {
        int32_t size = 0;
        if (iPack->LoadGroup(aSample) != 0) return -1;
        // The item first: it sets the size the decoder is given.
        const uint8_t* image = iPack->GetRawItem(aSample, 0, size);
        iCache[size_t(aSample)] = Decode(image, size);
        if (!iCache[size_t(aSample)]) return -1;
    }
    return Queue(aSample, iCache[size_t(aSample)]);
}

int32_t CVirtualPlayer::PlayFile(const Tdes& aPath, int32_t, int32_t, int32_t, int32_t) {
    uint8_t* image = nullptr;
    int32_t size = 0;
    if (ReadWholeFile(aPath, image, size) != 0) return -1;
    auto pcm = Decode(image, size);
    // The image can go before the clip is queued, as the PCM no longer refers to it. It is freed
    // on the failure path too.
    SysFree(image);
    if (!pcm) return -1;
    // A file has no sample number. The negative id keeps it apart from the voice samples, so
    // AfterFix can take such a clip for the sound of a warning.
    return Queue(-1000, pcm);
}

// Shortens the clips rather than removing them, because they are still needed for the WAV file and
// NoteSound relies on their positions in the list. With the clock at 2000, a clip from 1000 to
// 3000 now ends at 2000, and one waiting to start at 3000 gets length zero.
void CVirtualPlayer::Stop() {
    const int64_t now = platform::Clock().NowMs();
    for (TClip& c : iClips) {
        if (c.iStart >= now) c.iEnd = c.iStart;  // never played
        else if (c.iEnd > now) c.iEnd = now;
    }
    // The next clip may start at once instead of waiting for the ones just cut.
    iQueueEnd = now;
}

// The queue end covers waiting clips as well as the current one, so this stays 1 until the last of
// them is through.
int32_t CVirtualPlayer::IsPlaying() { return platform::Clock().NowMs() < iQueueEnd ? 1 : 0; }

// Mixes the clips into one mono track whose first sample is the time aOriginMs. Returns 0 on
// success, and -1 if the file cannot be opened or written.
int32_t CVirtualPlayer::WriteWav(const std::string& aPath, int64_t aOriginMs, int64_t aEndMs) const {
    int64_t end = aEndMs;
    // A clip that runs past aEndMs lengthens the file, so the last words are not cut off.
    for (const TClip& c : iClips) end = std::max(end, c.iEnd);
    const int64_t frames = std::max<int64_t>((end - aOriginMs) * iRate / 1000, 0);
    std::vector<int16_t> mix(size_t(frames), 0);
    for (const TClip& c : iClips) {
        // Clips cancelled by Stop before they began have no length and are left out.
        if (c.iEnd <= c.iStart || !c.iPcm) continue;
        const int64_t at = (c.iStart - aOriginMs) * iRate / 1000;
        // The clip's end time limits the samples as well, which is how a clip that Stop cut short
        // also breaks off in the file.
        const int64_t length = std::min<int64_t>(int64_t(c.iPcm->size()), (c.iEnd - c.iStart) * iRate / 1000);
        for (int64_t i = 0; i < length && at + i < frames; ++i) {
            // A clip that began before the origin loses only its early part; the rest lands at the
            // right place.
            if (at + i < 0) continue;
            const int32_t v = mix[size_t(at + i)] + (*c.iPcm)[size_t(i)];
            // The sum is formed in 32 bits and limited, since a plain cast would wrap loud
            // passages around to the opposite sign.
            mix[size_t(at + i)] = int16_t(std::clamp(v, -32768, 32767));
        }
    }
    platform::TWavFileWriter writer;
    if (writer.Open(aPath.c_str(), platform::TAudioFormat{1, iRate, 16}, 16) != 0) return -1;
    // Append takes bytes, two for each sample. An empty mix skips it but still opens and closes
    // the file.
    if (!mix.empty() && writer.Append(mix.data(), int32_t(mix.size() * 2)) != 0) return -1;
    return writer.Close();
}

// ---- CDemoDrive

CDemoDrive::CDemoDrive() : TToolTrackerEnvironment(nullptr) {}

// The replay was given the address of a track, so it is stopped here, before the members are
// destroyed.
CDemoDrive::~CDemoDrive() { iReplay.Stop(); }

int32_t CDemoDrive::PlaceAt(const TPoint& aPoint, TRoutePlace& aOut) { return iPlan.PlaceAt(aPoint, aOut); }

// Returns 0 when ready, 1 when there is no road or route, and 2 when data cannot be read, a
// category is unknown or memory runs out; Run uses the value as its exit code. aError can be
// filled even with 0, as a missing voice pack is only worth a notice.
int32_t CDemoDrive::Prepare(const TDemoOptions& aOptions, std::string& aError) {
    iOptions = aOptions;
    if (iPlan.Open(aOptions.iMap, aError) != 0) return 2;
    // The voice: the one asked for, else the English voice of the demo data.
    std::string voice = aOptions.iVoice;
    // The default pack lies beside the map folder: "data/map/" loses its trailing slash and gives
    // "data/voices/data04.chk". A map named without a folder looks in "./voices".
    if (voice.empty()) {
        std::string folder = aOptions.iMap;
        while (!folder.empty() && folder.back() == '/') folder.pop_back();
        const size_t slash = folder.rfind('/');
        voice = (slash == std::string::npos ? std::string(".") : folder.substr(0, slash)) + "/voices/data04.chk";
    }
    // Not fatal: without a pack the alert tones still sound, and the drive runs as usual. A later
    // error replaces this message.
    if (iPlayer.OpenVoice(voice) != 0) aError = "no voice pack at " + voice + ": the announcements are timed but silent";
    // The system's English texts.
    std::ifstream texts(NAV_ENGLISH_TEXTS);
    std::string line;
    while (std::getline(texts, line)) {
        const size_t tab = line.find('\t');
        // Each line is a name, a tab and the text; only the first tab splits, so the text may
        // contain more. Finding a tab proves the line is not empty, which makes line[0] valid. If
        // the file cannot be opened the list stays empty and LanguageText gives empty strings.
        if (tab != std::string::npos && line[0] != '#') iTexts.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    // The points of interest: the map's own (a map without a database has
    // none, which only --warn needs), then the drawn ones. A database that
    // is there and cannot be read is an error either way.
    std::string why;
    const int32_t pois = iPois.OpenMap(aOptions.iMap, why);
    if (pois == KErrNotFound && !aOptions.iWarnOf.empty()) {
        aError = "the map in " + aOptions.iMap + " has no point-of-interest database (poi.dat) for --warn";
        return 2;
    }
    if (pois != KErrNone && pois != KErrNotFound) {
        aError = "cannot read the map's points of interest in " + aOptions.iMap + " (" +
                 (why.empty() ? "error " + std::to_string(pois) : why) + ")";
        return 2;
    }
    // Categories are looked up in the map's database, so this has to follow OpenMap. One unknown
    // name ends the preparation.
    for (const std::string& category : aOptions.iWarnOf) {
        if (!iPois.WarnOfMapCategory(category)) {
            aError = "the map has no point-of-interest category \"" + category + "\"";
            return 2;
        }
    }
    for (const TDrawnPoi& p : aOptions.iPois) iPois.Add(p);
    // The route.
    TRoutePlace departure, destination;
    // 0 placed; else the exit code, with the reason in aError.
    auto place = [&](const TPoint& aPoint, TRoutePlace& aOut, const char* aWhat) {
        const int32_t r = PlaceAt(aPoint, aOut);
        // Codes below -1 are read failures of the map data and give exit code 2; -1 means that no
        // road was found near the point and gives 1.
        if (r < -1) aError = MapReadFailure(iPlan.Data(), r);
        else if (r != 0) aError = std::string("no road within 500 m of ") + aWhat;
        return r < -1 ? 2 : r != 0 ? 1 : 0;
    };
    if (const int32_t r = place(aOptions.iFrom, departure, "the start")) return r;
    if (const int32_t r = place(aOptions.iTo, destination, "the destination")) return r;
    std::vector<TRoutePlace> vias;
    for (const TPoint& v : aOptions.iVias) {
        TRoutePlace p;
        if (const int32_t r = place(v, p, "a via point")) return r;
        vias.push_back(p);
    }
    // The vehicle, the unit mode and the via points are set before PlanRoute, so that the plan and
    // its instructions are made with them. RunUntilIdle then has to return before the route is
    // looked at.
    iPlan.PutVehicleAt(aOptions.iFrom);
    iPlan.SetUnitMode(aOptions.iUnitMode);
    CPlanningHandler& handler = iPlan.Handler();
    handler.SetViaPoints(vias.data(), int32_t(vias.size()));
    handler.PlanRoute(departure, destination, 1, 0, 1);
    iPlan.RunUntilIdle();
    // Fewer than two nodes or two instructions leave nothing to drive. The tracker would get no
    // list either, as Instructions() gives null below two entries.
    if (!iPlan.Route() || iPlan.Route()->NodeCount() < 2 || iPlan.Instructions()->List().Count() < 2) {
        aError = "no route between the two points";
        return 1;
    }
    // The voice gets the address of the instruction list, which the check above has shown to be
    // there and filled.
    iVoice.Bind(nullptr, nullptr, &iPlayer, &iPlan.Instructions()->List());
    // The tracker is given this object as its environment and reaches the map, route, texts and
    // announcement hooks through it, so it comes after all of them are set up.
    if (iTracker.Init(this) != KErrNone) {
        aError = "out of memory";
        return 2;
    }
    return 0;
}

MRoadMatcher* CDemoDrive::Map() { return &iPlan.Data(); }

// Null while there is no valid route, so the tracker is not led along one that cannot be used.
CRouteBase* CDemoDrive::FollowedRoute() {
    CRoute* route = iPlan.Route();
    return route && route->IsValid() ? route : nullptr;
}

CInstructions* CDemoDrive::Instructions() {
    CGuidanceForPlanning* guidance = iPlan.Instructions();
    return guidance && guidance->List().Count() > 1 ? &guidance->List() : nullptr;
}

// The pointer is into iTextScratch and holds only until the next call, so a caller that needs two
// texts must copy the first. An unknown number or name gives an empty string, and if a name occurs
// twice the later entry wins.
const char* CDemoDrive::LanguageText(int32_t aStringNumber) {
    const char* name = StringName(aStringNumber);
    iTextScratch.clear();
    for (const auto& [key, text] : iTexts)
        if (name && key == name) iTextScratch = text;
    return iTextScratch.c_str();
}

int32_t CDemoDrive::StartDemonstration(CDemoTrack& aTrack) {
    // Played by the same player either way; as GPS fixes no demonstration
    // runs for the tracker.
    iReplay.Stop();
    // The replay gets the address of the track, so the track has to stay in place for as long as
    // the replay runs.
    iReplay.SetTrack(&aTrack);
    iReplay.SetSpeed(1000);
    iReplay.Step();
    return iReplay.IsActive();
}

int32_t CDemoDrive::IsFeatureEnabled(int32_t aFeature) {
    return std::find(iFeatures.begin(), iFeatures.end(), aFeature) != iFeatures.end() ? 1 : 0;
}

void CDemoDrive::ShowFlashMessage(const Tdes& aText, int32_t, int32_t, int32_t) {
    iFlashMessages.push_back(Utf8Of(aText));
}

int32_t CDemoDrive::IsPlanning() { return iPlan.Handler().IsPlanning(); }
int32_t CDemoDrive::IsPlanningInForeground() { return iPlan.Handler().IsPlanningInForeground(); }
int32_t CDemoDrive::RunningPlanKind() { return iPlan.Handler().RunningKind(); }
int32_t CDemoDrive::PendingViaCount() { return iPlan.Handler().Request().iViaCount; }
int32_t CDemoDrive::HasDestination() { return iPlan.Handler().GetDestination() ? 1 : 0; }
void CDemoDrive::CancelPlanning() { iPlan.Handler().CancelPlanning(); }
void CDemoDrive::PopVia() { iPlan.Handler().PopVia(); }

// Returns 1 with the via copied to aOut. An index outside 0 to iViaCount - 1, or a request without
// vias, returns 0 and leaves aOut untouched.
int32_t CDemoDrive::PendingVia(int32_t aIndex, TRoutePlace& aOut) {
    const TPlanRequest& request = iPlan.Handler().Request();
    if (aIndex < 0 || aIndex >= request.iViaCount || !request.iVias) return 0;
    aOut = request.iVias[aIndex];
    return 1;
}

// Needs a successful Prepare. The origin is taken before the command, so that events raised while
// it runs already get times from zero, and the route state is noted so that AfterFix can see it
// change. Returns the tracker's result, where 0 means started.
int32_t CDemoDrive::Start() {
    iOrigin = iClock.NowMs();
    iLastRouteState = iTracker.GetRouteState();
    return iTracker.DemoCommand(3);
}

// Takes a snapshot of the tracker's figures at this moment, with the time counted from Start.
// Callers then overwrite the fields that mean something else for their kind, such as iDistance for
// a warning.
TTimelineEvent CDemoDrive::NewEvent(TTimelineEvent::EKind aKind) {
    TTimelineEvent e;
    e.iKind = aKind;
    e.iMs = iClock.NowMs() - iOrigin;
    e.iInstruction = iTracker.GetCurrentInstructionIndex();
    e.iDistance = iTracker.GetDistanceToNextManoeuvre();
    e.iToGo = iTracker.GetDistanceToDestination();
    e.iTimeToGo = iTracker.GetTimeToDestination();
    e.iSpeed = iTracker.GetSpeed();
    const int32_t via = iTracker.GetDistanceToNextVia();
    // INT32_MAX, which is no real distance, is stored as -2.
    e.iToVia = via == INT32_MAX ? -2 : via;
    e.iOnRoute = iTracker.IsOnRoute();
    return e;
}

// Counts every clip queued since position aClipsBefore as the sound of this event: the start comes
// from the first and the end from the last. With the origin at 2000, clips 12000-12600 and
// 12600-13900 give 10000 to 11900. If nothing was queued the start stays negative, which
// PrintTimeline shows as silent.
void CDemoDrive::NoteSound(TTimelineEvent& aEvent, size_t aClipsBefore) {
    const auto& clips = iPlayer.Clips();
    for (size_t k = aClipsBefore; k < clips.size(); ++k) {
        if (aEvent.iSoundStart < 0) aEvent.iSoundStart = clips[k].iStart - iOrigin;
        aEvent.iSoundEnd = clips[k].iEnd - iOrigin;
        if (aEvent.iKind == TTimelineEvent::EWarning) aEvent.iSound = clips[k].iSample;
    }
}

void CDemoDrive::OnAnnounce(const TAnnouncement& aRequest, int32_t aResult) {
    TTimelineEvent e = NewEvent(TTimelineEvent::EAnnounce);
    // The announced instruction replaces the tracker's current one, which may differ.
    e.iInstruction = aRequest.iIndex;
    e.iStages = aRequest.iStages;
    const TInstruction& x = aRequest.iInstruction;
    // The distance that belongs to the stage, with final before near and far as the fallback.
    e.iSpoken = (e.iStages & KStageFinal) ? x.iFinalDistance : (e.iStages & KStageNear) ? x.iNearDistance : x.iFarDistance;
    // With aResult 0 the sample list stays empty and is printed as "none".
    for (int32_t k = 0; aResult && k < iVoice.SequenceCount(); ++k) e.iSamples.push_back(iVoice.SequenceSample(k));
    NoteSound(e, iClipsBefore);
    // Moves the mark past these clips, so that the next event does not claim them again.
    iClipsBefore = iPlayer.Clips().size();
    iTimeline.push_back(e);
}

// Like OnAnnounce, for a phrase without an instruction of its own: the code is kept as text, and
// the instruction and distance stay those of the tracker.
void CDemoDrive::OnPhrase(int32_t aCode, int32_t aResult) {
    TTimelineEvent e = NewEvent(TTimelineEvent::EPhrase);
    e.iText = std::to_string(aCode);
    for (int32_t k = 0; aResult && k < iVoice.SequenceCount(); ++k) e.iSamples.push_back(iVoice.SequenceSample(k));
    NoteSound(e, iClipsBefore);
    iClipsBefore = iPlayer.Clips().size();
    iTimeline.push_back(e);
}

// Compares the tracker's state after a fix with what the last call remembered and adds an event
// for each change. It must follow OnFix, once per fix; otherwise vias, arrival and warnings would
// be noted late or with the wrong figures.
void CDemoDrive::AfterFix() {
    ++iFixes;
    // What the voice queues from here on belongs to the next announcement.
    struct TClipsMark {
        CDemoDrive& iDrive;
        // Runs when the function is left, so clips queued by this fix have been looked at by then.
        ~TClipsMark() { iDrive.iClipsBefore = iDrive.iPlayer.Clips().size(); }
    } mark{*this};

    CRoute* route = iPlan.Route();
    // Plain fix lines (the instruction ahead and the figures) follow what
    // else the fix brought.
    iLastInstruction = iTracker.GetCurrentInstructionIndex();
    struct TFixLine {
        CDemoDrive& iDrive;
        // Locals are destroyed in reverse order, so this runs at the end of the function but
        // before mark. The fix line therefore stands behind the via, arrival, warning and sign
        // events of the same fix.
        ~TFixLine() { iDrive.iTimeline.push_back(iDrive.NewEvent(TTimelineEvent::EFix)); }
    } fixLine{*this};
    if (route && route->PassedVias() > iLastPassedVias) {
        // One event for each via, even if a single fix passes several: going from 0 to 2 gives
        // vias 1 and 2. iCategory holds the number, counted from 1.
        for (int32_t v = iLastPassedVias; v < route->PassedVias(); ++v) {
            TTimelineEvent e = NewEvent(TTimelineEvent::EVia);
            e.iCategory = v + 1;
            iTimeline.push_back(e);
        }
        iLastPassedVias = route->PassedVias();
    }
    // Arrival is the change from state 2 to state 0, so the old state must be compared before it
    // is updated below.
    if (iLastRouteState == 2 && iTracker.GetRouteState() == 0) {
        iArrived = 1;
        iTimeline.push_back(NewEvent(TTimelineEvent::EArrival));
    }
    iLastRouteState = iTracker.GetRouteState();
    // Warnings given in this fix: the records marked warned anew.
    CPoiWarner& warner = iTracker.PoiWarner();
    // Records that are new since the last fix start with time 0, that is, as not yet reported.
    iWarnedTimes.resize(size_t(warner.RecordCount()), 0);
    for (int32_t i = 0; i < warner.RecordCount(); ++i) {
        const TPoiWarnRec& rec = warner.Record(i);
        // The time tells a new warning from one already reported, so a record that warns again
        // later gets a second event.
        if (!rec.iWarned || rec.iWarnedTime == iWarnedTimes[size_t(i)]) continue;
        iWarnedTimes[size_t(i)] = rec.iWarnedTime;
        TTimelineEvent e = NewEvent(TTimelineEvent::EWarning);
        e.iCategory = rec.iCategoryId;
        e.iCamera = rec.iPoi.iCameraType;
        e.iDistance = rec.iDistance;
        e.iText = rec.iPoi.iName;
        // The alert queued in this fix: the last clip that is no voice sample.
        const auto& clips = iPlayer.Clips();
        for (size_t k = clips.size(); k-- > 0;) {
            // Negative ids are alerts or files, not voice samples. The start may lie up to a
            // second back, or ahead if the alert waits behind speech. Without a match the event
            // keeps its default sound fields.
            if (clips[k].iSample < 0 && clips[k].iStart >= iClock.NowMs() - 1000) {
                e.iSound = clips[k].iSample;
                e.iSoundStart = clips[k].iStart - iOrigin;
                e.iSoundEnd = clips[k].iEnd - iOrigin;
                break;
            }
        }
        iTimeline.push_back(e);
    }
    // The motorway exit and the signpost ahead.
    if (CNextHighwayFinder* exit = iTracker.GetNextHighwayFinder()) {
        const std::string text = exit->Instruction() >= 0 ? Utf8Of(exit->ExitText()) : std::string();
        // Reported once, when the text changes. An empty text is remembered too, so the same exit
        // is reported again if it comes back after a gap.
        if (text != iLastExit) {
            iLastExit = text;
            if (!text.empty()) {
                TTimelineEvent e = NewEvent(TTimelineEvent::EExit);
                e.iText = text;
                e.iCategory = exit->Instruction();
                // Measured to the node after the current one, limited to the last: in a route of
                // 50 nodes, node 49 stays 49. Without a route or a node the distance is 0.
                e.iDistance = route && exit->CurrentNode() >= 0
                                  ? iTracker.GetDistanceToRouteNode(std::min(exit->CurrentNode() + 1, route->NodeCount() - 1))
                                  : 0;
                iTimeline.push_back(e);
            }
        }
    }
    if (CNextSignpostFinder* sign = iTracker.GetNextSignpostFinder()) {
        std::string text;
        if (sign->Found()) {
            text = Utf8Of(sign->Text());
            const std::string number = Utf8Of(sign->Number()), name = Utf8Of(sign->Name());
            // Adds the parts that are not empty, with a bar between them: text "Centre", number
            // "12" and no name give "Centre | 12".
            for (const std::string& part : {number, name})
                if (!part.empty()) text += (text.empty() ? "" : " | ") + part;
        }
        if (text != iLastSign) {
            iLastSign = text;
            if (!text.empty()) {
                TTimelineEvent e = NewEvent(TTimelineEvent::ESignpost);
                e.iText = text;
                e.iCategory = sign->SignNode();
                e.iDistance = iTracker.GetDistanceToRouteNode(std::min(sign->SignNode() + 1, route ? route->NodeCount() - 1 : 0));
                iTimeline.push_back(e);
            }
        }
    }
}

// Replaces the position of the next fix, once. A second call before that fix overrides the first.
void CDemoDrive::InjectFix(const TPoint& aPoint) {
    iInjected = aPoint;
    iHasInjected = 1;
}

// Advances the time by aMs and returns whether there is more to come. While the replay is active
// this is true even if no fix was due, in which case only the display position is moved on.
bool CDemoDrive::Step(int32_t aMs) {
    iClock.Advance(aMs);
    if (iReplay.IsActive()) {
        iReplay.Step();
        if (iReplay.IsReady()) {
            // Cleared before the point is used, so that one point is not delivered as two fixes.
            iReplay.ClearReady();
            TGpsFix fix;
            iTracker.DemonstrationFix(iReplay.Fix(), int32_t(iReplay.PointsEmitted()), fix);
            if (iHasInjected) {
                // Only the position is replaced; the rest of the fix stays as the demonstration
                // made it. x is the longitude and y the latitude.
                fix.iLongitude = DegE5ToNmea(iInjected.x);
                fix.iLatitude = DegE5ToNmea(iInjected.y);
                iHasInjected = 0;
            }
            iTracker.OnFix(fix);
            AfterFix();
        } else {
            iTracker.UpdateDisplayPosition(0);
        }
        return true;
    }
    // The demonstration is over: the voice is given time to finish.
    return iPlayer.IsPlaying() != 0;
}

// Runs in steps of 100 ms until both the replay and the voice are done. The limit ends a drive
// that would not finish by itself: 1000 ms allows at most ten steps.
void CDemoDrive::Drive(int64_t aLimitMs) {
    const int64_t end = iClock.NowMs() + aLimitMs;
    while (iClock.NowMs() < end && Step(100)) {
    }
}

// Returns 1 if a new route was planned, and 0 if a point has no road or the route stayed the same.
// Needs a successful Prepare, as the present route is read without a check.
int32_t CDemoDrive::ReplanTo(const TPoint& aTo) {
    TRoutePlace destination;
    if (PlaceAt(aTo, destination) != 0) return 0;
    // The generation is noted before planning; if it is the same afterwards, no new route was
    // made.
    const int32_t generation = iPlan.Route()->GetGeneration();
    // From where the vehicle is; before its first fix, from the start.
    const TPoint car = iTracker.GetMatchedPosition() == TPoint() ? iOptions.iFrom : iTracker.GetMatchedPosition();
    iPlan.PutVehicleAt(car);
    TRoutePlace here;
    if (PlaceAt(car, here) != 0) return 0;
    iPlan.Handler().PlanRoute(here, destination, 1, 0, 1);
    iPlan.RunUntilIdle();
    if (iPlan.Route()->GetGeneration() == generation) return 0;
    // The tracker follows the new route from the next fix on.
    iTracker.ResetRouteProgress(0);
    iTracker.ResetFinders(1);
    // Starts from the new route's own count. With the old one, AfterFix would miss vias until the
    // new route had passed more than the old.
    iLastPassedVias = iPlan.Route()->PassedVias();
    return 1;
}

int32_t CDemoDrive::WriteWav(const std::string& aPath) const {
    return iPlayer.WriteWav(aPath, iOrigin, iClock.iNow);
}

// Prints the events in the order they were added, thinning out the fix lines: one appears when the
// instruction changes or, with aEvery above 0, when the next interval is reached. Other kinds are
// printed in full.
void CDemoDrive::PrintTimeline(std::ostream& aOut, int32_t aEvery) const {
    int64_t nextFix = 0;
    // Starts at -2 so that the first fix is printed even if its instruction is -1.
    int32_t lastInstruction = -2;
    for (const TTimelineEvent& e : iTimeline) {
        std::ostringstream line;
        char time[16];
        std::snprintf(time, sizeof time, "%7s s", Seconds(e.iMs).c_str());
        line << time << "  ";
        switch (e.iKind) {
        case TTimelineEvent::EFix:
            // The continue belongs to the loop, not the switch, so the half-built line is dropped.
            if (!(e.iInstruction != lastInstruction || (aEvery > 0 && e.iMs >= nextFix))) continue;
            lastInstruction = e.iInstruction;
            // The next multiple of the interval, so the lines do not drift: with 10 s, a fix at
            // 23400 ms gives (2 + 1) * 10000 = 30000.
            if (aEvery > 0) nextFix = (e.iMs / (aEvery * 1000) + 1) * aEvery * 1000;
            line << "fix  instruction " << e.iInstruction << "  manoeuvre " << e.iDistance << " m  destination "
                 << e.iToGo << " m " << e.iTimeToGo << " s  speed " << e.iSpeed << " km/h"
                 << (e.iOnRoute ? "" : "  off the route");
            break;
        case TTimelineEvent::EAnnounce:
            line << "announce  instruction " << e.iInstruction << " " << StageName(e.iStages) << " at " << e.iDistance
                 << " m  samples";
            break;
        case TTimelineEvent::EPhrase:
            line << "phrase " << e.iText << "  samples";
            break;
        case TTimelineEvent::EVia:
            line << "via " << e.iCategory << " passed  destination " << e.iToGo << " m";
            break;
        case TTimelineEvent::EArrival:
            line << "arrival";
            break;
        case TTimelineEvent::EWarning:
            line << "warning  category " << e.iCategory << (e.iCamera ? "  camera " + std::to_string(e.iCamera) : "")
                 << (e.iText.empty() ? "" : "  \"" + e.iText + "\"") << "  at " << e.iDistance << " m  sound " << e.iSound;
            break;
        case TTimelineEvent::EExit:
            line << "exit ahead \"" << e.iText << "\"  instruction " << e.iCategory << "  at " << e.iDistance << " m";
            break;
        case TTimelineEvent::ESignpost:
            line << "signpost ahead \"" << e.iText << "\"  node " << e.iCategory << "  at " << e.iDistance << " m";
            break;
        }
        if (e.iKind == TTimelineEvent::EAnnounce || e.iKind == TTimelineEvent::EPhrase) {
            for (int32_t s : e.iSamples) line << " " << s;
            if (e.iSamples.empty()) line << " none";
        }
        if (e.iKind == TTimelineEvent::EAnnounce || e.iKind == TTimelineEvent::EPhrase || e.iKind == TTimelineEvent::EWarning) {
            if (e.iSoundStart >= 0) line << "  sound " << Seconds(e.iSoundStart) << "-" << Seconds(e.iSoundEnd) << " s";
            else line << "  silent";
        }
        aOut << line.str() << "\n";
    }
}

// ---- the command

namespace {

const char* const KUsage =
    "usage: demodrive MAP --from X,Y --to X,Y [--via X,Y]... [--poi X,Y[,CAT[,CAMERA]]]... [--warn CATEGORY]...\n"
    "                 [--voice PACK] [--wav FILE] [--speed KMH] [--every S] [--units MODE] [--track]\n"
    "  X,Y in degrees with a decimal point or in 1/100,000 degree; CAT a category number,\n"
    "  CAMERA a camera type (1 always warns, 2 only when speeding); --warn switches on the\n"
    "  warning of one of the map's point-of-interest categories (its name or number)\n";

// Splits what follows the point at the commas: a rest of "5,1" gives "5" and "1", and an empty
// rest gives no parts. Returns false if no point could be read.
bool ParsePointAndRest(const std::string& aText, TPoint& aOut, std::vector<std::string>* aRest = nullptr) {
    std::string rest;
    if (!ParseLeadingPoint(aText, aOut, aRest ? &rest : nullptr)) return false;
    if (!aRest) return true;
    aRest->clear();
    std::istringstream in(rest);
    for (std::string part; std::getline(in, part, ',');) aRest->push_back(part);
    return true;
}

}  // namespace

// Returns 0 on arrival; 1 if there is no road, route, track or arrival; 2 for bad arguments,
// unreadable data or a sound file that cannot be written.
int Run(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr) {
    TDemoOptions options;
    bool haveFrom = false, haveTo = false;
    for (size_t i = 0; i < aArgs.size(); ++i) {
        const std::string& a = aArgs[i];
        // An option that comes last, without its value, matches none of the branches that need one
        // and ends in the refusal below.
        const bool value = i + 1 < aArgs.size();
        if ((a == "--from" || a == "--to" || a == "--via") && value) {
            TPoint p;
            // The index moves on to the value here, so the message names the value, and a value
            // starting with a minus sign is not taken for an option.
            if (!ParsePointAndRest(aArgs[++i], p)) {
                aErr << "demodrive: bad point \"" << aArgs[i] << "\"\n" << KUsage;
                return 2;
            }
            if (a == "--from") options.iFrom = p, haveFrom = true;
            else if (a == "--to") options.iTo = p, haveTo = true;
            else options.iVias.push_back(p);
        } else if (a == "--poi" && value) {
            TDrawnPoi poi;
            std::vector<std::string> rest;
            // The number of parts is checked before they are read, and category and camera keep
            // their defaults if left out.
            if (!ParsePointAndRest(aArgs[++i], poi.iPoint, &rest) || rest.size() > 2 ||
                (rest.size() >= 1 && !ParseInt(rest[0], 1, 999999, poi.iCategory)) ||
                (rest.size() == 2 && !ParseInt(rest[1], 1, 99, poi.iCameraType))) {
                aErr << "demodrive: bad point of interest \"" << aArgs[i] << "\" (X,Y[,CAT[,CAMERA]])\n" << KUsage;
                return 2;
            }
            poi.iName = "poi " + std::to_string(options.iPois.size() + 1);
            options.iPois.push_back(poi);
        } else if (a == "--warn" && value) {
            options.iWarnOf.push_back(aArgs[++i]);
        } else if (a == "--units" && value) {
            if (!ParseInt(aArgs[++i], 0, 5, options.iUnitMode)) {
                aErr << "demodrive: bad distance-unit mode \"" << aArgs[i] << "\" (0 to 5)\n";
                return 2;
            }
        } else if (a == "--track") {
            options.iPrintTrack = true;
        } else if (a == "--voice" && value) {
            options.iVoice = aArgs[++i];
        } else if (a == "--wav" && value) {
            options.iWav = aArgs[++i];
        } else if (a == "--speed" && value) {
            if (!ParseInt(aArgs[++i], 10, 250, options.iMaxSpeedKmh)) {
                aErr << "demodrive: bad speed \"" << aArgs[i] << "\" (10 to 250 km/h)\n";
                return 2;
            }
        } else if (a == "--every" && value) {
            if (!ParseInt(aArgs[++i], 0, 3600, options.iEvery)) {
                aErr << "demodrive: bad interval \"" << aArgs[i] << "\" (0 to 3600 s)\n";
                return 2;
            }
        } else if (!a.empty() && a[0] != '-' && options.iMap.empty()) {
            // Only the first plain argument is the map; a second one is refused.
            options.iMap = a;
        } else {
            aErr << "demodrive: "
                 << RefusedArgument(aArgs, i, {"--from", "--to", "--via", "--poi", "--warn", "--units", "--voice", "--wav",
                                               "--speed", "--every"})
                 << "\n" << KUsage;
            return 2;
        }
    }
    if (options.iMap.empty() || !haveFrom || !haveTo) {
        aErr << KUsage;
        return 2;
    }
    CDemoDrive drive;
    std::string message;
    const int32_t prepared = drive.Prepare(options, message);
    if (prepared != 0) {
        aErr << "demodrive: " << message << "\n";
        return prepared;
    }
    // Prepare succeeded but left a notice, so it is shown and the drive goes on.
    if (!message.empty()) aErr << "demodrive: " << message << "\n";
    CRoute& route = drive.RouteObject();
    // The time is in hundredths of a second and is rounded to the nearest second: 12349 gives 123
    // and 12350 gives 124.
    aOut << "route " << route.GetTotalLength() << " m, " << (route.CurrentTime() + 50) / 100 << " s, " << route.NodeCount()
         << " nodes, " << drive.List().Count() << " instructions, " << route.ViaCount() << " vias\n";
    if (drive.Start() != 0) {
        aErr << "demodrive: the demonstration track could not be built\n";
        return 1;
    }
    // The track is built by Start, so it cannot be printed earlier.
    if (options.iPrintTrack) {
        const CDemoTrack& track = drive.Tracker().DemoTrack();
        for (int32_t k = 0; k < track.Count(); ++k)
            aOut << "track " << k << " " << track.At(k).iX << "," << track.At(k).iY << " " << track.At(k).iSpeed << " m/s "
                 << track.At(k).iHeading / 100 << " deg\n";
    }
    drive.Drive();
    drive.PrintTimeline(aOut, options.iEvery);
    int32_t announcements = 0;
    for (const TTimelineEvent& e : drive.Timeline()) announcements += e.iKind == TTimelineEvent::EAnnounce;
    aOut << (drive.Arrived() ? "arrived" : "no arrival") << " after " << Seconds(drive.NowMs() - drive.OriginMs())
         << " s, " << drive.FixCount() << " fixes, " << announcements << " announcements\n";
    // Written even if the vehicle did not arrive, so the sound of a failed drive can be heard too.
    if (!options.iWav.empty()) {
        if (drive.WriteWav(options.iWav) != 0) {
            aErr << "demodrive: cannot write " << options.iWav << "\n";
            return 2;
        }
        aOut << "sound written to " << options.iWav << " (" << drive.Player().Rate() << " Hz, "
             << drive.Player().Clips().size() << " clips)\n";
    }
    return drive.Arrived() ? 0 : 1;
}

}  // namespace demodrive
