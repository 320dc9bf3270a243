/*
 * Speaks route instructions by turning each one into phrase codes and samples and queuing them at
 * the prompt player, with a user recording in place of a sample where one matches. On-demand,
 * repeated and single-phrase requests all end in BuildAndSpeak, which fills iCodes and iSamples
 * through AddPhrase, hands them to SpeakSequence and then keeps the request, its stage and its
 * expected end as the last announcement. The next request is tested against that memory so that
 * nothing is said twice in a row. Bind has to come first: without a player the sequence is still
 * built and remembered, but nothing sounds.
 */
#include "guidance/InstructionVoice.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "device/sound/SoundManager.h"
#include "foundation/active/Active.h"
#include "foundation/text/Tdes.h"
#include "guidance/InstructionGenerator.h"
#include "guidance/InstructionList.h"
#include "guidance/VoiceRecordings.h"

namespace {

constexpr int32_t KDefaultDuration = 750;  // ms, when the player reports none
constexpr int64_t KRepeatGapMs = 2000;
constexpr int64_t KRepeatLastGapMs = 1000;
constexpr uint8_t KAfter = 62, KMetres = 65, KYards = 66, KThen = 63, KRoadEnd = 48;
constexpr int32_t KNoPhrase = 254;
constexpr int32_t KUnitInNumber = 255;

// These codes are exempt from the time gap in BuildAndSpeak, and a near announcement adds no
// then-phrase for them.
bool IsArrival(uint8_t aCode) { return aCode == 1 || aCode == 51 || aCode == 52; }
// Code 20 belongs to the range but has no sample, so for it only the direction phrase is heard.
bool IsRoundaboutCode(uint8_t aCode) { return aCode >= 20 && aCode <= 26; }
bool HasPhrase(uint8_t aCode) { return aCode != KPhraseNone && aCode != 0; }

// The stage a request speaks: the most advanced of those it names.
int32_t SpokenStage(int32_t aStages) {
    if (aStages & KStageFinal) return KStageFinal;
    if (aStages & KStageNear) return KStageNear;
    if (aStages & KStageFar) return KStageFar;
    return 0;
}

// The far form of a manoeuvre said on demand, 255 when it has none (entering
// a motorway has no far form of its own here).
uint8_t FarFormOnDemand(uint8_t aCode) { return aCode == 13 ? KPhraseNone : AheadPhrase(aCode); }

} // namespace

// Codes may share a sample, as 70 and 83 do, so the code is stored beside the sample for matching
// recordings. A result of -1 makes AddPhrase leave the phrase out.
int32_t SampleOf(int32_t aCode) {
    switch (aCode) {
    case 62: return 0;
    case 70: case 83: return 1;
    case 71: case 84: return 2;
    case 72: case 85: return 3;
    case 73: case 86: return 4;
    case 74: return 5;
    case 75: case 87: return 6;
    case 76: return 7;
    case 77: return 8;
    case 78: return 9;
    case 79: case 88: return 10;
    case 65: return 11;
    case 1: return 12;
    case 5: return 13;
    case 39: return 14;
    case 37: return 15;
    case 40: return 16;
    case 38: return 17;
    case 33: return 18;
    case 35: return 19;
    case 34: return 20;
    case 36: return 21;
    case 30: case 56: return 22;
    case 28: case 55: return 23;
    case 31: return 24;
    case 29: return 25;
    case 32: return 26;
    case 8: return 27;
    case 4: return 28;
    case 49: return 29;
    case 0: return 30;
    case 7: case 54: return 31;
    case 3: case 53: return 32;
    case 46: case 60: case 61: return 33;
    case 45: case 58: case 59: return 34;
    case 13: case 89: case 90: case 91: case 92: return 35;
    case 14: case 17: case 50: case 95: return 36;
    case 16: case 19: case 97: return 37;
    case 15: case 18: case 96: return 38;
    case 44: return 39;
    case 41: return 40;
    case 21: case 22: case 23: case 24: case 25: case 26: return 41 + (aCode - 21);
    case 43: return 47;
    case 42: return 48;
    case 48: return 49;
    case 10: return 50;
    case 6: return 51;
    case 2: return 52;
    case 27: return 53;
    case 63: return 54;
    case 47: return 55;
    case 9: return 56;
    case 11: case 12: return 57;
    case 66: return 58;
    case 57: return 59;
    case 52: return 60;
    case 51: return 61;
    default: return -1;
    }
}

