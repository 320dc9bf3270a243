// The voice manager: which voices exist (the built-in table of 399 voices),
// which of them are present in the voices folder, which one is selected and
// which one is loaded. A recorded voice is a resource pack "data%02d.chk"
// (or "data%d.chk" from 100) whose group n holds sample n; the pack the
// manager loads is held by its host, from which the sound manager takes the
// samples with numbers from 0 up.
//
// The manager also owns the converter that turns guidance instructions into
// the loaded voice's samples (made anew whenever a voice is selected), and an
// optional text-to-speech engine for the computer voices. No engine exists on
// this platform: unless one is attached, computer voices are never usable,
// and every question about the engine answers "no".
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"

class CInstructionToVoice;
class CInstructions;
class CResourceHandler;
class CVoiceRecordingHandler;
class Tdes;
namespace Audio {
class IAudioPreferences;
class ISoundPromptPlayer;
}  // namespace Audio

// A text-to-speech engine, in the order the manager uses it; the manager
// deletes the engine it was given.
class ITextToSpeechEngine {
public:
    virtual ~ITextToSpeechEngine() = default;
    virtual void Speak(int32_t aMode, const Tdes& aText) = 0;
    virtual int32_t IsSpeaking() = 0;
    virtual void Stop() = 0;
    virtual void Prepare() = 0;
};

// What the manager needs of the environment.
class MVoiceManagerHost {
public:
    virtual ~MVoiceManagerHost() = default;
    virtual int32_t SettingsWord(int32_t aWord) = 0;
    virtual void SetSettingsWord(int32_t aWord, int32_t aValue) = 0;
    virtual void SettingsText(int32_t aWord, Tdes& aOut) = 0;
    virtual int32_t IsFeatureEnabled(int32_t aFeature) = 0;
    // The loaded voice pack, held (not deleted) by the host.
    virtual CResourceHandler* LoadedVoicePack() = 0;
    // Hands over the new pack (null: none); the manager has deleted the old one.
    virtual void SetLoadedVoicePack(CResourceHandler* aPack) = 0;
    // What the instruction-to-voice converter is bound to: the sound
    // manager's preferences and prompt player, the user's recordings and the
    // open map's instruction list (each null when there is none).
    virtual Audio::IAudioPreferences* AudioPreferences() { return nullptr; }
    virtual Audio::ISoundPromptPlayer* PromptPlayer() { return nullptr; }
    virtual CVoiceRecordingHandler* RecordingHandler() { return nullptr; }
    virtual CInstructions* InstructionList() { return nullptr; }
};

// A voice as the screens show it; the name stays owned by the table or the
// manager's file state.
struct TVoiceInfo {
    int32_t iNumber = 0;
    int32_t iLanguage = -1;  // a language name's string id, -1 unknown
    int32_t iFlag = 0;       // image group << 16 | image index
    int32_t iGender = 0;     // 0 to 2; value 2 shows as male
    const char* iName = nullptr;
};

constexpr int32_t KVoiceTableSize = 399;
int32_t GetVoiceTableSize();
// The voice number of a table index (-1 outside the table), from the table
// alone.
int32_t VoiceNumberOfIndex(int32_t aIndex);

class CVoiceManager : public CBase {
public:
    static constexpr int32_t KWordSelectedVoice = 674;
    static constexpr int32_t KWordVoiceSwitch = 38147;
    static constexpr int32_t KWordVoiceKept = 41952;
    static constexpr int32_t KWordSwitchKept = 41953;
    static constexpr int32_t KWordVoiceName = 44881;
    static constexpr int32_t KWordFarAnnouncementsOff = 836;
    static constexpr int32_t KWordSoundOn = 371;
    static constexpr int32_t KFeatureTextToSpeech = 37;
    static constexpr int32_t KVoiceNumberCount = 800;

    explicit CVoiceManager(MVoiceManagerHost& aHost) : iHost(aHost) {}
    ~CVoiceManager() override;

    // Environment start-up: every file state forgotten, nothing loaded.
    void Reset();
    // At the end of start-up: the voice named by the companion file, else the
    // one of the settings, loaded with its samples held in memory.
    void StartVoice();

