// Debug switches read from "./DebugSettings.ini" (relative to the working
// folder). The file is loaded at the first lookup and again whenever its
// last-write time grows. "true", "yes", "etrue" and "1" (any letter case)
// count as true; a key with an empty value is defined and false.
#pragma once
#include <cstdint>

#include "foundation/containers/Array.h"

class Tdes;

class CDebugSettings {
public:
    struct TKeyValue {
        char iKey[33];     // at most 32 characters
        char iValue[129];  // at most 127 are ever stored
    };
    struct TSection {
        char iName[33];
        CSimpleArray<TKeyValue>* iKeys;  // in file order
    };

    // 1 and the value (cut to the capacity of aOut) when defined, else 0.
    static int32_t GetString(const char* aSection, const char* aKey, Tdes& aOut);
    // 1 when defined (*aOut = 1 for a true value, else 0); 0 when not.
    static int32_t GetBool(const char* aSection, const char* aKey, int32_t* aOut);
    // Loads the file again when its last-write time grew, as every lookup
    // above does first.
    static void Refresh();
    // As GetBool, on what was last loaded, without asking the file's time:
    // for a pass over many keys at once, after one Refresh (each time asked
    // is a look at the file system).
    static int32_t GetBoolAsLoaded(const char* aSection, const char* aKey, int32_t* aOut);
    static void Load();
    // Frees everything read; the time of the last load stays.
    static void Unload();
    // The file's last-write time (seconds since 1970), 0 when it cannot be read.
    static uint32_t FileTime();

    static const CSimpleArray<TSection>& Sections();
};

// 1 when the key is defined and true.
int32_t IsDebugSettingSet(const char* aSection, const char* aKey);