// Matches exact step values and rounds nothing, so a distance has to be a table step before it
// comes here. 183 and 200 share number 73, because 183 m are 200 yards; UnitCode tells the two
// apart.
int32_t NumberCode(int32_t aDistance) {
    switch (aDistance) {
    case 45: case 50: return 70;
    case 73: case 80: return 71;
    case 92: case 100: return 72;
    case 183: case 200: return 73;
    case 274: case 300: return 74;
    case 366: case 400: return 75;
    case 457: case 500: return 76;
    case 549: case 600: return 77;
    case 640: case 700: return 78;
    case 732: case 800: return 79;
    case 46: return 83;
    case 76: return 84;
    case 91: return 85;
    case 201: return 86;
    case 402: return 87;
    case 805: return 88;
    default: return KNoPhrase;
    }
}

int32_t UnitCode(int32_t aDistance) {
    switch (aDistance) {
    case 50: case 80: case 100: case 200: case 300: case 400: case 500: case 600: case 700: case 800:
        return KMetres;
    case 45: case 73: case 92: case 183: case 274: case 366: case 457: case 549: case 640: case 732:
        return KYards;
    case 46: case 76: case 91: case 201: case 402: case 805: case 1609:
        return KUnitInNumber;
    default:
        return KNoPhrase;
    }
}

// Keeps the bare pointers and owns none of them, so the objects must outlive their use here.
// Without preferences the sound counts as on; without the instruction list, AnnounceInstruction
// and RepeatLast return 0.
void CInstructionToVoice::Bind(Audio::IAudioPreferences* aPreferences, CVoiceRecordingHandler* aRecordings,
                               Audio::ISoundPromptPlayer* aPlayer, CInstructions* aInstructions) {
    iPreferences = aPreferences;
    iRecordings = aRecordings;
    iPlayer = aPlayer;
    iInstructions = aInstructions;
}

// A missing player is never busy, and one that reports IsPlayingFlagged counts as free even while
// it plays.
bool CInstructionToVoice::PlayerBusy() const {
    if (!iPlayer) return false;
    return (iPlayer->IsBusy() || iPlayer->IsPlaying()) && !iPlayer->IsPlayingFlagged();
}

// The request keeps index -1 and becomes the last announcement, so a RepeatLast for another index
// afterwards only forgets it.
int32_t CInstructionToVoice::SayPhrase(int32_t aCode) {
    TAnnouncement request;
    request.iStages = KStageSinglePhrase;
    request.iInstruction.iType = uint8_t(aCode);
    return Announce(request, 0);
}

int32_t CInstructionToVoice::Announce(const TAnnouncement& aRequest, int32_t) { return BuildAndSpeak(aRequest); }

int32_t CInstructionToVoice::StopSpeaking() {
    if (!iPlayer || !(iPlayer->IsPlaying() || iPlayer->IsBusy())) return 0;
    iPlayer->Stop();
    return 1;
}

void CInstructionToVoice::Reset() {
    // Clears just the valid flag. The contents of iLast stay readable, and the then-phrase test in
    // BuildAndSpeak depends on them.
    ForgetLast();
    StopSpeaking();
}

// A code without a sample, or one beyond KMaxSequence, is dropped silently; callers see it only in
// iCount.
void CInstructionToVoice::AddPhrase(int32_t aCode) {
    const int32_t sample = SampleOf(aCode);
    if (sample < 0 || iCount >= KMaxSequence) return;
    iSamples[iCount] = sample;
    iCodes[iCount] = uint8_t(aCode);
    ++iCount;
}

