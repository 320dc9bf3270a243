// The own-voice recording screen (gadget 213): steps through the phrases of
// the guidance that the user can record (the handler's list for the current
// units), plays each one, records it through the device's sound recorder
// (waiting at most 30 s for the recorder to start, cutting the recording at
// 10 s) and deletes recordings. The recording task opens it with a word it
// reads back: whether recordings exist that the guidance does not use yet.
#pragma once
#include <cstdint>

#include "screens/voices/SoundItems.h"
#include "ui/framework/TitledGadget.h"

class CVoiceRecordingHandler;

class CVoiceRecordingGadget : public CTitledGadget {
public:
    static constexpr int32_t KGadgetNumber = 213;
    // The environment's words of the recording flow.
    static constexpr int32_t KWordOwnRecordings = 38147;
    static constexpr int32_t KWordNothingRecorded = 38148;
    static constexpr int32_t KWordNextPhrase = 38149;
    enum : int32_t { KBody = 10, KPromptLine = 11, KPhraseText = 12, KPrevious = 13, KNext = 14, KRecordButton = 15,
                     KHotspotTotal = 16 };

    explicit CVoiceRecordingGadget(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(int32_t); }
    void Prepare() override;
    void Layout() override;
    void Update() override;
    void Draw() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    void Close() override;
    void DescribeStateForScript(CInfoForScript& aWriter) override;

    int32_t Phrase() const { return iPhrase; }
    int32_t State() const { return iMachine.State(); }
    int32_t PhraseCount() const;

private:
    CVoiceRecordingHandler* Handler() const;
    void Record();
    void Delete();
    void Move(int32_t aDirection);
    void PlayPhrase();
    void StopRecordingIfAny();

    TRecordingMachine iMachine;
    int32_t iPhrase = 0;
    int32_t* iOpenerWord = nullptr;  // the opener's, may be null
};
