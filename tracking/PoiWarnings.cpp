// The sound of each point-of-interest warning: once per fix the tracker
// hands the warner the position, speed, heading and route situation, then
// gives every new warning its sound (the point type's recorded sound, the
// category's own file, a built-in alert), holds warnings back while an
// announcement is due within 3 s or the prompt player is busy, and sounds
// cameras that warn only when speeding only when the speed exceeds the
// road's.
#include <algorithm>

#include "device/language/StringNames.h"
#include "device/sound/SoundManager.h"
#include "foundation/files/FileHelpers.h"
#include "routing/route/Route.h"
#include "tracking/GpsTracker.h"

namespace {

// An empty path and an empty file both count as missing, so the caller goes on to its next choice
// of sound.
bool IsExistingFile(const Tdes& aPath) { return aPath.Length() > 0 && FileSize(aPath) > 0; }

}  // namespace

// A camera's own type decides the alert when the record is road-bound, its type is neither 0 nor
// -1 and the environment has settings for that type. Otherwise the category's settings apply. The
// speeding-only rule can come only from a camera type, so the category path clears it.
void CGpsTracker::GetPoiAlertSpec(TPoiAlertSpec& aOut, const TPoiWarnRec& aRecord,
                                  const TPoiCategorySettings& aSettings) {
    aOut = TPoiAlertSpec();
    MPoiWarnerEnvironment* poi = iTrackerEnvironment ? iTrackerEnvironment->PoiEnvironment() : nullptr;
    const int32_t type = aRecord.iPoi.iCameraType;
    TCameraTypeSettings camera;
    if (aRecord.IsCamera() && type != 0 && type != -1 && poi && poi->CameraTypeSettings(type, camera)) {
        aOut.iKind = camera.iSoundKind;
        aOut.iSpokenText = 0;
        aOut.iSoundId = camera.iSoundId;
        aOut.iSpeedingOnly = camera.iSpeedingOnly;
        aOut.iText.CopyZ(camera.iText);
        return;
    }
    aOut.iKind = aSettings.iSoundKind;
    aOut.iSpokenText = 0;
    aOut.iSoundId = aSettings.iSoundId;
    aOut.iSpeedingOnly = 0;
    aOut.iText.CopyZ(aSettings.iSoundFile);
}