void CInstructionToVoice::AddRoundaboutDirection(uint8_t aSector) {
    switch (aSector) {
    case 0: case 1: case 7: AddPhrase(41); break;
    case 2: case 3: AddPhrase(42); break;
    case 4: AddPhrase(44); break;
    default: AddPhrase(43); break;
    }
}

// In feet and miles an exit far ahead names its side only from 3000 to
// 3500 m, where the far announcement says "in two miles".
void CInstructionToVoice::AdjustFarExit(TInstruction& aInstruction, int32_t aDistance) const {
    // Other unit modes keep their far phrase. In mode 2, code 33 with sector 1 becomes 34 at 3200
    // m, while at 2500 m a 34 goes back to 33.
    if (!iInstructions || iInstructions->UnitMode() != 2) return;
    uint8_t& far = aInstruction.iFarPhrase;
    if (far < 33 || far > 35) return;
    if (aDistance >= 3000 && aDistance <= 3500) {
        if (far == 33 && aInstruction.iSector == 1) far = 34;
        else if (far == 33 && aInstruction.iSector == 7) far = 35;
    } else {
        far = 33;
    }
}

// Works on its own copy because it changes phrases, and stores the changed copy as iLast, so later
// tests see what was really said. A return of 0 leaves iLast as it was.
int32_t CInstructionToVoice::BuildAndSpeak(TAnnouncement aRequest) {
    iCount = 0;
    TInstruction& x = aRequest.iInstruction;
    const int32_t stage = (aRequest.iStages & KStageSinglePhrase) ? KStageSinglePhrase : SpokenStage(aRequest.iStages);
    // Answers 1 before anything is built, so the caller treats the far stage as done and the last
    // announcement is kept.
    if (iFarOff && stage == KStageFar) return 1;
    if (stage == KStageSinglePhrase) {
        AddPhrase(x.iType);
    } else if (stage != 0) {
        const bool onDemand = (aRequest.iStages & KStageOnDemand) != 0;
        const bool lastOnDemand = (iLast.iStages & KStageOnDemand) != 0;
        // Only a spoken near stage can hold back what follows: an unrequested final one, or, after
        // an on-demand one, a far one or a near one for the same node. After an on-demand near
        // announcement for node 40, the next near one for node 40 is tested, one for node 55 is
        // not.
        if (iLastValid && iLastStage == KStageNear &&
            ((stage == KStageFinal && !onDemand) ||
             (stage == KStageNear && x.iNodeIndex == iLast.iInstruction.iNodeIndex && lastOnDemand) ||
             (stage == KStageFar && lastOnDemand))) {
            // Said a moment ago: not again, or without its then-phrase.
            if ((TickCountMs() - iLastEnd < KRepeatGapMs && !IsArrival(x.iType)) || PlayerBusy()) {
                // The last announcement already said this very manoeuvre and had no then-phrase,
                // so there is nothing to add. While queued samples still play, iLastEnd lies ahead
                // and the difference is negative, which also counts as within the gap.
                if (iLast.iInstruction.iThenPhrase == KPhraseNone && iLast.iInstruction.iNearPhrase == x.iType)
                    return 0;
                x.iThenPhrase = KPhraseNone;
            }
        }
        // Applies after ForgetLast: if instruction 4 was last and its then-phrase is still
        // sounding, instruction 5 is not said over it.
        if (!iLastValid && iLast.iIndex == aRequest.iIndex - 1 && stage == KStageFinal && PlayerBusy() &&
            iLast.iInstruction.iThenPhrase == x.iType)
            return 0;  // the previous announcement's then-phrase is saying it now
        if (stage == KStageFar) AdjustFarExit(x, x.iFarDistance);
        if (stage == KStageNear) {
            // The road's end takes the place of the distance, so the near distance need not be a
            // table step here.
            if (x.iFlags & KInstructionRoadEnd) {
                AddPhrase(KRoadEnd);
            } else if (x.iNearPhrase != KPhraseTryUTurn) {
                const int32_t unit = UnitCode(x.iNearDistance), number = NumberCode(x.iNearDistance);
                // A distance outside the tables ends the request with nothing queued and the last
                // announcement kept.
                if (unit == KNoPhrase || number == KNoPhrase) return 0;
                // 200 gives the codes 62, 73, 65; 201 gives 86 alone, since that phrase holds its
                // unit.
                if (unit != KUnitInNumber) AddPhrase(KAfter);
                AddPhrase(number);
                if (unit != KUnitInNumber) AddPhrase(unit);
            }
        }
        const uint8_t phrase = stage == KStageFar ? x.iFarPhrase : stage == KStageNear ? x.iNearPhrase : x.iType;
        // The direction has to be added before the roundabout phrase, as phrases sound in the
        // order added.
        if (IsRoundaboutCode(phrase)) AddRoundaboutDirection(x.iSector);
        AddPhrase(phrase);
        const TInstruction& next = aRequest.iNext;
        // A then-phrase needs something said before it.
        if (iCount > 0 && x.iThenPhrase != KPhraseNone && stage != KStageFar &&
            !(stage == KStageNear && IsArrival(next.iType))) {
            AddPhrase(KThen);
            if ((next.iFlags & KInstructionRoadEnd) && x.iThenPhrase != 45 && x.iThenPhrase != 46) AddPhrase(KRoadEnd);
            if (IsRoundaboutCode(x.iThenPhrase)) AddRoundaboutDirection(next.iSector);
            AddPhrase(x.iThenPhrase);
        } else {
            // Cleared so that iLast does not claim a then-phrase that was left out; the tests
            // above would otherwise suppress a manoeuvre nobody heard.
            x.iThenPhrase = KPhraseNone;
        }
    }
    if (iCount == 0) return 0;
    bool refused = false;
    const int64_t end = SpeakSequence(refused);
    iLast = aRequest;
    iLastStage = stage;
    // A refused sequence records 0, so the gap is not measured from an attempt that failed.
    iLastEnd = refused ? 0 : end;
    iLastValid = true;
    return 1;
}

