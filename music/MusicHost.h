// What the music server and its engines need of the environment they were
// made with. The environment answers through TEnvironmentMusicHost
// (MusicEnvironment.h); a tool that only reads a library answers from a
// folder and a settings table of its own.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

class CSprite;

class MMusicHost {
public:
    virtual ~MMusicHost() = default;

    // ---- settings and device features
    virtual int32_t SettingsWord(int32_t aWord) = 0;  // 0 without a settings store
    virtual void SetSettingsWord(int32_t aWord, int32_t aValue) = 0;
    // Puts an item into the main menu's item list (when it is not there).
    virtual void AddMainMenuItem(int32_t aItem) = 0;
    virtual void RequestSettingsSave(int32_t aMinutes) = 0;
    virtual int32_t IsFeatureEnabled(int32_t aFeature) = 0;

    // ---- texts and messages
    // The language text of a string number ("" when there is none).
    virtual const char* Text(int32_t aStringNumber) = 0;
    // Converts 8-bit text of the selected code page into the system's text:
    // 1 and aOut, or 0 when no code page needs converting (the caller then
    // decodes the bytes itself).
    virtual int32_t ConvertCodePage(Tdes& aOut, const uint8_t* aBytes, int32_t aLength) = 0;
    virtual void ShowFlashMessage(const Tdes& aText, int32_t aDisplayCode, int32_t aImage, int32_t aKind) = 0;
    virtual void ClearFlashMessage() = 0;

    // ---- screens
    virtual int32_t CurrentScreenId() = 0;  // -1 when none
    virtual void InvalidateCurrentScreen() = 0;
    // Hands a command to the shown screen's command handling (Back: 27).
    virtual void PassCommandToCurrentScreen(int32_t aCode) {}
    // Closes every screen back to the driving view.
    virtual void CloseAllScreens() {}

    // ---- sound: the prompt player, the recorder and the sound output
    virtual int32_t IsPromptPlaying() = 0;
    virtual int32_t IsPromptPlayerBusy() = 0;
    virtual int32_t IsRecording() = 0;
    virtual void SwitchSoundOn() = 0;

    // ---- what holds back an automatic resume
    virtual int32_t IsCallActive() = 0;           // the phone reports a call
    virtual int32_t IsFollowingRoute() = 0;
    virtual int32_t HasValidFix() = 0;
    virtual int32_t SecondsToNextManoeuvre() = 0;

    // ---- pictures: a 16-bit sprite for a box of aWidth x aHeight, or null
    virtual CSprite* LoadImage(const Tdes& aPath, int32_t aWidth, int32_t aHeight) = 0;
    virtual int32_t SpriteHasPixels(const CSprite* aSprite) = 0;
    virtual void FreeImage(CSprite* aSprite) = 0;
    // The 8-bit pixels of sprite aItem of the main resource pack's first
    // group (rows of aWidth bytes), or null when there is none.
    virtual const uint8_t* PackSpritePixels(int32_t aItem, int32_t& aWidth, int32_t& aHeight) { return nullptr; }
};