int32_t CGpsTracker::RunPoiWarnings() {
    if (!iTrackerEnvironment) return 0;
    MTrackerEnvironment& env = *iTrackerEnvironment;
    MPoiWarnerEnvironment* poi = env.PoiEnvironment();
    if (!poi) return 0;
    // 1.
    int32_t heading = (iSmoothedHeading + 50) / 100;
    // Rounding hundredths of a degree can give a full turn: 35970 becomes 360, which is the same
    // direction as 0.
    if (heading >= 360) heading = 0;
    TLineRec line;
    const bool hasLine = iOnRoad && iMatcher && iMatcher->GetMatchedLine(&line) == 0;
    // 2.
    TPoiWarnInput input;
    input.iPosition = iMatchedPosition;
    input.iSpeed = iSpeed;
    input.iHeading = heading;
    input.iHalfAngle = 90;
    CRouteBase* route = Route();
    // Without a followed route the input keeps its defaults: a null route, and -1 for the
    // remaining metres and the element.
    if (route && iRouteState == 2 && iOnRoute) {
        input.iRoute = route;
        input.iRemaining = GetDistanceToRouteNode(route->NodeCount() - 1);
        input.iElement = iRouteElement;
    }
    input.iLine = hasLine ? &line : nullptr;
    input.iSlowTravel = IsSlowTravel();
    // The look-ahead is offered the matcher's map on each run for as long as its count is zero.
    if (iPoiWarner.RoadAhead().Count() == 0 && iMatcher) iPoiWarner.SetMap(iMatcher->Map());
    const int32_t update = iPoiWarner.Update(poi, input);
    if (update == -1) return 0;
    const int32_t result = update == 1 ? 1 : 0;
    // 3.
    const bool soundAllowed = env.IsSoundOn() != 0;
    Audio::ISoundPromptPlayer* player = env.PromptPlayer();
    // 4.
    for (int32_t index = 0; index < iPoiWarner.RecordCount(); ++index) {
        TPoiWarnRec* rec = iPoiWarner.GetWarning(poi, index);
        if (!rec) continue;
        TPoiCategorySettings settings;
        poi->CategorySettings(rec->iCategoryId, settings);
        if (!settings.iWarnEnabled) continue;
        // This comes before the sound test, so a due warning calls it even while sound is off.
        env.KeepAwake(5000);
        // These conditions hold for all records alike, so the loop ends here. Nothing has been
        // marked, and the warnings can still sound on a later run.
        if ((env.IsDemoRunning() && env.DemoStepInterval() < 220) || !soundAllowed) break;
        // A camera is sounded once: its warning marks it recorded.
        if (!(!rec->iWarned || (rec->IsCamera() && !rec->iCameraRecorded))) continue;
        if (settings.iWarnOnce && !rec->iSecondWarned && !rec->IsCamera()) continue;
        // A warning held back here stays unmarked and is tried again on the next run.
        if (!CanWarnNow(3)) continue;
        TPoiAlertSpec alert;
        GetPoiAlertSpec(alert, *rec, settings);
        bool speedUnknown = false;
        TCameraTypeSettings camera;
        const bool knownType = rec->IsCamera() && rec->iPoi.iCameraType != 0 && rec->iPoi.iCameraType != -1 &&
                               poi->CameraTypeSettings(rec->iPoi.iCameraType, camera);
        if (alert.iSpeedingOnly) {
            const int32_t w = GetMatchedRoadSpeedValue2();
            // A value of 0 means the road's speed is not known: the camera is then sounded with a
            // replacement sound and a message. Otherwise the vehicle must be more than 5 above it:
            // with 80 for the road, 85 stays silent and 86 sounds. Skipping leaves the record
            // unmarked, so speeding up later still gives the warning.
            if (w == 0) {
                alert.iSoundId = env.SoundId(knownType ? camera.iSoundIndex : 0);
                speedUnknown = true;
            } else if (w + 5 >= iSpeed) {
                continue;  // not speeding
            }
        }
        if (knownType && !camera.iEnabled) continue;
        int32_t kind = alert.iKind;
        if (kind == 0 || kind == 1 || kind == 3) kind = 2;
        bool played = false;
        // Files are tried only for records that are not cameras. A negative result from PlayFile
        // means that nothing played, and the prompt below takes over.
        if (!rec->IsCamera() && player) {
            Tbuf<256> file;
            if (poi->PoiTypeSoundFile(rec->iPoi.iType, file) && IsExistingFile(file) &&
                player->PlayFile(file, 0, 1, 0, 0) >= 0) {
                played = true;
                kind = 0;
            } else if (kind == 4) {
                kind = 2;
            }
            // The category's own file is the second choice, used for kind 5 when the point type
            // has no sound that plays.
            if (!played && kind == 5 && IsExistingFile(alert.iText) && player->PlayFile(alert.iText, 0, 1, 0, 0) >= 0)
                played = true;
        }
        if (speedUnknown) {
            Tbuf<256> text;
            Tptr view;
            text.CopyFromUtf8(view, env.LanguageText(StringNumberOfName("StrMaxSpeedUnknown")));
            env.ShowFlashMessage(text, 1500, 496, 25);
        }
        bool sounded = false;
        if (!played && !alert.iSpokenText) {
            int32_t id = alert.iSoundId;
            // Only ids below -1 reach the player as they are; the others give way to the sound of
            // index 0.
            if (id >= -1) id = env.SoundId(0);
            if (player) player->PlayPrompts(id, 0, 1, 0, 0);
            sounded = true;
        } else if (played) {
            sounded = true;
        }
        iPoiWarner.MarkWarned(*rec, sounded ? 1 : 0);
    }
    return result;
}