    int32_t GetSelectedVoice() { return iHost.SettingsWord(KWordSelectedVoice); }
    void SetSelectedVoice(int32_t aIndex) { iHost.SetSettingsWord(KWordSelectedVoice, aIndex); }
    int32_t HasSelectedVoice() { return GetSelectedVoice() >= 0 ? 1 : 0; }
    // Word 674 read as a voice number becomes the index of the first entry
    // with that number (unchanged when no entry has it).
    void ConvertSelectedVoiceToIndex();

    // The shared record, overwritten by the next call.
    const TVoiceInfo& GetVoiceInfo(int32_t aIndex);
    int32_t IsVoiceAvailable(int32_t aIndex);
    int32_t IsComputerVoice(int32_t aIndex);
    static int32_t IsComputerVoiceNumber(int32_t aNumber);
    static int32_t IsVoiceWithInfoFile(int32_t aNumber);
    // An engine is attached and the index is a computer voice of the table.
    int32_t CanUseComputerVoice(int32_t aIndex);
    int32_t IsComputerVoiceSelected();
    int32_t IsVoiceOutputAvailable() { return HasLoadedVoice() || IsComputerVoiceSelected(); }
    int32_t HasLoadedVoice() { return iHost.LoadedVoicePack() ? 1 : 0; }
    int32_t GetLoadedVoiceIndex() const { return iLoadedIndex; }
    int32_t HasAnyVoice();
    // The scrambled-index bit of the voice's pack: 0 when the pack is
    // missing, cannot be opened or is shorter than 4 bytes (a truncated
    // file on the card is no reason to stop).
    int32_t IsVoiceEncrypted(int32_t aIndex);
    int32_t FindVoiceForLanguage(int32_t aLanguage);
    int32_t SelectVoiceByName(const Tdes& aName);

    void SelectVoice(int32_t aIndex, int32_t aPreload);
    void ReloadSelectedVoice() { SelectVoice(GetSelectedVoice(), 1); }
    int32_t LoadVoice(int32_t aIndex, int32_t aPreload);
    void SwitchVoiceOff();
    void SwitchVoiceOn();

    // The converter of the selected voice (null until a voice was selected,
    // and after it was dropped): made anew, bound to the host's player,
    // recordings and instruction list, or finished and deleted.
    CInstructionToVoice* InstructionVoice() const { return iConverter; }
    void CreateInstructionVoice();
    void ReleaseInstructionVoice();
    // At map close: the converter goes with the instruction list it reads.
    void DropInstructionVoice() { ReleaseInstructionVoice(); }

    // The computer voice: the engine (owned; null detaches) and what is
    // asked of it.
    void AttachTextToSpeechEngine(ITextToSpeechEngine* aEngine);
    int32_t HasTextToSpeechEngine() const { return iEngine ? 1 : 0; }
    void SpeakText(int32_t aMode, const Tdes& aText, int32_t aInterrupt);
    int32_t IsSpeaking();
    void StopSpeaking();
    void PrepareSpeech();

    void DeleteVoiceFiles(int32_t aIndex);
    void MarkVoiceRemoved(int32_t aNumber);
    void RefreshVoicePack(int32_t aNumber);
    void InvalidateVoiceChecks();

    // The path of the voice's pack in the voices folders (empty when none).
    static void PackPath(int32_t aNumber, Tdes& aOut);

private:
    struct TVoiceFileState {
        int32_t iSeen = 0;
        int32_t iAvailable = 0;
        int32_t iGender = 0;
        int32_t iLanguage = 0;
        int32_t iFlag = 0;
        char* iName = nullptr;
    };
    TVoiceFileState* State(int32_t aNumber);
    void ReadVoiceInfo(const Tdes& aPackPath, TVoiceFileState& aState);
    void UnloadVoice();
    void ClearStates();

    MVoiceManagerHost& iHost;
    TVoiceFileState iStates[KVoiceNumberCount];
    TVoiceInfo iInfo;
    int32_t iLoadedIndex = -1;
    CInstructionToVoice* iConverter = nullptr;  // owned
    ITextToSpeechEngine* iEngine = nullptr;     // owned
};

// The info-file number tables: a language number to a language name's string
// id (-1 unknown) and a flag number to a flag image (0 unknown).
int32_t VoiceLanguageOfNumber(int32_t aNumber);
int32_t VoiceFlagOfNumber(int32_t aNumber);
