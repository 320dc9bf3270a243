// The screens that set a hardware-related preference: the backlight
// brightness, the sound volume, the volume test of a headset or car stereo
// and the speed of the route demonstration (slider screens), the FM
// transmitter and the automatic-suspend countdown (query screens). They
// read and write settings words and drive the device's managers.
#pragma once
#include <cstdint>

#include "app/environment/HeadsetScreen.h"
#include "foundation/text/Tdes.h"
#include "screens/preferences/SliderPages.h"
#include "ui/generic/InputScreen.h"
#include "ui/generic/QueryDialog.h"

// 19: day and night brightness, and the links to the light sensor. The
// opener's flag is 1 when the screen was cancelled.
class CBrightnessGadget : public CSliderPage {
public:
    static constexpr int32_t KGadgetNumber = 19;
    explicit CBrightnessGadget(CGameEnvironment* aEnvironment) : CSliderPage(aEnvironment, "CBrightnessGadget") {}
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(int32_t); }
    void OnValueChanged(int32_t aRow, int32_t aValue) override;

protected:
    void Confirm(int32_t aButton) override;

private:
    int32_t* iCancelled = nullptr;
    int32_t iSensorRow = -1;
    int32_t iDarknessRow = -1;
};

// 18: the sound volume.
class CSoundVolumeGadget : public CSliderPage, public MHeadsetVolumeScreen {
public:
    static constexpr int32_t KGadgetNumber = 18;
    static constexpr int32_t KTextCarRadioVolume = 3299;  // StrCarRadioVolume
    explicit CSoundVolumeGadget(CGameEnvironment* aEnvironment) : CSliderPage(aEnvironment, "CSoundVolumeGadget") {}
    void Start(void* aParameters) override;
    int32_t HandleCommand(int32_t aCode) override;
    void OnValueChanged(int32_t aRow, int32_t aValue) override;
    // The headset set the volume (already stored and applied): the slider follows.
    void OnHeadsetVolume(int32_t aNew, int32_t aOld) override;
    void CloseOnHeadsetButton(int32_t aTextNumber, int32_t aMs) override;

protected:
    void Confirm(int32_t aButton) override;

private:
    void Apply(int32_t aValue);
    int32_t iMusicWasPlaying = 0;
};

// The headset test's record: mode (0 a Bluetooth headset, 1 a car stereo),
// an instruction text drawn below the slider in mode 1, and the result (1
// when the test was confirmed).
struct TParamsHeadsetTest {
    int32_t iMode = 0;
    const char* iInstruction = nullptr;
    int32_t iResult = 0;
};

// 106: the volume test of a headset or car stereo.
class CTestHeadSetGadget : public CSliderPage, public MHeadsetVolumeScreen {
public:
    static constexpr int32_t KGadgetNumber = 106;
    explicit CTestHeadSetGadget(CGameEnvironment* aEnvironment) : CSliderPage(aEnvironment, "CTestHeadSetGadget") {}
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsHeadsetTest); }
    void Update() override;
    void Draw() override;
    void OnValueChanged(int32_t aRow, int32_t aValue) override;
    // The headset changed its own volume.
    void SetVolumeFromHeadset(int32_t aValue);
    // The headset's button was pressed: its text shows, the test closes.
    void OnHeadsetButton();
    void OnHeadsetVolume(int32_t aNew, int32_t) override { SetVolumeFromHeadset(aNew); }
    void CloseOnHeadsetButton(int32_t aTextNumber, int32_t aMs) override;
    int32_t TestsPlayed() const { return iTests; }

protected:
    void Confirm(int32_t aButton) override;

private:
    TParamsHeadsetTest* iRecord = nullptr;
    int32_t iTests = 0;
    int32_t iPending = 0;
    int32_t iWaitShown = 0;
    int32_t iBlink = -1;
};

// 122: the demonstration's speed in percent (stored as percent / 5 + 1).
class CDemoSpeedGadget : public CSliderPage {
public:
    static constexpr int32_t KGadgetNumber = 122;
    explicit CDemoSpeedGadget(CGameEnvironment* aEnvironment) : CSliderPage(aEnvironment, "CDemoSpeedGadget") {}
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(int32_t); }

protected:
    void Confirm(int32_t aButton) override;

private:
    int32_t* iCancelled = nullptr;
};

// 230: the FM transmitter: its frequency (in 0.1 MHz, word 793), the two
// stored frequencies (796, 797), on or off (794). While the screen is open
// the voice goes out through the transmitter.
class CFMSettingsGadget : public CGenericQueryGadget {
public:
    static constexpr int32_t KGadgetNumber = 230;
    enum : int32_t { KCodeEntry = 2000, KCodeStore = 2001 };
    explicit CFMSettingsGadget(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(int32_t); }
    void Update() override;
    int32_t HandleCommand(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;
    void Close() override;
    void AnswerAffirmative() override;  // StrFinished
    void AnswerNegative() override;     // StrStop
    void AnswerThird() override;        // StrChange

    const TParamsGenericInputGadget& Entry() const { return iEntry; }
    const TParamsQueryGadget& StoreQuestion() const { return iStore; }
    // The frequency the entry's text stands for, in 0.1 MHz (rounded).
    static int32_t FrequencyOfText(const Tdes& aText);

private:
    void ShowFrequency();
    void OpenEntry();
    void SaveSoon();
    int32_t& Word(int32_t aWord);
    TParamsQueryGadget iOwn;
    TParamsQueryGadget iStore;
    TParamsGenericInputGadget iEntry;
    Tbuf<256> iText;
    Tbuf<64> iStoreButtons[2];
    int32_t iChanged = 0;
    int32_t iRedirected = 0;
    int32_t iSavedMusic = 0;
    int32_t iSavedVoice = 0;
    int32_t iUpdates = 0;
    int32_t iScratch = 0;
};

// 239: the automatic-suspend countdown, an overlay (mask bit 2048): after
// ten seconds without a key the unit suspends.
class CAutoSuspendGadget : public CGenericQueryGadget {
public:
    static constexpr int32_t KGadgetNumber = 239;
    static constexpr int32_t KOverlayBit = 2048;
    static constexpr int32_t KSeconds = 10;
    explicit CAutoSuspendGadget(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    void Update() override;
    int32_t HandleCommand(int32_t aCode) override;
    void AnswerAffirmative() override { EndCountdown(); }
    void AnswerNegative() override { EndCountdown(); }
    int32_t SecondsLeft() const { return iShown; }
    int32_t Suspensions() const { return iSuspensions; }

private:
    void ShowSeconds();
    void EndCountdown();
    TParamsQueryGadget iOwn;
    Tbuf<256> iText;
    int64_t iStart = 0;
    int32_t iShown = KSeconds;
    int32_t iSuspensions = 0;
};
