// The environment as the music server and its engines see it: settings
// words, features, language texts and the code page, flash messages, the
// current screen, the prompt player and the recorder, the tracker's route
// and the cover pictures, and whether the phone has a call (ringing or
// in progress), which holds the music back.
#pragma once
#include <cstdint>

#include "music/MusicHost.h"

class CGameEnvironment;

class TEnvironmentMusicHost : public MMusicHost {
public:
    explicit TEnvironmentMusicHost(CGameEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}

    int32_t SettingsWord(int32_t aWord) override;
    void SetSettingsWord(int32_t aWord, int32_t aValue) override;
    void AddMainMenuItem(int32_t aItem) override;
    void RequestSettingsSave(int32_t aMinutes) override;
    int32_t IsFeatureEnabled(int32_t aFeature) override;
    const char* Text(int32_t aStringNumber) override;
    int32_t ConvertCodePage(Tdes& aOut, const uint8_t* aBytes, int32_t aLength) override;
    void ShowFlashMessage(const Tdes& aText, int32_t aDisplayCode, int32_t aImage, int32_t aKind) override;
    void ClearFlashMessage() override;
    int32_t CurrentScreenId() override;
    void InvalidateCurrentScreen() override;
    void PassCommandToCurrentScreen(int32_t aCode) override;
    void CloseAllScreens() override;
    int32_t IsPromptPlaying() override;
    int32_t IsPromptPlayerBusy() override;
    int32_t IsRecording() override;
    void SwitchSoundOn() override;
    int32_t IsCallActive() override;
    int32_t IsFollowingRoute() override;
    int32_t HasValidFix() override;
    int32_t SecondsToNextManoeuvre() override;
    CSprite* LoadImage(const Tdes& aPath, int32_t aWidth, int32_t aHeight) override;
    int32_t SpriteHasPixels(const CSprite* aSprite) override;
    void FreeImage(CSprite* aSprite) override;
    const uint8_t* PackSpritePixels(int32_t aItem, int32_t& aWidth, int32_t& aHeight) override;

private:
    CGameEnvironment& iEnvironment;
};
