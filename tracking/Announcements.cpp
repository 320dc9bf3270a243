// When the voice announces the next manoeuvre. Each instruction may carry a
// far announcement (stage 1, "in 800 m turn right"), a near one (stage 2,
// spoken with its distance) and a final one at the manoeuvre (stage 4); the
// instruction list marks which were given and says at which distance each
// falls due for the current speed. On every route-following update the
// tracker compares the distance to the manoeuvre with them, marks what falls
// due and hands the instruction to the voice; while the fix is lost on a
// marked line (a tunnel) it makes one announcement from the distance it
// dead-reckons.
#include <algorithm>
#include <cstdlib>

#include "DataCore/Database/views/RoadMatcher.h"
#include "device/sound/SoundManager.h"
#include "foundation/active/Active.h"
#include "guidance/InstructionGenerator.h"
#include "guidance/InstructionList.h"
#include "guidance/InstructionVoice.h"
#include "routing/route/Route.h"
#include "tracking/GpsTracker.h"

namespace {

// Decides per update which stage of the current instruction falls due, marks it in the shared
// instruction list and passes a working copy to the voice. The stage flags in the list carry the
// state from one update to the next, while the timers and the last prepare distance hold back
// repeats. GetSecondsToManoeuvre runs the same distance tests without marking, and CanWarnNow uses
// it to keep other warnings out of the way. Changes to a due test in one place must be made in the
// other too.
constexpr uint8_t KCodeUTurn = '/';   // 47, the type of a turn back
constexpr uint8_t KCodeAtSign = '@';
constexpr uint8_t KCodeNine = '9';

bool IsArrivalType(uint8_t aType) { return aType == 1 || aType == '3' || aType == '4'; }
bool HasCode(uint8_t aCode) { return aCode != KPhraseNone; }

}  // namespace

// The pointer leads into the instruction list, not to a copy. Off-road mode 2 selects index -1, as
// everywhere in this file.
const TInstruction* CGpsTracker::GetCurrentInstruction() {
    CInstructions* list = List();
    if (!list) return nullptr;
    return &list->GetInstruction(iOffRoadMode == 2 ? -1 : iInstructionIndex);
}

// Works within 15 m of the manoeuvre and only if a follow-up phrase exists; otherwise aOut stays
// untouched. The next instruction is copied if its near phrase is that follow-up, else the current
// one, and the type is then replaced by the follow-up phrase.
int32_t CGpsTracker::GetInstructionAtManoeuvre(TInstruction& aOut) {
    CInstructions* list = List();
    if (!list || iPreviousDistanceToManoeuvre > 15) return 0;
    const int32_t i = iOffRoadMode == 2 ? -1 : iInstructionIndex;
    const TInstruction& here = list->GetInstruction(i);
    if (!HasCode(here.iThenPhrase)) return 0;
    const TInstruction& next = list->GetInstruction(i + 1);
    aOut = (i + 1 < list->Count() && here.iThenPhrase == next.iNearPhrase) ? next : here;
    aOut.iType = here.iThenPhrase;
    return 1;
}

void CGpsTracker::ResetAnnouncements() {
    if (!iTrackerEnvironment || iTrackerEnvironment->Planning().RunningPlanKind() != 13) return;
    iAnnouncement.StartWithOffset(-30);
    // Bit 4 marks the last announcement as final, so the lost-fix announcement need not wait its
    // 30 seconds.
    iLastAnnouncementFlags = 4;
    // With 0 here the test for repeating a near announcement cannot pass, as it needs a due
    // distance more than 100 below this value.
    iLastPrepareDistance = 0;
}

int32_t CGpsTracker::CanWarnNow(int32_t aSeconds) {
    Audio::ISoundPromptPlayer* player = iTrackerEnvironment ? iTrackerEnvironment->PromptPlayer() : nullptr;
    if (player && player->IsPlaying()) return 0;
    if (player && player->IsBusy()) return 0;
    // GetSecondsToManoeuvre is capped at 60, so while a route is followed a larger aSeconds always
    // gives 0.
    return (!IsFollowingRoute() || GetSecondsToManoeuvre() >= aSeconds) ? 1 : 0;
}

