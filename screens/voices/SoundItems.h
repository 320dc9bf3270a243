// What the sound chooser and the sound browser share: the built-in sounds
// (names and sound ids from the environment's table), the sound files of a
// folder (".ogg" and ".wav", case ignored, in name order), the parts of a
// path they show, and the recorder's five states with their time limits,
// which the two recording screens step through once per frame.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/text/Tdes.h"

class CGameEnvironment;
namespace Audio {
class ISoundPromptRecorder;
}  // namespace Audio

constexpr int32_t KBuiltInSoundCount = 26;
constexpr int32_t KFileTypeOgg = 15;
constexpr int32_t KFileTypeWav = 26;
constexpr int32_t KSoundsFolder = 35;  // storage kind

int32_t IsSoundFile(const Tdes& aPath);
// The folders (aFolders false) or the sound files (true) right inside the
// folders of the storage kind or the one folder given, sorted by name
// (case ignored), at most aLimit of them.
std::vector<Tbuf<512>> ListFolderEntries(int32_t aKind, const Tdes* aFolder, bool aFiles, int32_t aLimit);
// The file name of a path without its folder and without its extension
// (cut at the last "."), and the last component of a folder's path.
void ShownFileName(const Tdes& aPath, Tdes& aOut);
// Whether two paths name one file, or aPath lies in aFolder: "\" and "/"
// alike and ASCII letter case ignored, as the file lookups take them.
int32_t IsSamePath(const Tdes& aPath, const Tdes& aOther);
int32_t StartsWithFolder(const Tdes& aPath, const Tdes& aFolder);
void LastComponent(const Tdes& aPath, Tdes& aOut);

// The recorder's states: 0 idle, 1 recording requested (waiting for the
// recorder, at most 30 s), 2 recording (at most 10 s), 3 sound playing or
// no recorder, 4 recording ending.
class TRecordingMachine {
public:
    enum : int32_t { EIdle = 0, ERequested = 1, ERecording = 2, EPlaying = 3, EEnding = 4 };
    static constexpr int64_t KStartLimitMs = 30000;
    static constexpr int64_t KLengthLimitMs = 10000;
    enum TEvent : int32_t { ENone, EStarted, EFailed, EStopped, EFinished };

    // A recording was asked for at aNow.
    void Requested(int64_t aNow) {
        iState = ERequested;
        iStart = aNow;
    }
    void Reset(int64_t aNow) {
        iState = EIdle;
        iStart = aNow;
    }
    // One frame: what happened (at most one event). aRecorder null: no
    // recorder on this device.
    TEvent Update(Audio::ISoundPromptRecorder* aRecorder, bool aSoundPlaying, int64_t aNow);
    int32_t State() const { return iState; }
    int64_t StartTime() const { return iStart; }

private:
    int32_t iState = EIdle;
    int64_t iStart = 0;
};

// The sound recorder of the environment's sound manager, null when the
// device records nothing.
Audio::ISoundPromptRecorder* EnvironmentRecorder(CGameEnvironment* aEnvironment);
// Whether the environment's sound player plays or has sounds queued.
bool EnvironmentSoundPlaying(CGameEnvironment* aEnvironment);
