// Instructions spoken: the phrases of one announcement (the distance, the
// manoeuvre, a roundabout's direction, a then-phrase for a manoeuvre that
// follows closely) as samples of the loaded voice, the user's own
// recordings where one matches, queued in the sound manager; and what was
// said last, so that the same manoeuvre is not said twice in a row.
//
// Announcement stages: 1 far, 2 near, 4 final; 8 a single phrase (its code
// in iType); 0x40 asked for on demand.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "guidance/Instruction.h"

class CInstructions;
class CVoiceRecordingHandler;
namespace Audio {
class ISoundPromptPlayer;
class IAudioPreferences;
}  // namespace Audio

constexpr int32_t KStageSinglePhrase = 0x08;
constexpr int32_t KStageOnDemand = 0x40;

struct TAnnouncement {
    TInstruction iInstruction;
    TInstruction iNext;    // the one that follows (for its then-phrase)
    int32_t iStages = 0;
    int32_t iIndex = -1;
};

class MInstructionToVoice {
public:
    virtual ~MInstructionToVoice() = default;
    virtual int32_t SayPhrase(int32_t aCode) = 0;
    // 1 when something was queued (also a far request while far
    // announcements are off), 0 when nothing.
    virtual int32_t Announce(const TAnnouncement& aRequest, int32_t aUnused) = 0;
    virtual int32_t StopSpeaking() = 0;
    virtual void ForgetLast() = 0;
    virtual void Reset() = 0;
    virtual int32_t HasLast() = 0;
    virtual int32_t RepeatLast(int32_t aIndex, int32_t aDistanceToGo) = 0;
    // The instruction said on demand, at the stage the distance to go suits.
    virtual int32_t AnnounceInstruction(const TInstruction& aInstruction, int32_t aIndex, int32_t aDistanceToGo) = 0;
    virtual void SetFarAnnouncementsOff(int32_t aValue) = 0;
};

class CInstructionToVoice : public CBase, public MInstructionToVoice {
public:
    static constexpr int32_t KMaxSequence = 16;

    CInstructionToVoice() = default;
    // The audio preferences stand for the environment: the voice reads only
    // their sound switch. The recording handler may be null.
    void Bind(Audio::IAudioPreferences* aPreferences, CVoiceRecordingHandler* aRecordings,
              Audio::ISoundPromptPlayer* aPlayer, CInstructions* aInstructions);

    int32_t SayPhrase(int32_t aCode) override;
    int32_t Announce(const TAnnouncement& aRequest, int32_t aUnused) override;
    int32_t StopSpeaking() override;
    void ForgetLast() override { iLastValid = false; }
    void Reset() override;
    int32_t HasLast() override { return iLastValid ? 1 : 0; }
    int32_t RepeatLast(int32_t aIndex, int32_t aDistanceToGo) override;
    int32_t AnnounceInstruction(const TInstruction& aInstruction, int32_t aIndex, int32_t aDistanceToGo) override;
    void SetFarAnnouncementsOff(int32_t aValue) override { iFarOff = aValue != 0; }

    // The sequence last built: its samples and phrase codes.
    int32_t SequenceCount() const { return iCount; }
    int32_t SequenceSample(int32_t aIndex) const { return iSamples[aIndex]; }
    uint8_t SequenceCode(int32_t aIndex) const { return iCodes[aIndex]; }
    int64_t LastEndTime() const { return iLastEnd; }

private:
    int32_t BuildAndSpeak(TAnnouncement aRequest);
    void AddPhrase(int32_t aCode);
    void AddRoundaboutDirection(uint8_t aSector);
    int64_t SpeakSequence(bool& aRefused);
    bool PlayerBusy() const;
    void AdjustFarExit(TInstruction& aInstruction, int32_t aDistance) const;

    Audio::IAudioPreferences* iPreferences = nullptr;
    CVoiceRecordingHandler* iRecordings = nullptr;
    Audio::ISoundPromptPlayer* iPlayer = nullptr;
    CInstructions* iInstructions = nullptr;
    int32_t iSamples[KMaxSequence] = {};
    uint8_t iCodes[KMaxSequence] = {};
    int32_t iCount = 0;
    bool iLastValid = false;
    TAnnouncement iLast;
    int32_t iLastStage = 0;  // the stage the last announcement spoke
    int64_t iLastEnd = 0;
    bool iFarOff = false;
};

// The sample of a phrase code, -1 for none.
int32_t SampleOf(int32_t aCode);
// The number phrase of a step distance (254 none), and its unit phrase
// (255 when the number phrase holds its unit, 254 none).
int32_t NumberCode(int32_t aDistance);
int32_t UnitCode(int32_t aDistance);
