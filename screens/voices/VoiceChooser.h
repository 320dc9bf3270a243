// The voice image chooser (gadget 11): one voice at a time with its picture,
// flag, gender and name, stepped through with the arrows, tested with a few
// of its phrases, deleted, and chosen. Beside it the companion that writes
// the voice-group log ("voices/deletedvoices.log") when a voice is chosen:
// which of the other installed packs the chosen voice's groups keep.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/active/Base.h"
#include "screens/voices/VoiceChooserRecord.h"
#include "ui/generic/ImageScreens.h"

class CVoiceManager;

// The voice-group log. Groups are ".grp" files in the voices folders, each
// line naming a pack file; "dontremove.grp" protects the packs it names.
class CVoiceGadgetServices : public CBase {
public:
    static constexpr int32_t KMaxPairs = 400;
    static constexpr int32_t KMaxLine = 1000;

    // Writes the log for the chosen voice number over the voices the
    // manager has installed; nothing is deleted. 0, or -1 when the log
    // could not be written.
    int32_t WriteGroupLog(CVoiceManager& aManager, int32_t aChosenNumber);
    // The pairs the last log read: group file name, pack file name.
    const std::vector<std::pair<std::string, std::string>>& Pairs() const { return iPairs; }

private:
    void ReadGroups();
    std::vector<std::pair<std::string, std::string>> iPairs;
};

// The pack file name of a voice number ("data05.chk", "data110.chk").
std::string VoicePackFileName(int32_t aNumber);

class CImgChoiceVoice : public CGenericImageChooser {
public:
    static constexpr int32_t KGadgetNumber = KVoiceChooserGadget;
    // The questions' result codes.
    enum : int32_t { KCodeConfirmDelete = 12345011, KCodeLanguage = 12345012, KCodeVoiceNotFound = 12345013 };
    // Stepping modes.
    enum : int32_t { EModeAsk = 1, EModeSameLanguage = 2, EModeAll = 3 };

    explicit CImgChoiceVoice(CGameEnvironment* aEnvironment);
    ~CImgChoiceVoice() override;

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsVoiceChooser); }
    void Prepare() override;
    void Update() override;
    int32_t HandleCommand(int32_t aCode) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    void ChildResult(int32_t aCode) override;
    void DescribeStateForScript(CInfoForScript& aWriter) override;

    // The chooser's hooks.
    int32_t ApplyChoice() override;
    int32_t IsItemUnavailable() override;
    int32_t IsItemUnavailableStep() override;
    void DrawItem(const TRect& aCanvasRect, int32_t aIndex, const char* aLabel, const TRect& aLabelRect,
                  int32_t aFontSize) override;
    void Preview(int32_t aIndex) override;  // the test sound
    int32_t HasPreview() override { return 1; }
    int32_t HasSecondButton() override { return 0; }
    void OnSecondButton() override { DeleteRequest(); }

    // The table index of an item.
    int32_t VoiceOfItem(int32_t aItem) const;
    int32_t Mode() const { return iMode; }
    int32_t DeleteAllowed() const { return iDeleteAllowed; }
    int32_t InitialItem() const { return iInitial; }
    TParamsVoiceChooser* Record() const { return iRecord; }
    CVoiceGadgetServices* Services() const { return iServices; }

private:
    CVoiceManager* Manager() const;
    void FillItems();
    void SetButtons();
    int32_t ItemState(int32_t aItem, int32_t aStepping);
    void DeleteRequest();
    void DeleteShownVoice();
    void Back();
    void StepWithQuestion(int32_t aDirection);
    int32_t UiLanguage() const;
    int32_t IsCurrentScreen() const;
    void LanguageName(int32_t aLanguage, Tdes& aOut) const;

    TParamsVoiceChooser iOwnRecord;  // when opened without one
    TParamsVoiceChooser* iRecord = nullptr;
    CVoiceGadgetServices* iServices = nullptr;  // owned, made on first use
    int32_t iMode = EModeAsk;
    int32_t iDeleteAllowed = 0;
    int32_t iInitial = 0;
    int32_t iTestCounter = 0;
    int32_t iLanguageAsked = 0;
    int32_t iUserStep = 0;          // a step the user asked for runs
    int32_t iQuestionOpened = 0;    // the language question stopped it
    int32_t iPendingDirection = 0;  // the step the question's answer repeats
    int32_t iSoundRestore = 0;      // the test switched the sound on
    Tbuf<256> iQuestionText;
};
