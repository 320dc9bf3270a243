// The voice as the tracker speaks through it, with a listener told of every
// announcement and phrase said (the environment's trace, the tools'
// timelines). Everything else goes to the instruction-to-voice converter.
#pragma once
#include <cstdint>

#include "guidance/InstructionVoice.h"

class MVoiceListener {
public:
    virtual ~MVoiceListener() = default;
    // After the converter was asked: its answer (1 something was queued).
    virtual void OnAnnounce(const TAnnouncement& aRequest, int32_t aResult) = 0;
    virtual void OnPhrase(int32_t aCode, int32_t aResult) = 0;
};

class TListenedVoice : public MInstructionToVoice {
public:
    TListenedVoice(CInstructionToVoice& aVoice, MVoiceListener& aListener) : iVoice(&aVoice), iListener(aListener) {}
    // The converter spoken through from now on.
    void Use(CInstructionToVoice& aVoice) { iVoice = &aVoice; }
    CInstructionToVoice& Voice() const { return *iVoice; }
    int32_t SayPhrase(int32_t aCode) override {
        const int32_t r = iVoice->SayPhrase(aCode);
        iListener.OnPhrase(aCode, r);
        return r;
    }
    int32_t Announce(const TAnnouncement& aRequest, int32_t aFlag) override {
        const int32_t r = iVoice->Announce(aRequest, aFlag);
        iListener.OnAnnounce(aRequest, r);
        return r;
    }
    int32_t StopSpeaking() override { return iVoice->StopSpeaking(); }
    void ForgetLast() override { iVoice->ForgetLast(); }
    void Reset() override { iVoice->Reset(); }
    int32_t HasLast() override { return iVoice->HasLast(); }
    int32_t RepeatLast(int32_t aIndex, int32_t aDistance) override { return iVoice->RepeatLast(aIndex, aDistance); }
    int32_t AnnounceInstruction(const TInstruction& aInstruction, int32_t aIndex, int32_t aDistance) override {
        return iVoice->AnnounceInstruction(aInstruction, aIndex, aDistance);
    }
    void SetFarAnnouncementsOff(int32_t aValue) override { iVoice->SetFarAnnouncementsOff(aValue); }

private:
    CInstructionToVoice* iVoice;
    MVoiceListener& iListener;
};
