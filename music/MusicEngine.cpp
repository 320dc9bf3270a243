/*
 * Maps an engine's error code to the name of a language string and resolves that name to its
 * number.
 */
#include "music/MusicEngine.h"

#include "device/language/StringNames.h"
#include "foundation/active/Errors.h"

int32_t MusicErrorText(int32_t aCode, int32_t aAudioBookMode) {
    const char* name = nullptr;
    switch (aCode) {
    case KErrMusicPlayback: name = "StrErrPlayback"; break;
    case KErrNoMemory: name = "StrGenericErr"; break;
    case KErrMusicStart: name = "StrErrStart"; break;
    case KErrMusicUnplayable: name = aAudioBookMode ? "StrAudiobookUnplayable" : "StrErrPlayback"; break;
    case KErrMusicPause: name = "StrErrPause"; break;
    // Leaving here keeps a null name from reaching the lookup.
    default: return -1;
    }
    return StringNumberOfName(name);
}
