// A music host for the tools, tests and benchmarks that read a library on
// their own: settings words in a table, the language texts of one
// "name<TAB>text" file (device/language/data/english.txt), no screens, no
// prompts, no pictures. It records what the engine asked of the unit.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "music/MusicHost.h"

class TFolderMusicHost : public MMusicHost {
public:
    // Reads the texts of aTextFile (none when null or unreadable).
    explicit TFolderMusicHost(const char* aTextFile = nullptr);

    int32_t SettingsWord(int32_t aWord) override;
    void SetSettingsWord(int32_t aWord, int32_t aValue) override { iWords[aWord] = aValue; }
    void AddMainMenuItem(int32_t aItem) override { iMenuItems.push_back(aItem); }
    void RequestSettingsSave(int32_t aMinutes) override { iSaveRequests.push_back(aMinutes); }
    int32_t IsFeatureEnabled(int32_t aFeature) override;
    const char* Text(int32_t aStringNumber) override;
    int32_t ConvertCodePage(Tdes&, const uint8_t*, int32_t) override { return 0; }
    void ShowFlashMessage(const Tdes& aText, int32_t aDisplayCode, int32_t, int32_t) override;
    void ClearFlashMessage() override { iMessages.push_back("(cleared)"); }
    int32_t CurrentScreenId() override { return iScreen; }
    void InvalidateCurrentScreen() override {}
    int32_t IsPromptPlaying() override { return iPromptPlaying; }
    int32_t IsPromptPlayerBusy() override { return 0; }
    int32_t IsRecording() override { return 0; }
    void SwitchSoundOn() override { ++iSoundOnCalls; }
    int32_t IsCallActive() override { return iCallActive; }
    int32_t IsFollowingRoute() override { return 0; }
    int32_t HasValidFix() override { return 1; }
    int32_t SecondsToNextManoeuvre() override { return 1000; }
    CSprite* LoadImage(const Tdes&, int32_t, int32_t) override { return nullptr; }
    int32_t SpriteHasPixels(const CSprite*) override { return 0; }
    void FreeImage(CSprite*) override {}

    std::map<int32_t, int32_t> iWords;
    std::vector<int32_t> iMenuItems;
    std::vector<int32_t> iSaveRequests;
    std::vector<int32_t> iFeatures = {42};
    std::vector<std::string> iMessages;  // flash messages, as shown
    int32_t iScreen = -1;
    int32_t iPromptPlaying = 0;
    int32_t iCallActive = 0;
    int32_t iSoundOnCalls = 0;

private:
    std::map<int32_t, std::string> iTexts;
};