// Returns 1 just for a final announcement of an arrival type, and 0 both when nothing was due and
// when something else was announced. Flags are written to the list and to the copy x, because the
// later steps test x.
int32_t CGpsTracker::CheckInstructionAnnouncements() {
    CInstructions* list = List();
    if (!list || list->Count() == 0 || !iTrackerEnvironment) return 0;
    MTrackerEnvironment& env = *iTrackerEnvironment;
    // 1.
    const int32_t unitMode = env.DistanceUnitMode();
    if (unitMode != list->UnitMode()) list->SetUnitMode(unitMode);
    const int32_t i = iOffRoadMode == 2 ? -1 : iInstructionIndex;
    TInstruction x = list->GetInstruction(i);
    int32_t F = 0;
    const int32_t D = iDistanceToManoeuvre;
    // Metres covered in one second: 50 km/h gives 13. The due tests subtract it from the distance
    // so that speech starts early enough.
    const int32_t g = iSpeed * 1000 / 3600;
    const bool sensorStart = (iFix.iFixFlags & KFixDeadReckoned) && iSensorStart;
    int32_t a = 0;
    // 2. A near announcement given long ago, far from here, is given again.
    if (HasCode(x.iNearPhrase) && (x.iFlags & KStageNear) && !(x.iFlags & KStageFinal) && x.iNearDistance >= 1) {
        a = list->NearAnnounceDistance(x, g, D);
        const int32_t u = iLastPrepareDistance;
        // The due distance must have shrunk to half or less and by more than 100 m. Given at 800
        // and now due at 300, 400 >= 300 and 300 < 700 hold; given at 180 and now 90, 90 < 80
        // fails. Clearing the flag lets step 3 judge the stage afresh.
        if (iAnnouncement.ElapsedMs() > 59000 && u / 2 >= a && a < u - 100 && x.iFinalDistance < a && D - 50 < a) {
            x.iFlags &= uint8_t(~KStageNear);
            list->SetFlags(i, uint8_t(list->GetInstruction(i).iFlags & ~KStageNear));
        }
    }
    // 3. The near announcement.
    if (HasCode(x.iNearPhrase) && !(x.iFlags & KStageNear) &&
        (x.iNearDistance > 0 || ((x.iFlags & 0x40) && x.iFarDistance != 0 && !HasCode(x.iFarPhrase)))) {
        a = list->NearAnnounceDistance(x, g, D);
        int32_t t = D - 2 * g;
        // Without a far phrase the near announcement takes over the far distance. With a = 300,
        // far distance 800, g = 20 and D = 835, t is 795 - 500 = 295, so it falls due now although
        // 300 m is still far off.
        if ((x.iFlags & 0x40) && !HasCode(x.iFarPhrase) && a < x.iFarDistance) t += a - x.iFarDistance;
        if ((x.iType != KCodeUTurn || iUTurn.ElapsedMs() > 59000) && a >= t) {
            // Marking the far stage as well keeps it from following the near one.
            list->AddFlags(i, KStageFar | KStageNear);
            x.iFlags |= KStageFar | KStageNear;
            iLastPrepareDistance = a;
            // Too late for a near announcement, the stage is marked but not spoken. With a = 200,
            // g = 10, D = 25 and a final distance of 30, t is 5 and both tests fail, which leaves
            // the final announcement to step 5.
            if (a / 2 < t || x.iFinalDistance < D) {
                F |= KStageNear;
                // Said with the distance it falls due at.
                x.iNearDistance = a;
            }
        }
    }
    // 4. The far announcement.
    if (HasCode(x.iFarPhrase) && !(x.iFlags & KStageFar) && x.iFarDistance > 0) {
        const int32_t u = list->FarAnnounceDistance(x, g, D);
        if (u >= D - g) {
            list->AddFlags(i, KStageFar);
            x.iFlags |= KStageFar;
            // Here a is the near due distance from above, or 0 if none was worked out. A far
            // announcement too close to it is dropped: at g = 20 and a = 300, D must exceed 400;
            // at g = 30, 450.
            if (a + std::max(5 * g, 100) < D) {
                F |= KStageFar;
                x.iFarDistance = u;
            }
        }
    }
    // 5. The final announcement.
    if (!(!HasCode(x.iType) || (x.iFlags & KStageFinal) || (x.iType == KCodeUTurn && iUTurn.ElapsedMs() < 60000))) {
        if (x.iFinalDistance >= D - g && !sensorStart) {
            list->AddFlags(i, KStageFar | KStageNear | KStageFinal);
            x.iFlags |= KStageFar | KStageNear | KStageFinal;
            // Bit 4 is the final stage. The 0x10 is masked out of the voice request but stays in
            // iLastAnnouncementFlags.
            F |= 0x14;
        }
    }
    // 6. Nothing due: without a fix on a marked line, one announcement from
    // the distance dead-reckoned.
    if (F == 0) {
        if (HasValidFix() || !iDeadReckoning || iDeadReckoningEnded) return 0;
        const uint32_t lost = iNoFix.ElapsedMs();
        if (lost > 2000 && lost < 10000 && (iAnnouncement.ElapsedMs() > 30000 || (iLastAnnouncementFlags & 4)) &&
            !(x.iFlags & KStageFinal) && D < 3200) {
            bool marked = false;
            CRouteBase* route = Route();
            MRoadMatcher* map = iMatcher ? iMatcher->Map() : nullptr;
            if (route && map && route->NodeCount() > 1) {
                // The last usable index is the last but one node, since the line read runs from
                // node r to r + 1.
                const int32_t r = std::min(GetRouteIndex(), route->NodeCount() - 2);
                TNodeRec from;
                TLineRec line;
                if (route->ReadNodeRecord(from, r) &&
                    map->MatchReadLineTo(from, int32_t(route->Node(r + 1).iNodeId), line) >= 0) {
                    line.iFrom = from.iId;
                    marked = map->IsLineUnderground(line) == 1;
                }
            }
            if (marked) {
                const int32_t s = list->IsMileMode() ? 81 : 50;
                const int32_t H = list->StepDistance(D + s, -1);
                // A step distance within three steps of D counts as near: in metres, H = 400 at D
                // = 430 differs by 30, well under 150. A step of 0 or less means the manoeuvre is
                // reached.
                if ((x.iFlags & KStageNear) || std::abs(H - D) <= 3 * s) {
                    if (H > 0) {
                        F |= KStageNear;
                        list->AddFlags(i, KStageNear);
                        x.iFlags |= KStageNear;
                        iLastPrepareDistance = H;
                        x.iNearDistance = H;
                        // Phrases are filled in on the copy, so the list keeps its own.
                        if (!HasCode(x.iNearPhrase)) x.iNearPhrase = x.iType;
                    } else {
                        F |= KStageFinal;
                        list->AddFlags(i, KStageFinal);
                        x.iFlags |= KStageFinal;
                    }
                } else {
                    if (!HasCode(x.iFarPhrase)) x.iFarPhrase = AheadPhrase(HasCode(x.iNearPhrase) ? x.iNearPhrase : x.iType);
                    if (HasCode(x.iFarPhrase)) {
                        F |= KStageFar;
                        x.iFarDistance = D;
                    }
                }
            }
            // Set whether or not the line was marked, so the map is not asked again on each update
            // of the same loss.
            iDeadReckoningEnded = 1;
        }
        if (F == 0) return 0;
    }
    // 7. Voice it.
    TInstruction next;
    if (HasCode(x.iThenPhrase) && i + 1 < list->Count()) next = list->GetInstruction(i + 1);
    // Worked out before the voice is considered, so arrival is reported even with the sound off.
    const int32_t result = ((F & KStageFinal) && IsArrivalType(x.iType)) ? 1 : 0;
    MTrackerPlanning& planning = env.Planning();
    if (planning.IsPlanning() && planning.RunningPlanKind() == 10) planning.CancelPlanning();
    const bool demo = env.IsDemoRunning() != 0;
    // A fast demonstration stays silent. The interval of 220 set by demonstration command 7 still
    // speaks, the 1 of command 8 does not.
    if (env.IsSoundOn() && !(demo && env.DemoStepInterval() < 220)) {
        bool speak = true;
        if (planning.IsPlanningInForeground()) {
            if (env.FreeMemory() < 0xC0000) speak = false;
        } else if (iMemoryCheck.ElapsedMs() >= 5000) {
            const int64_t free = env.FreeMemory();
            // Asks for enough to reach 0x80000: with 0x50000 free, 0x30000 is requested.
            if (free < 0x60000) env.ReleaseMemory(0x80000 - free);
            iMemoryCheck.Start();
        }
        if (speak && (!env.IsDocked() || demo)) {
            if ((next.iFlags & KStageNear) && IsArrivalType(next.iType)) next.iType = KCodeNine;
            int32_t stages = F;
            // One stage is spoken, final before near before far. F itself stays whole for the
            // tests and the record below.
            if (stages & KStageFinal) stages &= ~(KStageFar | KStageNear);
            else if (stages & KStageNear) stages &= ~KStageFar;
            MInstructionToVoice* voice = env.InstructionVoice();
            if (voice && env.IsVoiceOutputOn() && !env.IsVoiceBusy()) {
                TAnnouncement request;
                request.iInstruction = x;
                request.iNext = next;
                request.iStages = stages & (KStageFar | KStageNear | KStageFinal);
                request.iIndex = i;
                voice->Announce(request, x.iFarPhrase == KCodeAtSign ? 1 : 0);
            }
            // Starts the minute in which another turn back is held off, even if the voice was
            // busy.
            if (((F & KStageFinal) && x.iType == KCodeUTurn) || ((F & KStageNear) && x.iNearPhrase == KCodeUTurn))
                iUTurn.Start();
        }
    }
    // 8.
    iAnnouncement.Start();
    // Recorded even if nothing was spoken: a marked stage counts as given.
    iLastAnnouncementFlags = F;
    return result;
}