// Returns the expected end on the tick clock. Two prompts reporting 900 and 0 ms end 900 + 750 =
// 1650 ms from now.
int64_t CInstructionToVoice::SpeakSequence(bool& aRefused) {
    aRefused = false;
    if (iCount == 0 || !iPlayer || (iPreferences && !iPreferences->IsSoundEnabled())) return 0;
    int64_t end = TickCountMs();
    int32_t i = 0;
    while (i < iCount) {
        if (iRecordings) {
            // A recording is looked for at each position first and may cover several phrases; the
            // sample is the fallback for a single one.
            const int32_t position = iRecordings->FindRecording(i, iCodes, iCount, 0);
            if (position >= 0 && iRecordings->HasRecording(position, 0)) {
                Tbuf<512> path;
                Tptr view;
                path.CopyFromUtf8(view, iRecordings->RecordingPath(position, 0).c_str());
                const int32_t d = iPlayer->PlayFile(path, 0, 1, 0, 0);
                // Pieces queued before the refusal are not taken back.
                if (d < 0) {
                    aRefused = true;
                    return 0;
                }
                end += d == 0 ? KDefaultDuration : d;
                // The minimum of 1 keeps the loop moving if the length is reported as 0.
                i += std::max(iRecordings->PhraseLength(position, 0), 1);
                continue;
            }
        }
        const int32_t d = iPlayer->PlayPrompts(iSamples[i], 0, 1, 0, 0);
        if (d < 0) {
            aRefused = true;
            return 0;
        }
        end += d == 0 ? KDefaultDuration : d;
        ++i;
    }
    return end;
}

