// The two voice task flows.
//
// CTask_SelectVoice (gadget 177) lets the user choose a voice in the voice
// list or the voice image chooser, replaces a selected voice whose files
// have gone, offers a computer voice, and afterwards offers the user's own
// recordings in place of the chosen voice. The opener's record is one word,
// the mode (0 when no record is given): 0 choose a voice; 1 offer a
// computer voice first; 2 check the selected voice; 3 choose a voice after
// a change of language.
//
// CTask_VoiceRecording (gadget 212) leads around the own-voice recording
// screen: it explains the recording the first time, offers to go on where
// the user stopped, opens the recording screen and, when recordings exist
// afterwards that the guidance does not use yet, asks whether it should.
// It takes no record.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "screens/voices/VoiceChooserRecord.h"
#include "tasks/ProceduralGadget.h"
#include "ui/generic/QueryDialog.h"

class CVoiceRecordingHandler;

class CTask_SelectVoice : public CProceduralGadget {
public:
    static constexpr int32_t KGadgetNumber = 177;
    enum : int32_t { EModeChoose = 0, EModeComputerVoice = 1, EModeCheck = 2, EModeLanguageChanged = 3 };
    // The steps, each also the result code of the screen it opens.
    enum : int32_t {
        KStepChooser = 0x80000, KStepOwnVoice = 0x80005, KStepVoiceNotFound = 0x80008, KStepComputerVoice = 0x8000C
    };
    static constexpr int32_t KFeatureVoiceBrowser = 50;
    static constexpr int32_t KFeatureVoiceRecording = 34;

    explicit CTask_SelectVoice(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(int32_t); }
    void Step(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;

    int32_t Mode() const { return iMode; }
    const TParamsVoiceChooser& Chooser() const { return iChooser; }
    const TParamsQueryGadget& Question() const { return iQuestion; }

private:
    void OfferOwnVoice();

    int32_t iMode = EModeChoose;
    TParamsVoiceChooser iChooser;
    TParamsQueryGadget iQuestion;
};

class CTask_VoiceRecording : public CProceduralGadget {
public:
    static constexpr int32_t KGadgetNumber = 212;
    enum : int32_t {
        KStepExplain = 12080100, KStepMicrophone = 12080101, KStepStop = 12080102, KStepRecord = 12080110,
        KStepUseRecordings = 12080200, KStepAskContinue = 12080201
    };

    explicit CTask_VoiceRecording(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    void Step(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;
    void Close() override;

    const TParamsQueryGadget& Question() const { return iQuestion; }
    const Tdes& QuestionText() const { return iText; }
    // The handler's phrase count (the phrases of the current units).
    int32_t PhraseCount();

private:
    CVoiceRecordingHandler* Handler() const;
    // A question under the recording title, with its buttons.
    void Ask(int32_t aCode, int32_t aMessage, const char* aText, int32_t aYes, int32_t aNo);
    void OpenRecordingScreen(int32_t aCode);

    TParamsQueryGadget iQuestion;
    Tbuf<256> iText;
    int32_t iOwnRecordings = 0;  // the recording screen's word
};
