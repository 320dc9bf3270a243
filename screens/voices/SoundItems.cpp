/*
 * Lists and names sound files, compares paths, and steps a recording through its states.
 * ListFolderEntries sorts by ShownFileName, which builds on LastComponent, so the order follows
 * the displayed names and not the full paths. TRecordingMachine::Update holds no recorder of its
 * own: each call is given the recorder, whether a sound plays and the time, and returns what
 * changed. The two Environment functions yield such a recorder and flag, or null and false without
 * an environment.
 */
#include "screens/voices/SoundItems.h"

#include <algorithm>

#include "app/GameEnvironment.h"
#include "device/files/FileManager.h"
#include "device/sound/SoundManager.h"
#include "foundation/files/FileScanner.h"
#include "foundation/text/Collation.h"

int32_t IsSoundFile(const Tdes& aPath) {
    return CFileManager::HasFileType(aPath, KFileTypeOgg) || CFileManager::HasFileType(aPath, KFileTypeWav) ? 1 : 0;
}

std::vector<Tbuf<512>> ListFolderEntries(int32_t aKind, const Tdes* aFolder, bool aFiles, int32_t aLimit) {
    std::vector<Tbuf<512>> entries;
    const int32_t flags = aFiles ? CFileScanner::KFilesOnly : CFileScanner::KFoldersOnly;
    const auto collect = [&](CFileScanner& aScanner) {
        for (CFileScanner::TEntry* entry = aScanner.First(); entry; entry = aScanner.Next()) {
            const Tdes& path = *entry->iPath;
            if (aFiles && !IsSoundFile(path)) continue;
            entries.emplace_back(path);
        }
    };
    if (aFolder) {
        CFileScanner scanner(*aFolder, flags);
        collect(scanner);
    } else {
        CFileManager::CDirectoryAdder adder(aKind);
        CFileScanner scanner(adder, flags);
        collect(scanner);
    }
    std::sort(entries.begin(), entries.end(), [](const Tbuf<512>& a, const Tbuf<512>& b) {
        Tbuf<512> first, second;
        ShownFileName(a, first);
        ShownFileName(b, second);
        const int32_t order = CompareCaseless(first, second);
        // Two files can show the same name, as "a/Bell.ogg" and "b/bell.wav" do; the full paths
        // then decide, so the order does not depend on the scan.
        return order != 0 ? order < 0 : CompareCaseless(a, b) < 0;
    });
    // The cut comes after the sort, so the limit keeps the first names in order and not the files
    // met first. A negative limit keeps all of them.
    if (aLimit >= 0 && int32_t(entries.size()) > aLimit) entries.resize(size_t(aLimit));
    return entries;
}

void LastComponent(const Tdes& aPath, Tdes& aOut) {
    // Closing separators are passed over first: "a/b//" gives end 3 and start 2, thus "b". An
    // empty path, or one of separators only, gives an empty name.
    int32_t end = aPath.Length();
    while (end > 0 && (aPath.CharAt(end - 1) == '\\' || aPath.CharAt(end - 1) == '/')) --end;
    int32_t start = end;
    while (start > 0 && aPath.CharAt(start - 1) != '\\' && aPath.CharAt(start - 1) != '/') --start;
    aPath.CopyMid(aOut, start, end - start);
}

void ShownFileName(const Tdes& aPath, Tdes& aOut) {
    Tbuf<512> name;
    LastComponent(aPath, name);
    int32_t dot = name.Length();
    while (dot > 0 && name.CharAt(dot - 1) != '.') --dot;
    // Here dot is one past the last ".": for "horn.loud.ogg" it is 10 and the first 9 characters,
    // "horn.loud", are kept. A name whose only "." comes first, such as ".ogg", is kept whole.
    if (dot > 1) name.CopyMid(aOut, 0, dot - 1);
    else aOut.Copy(name);
}

int32_t StartsWithFolder(const Tdes& aPath, const Tdes& aFolder) {
    if (aPath.Length() < aFolder.Length()) return 0;
    for (int32_t i = 0; i < aFolder.Length(); ++i) {
        uint32_t a = aPath.CharAt(i), b = aFolder.CharAt(i);
        if ((a == '\\' || a == '/') && (b == '\\' || b == '/')) continue;
        if (a >= 'a' && a <= 'z') a -= 32;
        if (b >= 'a' && b <= 'z') b -= 32;
        if (a != b) return 0;
    }
    return 1;
}

int32_t IsSamePath(const Tdes& aPath, const Tdes& aOther) {
    // With equal lengths the prefix test covers each character, so it amounts to a full
    // comparison.
    return aPath.Length() == aOther.Length() && StartsWithFolder(aPath, aOther) ? 1 : 0;
}

TRecordingMachine::TEvent TRecordingMachine::Update(Audio::ISoundPromptRecorder* aRecorder, bool aSoundPlaying,
                                                    int64_t aNow) {
    // Without a recorder the machine waits in EPlaying from whatever state it was in, and a
    // pending request ends without an event.
    if (!aRecorder) {
        iState = EPlaying;
        return ENone;
    }
    switch (iState) {
        case EIdle:
            if (aSoundPlaying) iState = EPlaying;
            return ENone;
        case ERequested:
            if (aRecorder->IsRecording()) {
                iState = ERecording;
                // iStart now counts from the recording and no longer from the request, so waiting
                // does not shorten it: requested at 1000 and seen recording at 5000, it is stopped
                // once the time passes 15000.
                iStart = aNow;
                return EStarted;
            }
            if (aNow - iStart > KStartLimitMs) {
                iState = EIdle;
                return EFailed;
            }
            return ENone;
        case ERecording:
            // The state follows what the recorder reports and not the stop call, so a recording
            // that ended by itself gives the same single EStopped. EFinished follows in a later
            // call.
            if (aNow - iStart > KLengthLimitMs) aRecorder->StopRecording();
            if (!aRecorder->IsRecording()) {
                iState = EEnding;
                return EStopped;
            }
            return ENone;
        case EPlaying:
            if (!aSoundPlaying) iState = EIdle;
            return ENone;
        case EEnding:
            if (aRecorder->IsRecordingFinished()) {
                iState = EIdle;
                return EFinished;
            }
            return ENone;
        default: iState = EIdle; return ENone;
    }
}

Audio::ISoundPromptRecorder* EnvironmentRecorder(CGameEnvironment* aEnvironment) {
    CSoundManager* sound = aEnvironment ? aEnvironment->GetSoundManager() : nullptr;
    return sound && sound->Recorder() ? sound : nullptr;
}

bool EnvironmentSoundPlaying(CGameEnvironment* aEnvironment) {
    Audio::ISoundPromptPlayer* player = aEnvironment ? aEnvironment->GetSoundPlayer() : nullptr;
    return player && (player->IsPlaying() || player->IsBusy());
}