int32_t CInstructionToVoice::AnnounceInstruction(const TInstruction& aInstruction, int32_t aIndex,
                                                 int32_t aDistanceToGo) {
    // Speaks only while no last announcement is remembered; RepeatLast needs one, so the two never
    // both answer.
    if (iLastValid || PlayerBusy() || !iInstructions) return 0;
    TAnnouncement request;
    request.iInstruction = aInstruction;
    request.iIndex = aIndex;
    request.iStages = 0;
    TInstruction& x = request.iInstruction;
    const bool farOk = HasPhrase(x.iFarPhrase) && x.iFarDistance > 0;
    const bool nearOk = HasPhrase(x.iNearPhrase) && x.iNearDistance > 0;
    const bool finalOk = HasPhrase(x.iType);
    const int32_t d = aDistanceToGo;
    const int32_t s = iInstructions->IsMileMode() ? 81 : 50;
    // Looks slightly beyond the distance for the step below it. With d = 230 and s = 50, if 200 is
    // the highest step up to 280, f is 200; it is 30 off, within the 150 allowed, so the near
    // stage is used.
    const int32_t f = d > 200 ? iInstructions->StepDistance(d + s, -1) : iInstructions->StepDistance(d, 0);
    if ((nearOk || finalOk) && f > 0 && std::abs(f - d) <= 3 * s) {
        request.iStages = KStageNear;
        // An instruction with only a final phrase can still be said with a distance.
        if (!nearOk) x.iNearPhrase = x.iType;
        x.iNearDistance = f;
    } else if (farOk) {
        request.iStages = KStageFar;
    } else {
        const uint8_t far = FarFormOnDemand(x.iNearPhrase != KPhraseNone ? x.iNearPhrase : x.iType);
        if (far == KPhraseNone) return 0;
        x.iFarPhrase = far;
        request.iStages = KStageFar;
    }
    // Added after the branches, because they assign the stages anew.
    request.iStages |= KStageOnDemand;
    // Said from here: the far exit phrase suits the distance to go.
    x.iFarDistance = d;
    return Announce(request, 0);
}

int32_t CInstructionToVoice::RepeatLast(int32_t aIndex, int32_t aDistanceToGo) {
    if (!iLastValid || PlayerBusy() || !iInstructions) return 0;
    TAnnouncement request = iLast;
    // Forgetting the other instruction's announcement lets the next AnnounceInstruction speak.
    if (request.iIndex != aIndex) {
        ForgetLast();
        return 0;
    }
    TInstruction& x = request.iInstruction;
    const int32_t d = aDistanceToGo;
    bool changed = false;
    if (HasPhrase(x.iNearPhrase) && !(request.iStages & KStageFinal)) {
        const int32_t s = iInstructions->IsMileMode() ? 81 : 50;
        const int32_t f = d > 200 ? iInstructions->StepDistance(d + s, -1) : iInstructions->StepDistance(d, 0);
        if (f > 0 && std::abs(f - d) <= 3 * s) {
            // The masks change only the stage bits, so the on-demand bit stays as the last
            // announcement had it.
            request.iStages = (request.iStages & ~(KStageFar | KStageFinal)) | KStageNear;
            const int32_t previous = x.iNearDistance;
            x.iNearDistance = f;
            if (f != previous) {
                changed = true;
                // A new step inside the final distance is said as the final manoeuvre, without a
                // distance.
                if (d <= x.iFinalDistance && HasPhrase(x.iNearPhrase) && HasPhrase(x.iType))
                    request.iStages = (request.iStages & ~(KStageFar | KStageNear)) | KStageFinal;
            }
        }
    }
    // The same step again has to wait a second after the last end; a new step may go ahead at
    // once.
    if (!changed && TickCountMs() - iLastEnd < KRepeatLastGapMs) return 0;
    AdjustFarExit(x, d);
    // BuildAndSpeak adjusts the far exit once more from this field, so it must hold the current
    // distance too.
    x.iFarDistance = d;
    return Announce(request, 0);
}