// Gives -1 when no route is followed, 0 when a stage is due now, else the seconds to the nearest
// pending stage, at most 60. With g = 20, D = 500, final distance 40 and near due distance 300,
// the final stage gives 460 / 20 = 23 and the near one 180 / 20 = 9, so the result is 9.
int32_t CGpsTracker::GetSecondsToManoeuvre() {
    CInstructions* list = List();
    if (!Route() || !list || !IsFollowingRoute()) return -1;
    // At least 1, as it is the divisor below when the vehicle stands.
    const int32_t g = std::max(iSpeed * 1000 / 3600, 1);
    int32_t R = 60;
    const int32_t D = iDistanceToManoeuvre;
    TInstruction x = list->GetInstruction(iOffRoadMode == 2 ? -1 : iInstructionIndex);
    const bool sensorStart = (iFix.iFixFlags & KFixDeadReckoned) && iSensorStart;
    if (HasCode(x.iType) && !(x.iFlags & KStageFinal) && !sensorStart) {
        if (x.iFinalDistance >= D - g) return 0;
        R = std::min(R, (D - x.iFinalDistance) / g);
    }
    int32_t a = 0;
    if (HasCode(x.iNearPhrase) && !(x.iFlags & KStageNear) && x.iNearDistance > 0) {
        a = list->NearAnnounceDistance(x, g, D);
        if (x.iNearDistance / 2 < D - 2 * g || x.iFinalDistance < D) {
            if (a >= D - 2 * g) return 0;
            R = std::min(R, (D - g - a) / g);
        }
    }
    if (HasCode(x.iFarPhrase) && !(x.iFlags & KStageFar) && x.iFarDistance > 0) {
        const int32_t u = list->FarAnnounceDistance(x, g, D);
        if (a + std::max(5 * g, 100) < D) {
            if (u >= D - g) return 0;
            R = std::min(R, (D - u) / g);
        }
    }
    return R;
}
